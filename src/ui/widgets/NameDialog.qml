// A dialog that asks for a name (a new list's): a title, an empty field with its hint, Cancel and a
// filled confirmation, which stays off while `busy`. The confirmation, or Return in the field,
// raises `submitted` with the text; the dialog stays open, for its user to close once the name is
// taken. Its parts are named after the dialog ("<objectName>Name", "Cancel", "Confirm").
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Dialog {
    id: dialog
    property string titleText
    property string hintText
    property string cancelText
    property string confirmText
    property bool busy: false
    signal submitted(string name)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(Theme.sizes.panelWidth, (parent ? parent.width : Theme.sizes.panelWidth) - 2 * Theme.spacing.xxl)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: Theme.spacing.xxl
    onAboutToShow: nameField.text = ""
    onOpened: nameField.forceActiveFocus()

    background: Rectangle {
        radius: Theme.radius.xl
        color: Theme.colors.surface
    }
    contentItem: ColumnLayout {
        spacing: Theme.spacing.l
        StyledText {
            Layout.fillWidth: true
            text: dialog.titleText
            textStyle: Theme.type.headlineSmall
        }
        TvTextField {
            id: nameField
            objectName: dialog.objectName ? dialog.objectName + "Name" : ""
            Layout.fillWidth: true
            hint: dialog.hintText
            border: "outline"
            onSubmitted: dialog.submitted(nameField.text)
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: Theme.spacing.m
            TextButton {
                objectName: dialog.objectName ? dialog.objectName + "Cancel" : ""
                text: dialog.cancelText
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: dialog.objectName ? dialog.objectName + "Confirm" : ""
                text: dialog.confirmText
                enabled: !dialog.busy
                onClicked: dialog.submitted(nameField.text)
                Keys.onReturnPressed: dialog.submitted(nameField.text)
                Keys.onEnterPressed: dialog.submitted(nameField.text)
            }
        }
    }
}
