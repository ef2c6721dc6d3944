// The first tab of the main shell: the hero slider, then a row per home section in the stored
// order, built lazily as one vertical list (skeletons stand in while a feed first loads). Each
// entry rises into place when first built. Pulling the list down (or the refresh key) reloads
// every feed at once. While it has nothing to show it says why: the waiting card while a
// synchronisation runs or a new source has not synchronised yet, else an empty state. Over its
// rows, one pill says which synchronisation still runs.
import QtQuick
import QtQuick.Window
import Velto

Item {
    id: tab
    objectName: "homeTab"
    // Left at the content's left edge (television layout); null elsewhere.
    property var moveLeftToMenu: null
    property bool active: true
    readonly property int entryCount: controller.entryCount
    readonly property bool syncing: sync.catalogueSyncing || sync.tmdbSyncing
    readonly property alias controller: controller
    readonly property alias list: list
    // How far the list has scrolled from its top (0 at rest there or pulled down).
    readonly property real scrolledBy: list.visible ? Math.max(0, list.contentY - list.originY + list.topMargin) : 0

    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    // The height a row of cards takes in the list, its heading included.
    readonly property real rowExtent: Responsive.rowHeight(Window.width, Window.height) + 72
    // In the television layout a row can rest in the middle of the window, the first and last
    // ones included.
    readonly property real rowInset: tvLayout ? controller.rowViewportInset(height, rowExtent) : 0
    // How far a pull must go to refresh.
    readonly property real pullThreshold: 80

    HomeTabController {
        id: controller
        languageCode: L10n.localeName
    }
    SourceSyncStatus {
        id: sync
    }

    Shortcut {
        sequences: [StandardKey.Refresh]
        enabled: tab.active && tab.entryCount > 0
        onActivated: controller.refresh()
    }

    ListView {
        id: list
        objectName: "homeList"
        anchors.fill: parent
        visible: count > 0
        model: controller.entries
        // Rows below the window exist as candidates for Up and Down.
        cacheBuffer: tab.tvLayout ? Math.round(4 * tab.rowExtent) : 320
        topMargin: controller.heroShown ? 0 : tab.rowInset
        bottomMargin: 80 + tab.rowInset
        // The rows and their cards own the arrows.
        keyNavigationEnabled: false
        boundsBehavior: Flickable.DragOverBounds
        TvFocus.scope: true

        // How far the list is pulled down past its top.
        readonly property real pulled: Math.max(0, originY - topMargin - contentY)
        onDragEnded: if (pulled >= tab.pullThreshold) controller.refresh()

        delegate: TvCenteredRow {
            id: entry
            required property int index
            required property string entryKey
            required property string kind
            required property string title
            required property var channels
            required property var items
            required property var lists
            required property var limit
            required property bool opensFavorites
            width: ListView.view ? ListView.view.width : 0
            objectName: "homeEntry_" + entryKey

            Loader {
                id: body
                width: entry.width
                // Rises 24 px into place while it fades in, once, when the list first builds it.
                property real shown: 0
                opacity: shown
                transform: Translate { y: (1 - body.shown) * 24 }
                NumberAnimation on shown {
                    from: 0
                    to: 1
                    duration: 400 + 80 * entry.index
                    easing.type: Easing.OutCubic
                }
                sourceComponent: {
                    switch (entry.kind) {
                    case "hero": return hero
                    case "heroSkeleton": return heroSkeleton
                    case "continueWatching": return continueWatching
                    case "continueWatchingSkeleton": return continueWatchingSkeleton
                    case "myLists": return myLists
                    case "row": return contentRow
                    default: return rowSkeleton
                    }
                }
            }

            Component {
                id: hero
                HeroSlider {
                    items: entry.channels
                    moveLeftToMenu: tab.moveLeftToMenu
                    onScreen: entry.y + entry.height > list.contentY && entry.y < list.contentY + list.height
                }
            }
            Component {
                id: heroSkeleton
                SkeletonHeroSlider {}
            }
            Component {
                id: continueWatching
                ContinueWatchingRow {
                    items: entry.items
                    rowId: "home_continue_watching"
                    moveLeftToMenu: tab.moveLeftToMenu
                }
            }
            Component {
                id: continueWatchingSkeleton
                SkeletonContinueWatchingRow {}
            }
            Component {
                id: myLists
                MyListsRow {
                    lists: entry.lists
                }
            }
            Component {
                id: contentRow
                ContentRow {
                    title: entry.title
                    channels: entry.channels
                    limit: entry.limit === null ? undefined : entry.limit
                    seeAll: entry.opensFavorites ? function() { controller.openFavorites(entry.entryKey) } : null
                    moveLeftToMenu: tab.moveLeftToMenu
                }
            }
            Component {
                id: rowSkeleton
                SkeletonContentRow {}
            }
        }
    }

    // The pull's indicator: it follows the finger and is gone as soon as the list is let go,
    // since the refresh does not wait for the new values.
    Rectangle {
        objectName: "homePullIndicator"
        readonly property real progress: Math.min(1, list.pulled / tab.pullThreshold)
        visible: list.dragging && list.pulled > 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.min(list.pulled, tab.pullThreshold) - height / 2 + 16
        width: 40
        height: 40
        radius: Theme.radius.xl
        color: Theme.colors.card
        Icon {
            anchors.centerIn: parent
            name: "refresh"
            size: Theme.sizes.iconDense
            color: parent.progress >= 1 ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            rotation: 270 * parent.progress
        }
    }

    Loader {
        anchors.fill: parent
        active: tab.entryCount === 0
        sourceComponent: tab.syncing || sync.recentUnsynced ? waiting : empty
    }
    Component {
        id: waiting
        InitialSyncWaitingState {
            objectName: "initialSyncWaiting"
            catalogueSyncing: sync.catalogueSyncing
            tmdbSyncing: sync.tmdbSyncing
        }
    }
    Component {
        id: empty
        EmptyState {
            objectName: "homeEmpty"
            icon: "home"
            title: L10n.homeEmptyTitle
            subtitle: L10n.homeEmptySubtitle
        }
    }

    FloatingSyncPill {
        visible: tab.entryCount > 0 && tab.syncing
        label: sync.tmdbSyncing ? L10n.floatingPillTmdb : L10n.floatingPillCatalogue
        accent: sync.tmdbSyncing ? Theme.colors.secondary : Theme.colors.primary
    }
}
