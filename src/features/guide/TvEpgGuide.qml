// The programme guide, the Live tab of the television layout: the preview banner of the focused
// channel and programme over the category sidebar and the channel list. Fixed dark colours
// whatever the theme; highlights in the accent. The whole guide is one focus group; the panel
// that holds the focus follows the controller's focus panel.
import QtQuick
import QtQuick.Window
import Velto

FocusScope {
    id: guide
    objectName: "tvEpgGuide"
    property bool active: false
    // Left at the sidebar: the side navigation menu (null: the key passes on).
    property var moveLeftToMenu: null
    readonly property alias controller: controller
    readonly property alias listController: channelList.controller
    readonly property color accent: Theme.colors.accent
    readonly property color panel: Theme.colors.guidePanel
    readonly property bool holdsFocus: sidebar.activeFocus || channelList.activeFocus
    TvFocus.scope: true

    TvEpgGuideController {
        id: controller
        active: guide.active
        languageCode: L10n.localeName
        onFocusPanelChanged: {
            if (!guide.holdsFocus)
                return
            if (focusPanel === TvEpgGuideController.Channels)
                channelList.forceActiveFocus(Qt.OtherFocusReason)
            else
                sidebar.forceActiveFocus(Qt.OtherFocusReason)
        }
    }

    // A page that leaves from over the shell (the player) hands the focus back to the page under
    // it, above the guide, and nothing inside takes it: the panel that had it takes it again, the
    // channel list on the row last focused.
    function takeFocusBack() {
        const focused = guide.Window.activeFocusItem
        if (!focused || !guide.visible || !guide.active || controller.status !== "data" || guide.holdsFocus)
            return
        let above = guide.parent
        while (above && above !== focused)
            above = above.parent
        if (!above)
            return
        if (controller.focusPanel === TvEpgGuideController.Channels)
            channelList.forceActiveFocus(Qt.OtherFocusReason)
        else
            sidebar.forceActiveFocus(Qt.OtherFocusReason)
    }
    onVisibleChanged: if (visible) Qt.callLater(takeFocusBack)
    Connections {
        target: guide.Window.window
        function onActiveFocusItemChanged() { Qt.callLater(guide.takeFocusBack) }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.guideBackground
    }

    BusySpinner {
        objectName: "tvEpgGuideLoading"
        anchors.centerIn: parent
        visible: controller.status === "loading"
        width: 40
        height: 40
        color: guide.accent
    }
    ErrorState {
        id: error
        objectName: "tvEpgGuideError"
        anchors.fill: parent
        visible: controller.status === "error"
        message: L10n.guideLoadFailed
        onRetry: controller.retry()
        // The retry takes the focus, so that the remote reaches it at once.
        onVisibleChanged: if (visible) Qt.callLater(() => {
            const button = guide.findNamed(error, "errorRetry")
            if (button && error.visible)
                button.forceActiveFocus(Qt.OtherFocusReason)
        })
    }
    StyledText {
        objectName: "tvEpgGuideEmpty"
        anchors.centerIn: parent
        visible: controller.status === "empty"
        text: L10n.guideNoChannels
        color: Qt.rgba(1, 1, 1, 0.7)
        size: 18
    }

    Item {
        anchors.fill: parent
        visible: controller.status === "data"

        EpgPreviewBanner {
            id: banner
            width: parent.width
            height: 120
            controller: controller
            accent: guide.accent
            panel: guide.panel
        }
        EpgCategorySidebar {
            id: sidebar
            y: banner.height + 2
            width: 220
            height: parent.height - y
            controller: controller
            accent: guide.accent
            panel: guide.panel
            moveLeftToMenu: guide.moveLeftToMenu
            focus: controller.focusPanel === TvEpgGuideController.Categories
        }
        EpgChannelList {
            id: channelList
            x: sidebar.width
            y: sidebar.y
            width: parent.width - x
            height: sidebar.height
            guide: controller
            accent: guide.accent
            panel: guide.panel
            focus: controller.focusPanel === TvEpgGuideController.Channels
        }
    }

    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
}
