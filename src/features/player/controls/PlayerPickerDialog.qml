// The speed and the audio and subtitle pickers of the player: a modal list on a dark card, the
// current choice in blue with a check mark. It opens and closes with the controller's `picker`;
// the selected row (or the one the controller names) takes the focus. A tap outside or Back
// closes it without a choice.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Velto

Popup {
    id: dialog
    objectName: "playerPickerDialog"
    property PlayerControlsController controller: null
    readonly property bool tracks: controller && controller.picker === PlayerControlsController.Tracks
    readonly property color blue: Theme.colors.playerAccent

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(tracks ? 360 : 320, (parent ? parent.width : 360) - 2 * Theme.spacing.l) + leftPadding + rightPadding
    height: Math.min(implicitHeight, (parent ? parent.height : 640) - 2 * Theme.spacing.xxl)

    // After the rows of the new choice list exist.
    onOpened: Qt.callLater(focusSelected)
    onClosed: {
        if (controller && controller.picker !== PlayerControlsController.None)
            controller.dismissPicker()
    }

    function focusSelected() {
        const wanted = controller ? controller.pickerFocusIndex : -1
        for (let s = 0; s < sections.count; ++s) {
            const section = sections.itemAt(s)
            if (!section)
                continue
            for (let r = 0; r < section.rows.count; ++r) {
                const row = section.rows.itemAt(r)
                if (row && row.itemIndex === wanted) {
                    row.forceActiveFocus(Qt.TabFocusReason)
                    list.positionViewAt(row)
                    return
                }
            }
        }
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.5)
    }

    background: Rectangle {
        radius: Theme.radius.l
        color: Theme.colors.playerDialog
        border.width: Theme.sizes.outline
        border.color: Qt.rgba(1, 1, 1, 0.06)
    }

    contentItem: ColumnLayout {
        TvFocus.scope: true
        spacing: 0

        StyledText {
            objectName: "playerPickerTitle"
            Layout.fillWidth: true
            Layout.margins: Theme.spacing.xl
            Layout.bottomMargin: Theme.spacing.s
            textStyle: Theme.type.titleLarge
            weight: Font.Bold
            color: "white"
            text: dialog.controller ? dialog.controller.pickerTitle : ""
            elide: Text.ElideRight
        }

        Flickable {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: rowsColumn.implicitHeight
            Layout.bottomMargin: Theme.spacing.m
            contentHeight: rowsColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            function positionViewAt(item) {
                const p = item.mapToItem(rowsColumn, 0, 0)
                if (p.y < contentY)
                    contentY = p.y
                else if (p.y + item.height > contentY + height)
                    contentY = p.y + item.height - height
            }

            Column {
                id: rowsColumn
                width: list.width

                Repeater {
                    id: sections
                    model: dialog.controller ? dialog.controller.pickerSections : []
                    delegate: Column {
                        id: sectionColumn
                        required property var modelData
                        required property int index
                        property alias rows: rowRepeater
                        width: rowsColumn.width

                        // A thin line between two sections.
                        Rectangle {
                            visible: sectionColumn.index > 0
                            x: Theme.spacing.xl
                            width: parent.width - 2 * x
                            height: Theme.sizes.outline
                            color: Qt.rgba(1, 1, 1, 0.1)
                        }
                        StyledText {
                            objectName: "playerPickerHeader"
                            visible: sectionColumn.modelData.header !== ""
                            x: Theme.spacing.xl
                            width: parent.width - 2 * x
                            topPadding: Theme.spacing.mNudge
                            bottomPadding: Theme.spacing.xs
                            textStyle: Theme.type.labelMedium
                            color: Theme.colors.muted
                            text: sectionColumn.modelData.header
                        }
                        Repeater {
                            id: rowRepeater
                            model: sectionColumn.modelData.items
                            delegate: PickerRow {
                                required property var modelData
                                readonly property int itemIndex: modelData.index
                                width: sectionColumn.width
                                iconName: modelData.icon
                                label: modelData.label
                                selected: modelData.selected
                                onClicked: dialog.controller.choosePickerItem(itemIndex)
                                onActiveFocusChanged: if (activeFocus) list.positionViewAt(this)
                            }
                        }
                    }
                }
            }
        }
    }

    component PickerRow: T.AbstractButton {
        id: row
        objectName: "playerPickerRow"
        property string iconName
        property string label
        property bool selected: false
        implicitHeight: Theme.sizes.touchTarget
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        leftPadding: Theme.spacing.xl
        rightPadding: Theme.spacing.xl
        Accessible.role: Accessible.RadioButton
        Accessible.name: label
        Accessible.checked: selected
        Keys.onPressed: event => {
            if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select)) {
                event.accepted = true
                row.clicked()
            }
        }

        background: Rectangle {
            color: row.activeFocus ? Qt.rgba(1, 1, 1, 0.12) : row.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
        }
        contentItem: RowLayout {
            spacing: Theme.spacing.l
            Icon {
                name: row.iconName
                size: Theme.sizes.iconDense
                color: row.selected ? dialog.blue : Theme.colors.muted
            }
            StyledText {
                objectName: "playerPickerLabel"
                Layout.fillWidth: true
                textStyle: Theme.type.bodyLarge
                color: row.selected ? dialog.blue : "white"
                text: row.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
            Icon {
                objectName: "playerPickerCheck"
                visible: row.selected
                name: "check"
                size: Theme.sizes.iconDense
                color: dialog.blue
            }
        }
    }
}
