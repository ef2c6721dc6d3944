// A question with two answers: Cancel (false, focused first) and a filled, red confirmation (true);
// any other way out (Escape, a click outside) answers null. `ask()` opens it; `finished` tells the answer once
// it has closed.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Dialog {
    id: dialog
    property string titleText
    property string messageText
    property string cancelText
    property string confirmText
    property var answer: null
    signal finished(var answer)

    function ask() {
        answer = null
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(Theme.sizes.formWidth, (parent ? parent.width : 0) - 2 * Theme.spacing.xxl)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: Theme.spacing.xxl
    topPadding: Theme.spacing.l

    onOpened: cancelButton.forceActiveFocus(Qt.TabFocusReason)
    onClosed: finished(answer)

    background: Rectangle {
        radius: Theme.radius.xxl
        color: Theme.colors.surfaceContainerHigh
    }
    header: StyledText {
        objectName: dialog.objectName ? dialog.objectName + "Title" : ""
        topPadding: Theme.spacing.xxl
        leftPadding: Theme.spacing.xxl
        rightPadding: Theme.spacing.xxl
        text: dialog.titleText
        textStyle: Theme.type.headlineSmall
        wrapMode: Text.Wrap
    }
    contentItem: StyledText {
        objectName: dialog.objectName ? dialog.objectName + "Message" : ""
        text: dialog.messageText
        textStyle: Theme.type.bodyMedium
        color: Theme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }
    footer: RowLayout {
        spacing: Theme.spacing.s
        // A remote goes from Cancel to the confirmation with Right.
        TvFocus.scope: true
        Item { Layout.fillWidth: true }
        TextButton {
            id: cancelButton
            objectName: dialog.objectName ? dialog.objectName + "Cancel" : ""
            Layout.bottomMargin: Theme.spacing.xl
            text: dialog.cancelText
            onClicked: {
                dialog.answer = false
                dialog.close()
            }
        }
        FilledButton {
            objectName: dialog.objectName ? dialog.objectName + "Confirm" : ""
            Layout.bottomMargin: Theme.spacing.xl
            Layout.rightMargin: Theme.spacing.xxl
            danger: true
            text: dialog.confirmText
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: {
                dialog.answer = true
                dialog.close()
            }
        }
    }
}
