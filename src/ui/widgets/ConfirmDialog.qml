// A question with two answers: Cancel (false) and a filled confirmation (true), red unless
// `danger` is off; any other way out (Escape, a click outside) answers null. Cancel has the focus
// first, or the confirmation with `confirmFirst`. `ask()` opens it; `finished` tells the answer
// once it has closed.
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
    property bool danger: true
    property bool confirmFirst: false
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

    // Only the focus Cancel is given draws its ring.
    onOpened: {
        if (confirmFirst)
            confirmButton.forceActiveFocus()
        else
            cancelButton.forceActiveFocus(Qt.TabFocusReason)
    }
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
            id: confirmButton
            objectName: dialog.objectName ? dialog.objectName + "Confirm" : ""
            Layout.bottomMargin: Theme.spacing.xl
            Layout.rightMargin: Theme.spacing.xxl
            danger: dialog.danger
            text: dialog.confirmText
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            // Select on a remote.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Select) {
                    event.accepted = true
                    clicked()
                }
            }
            onClicked: {
                dialog.answer = true
                dialog.close()
            }
        }
    }
}
