// The Live tab of the main shell. In the television layout it is the programme guide; elsewhere a selector between Live (the category chips,
// the favourites first, over the channels of the chosen one) and Replay (the catch-up browser).
// A fling sideways over the channels goes to the neighbouring chip; each chip's list keeps its
// own scroll position. Becoming active refreshes the live data, at most once every 45 s.
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Velto

Item {
    id: view
    objectName: "liveCatalogueView"
    property bool active: false
    // Left at the content's left edge (television layout only; null elsewhere).
    property var moveLeftToMenu: null
    readonly property alias controller: controller
    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    readonly property real sidePadding: Responsive.sidePadding(Window.width, Window.height)
    // How far a pull must go to refresh.
    readonly property real pullThreshold: 80

    LiveCatalogueController {
        id: controller
        // In every layout: the television's guide refreshes its own data besides.
        active: view.active
        languageCode: L10n.localeName
    }
    SourceSyncStatus {
        id: sync
    }

    // A chip of the category row: the shown one has a primary label, border and light fill.
    component LiveChip: AbstractButton {
        id: chip
        property bool selected: false
        property string iconName
        height: 36
        leftPadding: Theme.spacing.lNudge
        rightPadding: Theme.spacing.lNudge
        hoverEnabled: true
        background: Rectangle {
            radius: 18
            color: chip.selected ? Theme.alpha(Theme.colors.primary, 0.12) : chip.hovered ? Theme.alpha(Theme.colors.onSurface, 0.06) : "transparent"
            border.width: 1
            border.color: chip.selected ? Theme.colors.primary : Theme.alpha(Theme.colors.onSurface, 0.2)
            FocusRing {
                target: chip
                targetRadius: parent.radius
            }
        }
        contentItem: Row {
            spacing: Theme.spacing.sNudge
            Icon {
                visible: chip.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: chip.iconName
                size: Theme.sizes.iconSmall
                color: chip.selected ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font.pixelSize: 14
                font.weight: chip.selected ? Font.Bold : Font.Medium
                color: chip.selected ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            }
        }
    }

    // The shown chip's list: channels, or the waiting and empty states when it has none.
    component NothingToList: Loader {
        sourceComponent: sync.catalogueSyncing || sync.liveSyncing ? waiting : empty
        Component {
            id: waiting
            LiveSyncWaitingState {
                objectName: "liveSyncWaiting"
                catalogueSyncing: sync.catalogueSyncing
                liveSyncing: sync.liveSyncing
            }
        }
        Component {
            id: empty
            EmptyState {
                objectName: "liveEmpty"
                icon: "live_tv"
                title: L10n.liveNoChannelsTitle
                subtitle: L10n.liveNoChannelsSubtitle
            }
        }
    }

    // The television layout's Live tab: the programme guide alone, with its own refresh. Made
    // over a few frames, so that choosing the tab never holds one. A guide still being made when
    // the layout changes is finished, then let go: Qt's incubator crashes on letting go of one
    // half made.
    Loader {
        id: guideLoader
        objectName: "tvEpgGuideLoader"
        anchors.fill: parent
        asynchronous: true
        active: false
        visible: view.tvLayout
        focus: view.tvLayout
        sourceComponent: TvEpgGuide {
            active: view.active && view.tvLayout
            moveLeftToMenu: view.moveLeftToMenu
        }

        function follow() {
            if (view.tvLayout)
                active = true
            else if (status !== Loader.Loading)
                active = false
        }
        onStatusChanged: follow()
        Component.onCompleted: follow()
        Connections {
            target: view
            function onTvLayoutChanged() { guideLoader.follow() }
        }
    }

    Item {
        anchors.fill: parent
        visible: !view.tvLayout

        SegmentedButton {
            id: modes
            objectName: "liveModes"
            x: view.sidePadding
            y: 12
            segments: [
                { text: L10n.liveModeLive, icon: "live_tv", objectName: "liveModeLive" },
                { text: L10n.liveModeReplay, icon: "replay", objectName: "liveModeReplay" }
            ]
            currentIndex: controller.mode
            onActivated: index => controller.mode = index
        }

        Item {
            id: modeContent
            anchors.fill: parent
            anchors.topMargin: modes.y + modes.height + 8

            // Made anew each time Replay is chosen, so it starts on its first category.
            Loader {
                anchors.fill: parent
                opacity: controller.mode === LiveCatalogueController.ReplayMode ? 1 : 0
                visible: opacity > 0
                // The view fading out takes no input: a press during the cross-fade is for the
                // one coming in.
                enabled: controller.mode === LiveCatalogueController.ReplayMode
                active: opacity > 0
                focus: active
                Behavior on opacity { NumberAnimation { duration: 300 } }
                sourceComponent: CatchupChannelsView {}
            }

            Item {
                id: liveContent
                objectName: "liveChannelsContent"
                anchors.fill: parent
                opacity: controller.mode === LiveCatalogueController.LiveMode ? 1 : 0
                visible: opacity > 0
                enabled: controller.mode === LiveCatalogueController.LiveMode
                Behavior on opacity { NumberAnimation { duration: 300 } }

                SkeletonCatalogueList {
                    anchors.fill: parent
                    visible: controller.catalogueStatus === "loading"
                }
                ErrorState {
                    objectName: "liveCatalogueError"
                    anchors.fill: parent
                    visible: controller.catalogueStatus === "error"
                    message: L10n.liveLoadFailed
                    onRetry: controller.retryCatalogue()
                }
                NothingToList {
                    anchors.fill: parent
                    active: controller.catalogueStatus === "empty"
                }

                Item {
                    anchors.fill: parent
                    visible: controller.catalogueStatus === "data"

                    HorizontalScrollView {
                        id: chipRow
                        width: parent.width
                        height: 54
                        ListView {
                            id: chips
                            objectName: "liveChips"
                            orientation: ListView.Horizontal
                            spacing: Theme.spacing.s
                            leftMargin: view.sidePadding
                            rightMargin: view.sidePadding
                            clip: true
                            TvFocus.scope: true
                            model: [{ id: "__live_favorites__", name: "" }].concat(controller.chips)
                            delegate: Item {
                                required property var modelData
                                required property int index
                                readonly property bool favorites: index === 0
                                width: chip.width
                                height: ListView.view ? ListView.view.height : 0
                                LiveChip {
                                    id: chip
                                    objectName: "liveChip_" + parent.modelData.id
                                    anchors.verticalCenter: parent.verticalCenter
                                    selected: controller.shownId === parent.modelData.id
                                    iconName: parent.favorites ? (selected ? "star" : "star_outline") : ""
                                    text: parent.favorites ? L10n.liveFavoritesChip : parent.modelData.name
                                    onClicked: controller.selectCategory(parent.modelData.id)
                                }
                            }
                            NumberAnimation {
                                id: centring
                                target: chips
                                property: "contentX"
                                duration: 250
                                easing.type: Easing.OutCubic
                            }
                            // Brings the shown category's chip to the middle of the row.
                            function centre(id) {
                                for (let i = 1; i < count; ++i) {
                                    const item = itemAtIndex(i)
                                    if (!item || item.modelData.id !== id)
                                        continue
                                    const target = item.x + item.width / 2 - width / 2
                                    const start = originX - leftMargin
                                    centring.to = Math.max(start, Math.min(target, start + contentWidth + leftMargin + rightMargin - width))
                                    if (Math.abs(centring.to - contentX) > 0.5)
                                        centring.restart()
                                    return
                                }
                            }
                        }
                    }

                    Item {
                        id: header
                        y: chipRow.height
                        width: parent.width
                        height: 48
                        StyledText {
                            objectName: "liveHeader"
                            x: view.sidePadding
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 2 * view.sidePadding - 56
                            text: controller.favoritesShown ? L10n.liveFavoritesTitle : controller.shownName
                            textStyle: Theme.type.titleLarge
                            weight: Font.ExtraBold
                            elide: Text.ElideRight
                        }
                        AppIconButton {
                            objectName: "liveReorder"
                            anchors.right: parent.right
                            anchors.rightMargin: view.sidePadding - 8
                            anchors.verticalCenter: parent.verticalCenter
                            visible: controller.favoritesShown && !controller.reordering
                            iconName: "reorder"
                            ToolTip.visible: hovered || visualFocus
                            ToolTip.text: L10n.liveReorder
                            ToolTip.delay: 500
                            onClicked: controller.reordering = true
                        }
                        TextButton {
                            objectName: "liveReorderDone"
                            anchors.right: parent.right
                            anchors.rightMargin: view.sidePadding - 8
                            anchors.verticalCenter: parent.verticalCenter
                            visible: controller.favoritesShown && controller.reordering
                            text: L10n.liveReorderDone
                            onClicked: controller.reordering = false
                        }
                    }

                    Item {
                        id: feed
                        objectName: "liveFeed"
                        anchors.fill: parent
                        anchors.topMargin: header.y + header.height
                        readonly property bool nothing: controller.feedStatus === "data" && controller.channelCount === 0

                        SkeletonCatalogueList {
                            anchors.fill: parent
                            visible: controller.feedStatus === "loading"
                        }
                        ErrorState {
                            objectName: "liveFeedError"
                            anchors.fill: parent
                            visible: controller.feedStatus === "error"
                            message: controller.favoritesShown ? L10n.liveLoadFailed : L10n.categoryLoadFailed
                            onRetry: controller.retryFeed()
                        }
                        EmptyState {
                            objectName: "liveNoFavorites"
                            anchors.fill: parent
                            visible: feed.nothing && controller.favoritesShown
                            icon: "star_outline"
                            title: L10n.liveNoFavoritesTitle
                            subtitle: L10n.liveNoFavoritesSubtitle
                        }
                        NothingToList {
                            anchors.fill: parent
                            active: feed.nothing && !controller.favoritesShown
                        }
                        LiveFavoritesReorderList {
                            anchors.fill: parent
                            visible: controller.reordering && !feed.nothing && controller.feedStatus === "data"
                            model: controller.reorderChannels
                            onMoved: (from, to) => controller.moveFavorite(from, to)
                        }

                        // A sideways fling over the channels moves to the neighbouring chip. Above the
                        // list, it only watches the pointer until a drag goes sideways.
                        Item {
                            anchors.fill: parent
                            z: 1
                            DragHandler {
                                target: null
                                yAxis.enabled: false
                                onActiveChanged: if (!active) controller.fling(centroid.velocity.x)
                            }
                        }
                        ListView {
                            id: channelList
                            objectName: "liveChannelList"
                            anchors.fill: parent
                            visible: controller.feedStatus === "data" && !feed.nothing && !controller.reordering
                            clip: true
                            model: controller.channels
                            cacheBuffer: 1200
                            bottomMargin: 86
                            boundsBehavior: Flickable.DragOverBounds
                            keyNavigationEnabled: false
                            TvFocus.scope: true

                            // How far the list is pulled down past its top.
                            readonly property real pulled: Math.max(0, originY - contentY)
                            readonly property real distanceToEnd: Math.max(0, contentHeight + originY + bottomMargin - contentY - height)
                            onDragEnded: if (pulled >= view.pullThreshold) controller.refreshShown()
                            onMovementEnded: {
                                controller.keepScrollPosition(controller.shownId, contentY - originY)
                                controller.scrollEnded(distanceToEnd)
                            }

                            delegate: LiveChannelTile {
                                required property int index
                                width: ListView.view ? ListView.view.width : 0
                                // The view's controller: the tile names its own `controller`.
                                onActivated: view.controller.open(index)
                            }
                            footer: Item {
                                width: ListView.view ? ListView.view.width : 0
                                height: controller.hasMore ? 64 : 0
                                BusySpinner {
                                    objectName: "liveLoadingMore"
                                    anchors.centerIn: parent
                                    visible: controller.hasMore
                                    width: 28
                                    height: 28
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Connections {
        target: controller
        property string lastShown
        function onChanged() {
            const id = controller.shownId
            if (id === lastShown)
                return
            lastShown = id
            Qt.callLater(() => {
                const room = Math.max(0, channelList.contentHeight + channelList.bottomMargin - channelList.height)
                channelList.contentY = channelList.originY + Math.min(controller.scrollPositionOf(id), room)
                if (!controller.favoritesShown)
                    chips.centre(id)
            })
        }
    }
}
