// "/favorites": the favourites the opening page handed over, with its title. Every entry live:
// a list of live channel tiles headed by their number, each zapping through all of them.
// Otherwise: a grid of poster cards in the chosen order (name as given, rating, year). The page
// loads nothing and takes the focus nowhere by itself.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Velto

Item {
    id: page
    objectName: "favoritesPage"
    property RouteEntry route
    readonly property string title: controller.title
    readonly property alias controller: controller
    readonly property int columns: Responsive.gridColumns(Window.width, Window.height)

    FavoritesPageController {
        id: controller
        route: page.route
        languageCode: L10n.localeName
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppBar {
            objectName: "favoritesAppBar"
            Layout.fillWidth: true
            title: page.title
            showBack: controller.canGoBack
            onBack: controller.goBack()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyState {
                objectName: "favoritesEmpty"
                anchors.fill: parent
                visible: controller.count === 0
                icon: "favorite_border"
                title: page.title
                subtitle: L10n.favoritesEmpty
            }

            ListView {
                id: liveList
                objectName: "favoritesLiveList"
                anchors.fill: parent
                visible: controller.allLive
                clip: true
                boundsBehavior: Flickable.DragOverBounds
                model: controller.allLive ? controller.channels : []
                keyNavigationEnabled: false
                TvFocus.scope: true
                header: Item {
                    width: liveList.width
                    height: 40
                    StyledText {
                        objectName: "favoritesLiveCount"
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.favoritesChannels(String(controller.count))
                        textStyle: Theme.type.bodySmall
                        font.weight: Font.DemiBold
                        color: Theme.alpha("white", 0.6)
                    }
                }
                footer: Item {
                    width: liveList.width
                    height: 16
                }
                delegate: LiveChannelTile {
                    required property var modelData
                    required property int index
                    width: ListView.view ? ListView.view.width : 0
                    channel: modelData
                    // The page's controller: the tile names its own `controller`.
                    onActivated: page.controller.openGiven(index)
                }
            }

            GridView {
                id: grid
                objectName: "favoritesGrid"
                anchors.fill: parent
                visible: controller.count > 0 && !controller.allLive
                clip: true
                boundsBehavior: Flickable.DragOverBounds
                leftMargin: Theme.spacing.m
                rightMargin: Theme.spacing.m
                bottomMargin: Theme.spacing.l
                cellWidth: Math.floor((width - leftMargin - rightMargin) / page.columns)
                cellHeight: (cellWidth - 10) / 0.55 + 10
                model: controller.sorted
                keyNavigationEnabled: false
                TvFocus.scope: true

                header: TitleGridHeader {
                    width: grid.width - grid.leftMargin - grid.rightMargin
                    namePrefix: "favorites"
                    countText: L10n.favoritesItems(String(controller.count))
                    sortMode: controller.sortMode
                    onSortChosen: mode => controller.sortMode = mode
                }

                delegate: Item {
                    id: cell
                    required property var channel
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    function open() {
                        controller.openSorted(cell.index)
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
            }
        }
    }
}
