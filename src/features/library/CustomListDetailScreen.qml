// "/lists/:listId": the titles of one list as a grid of poster cards, titled with the name the
// opening page gave (or "List"). A live entry zaps through the list's live entries; any other
// opens its detail page. Pulling the grid down loads the list again.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Velto

Item {
    id: page
    objectName: "customListPage"
    property RouteEntry route
    readonly property string title: controller.title
    readonly property alias controller: controller
    readonly property alias grid: grid
    readonly property int columns: Responsive.gridColumns(Window.width, Window.height)
    readonly property real pullThreshold: 80

    CustomListDetailController {
        id: controller
        route: page.route
        languageCode: L10n.localeName
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppBar {
            objectName: "customListAppBar"
            Layout.fillWidth: true
            title: page.title
            showBack: controller.canGoBack
            onBack: controller.goBack()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SkeletonGridScreen {
                anchors.fill: parent
                visible: controller.status === "loading"
            }
            ErrorState {
                objectName: "customListError"
                anchors.fill: parent
                visible: controller.status === "error"
                message: L10n.listsItemsLoadFailed
                icon: "error_outline"
                onRetry: controller.reload()
            }
            EmptyState {
                objectName: "customListEmpty"
                anchors.fill: parent
                visible: controller.status === "empty"
                icon: "playlist_add"
                title: L10n.listsEmptyListTitle
                subtitle: L10n.listsEmptyListSubtitle
            }

            GridView {
                id: grid
                objectName: "customListGrid"
                anchors.fill: parent
                visible: controller.status === "data"
                clip: true
                boundsBehavior: Flickable.DragOverBounds
                leftMargin: Theme.spacing.l
                rightMargin: Theme.spacing.sNudge
                topMargin: Theme.spacing.l
                bottomMargin: Theme.spacing.l
                cellWidth: Math.floor((width - leftMargin - rightMargin) / page.columns)
                cellHeight: (cellWidth - 10) / 0.55 + 10
                model: controller.channels
                keyNavigationEnabled: false
                TvFocus.scope: true

                readonly property real pulled: Math.max(0, originY - contentY - topMargin)
                onDragEnded: if (pulled >= page.pullThreshold) controller.reload()

                delegate: Item {
                    id: cell
                    required property var channel
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    // Out of the card, whose own `controller` would hide the page's.
                    function open() {
                        controller.open(cell.index)
                    }
                    ChannelCard {
                        channel: cell.channel
                        cardWidth: Math.min(130, cell.width - 10)
                        x: (cell.width - 10 - width) / 2
                        isLastInRow: cell.index % page.columns === page.columns - 1 || cell.index === grid.count - 1
                        onActivated: cell.open()
                    }
                }
            }
        }
    }
}
