// The guide's right panel: the time ruler over a recycled list of channel rows, 64 pixels each.
// The list holds the focus as one item; the focused row and programme are indexes of its
// controller, which answers the keys. Select held 550 ms, a right click or a long press opens the
// channel's quick actions; a shorter Select or a tap opens the channel.
import QtQuick
import Velto

FocusScope {
    id: root
    objectName: "epgChannelList"
    property TvEpgGuideController guide
    property color accent
    property color panel
    readonly property alias controller: controller
    readonly property int rowHeight: 64
    activeFocusOnTab: true

    EpgChannelListController {
        id: controller
        guide: root.guide
        nowText: L10n.guideNow
        onScrollRequested: index => root.scrollTo(index, true)
        onPositionRequested: index => root.scrollTo(index, false)
        onQuickActionsRequested: index => root.openQuickActions(index)
    }

    onActiveFocusChanged: if (activeFocus) {
        guide.focusPanel = TvEpgGuideController.Channels
        controller.takeFocus()
    }

    Keys.onPressed: event => {
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Select:
            if (!event.isAutoRepeat)
                controller.selectPressed(event.key)
            event.accepted = true
            break
        case Qt.Key_Up:
            event.accepted = controller.up()
            break
        case Qt.Key_Down:
            event.accepted = controller.down()
            break
        case Qt.Key_Right:
            event.accepted = controller.right()
            break
        case Qt.Key_Left:
            event.accepted = controller.left()
            break
        case Qt.Key_Escape:
        case Qt.Key_Back:
            event.accepted = controller.escape()
            break
        }
    }
    Keys.onReleased: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select) {
            if (!event.isAutoRepeat)
                controller.selectReleased(event.key)
            event.accepted = true
        }
    }

    // Row i in the middle, as far as the ends allow. The rows start at originY, which is not 0
    // once the model changed under a scrolled list; the model's changes are laid out first, as
    // the list would lay them out only at its next frame.
    function scrollTo(i, animated) {
        list.forceLayout()
        const range = Math.max(0, list.contentHeight - list.height)
        const to = list.originY + Math.max(0, Math.min(i * rowHeight - list.height / 2 + rowHeight / 2, range))
        scroll.stop()
        if (animated) {
            scroll.to = to
            scroll.start()
        } else {
            list.contentY = to
        }
    }
    function openQuickActions(index) {
        const channel = guide.channelAt(index)
        if (channel === undefined || channel === null)
            return
        const row = list.itemAtIndex(index)
        ContentQuickActions.open(row ? row : list, channel)
    }

    Rectangle {
        anchors.fill: parent
        color: root.panel
    }
    EpgTimeRuler {
        id: ruler
        width: parent.width
        controller: controller
        accent: root.accent
        panel: root.panel
    }
    Text {
        objectName: "epgNoChannels"
        anchors.centerIn: list
        visible: root.guide.channelCount === 0
        text: L10n.guideNoChannels
        color: Qt.rgba(1, 1, 1, 0.6)
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }
    ListView {
        id: list
        objectName: "epgRows"
        y: ruler.height
        width: parent.width
        height: parent.height - y
        clip: true
        visible: root.guide.channelCount > 0
        model: root.guide.channels
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        interactive: true
        NumberAnimation {
            id: scroll
            target: list
            property: "contentY"
            duration: 200
            easing.type: Easing.OutCubic
        }
        delegate: EpgChannelRow {
            width: ListView.view ? ListView.view.width : 0
            height: root.rowHeight
            listController: controller
            accent: root.accent
            panel: root.panel
            focusedRow: root.activeFocus && index === controller.focusedIndex
            onTapped: root.guide.openChannel(index)
            onQuickActions: root.openQuickActions(index)
        }
    }
}
