// The full-screen player: the picture on black, a spinner while the stream waits for data, and
// the refusal dialog of the stream registry. The controls overlay goes in `overlay`. Back leaves
// through the controller (progress, the end of the registration, then the page goes).
import QtQuick
import Velto

FocusScope {
    id: page
    objectName: "playerScreen"
    property RouteEntry route
    // The controls that lie over the picture.
    readonly property alias overlay: overlayLayer
    readonly property alias controller: controller

    // Back never pops the page by itself: it hides the visible controls, else leaves (which
    // reports the progress first).
    property bool canPop: false
    signal popRefused()
    onPopRefused: controls.controller.backRequested()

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
        id: video
        objectName: "playerVideo"
        anchors.fill: parent
        player: controller.player
    }

    BusySpinner {
        objectName: "playerBuffering"
        anchors.centerIn: parent
        width: Theme.sizes.iconDisplayMedium
        height: Theme.sizes.iconDisplayMedium
        lineWidth: 4
        color: "white"
        visible: controller.buffering
    }

    Item {
        id: overlayLayer
        objectName: "playerOverlay"
        anchors.fill: parent

        // The controls hold the page's keys.
        PlayerControls {
            id: controls
            anchors.fill: parent
            focus: true
            host: controller
            backdrop: video
        }
    }

    // A live stream that keeps failing: the player goes on restarting it.
    LiveRetryNotice {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Math.max(Theme.spacing.page, parent.height * 0.18)
        visible: controller.live && controller.streamUnavailable
    }

    // The registry refused the playback: nothing was opened; any way out of the dialog leaves.
    StreamBlockedDialog {
        id: blockedDialog
        screenWidth: page.width
        onDismissed: controller.leave()
    }
}
