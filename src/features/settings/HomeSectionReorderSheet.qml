// The order of the home page's sections: dragged by their handles, or in the television layout
// moved with Up and Down buttons; Reset puts back the default order at once. Every change is
// stored as it is made, so any way of closing the sheet keeps the order reached. It opens at 70 %
// of the window's height and is dragged between 40 % and 90 %.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

BottomSheet {
    id: sheet
    objectName: "homeSectionReorderSheet"
    // A popup has no window of its own to ask: the overlay it sits in is as large as the window.
    readonly property bool tvLayout: parent ? Responsive.tvLayout(parent.width, parent.height) : false
    readonly property alias controller: controller
    color: Theme.colors.surfaceContainer
    cornerRadius: Theme.radius.l
    heightFraction: 0.7
    minHeightFraction: 0.4
    maxHeightFraction: 0.9
    bottomSpace: 0

    // The button a move was made with: the entries are made anew for the new order, and the focus
    // follows the moved section, so that the remote can move it on.
    property string focusKey
    property bool focusDown: false

    HomeSectionReorderController {
        id: controller
        languageCode: L10n.localeName
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacing.xl
        Layout.rightMargin: Theme.spacing.m
        StyledText {
            objectName: "homeOrderTitle"
            Layout.fillWidth: true
            text: L10n.homeOrderTitle
            textStyle: Theme.type.titleLarge
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        TextButton {
            objectName: "homeOrderReset"
            text: L10n.homeOrderReset
            onClicked: controller.reset()
        }
    }
    StyledText {
        objectName: "homeOrderHint"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacing.xl
        Layout.rightMargin: Theme.spacing.xl
        Layout.bottomMargin: Theme.spacing.m
        text: sheet.tvLayout ? L10n.homeOrderHintTv : L10n.homeOrderHint
        textStyle: Theme.type.bodySmall
        color: Theme.colors.muted
        wrapMode: Text.Wrap
    }

    Item {
        id: body
        Layout.fillWidth: true
        // The rest of the sheet below the header.
        Layout.preferredHeight: Math.max(0, sheet.height - y - sheet.topSpace)

        LoadingState {
            objectName: "homeOrderLoading"
            anchors.centerIn: parent
            visible: controller.status === "loading"
            compact: true
            title: L10n.homeOrderLoading
            subtitle: L10n.homeOrderSettings
            icon: "dashboard_customize"
        }
        ErrorState {
            objectName: "homeOrderError"
            anchors.fill: parent
            visible: controller.status === "error"
            message: L10n.homeOrderLoadFailed(controller.errorText)
            icon: "error_outline"
            onRetry: controller.retry()
        }

        ReorderList {
            id: dragList
            objectName: "homeOrderDragList"
            anchors.fill: parent
            visible: !sheet.tvLayout && controller.status === "data"
            rowHeight: 52
            model: visible ? controller.sections : []
            onMoved: (from, to) => controller.reorder(from, to)
            delegate: ReorderRow {
                id: row
                required property var modelData
                objectName: "homeOrderRow_" + modelData.key
                raisedColor: Theme.colors.surfaceContainerHigh
                ReorderHandle {
                    id: grip
                    objectName: "homeOrderHandle_" + row.modelData.key
                    reorderRow: row
                    width: 48
                    height: parent.height
                }
                StyledText {
                    anchors.left: grip.right
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spacing.l
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.label
                    textStyle: Theme.type.bodyLarge
                    elide: Text.ElideRight
                }
            }
        }

        ListView {
            id: tvList
            objectName: "homeOrderTvList"
            anchors.fill: parent
            anchors.leftMargin: Theme.spacing.m
            anchors.rightMargin: Theme.spacing.m
            visible: sheet.tvLayout && controller.status === "data"
            clip: true
            spacing: Theme.spacing.s
            bottomMargin: Theme.spacing.l
            model: visible ? controller.sections : []
            keyNavigationEnabled: false
            // The arrow keys go from button to button (a remote's way through the sheet).
            TvFocus.scope: true
            delegate: Rectangle {
                id: entry
                required property var modelData
                required property int index
                objectName: "homeOrderEntry_" + modelData.key
                width: ListView.view ? ListView.view.width : 0
                implicitHeight: entryRow.implicitHeight + 2 * Theme.spacing.m
                radius: Theme.radius.m
                color: Theme.colors.surfaceContainerHigh
                Component.onCompleted: {
                    if (modelData.key !== sheet.focusKey)
                        return
                    const button = sheet.focusDown && down.enabled || !up.enabled ? down : up
                    // Once the entry is in the list's window.
                    Qt.callLater(() => {
                        if (button)
                            button.forceActiveFocus(Qt.TabFocusReason)
                    })
                }
                RowLayout {
                    id: entryRow
                    anchors.fill: parent
                    anchors.margins: Theme.spacing.m
                    spacing: Theme.spacing.l
                    Rectangle {
                        Layout.preferredWidth: 32
                        Layout.preferredHeight: 32
                        radius: Theme.radius.l
                        color: Theme.colors.primaryContainer
                        StyledText {
                            anchors.centerIn: parent
                            text: String(entry.index + 1)
                            font.weight: Font.Bold
                            color: Theme.colors.onPrimaryContainer
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacing.xxs
                        StyledText {
                            Layout.fillWidth: true
                            text: entry.modelData.label
                            textStyle: Theme.type.titleMedium
                            elide: Text.ElideRight
                        }
                        StyledText {
                            objectName: "homeOrderPosition"
                            Layout.fillWidth: true
                            text: entry.index === 0 ? L10n.homeOrderFirst : L10n.homeOrderPosition(String(entry.index + 1))
                            textStyle: Theme.type.bodySmall
                            color: Theme.colors.muted
                        }
                    }
                    Flow {
                        Layout.maximumWidth: entry.width / 2
                        Layout.preferredWidth: up.implicitWidth + down.implicitWidth + spacing
                        spacing: Theme.spacing.s
                        FilledButton {
                            id: up
                            objectName: "homeOrderUp_" + entry.modelData.key
                            tonal: true
                            iconName: "arrow_upward"
                            text: L10n.homeOrderUp
                            enabled: entry.index >= 1
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                            onClicked: {
                                sheet.focusKey = entry.modelData.key
                                sheet.focusDown = false
                                controller.moveUp(entry.index)
                            }
                        }
                        FilledButton {
                            id: down
                            // The remote starts on the first entry's Down once the sheet is in place.
                            readonly property bool startsHere: entry.index === 0 && sheet.inPlace
                            onStartsHereChanged: if (startsHere) forceActiveFocus(Qt.TabFocusReason)
                            objectName: "homeOrderDown_" + entry.modelData.key
                            tonal: true
                            iconName: "arrow_downward"
                            text: L10n.homeOrderDown
                            enabled: entry.index < tvList.count - 1
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                            onClicked: {
                                sheet.focusKey = entry.modelData.key
                                sheet.focusDown = true
                                controller.moveDown(entry.index)
                            }
                        }
                    }
                }
            }
        }
    }
}
