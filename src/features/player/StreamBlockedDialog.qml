// The stream registry's refusal, shown by the players instead of the stream: "Playback
// unavailable", the registry's text and "OK", which has the focus. Any way out of it (OK, Return,
// Escape) tells `dismissed`, after which the player leaves; a tap beside it does nothing.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Dialog {
    id: dialog
    objectName: "playerBlockedDialog"
    property string message
    // The width the dialog keeps clear of the window's edges.
    property real screenWidth: parent ? parent.width : Theme.sizes.panelWidth
    signal dismissed()

    function show(text) {
        message = text
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(Theme.sizes.panelWidth, screenWidth - 2 * Theme.spacing.xxl)
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: Theme.spacing.xxl
    onOpened: okButton.forceActiveFocus()
    onClosed: dismissed()

    background: Rectangle {
        radius: Theme.radius.xl
        color: Theme.colors.surfaceContainerHigh
    }
    contentItem: ColumnLayout {
        spacing: Theme.spacing.l
        StyledText {
            objectName: "playerBlockedTitle"
            Layout.fillWidth: true
            textStyle: Theme.type.headlineSmall
            text: L10n.playerPlaybackUnavailable
            wrapMode: Text.Wrap
        }
        StyledText {
            objectName: "playerBlockedMessage"
            Layout.fillWidth: true
            textStyle: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        FilledButton {
            id: okButton
            objectName: "playerBlockedOk"
            Layout.alignment: Qt.AlignRight
            text: L10n.playerOk
            onClicked: dialog.close()
            Keys.onReturnPressed: dialog.close()
            Keys.onEnterPressed: dialog.close()
        }
    }
}
