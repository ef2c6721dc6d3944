// The browse grid of a Movies or Series tab: the titles of the tab's filter as poster cards, a
// page more while the grid is still two screens from its loaded end, Page Down, Page Up, Home and
// End to move it, the titles to continue above an unfiltered grid, and a toolbar with the genre
// of the filter and the sort choice (phone and rail layouts; the television layout has the sort
// chip in the tab's header). Pulling the grid down reloads it.
import QtQuick
import QtQuick.Window
import Velto

Item {
    id: view
    objectName: "browseView"
    // "movie" or "series".
    property string channelType
    // The genre chosen in the tab (a text), or null.
    property var genre: null
    // The toolbar's genre chip was deleted.
    signal genreCleared()

    readonly property alias controller: controller
    readonly property alias grid: grid
    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    readonly property int columns: Responsive.gridColumns(Window.width, Window.height)
    // How far a pull must go to refresh.
    readonly property real pullThreshold: 80

    BrowseController {
        id: controller
        channelType: view.channelType
        genre: view.genre
        languageCode: L10n.localeName
        onGenreCleared: view.genreCleared()
        // A new filter starts at the top of its grid.
        onStatusChanged: if (status === "loading") grid.positionViewAtBeginning()
    }
    WatchHistoryLookup { id: history }

    // Page Down and Page Up move the grid a screen, Home and End to either end of what is loaded,
    // wherever the focus is (a text field keeps Home and End).
    Repeater {
        model: [{ keys: "PgDown", move: PageScroll.PageDown }, { keys: "PgUp", move: PageScroll.PageUp },
                { keys: "Home", move: PageScroll.Top }, { keys: "End", move: PageScroll.End }]
        delegate: Item {
            required property var modelData
            Shortcut {
                sequence: modelData.keys
                enabled: grid.visible
                onActivated: PageScroll.move(grid, modelData.move)
            }
        }
    }

    Item {
        id: toolbar
        objectName: "browseToolbar"
        visible: !view.tvLayout
        width: view.width
        height: visible ? Theme.sizes.touchTarget + Theme.spacing.s : 0

        AppChip {
            objectName: "browseGenreChip"
            visible: view.controller.filterGenre !== null
            x: Theme.spacing.m
            anchors.verticalCenter: parent.verticalCenter
            text: view.controller.filterGenre !== null ? view.controller.filterGenre : ""
            checked: true
            trailingIconName: "close"
            Accessible.name: text
            onClicked: view.controller.clearGenre()
        }
        BrowseSortChip {
            objectName: "browseToolbarSort"
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing.m
            anchors.verticalCenter: parent.verticalCenter
            sort: view.controller.sort
            label: view.controller.sortLabel
            onChosen: key => view.controller.chooseSort(key)
        }
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.topMargin: toolbar.height

        SkeletonCatalogueList {
            anchors.fill: parent
            visible: view.controller.status === "loading"
        }
        ErrorState {
            objectName: "browseError"
            anchors.fill: parent
            visible: view.controller.status === "error"
            message: L10n.browseFailed
            onRetry: view.controller.retry()
        }
        StyledText {
            objectName: "browseNoResults"
            anchors.centerIn: parent
            visible: view.controller.status === "data" && view.controller.count === 0
            width: parent.width - 2 * Theme.spacing.xxl
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textStyle: Theme.type.bodyLarge
            color: Theme.colors.onSurfaceVariant
            text: L10n.browseNoResults
        }

        GridView {
            id: grid
            objectName: "browseGrid"
            anchors.fill: parent
            visible: view.controller.status === "data" && view.controller.count > 0
            clip: true
            boundsBehavior: Flickable.DragOverBounds
            // The room between cards and around the grid; each cell holds it on its left and top.
            readonly property real gap: Theme.spacing.m
            readonly property real cardWidth: Math.max(0, Math.floor((width - gap) / view.columns) - gap)
            cellWidth: (width - gap) / view.columns
            cellHeight: cardWidth / 0.55 + gap
            model: view.controller.channels
            keyNavigationEnabled: false
            // Rows of cards just below the window exist as candidates for Down.
            cacheBuffer: Math.round(2 * cellHeight)
            // Room under the last row, which never rests on the window's edge (nor under the
            // phone layout's navigation bar).
            bottomMargin: 80
            TvFocus.scope: true

            // How far the grid is pulled down past its top, and how far its end is.
            readonly property real pulled: Math.max(0, originY - contentY)
            readonly property real distanceToEnd: contentHeight + originY + bottomMargin - contentY - height
            onDragEnded: if (pulled >= view.pullThreshold) view.controller.refresh()
            onMovementEnded: view.controller.scrollEnded(distanceToEnd)
            // Wherever the grid moves or rests (a flick, the wheel, the keys, the television
            // layout's focus), the next page is asked while the loaded end is still two screens
            // away, so that scrolling never waits at it; a first page that does not fill the
            // window asks at once. Its content looks short while the grid is still laid out (no
            // size yet, rows not counted, the header not placed): that asks nothing.
            readonly property real rowsExtent: Math.ceil(view.controller.count / view.columns) * cellHeight
            function moved() {
                if (visible && width > 0 && height > 0 && cardWidth > 0 && contentHeight >= rowsExtent)
                    view.controller.viewMoved(distanceToEnd, height)
            }
            onContentYChanged: Qt.callLater(moved)
            onContentHeightChanged: Qt.callLater(moved)
            onHeightChanged: Qt.callLater(moved)

            header: Item {
                width: grid.width
                height: continueRow.visible ? continueRow.height : 0
                ContinueWatchingRow {
                    id: continueRow
                    objectName: "browseContinueWatching"
                    visible: view.controller.continueWatching.length > 0
                    width: parent.width
                    items: view.controller.continueWatching
                    rowId: "browse:continueWatching:" + view.channelType
                }
            }

            delegate: Item {
                id: cell
                required property var channel
                required property int index
                width: grid.cellWidth
                height: grid.cellHeight
                ChannelCard {
                    objectName: "browseCard_" + cell.channel.id
                    x: grid.gap
                    y: grid.gap
                    channel: cell.channel
                    cardWidth: grid.cardWidth
                    progress: history.revision, history.progressOf(cell.channel.id)
                    isWatched: history.revision, history.isWatched(cell.channel.id)
                    isLastInRow: view.controller.isLastInRow(cell.index, view.columns, view.controller.count)
                    onActivated: view.controller.open(cell.index)
                }
            }

            footer: Item {
                id: footer
                width: grid.width
                height: (view.controller.hasMore ? more.height + 2 * Theme.spacing.xl : 0) + Theme.spacing.l
                BusySpinner {
                    id: more
                    objectName: "browseLoadingMore"
                    visible: view.controller.hasMore
                    // Only while it can be seen: a turning spinner redraws the window on every frame.
                    running: visible && footer.y < grid.contentY + grid.height && footer.y + footer.height > grid.contentY
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Theme.spacing.xl
                    width: Theme.sizes.iconMedium
                    height: width
                }
            }
        }
    }
}
