// A catalogue tab of the shell. Live: the Live tab's view. Movies and Series: the genre chips, the
// streaming-platform cards, a header with the Categories/Browse switch (and, in the television
// layout, the sort choice of the grid), and below it either the category view (feed rows, then a
// row per category) or the browse grid, cross-fading into each other. A genre or a platform opens
// the grid filtered by it.
import QtQuick
import QtQuick.Window
import Velto

Item {
    id: tab
    property int tabType: MainShellController.Movies
    // Left at the content's left edge (television layout only; null elsewhere).
    property var moveLeftToMenu: null
    property bool selected: false

    readonly property string channelType: tabType === MainShellController.Series ? "series"
                                        : tabType === MainShellController.Movies ? "movie" : "live"

    // The category view: Popular, the favourites of the type, the titles to continue, Recommended,
    // then a row per category that holds titles; each row rises into place when first built.
    // Pulling it down reloads every input at once.
    component CategoryListView: Item {
        id: view
        objectName: "categoryListView"
        property string channelType
        property var moveLeftToMenu: null
        readonly property alias controller: listController
        readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
        // The height a row of cards takes in the list, its heading included.
        readonly property real rowExtent: Responsive.rowHeight(Window.width, Window.height) + 72
        // How far a pull must go to refresh.
        readonly property real pullThreshold: 80

        CategoryListController {
            id: listController
            channelType: view.channelType
            languageCode: L10n.localeName
        }

        SkeletonCatalogueList {
            anchors.fill: parent
            visible: listController.status === "loading"
        }
        ErrorState {
            objectName: "catalogueError"
            anchors.fill: parent
            visible: listController.status === "error"
            message: L10n.catalogueLoadFailed
            onRetry: listController.retry()
        }
        EmptyState {
            objectName: "catalogueEmpty"
            anchors.fill: parent
            visible: listController.status === "empty"
            icon: view.channelType === "series" ? "tv" : "movie"
            title: view.channelType === "series" ? L10n.catalogueNoSeries : L10n.catalogueNoMovies
            subtitle: view.channelType === "series" ? L10n.catalogueNoSeriesSubtitle : L10n.catalogueNoMoviesSubtitle
        }

        ListView {
            id: rows
            objectName: "categoryList"
            anchors.fill: parent
            visible: listController.status === "data"
            model: listController.entries
            clip: true
            // Rows just off screen exist as candidates for Up and Down.
            cacheBuffer: view.tvLayout ? Math.round(4 * view.rowExtent) : 320
            bottomMargin: 80
            // The rows and their cards own the arrows.
            keyNavigationEnabled: false
            boundsBehavior: Flickable.DragOverBounds
            TvFocus.scope: true

            // How far the list is pulled down past its top.
            readonly property real pulled: Math.max(0, originY - contentY)
            onDragEnded: if (pulled >= view.pullThreshold) listController.refresh()

            delegate: TvCenteredRow {
                id: entry
                required property int index
                required property string entryKey
                required property string kind
                required property string title
                required property var channels
                required property var items
                required property var category
                width: ListView.view ? ListView.view.width : 0
                objectName: "catalogueEntry_" + entryKey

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
                    sourceComponent: entry.kind === "continueWatching" ? continueWatching
                                   : entry.kind === "category" ? categoryRow : contentRow
                }
                Component {
                    id: contentRow
                    ContentRow {
                        title: entry.title
                        channels: entry.channels
                        limit: entry.kind === "favorites" ? listController.favoritesLimit : undefined
                        seeAll: entry.kind === "favorites" ? function() { listController.openFavorites() } : null
                        moveLeftToMenu: view.moveLeftToMenu
                    }
                }
                Component {
                    id: continueWatching
                    ContinueWatchingRow {
                        items: entry.items
                        rowId: view.channelType + "_continue_watching"
                        moveLeftToMenu: view.moveLeftToMenu
                    }
                }
                Component {
                    id: categoryRow
                    CategoryRow {
                        category: entry.category
                        type: view.channelType
                        moveLeftToMenu: view.moveLeftToMenu
                    }
                }
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: tab.tabType === MainShellController.Live
        sourceComponent: LiveCatalogueView {
            active: tab.selected
            moveLeftToMenu: tab.moveLeftToMenu
        }
    }

    Loader {
        anchors.fill: parent
        active: tab.tabType !== MainShellController.Live
        sourceComponent: catalogue
    }

    Component {
        id: catalogue
        Item {
            id: page
            objectName: "catalogueTab_" + tab.channelType
            readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
            readonly property real sidePadding: Responsive.sidePadding(Window.width, Window.height)
            readonly property alias controller: tabController

            CatalogueTabController {
                id: tabController
                objectName: "catalogueTabController"
                channelType: tab.channelType
                languageCode: L10n.localeName
            }

            Column {
                id: top
                width: page.width

                // The genre chips: "All", then the genres of the type; no room while there are none.
                HorizontalScrollView {
                    objectName: "genreChipsBar"
                    visible: tabController.genres.length > 0
                    width: top.width
                    height: visible ? 46 : 0
                    ListView {
                        orientation: ListView.Horizontal
                        spacing: Theme.spacing.sNudge
                        leftMargin: Theme.spacing.m
                        rightMargin: Theme.spacing.m
                        clip: true
                        TvFocus.scope: true
                        model: [null].concat(tabController.genres)
                        delegate: Item {
                            id: chipSlot
                            required property var modelData
                            required property int index
                            readonly property bool all: index === 0
                            width: chip.width
                            height: ListView.view ? ListView.view.height : 0
                            AppChip {
                                id: chip
                                objectName: chipSlot.all ? "genreChipAll" : "genreChip_" + chipSlot.modelData
                                anchors.verticalCenter: parent.verticalCenter
                                text: chipSlot.all ? L10n.catalogueGenreAll : chipSlot.modelData
                                checked: chipSlot.all ? tabController.selectedGenre === null : tabController.selectedGenre === chipSlot.modelData
                                Keys.onReturnPressed: clicked()
                                Keys.onEnterPressed: clicked()
                                onClicked: tabController.selectGenre(chipSlot.all || checked ? null : chipSlot.modelData)
                            }
                        }
                    }
                }

                PlatformCardsSlider {
                    width: top.width
                    height: implicitHeight
                    channelType: tab.channelType
                    selectedProviderId: tabController.selectedProviderId
                    onProviderSelected: providerId => tabController.selectProvider(providerId)
                }

                Item {
                    id: header
                    objectName: "catalogueTabHeader"
                    width: top.width
                    height: Theme.sizes.touchTarget + Theme.spacing.s

                    SegmentedButton {
                        objectName: "catalogueModes"
                        x: page.sidePadding
                        anchors.verticalCenter: parent.verticalCenter
                        segments: [
                            { text: L10n.catalogueModeCategories, icon: "stream", objectName: "catalogueModeCategories" },
                            { text: L10n.catalogueModeBrowse, icon: "grid_view", objectName: "catalogueModeBrowse" }
                        ]
                        currentIndex: tabController.browseMode ? 1 : 0
                        onActivated: index => tabController.chooseMode(index === 1)
                    }
                    BrowseSortChip {
                        objectName: "catalogueTabSort"
                        visible: page.tvLayout && tabController.browseMode
                        anchors.right: parent.right
                        anchors.rightMargin: page.sidePadding
                        anchors.verticalCenter: parent.verticalCenter
                        sort: tabController.sort
                        label: tabController.sortLabel
                        onChosen: key => tabController.chooseSort(key)
                    }
                }
            }

            // The grid or the category view, fading over 300 ms into each other; one focus group.
            Item {
                id: content
                anchors.fill: parent
                anchors.topMargin: top.height
                TvFocus.scope: true

                Loader {
                    id: browse
                    anchors.fill: parent
                    readonly property bool shown: tabController.browseMode
                    active: shown || opacity > 0
                    opacity: shown ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity {
                        NumberAnimation { duration: 300; easing.type: browse.shown ? Easing.OutQuad : Easing.InQuad }
                    }
                    sourceComponent: BrowseView {
                        channelType: tab.channelType
                        genre: tabController.selectedGenre
                        onGenreCleared: tabController.genreClearedInGrid()
                    }
                }
                Loader {
                    id: categories
                    anchors.fill: parent
                    readonly property bool shown: !tabController.browseMode
                    active: shown || opacity > 0
                    opacity: shown ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity {
                        NumberAnimation { duration: 300; easing.type: categories.shown ? Easing.OutQuad : Easing.InQuad }
                    }
                    sourceComponent: categoryView
                }
            }

            Component {
                id: categoryView
                CategoryListView {
                    channelType: tab.channelType
                    moveLeftToMenu: tab.moveLeftToMenu
                }
            }
        }
    }
}
