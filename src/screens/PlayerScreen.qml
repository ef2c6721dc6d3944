// The full-screen player: the picture on black, a spinner while the stream waits for data, and
// the refusal dialog of the stream registry. The controls overlay goes in `overlay`. Back leaves
// through the controller (progress, the end of the registration, then the page goes).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

FocusScope {
    id: page
    objectName: "playerScreen"
    property RouteEntry route
    // The controls that lie over the picture.
    readonly property alias overlay: overlayLayer
    readonly property alias controller: controller

    // Back never pops the page by itself: leaving reports the progress first.
    property bool canPop: false
    signal popRefused()
    onPopRefused: controller.exit()

    focus: true

    PlayerController {
        id: controller
        route: page.route
        onStreamBlocked: message => blockedDialog.show(message)
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    VideoView {
        objectName: "playerVideo"
        anchors.fill: parent
        player: controller.player
    }

    BusySpinner {
        objectName: "playerBuffering"
        anchors.centerIn: parent
        width: 56
        height: 56
        lineWidth: 4
        color: "white"
        visible: controller.buffering
    }

    Item {
        id: overlayLayer
        objectName: "playerOverlay"
        anchors.fill: parent
    }

    // Replays of past programmes: the programme's own timeline, sought by reopening the replay
    // from the target once the drag ends.
    Rectangle {
        visible: replaySeekBar.visible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: replaySeekBar.height + 72
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.75) }
        }
    }
    PlayerSeekBar {
        id: replaySeekBar
        objectName: "replaySeekBar"
        visible: controller.replay && controller.duration > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        previewWhileDragging: true
        position: controller.position
        duration: controller.duration
        onSeekRequested: value => controller.onSeek(value)
    }

    // A live stream that keeps failing: the player goes on restarting it.
    LiveRetryNotice {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Math.max(48, parent.height * 0.18)
        visible: controller.live && controller.streamUnavailable
    }

    Keys.onPressed: event => {
        if (event.isAutoRepeat)
            return
        switch (event.key) {
        case Qt.Key_Space:
        case Qt.Key_MediaTogglePlayPause:
        case Qt.Key_MediaPlay:
        case Qt.Key_MediaPause:
            event.accepted = true
            controller.togglePlayback()
            break
        }
    }

    // The registry refused the playback: nothing was opened; any way out of the dialog leaves.
    Dialog {
        id: blockedDialog
        objectName: "playerBlockedDialog"
        property string message
        function show(text) {
            message = text
            open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(440, page.width - 48)
        modal: true
        closePolicy: Popup.CloseOnEscape
        padding: 24
        onOpened: okButton.forceActiveFocus()
        onClosed: controller.leave()

        background: Rectangle {
            radius: 20
            color: Theme.colors.surfaceContainerHigh
        }
        contentItem: ColumnLayout {
            spacing: 16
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
                text: blockedDialog.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            FilledButton {
                id: okButton
                objectName: "playerBlockedOk"
                Layout.alignment: Qt.AlignRight
                text: L10n.playerOk
                onClicked: blockedDialog.close()
                Keys.onReturnPressed: blockedDialog.close()
                Keys.onEnterPressed: blockedDialog.close()
            }
        }
    }
}
