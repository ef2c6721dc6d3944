// The form that creates a list, or edits the list given as `list`: its name, an optional
// description and one of 20 icons. It sends the request itself, stays open with the error's text
// when it fails, and closes once saved; `finished(true)` then tells the page, `finished(false)`
// any other way out.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Dialog {
    id: dialog
    objectName: "listFormDialog"
    property var list: null
    readonly property alias controller: controller
    property bool done: false
    signal finished(bool saved)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420 + 2 * padding, (parent ? parent.width : 480) - 2 * Theme.spacing.l)
    height: Math.min(implicitHeight, (parent ? parent.height : 640) - 2 * Theme.spacing.l)
    modal: true
    closePolicy: controller.saving ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: Theme.spacing.xxl

    onOpened: nameField.input.forceActiveFocus(Qt.TabFocusReason)
    onClosed: finished(done)

    ListFormController {
        id: controller
        list: dialog.list
        languageCode: L10n.localeName
        onSaved: {
            dialog.done = true
            dialog.close()
        }
    }

    function submit() {
        controller.submit(nameField.text, descriptionField.text)
    }

    background: Rectangle {
        radius: Theme.radius.xxl
        color: Theme.colors.surfaceContainerHigh
    }
    header: StyledText {
        objectName: "listFormTitle"
        leftPadding: Theme.spacing.xxl
        rightPadding: Theme.spacing.xxl
        topPadding: Theme.spacing.xxl
        textStyle: Theme.type.headlineSmall
        text: controller.editing ? L10n.listsEdit : L10n.listsCreate
    }
    contentItem: Flickable {
        implicitHeight: form.implicitHeight
        contentHeight: form.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: form
            width: parent.width
            spacing: 0
            TvTextField {
                id: nameField
                objectName: "listFormName"
                Layout.fillWidth: true
                text: controller.initialName
                label: L10n.listsName
                hint: L10n.listsNameHint
                border: "outline"
                autofocus: true
                textInputAction: "next"
                textCapitalization: "sentences"
                onSubmitted: descriptionField.input.forceActiveFocus(Qt.TabFocusReason)
            }
            TvTextField {
                id: descriptionField
                objectName: "listFormDescription"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.l
                text: controller.initialDescription
                label: L10n.listsDescription
                border: "outline"
                textCapitalization: "sentences"
                onSubmitted: dialog.submit()
            }
            StyledText {
                Layout.topMargin: Theme.spacing.l
                text: L10n.listsIcon
                textStyle: Theme.type.bodySmall
            }
            Flow {
                objectName: "listFormIcons"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.s
                spacing: Theme.spacing.s
                TvFocus.scope: true
                Repeater {
                    model: controller.iconKeys
                    TvFocusable {
                        id: choice
                        required property string modelData
                        readonly property bool selected: controller.selectedIcon === modelData
                        objectName: "listIcon_" + modelData
                        width: 40
                        height: 40
                        borderRadius: Theme.radius.s
                        customLook: !choice.tvLayout
                        onTap: controller.selectedIcon = modelData
                        Rectangle {
                            anchors.fill: parent
                            radius: Theme.radius.s
                            color: choice.selected ? Theme.colors.primaryContainer : Theme.colors.surfaceContainerHighest
                            border.width: choice.selected ? 2 : 0
                            border.color: Theme.colors.primary
                            Icon {
                                anchors.centerIn: parent
                                name: controller.glyphOf(choice.modelData)
                                size: Theme.sizes.iconCompact
                                color: choice.selected ? Theme.colors.primary : Theme.colors.muted
                            }
                        }
                    }
                }
            }
            StyledText {
                objectName: "listFormError"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.l
                visible: controller.errorText !== ""
                text: controller.errorText
                color: Theme.colors.danger
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
        }
    }
    footer: Item {
        implicitHeight: actions.implicitHeight + 2 * Theme.spacing.l
        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing.xxl
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacing.s
            TextButton {
                objectName: "listFormCancel"
                anchors.verticalCenter: parent.verticalCenter
                enabled: !controller.saving
                text: L10n.listsCancel
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "listFormSubmit"
                enabled: !controller.saving
                text: controller.saving ? "" : controller.editing ? L10n.listsSave : L10n.listsCreateAction
                Keys.onReturnPressed: dialog.submit()
                Keys.onEnterPressed: dialog.submit()
                onClicked: dialog.submit()
                BusySpinner {
                    anchors.centerIn: parent
                    visible: controller.saving
                    width: 20
                    height: 20
                    lineWidth: 2
                    color: "white"
                }
            }
        }
    }
}
