// The live-TV player: the picture of the channel shown on black, and over it the veil of a
// switch, the retry notice, the channel banner, the number being typed and the channel list; the
// registry's refusal in the shared dialog. Keys go to the controller (the list keeps its own
// while open); a request to pop runs the controller's Back ladder once something plays.
import QtQuick
import Velto

FocusScope {
    id: page
    objectName: "liveTvPlayerScreen"
    property RouteEntry route
    readonly property alias controller: controller

    // Until something plays a pop goes through; then Back closes the list, hides the banner or leaves.
    readonly property bool canPop: controller.loading
    signal popRefused()
    onPopRefused: controller.backRequested()

    focus: true

    LiveTvPlayerController {
        id: controller
        route: page.route
        languageCode: L10n.localeName
        onStreamBlocked: message => blockedDialog.show(message)
    }

    Keys.onPressed: (event) => {
        event.accepted = controller.handleKey(event.key, event.isAutoRepeat)
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    BusySpinner {
        objectName: "liveTvLoading"
        anchors.centerIn: parent
        width: Theme.sizes.iconDisplayMedium
        height: Theme.sizes.iconDisplayMedium
        lineWidth: 4
        color: "white"
        visible: controller.loading
    }

    VideoView {
        id: video
        objectName: "liveTvVideo"
        anchors.fill: parent
        visible: controller.player !== null
        player: controller.player
    }

    // The next channel is on its way.
    Rectangle {
        objectName: "liveTvSwitching"
        anchors.fill: parent
        visible: controller.switching
        color: Qt.rgba(0, 0, 0, 0.22)
        BusySpinner {
            anchors.centerIn: parent
            width: Theme.sizes.iconDisplaySmall
            height: Theme.sizes.iconDisplaySmall
            color: "white"
        }
    }

    // A stream that keeps failing: the player goes on restarting it.
    LiveRetryNotice {
        anchors.centerIn: parent
        visible: controller.playback !== null && controller.playback.streamUnavailable
    }

    LiveTvChannelBanner {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacing.page
        visible: controller.overlays.bannerVisible && !controller.loading
        backdrop: video
        facts: controller.channelFacts
        channelNumber: controller.channelNumber
        mediaInfo: controller.playback ? controller.playback.mediaInfo : []
    }

    // The number being typed.
    Rectangle {
        objectName: "liveTvDigits"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.spacing.page
        visible: controller.numberEntry.digits !== ""
        width: digits.implicitWidth + 2 * Theme.spacing.xl
        height: digits.implicitHeight + 2 * Theme.spacing.m
        radius: Theme.radius.m
        color: Qt.rgba(0, 0, 0, 0.8)
        border.width: Theme.sizes.outline
        border.color: Theme.colors.primary
        StyledText {
            id: digits
            objectName: "liveTvDigitsText"
            anchors.centerIn: parent
            textStyle: Theme.type.displayChannelNumber
            color: Theme.colors.primary
            text: controller.numberEntry.digits
        }
    }

    // Takes the keys while the list is closed.
    Item {
        id: keyTarget
        objectName: "liveTvKeyTarget"
        focus: true
    }
    Connections {
        target: controller.overlays
        function onChannelListOpenChanged() {
            if (!controller.overlays.channelListOpen)
                keyTarget.forceActiveFocus()
        }
    }

    Loader {
        id: channelList
        anchors.fill: parent
        active: controller.overlays.channelListOpen
        focus: active
        onLoaded: item.rows.forceActiveFocus()
        sourceComponent: Item {
            readonly property alias rows: list.rows
            // A tap beside the list closes it.
            Rectangle {
                objectName: "liveTvChannelListVeil"
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.3)
                MouseArea {
                    anchors.fill: parent
                    onClicked: controller.toggleChannelList()
                }
            }
            LiveTvChannelList {
                id: list
                anchors.verticalCenter: parent.verticalCenter
                model: controller.channels
                currentIndex: controller.currentIndex
                backdrop: video
                onChannelSelected: index => controller.switchToChannel(index)
            }
        }
    }

    StreamBlockedDialog {
        id: blockedDialog
        screenWidth: page.width
        onDismissed: controller.leave()
    }
}
