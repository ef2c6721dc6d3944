// The carousel at the top of the Home tab: one featured title a page over its backdrop, moving on
// by itself every 6 s, with a dot per slide to jump to it. Swipes, dots, keys and the automatic
// advance all glide over 600 ms; the controller keeps the page shown within the slides. Out of
// sight it does not advance, and each slide is drawn into a texture of its own, so a glide moves
// pictures already drawn.
import QtQuick
import QtQuick.Window
import Velto

Item {
    id: slider
    objectName: "heroSlider"

    // Channel values, at least one.
    property var items: []
    // Left at the first slide (television layout): a function without arguments, or null.
    property var moveLeftToMenu: null
    // False while the list around it has it scrolled out of its window.
    property bool onScreen: true

    readonly property alias controller: controller
    readonly property alias pager: pager
    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)

    width: parent ? parent.width : 0
    implicitHeight: Responsive.heroHeight(Window.width, Window.height)
    height: implicitHeight

    function moveTo(index) {
        if (index < 0 || index >= controller.count || pager.width <= 0)
            return
        move.stop()
        move.to = pager.originX + index * pager.width
        move.start()
        // The dots go straight to the page moved to, not through the pages passed.
        controller.currentIndex = index
    }
    function open(channel) {
        if (channel)
            navigator.openTitle(channel, null)
    }

    HeroSliderController {
        id: controller
        items: slider.items
        shown: slider.visible && slider.onScreen
        // A swipe in progress keeps the page under the finger.
        onAdvanceTo: (index) => { if (!pager.dragging) slider.moveTo(index) }
        onCurrentChanged: if (!move.running && pager.page !== currentIndex) pager.place()
        // A new list resets the pager to its first page; it returns to the page kept.
        onItemsChanged: {
            pager.resetting = true
            pager.model = items
            pager.resetting = false
            pager.place()
        }
    }
    TitleNavigator {
        id: navigator
        languageCode: L10n.localeName
    }

    ListView {
        id: pager
        objectName: "heroPager"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        highlightFollowsCurrentItem: false
        // The arrows belong to the focus groups (and, in the television layout, to the proxy).
        keyNavigationEnabled: false
        property bool resetting: false
        // The page that fills most of the view.
        readonly property int page: width > 0 ? Math.round((contentX - originX) / width) : 0
        // The width the pages were last placed for: while a resize waits to place them again,
        // the old offset over the new width names no page.
        property real placedWidth: 0
        onPageChanged: if (!resetting && !move.running && width === placedWidth) controller.currentIndex = page
        // Once the slides have their new width too.
        onWidthChanged: Qt.callLater(place)
        onDraggingChanged: if (dragging) move.stop()
        function place() {
            move.stop()
            positionViewAtIndex(controller.currentIndex, ListView.Beginning)
            placedWidth = width
        }
        delegate: HeroSlide {
            required property var modelData
            required property int index
            width: pager.width
            height: pager.height
            // Drawn again only when the slide changes, not on every frame of a glide.
            layer.enabled: true
            channel: modelData
            current: index === controller.currentIndex
            focusHolder: slider.tvLayout ? (current ? proxyLoader.item : null) : this
            onOpenTitle: slider.open(channel)
            onOpenInfo: navigator.openDetail(channel.id)
            onLeftFromPlay: if (typeof slider.moveLeftToMenu === "function") slider.moveLeftToMenu()
        }

        NumberAnimation {
            id: move
            target: pager
            property: "contentX"
            duration: controller.moveDuration
            easing.type: Easing.InOutCubic
            // A move cut short by a swipe leaves the page under the finger.
            onRunningChanged: if (!running) {
                controller.currentIndex = pager.page
                slider.carryFocus()
            }
        }
    }

    // A button of a page that moved out of sight (the advance, a Back that gave the focus back
    // to it) hands the focus to the same button of the page shown, so Select acts on what shows.
    function carryFocus() {
        const holder = Window.activeFocusItem
        if (!holder || (holder.objectName !== "heroPlay" && holder.objectName !== "heroInfo"))
            return
        let page = holder.parent
        while (page && page.parent !== pager.contentItem)
            page = page.parent
        if (!page || page.current)
            return
        const shown = pager.itemAtIndex(controller.currentIndex)
        if (shown)
            shown.focusButton(holder.objectName)
    }
    Connections {
        target: controller
        function onCurrentIndexChanged() { slider.carryFocus() }
    }
    Connections {
        target: slider.Window.window
        function onActiveFocusItemChanged() { Qt.callLater(slider.carryFocus) }
    }

    Loader {
        id: proxyLoader
        anchors.fill: parent
        active: slider.tvLayout
        sourceComponent: HeroFocusProxy {
            controller: slider.controller
            slides: pager
            moveLeftToMenu: slider.moveLeftToMenu
            onOpenCurrent: slider.open(controller.currentChannel)
            onMoveTo: (index) => slider.moveTo(index)
        }
    }

    Row {
        objectName: "heroDots"
        visible: controller.count >= 2
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacing.l
        Repeater {
            model: controller.count
            delegate: Item {
                id: dot
                required property int index
                readonly property bool current: index === controller.currentIndex
                width: shape.width + 6
                height: 6
                Rectangle {
                    id: shape
                    objectName: "heroDot"
                    x: 3
                    width: dot.current ? 24 : 6
                    height: 6
                    radius: 3
                    color: dot.current ? "white" : Theme.alpha("white", 0.3)
                    Behavior on width {
                        NumberAnimation { duration: 300; easing.type: Easing.OutQuad }
                    }
                    Behavior on color {
                        ColorAnimation { duration: 300; easing.type: Easing.OutQuad }
                    }
                }
                // Taller than the dot but no wider, so that neighbouring dots never share a
                // press; the grab on press keeps the slide and the pager below out of it.
                Item {
                    anchors.fill: parent
                    anchors.topMargin: -Theme.spacing.s
                    anchors.bottomMargin: -Theme.spacing.s
                    TapHandler {
                        gesturePolicy: TapHandler.ReleaseWithinBounds
                        onTapped: slider.moveTo(dot.index)
                    }
                }
            }
        }
    }
}
