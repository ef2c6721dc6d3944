// The page of one catalogue category ("/category/:catId"): the total and a local sort over a grid
// of poster cards; the next page loads while the grid is still two screens from its loaded end,
// Page Down, Page Up, Home and End move it, and pulling the grid down loads page 1 again.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Velto

Item {
    id: page
    objectName: "categoryPage"
    property RouteEntry route
    readonly property string name: controller.name
    readonly property alias controller: controller
    readonly property alias grid: grid

    readonly property int columns: Responsive.gridColumns(Window.width, Window.height)
    // How far a pull must go to refresh.
    readonly property real pullThreshold: 80

    CategoryPageController {
        id: controller
        route: page.route
    }
    TitleNavigator {
        id: navigator
        languageCode: L10n.localeName
    }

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

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppBar {
            Layout.fillWidth: true
            title: page.name
            showBack: controller.canGoBack
            onBack: controller.goBack()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SkeletonCatalogueList {
                anchors.fill: parent
                visible: controller.status === "loading"
            }
            ErrorState {
                objectName: "categoryError"
                anchors.fill: parent
                visible: controller.status === "error"
                message: L10n.categoryLoadFailed
                onRetry: controller.reload()
            }

            GridView {
                id: grid
                objectName: "categoryGrid"
                anchors.fill: parent
                visible: controller.status === "data"
                clip: true
                boundsBehavior: Flickable.DragOverBounds
                leftMargin: Theme.spacing.m
                rightMargin: Theme.spacing.m
                readonly property real cellW: Math.floor((width - leftMargin - rightMargin) / page.columns)
                cellWidth: cellW
                cellHeight: (cellW - 10) / 0.55 + 10
                model: controller.channels
                keyNavigationEnabled: false
                TvFocus.scope: true

                // Room under the last row, which never rests on the window's edge.
                bottomMargin: Theme.spacing.xl

                // How far the grid is pulled down past its top.
                readonly property real pulled: Math.max(0, originY - contentY)
                readonly property real distanceToEnd: contentHeight + originY + bottomMargin - contentY - height
                onDragEnded: if (pulled >= page.pullThreshold) controller.reload()
                onMovementEnded: controller.scrollEnded(distanceToEnd)
                // Wherever it moves or rests, the next page is asked while the loaded end is still
                // two screens away, so scrolling never waits at it. Laid out first: a grid without
                // a size or its rows looks short.
                readonly property real rowsExtent: Math.ceil(count / page.columns) * cellHeight
                function moved() {
                    if (visible && width > 0 && height > 0 && cellW > 0 && contentHeight >= rowsExtent)
                        controller.viewMoved(distanceToEnd, height)
                }
                onContentYChanged: Qt.callLater(moved)
                onContentHeightChanged: Qt.callLater(moved)
                onHeightChanged: Qt.callLater(moved)

                header: TitleGridHeader {
                    width: grid.width - grid.leftMargin - grid.rightMargin
                    namePrefix: "category"
                    countText: L10n.categoryItems(String(controller.total))
                    sortMode: controller.sortMode
                    onSortChosen: mode => controller.sortMode = mode
                }

                delegate: Item {
                    id: cell
                    required property var channel
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    // Out of the card, whose own `controller` would hide the page's.
                    function open() {
                        navigator.openTitle(cell.channel, controller.loadedChannels)
                    }
                    ChannelCard {
                        x: 5
                        y: 5
                        channel: cell.channel
                        cardWidth: cell.width - 10
                        isLastInRow: cell.index % page.columns === page.columns - 1 || cell.index === grid.count - 1
                        onActivated: cell.open()
                    }
                }

                footer: Item {
                    id: footer
                    width: grid.width - grid.leftMargin - grid.rightMargin
                    height: (controller.hasMore ? more.implicitHeight + 40 : 0) + 16
                    LoadingState {
                        id: more
                        objectName: "categoryLoadingMore"
                        visible: controller.hasMore
                        // Only while it can be seen: its animation redraws the window on every frame.
                        running: footer.y < grid.contentY + grid.height && footer.y + footer.height > grid.contentY
                        y: 20
                        width: parent.width
                        compact: true
                        icon: "grid_view"
                        title: L10n.loading
                    }
                }
            }
        }
    }
}
