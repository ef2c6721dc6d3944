// One catalogue category as a titled row of poster cards with the history's progress and watched
// marks, leading to the category's page: by the heading's "See All" in the phone and rail
// layouts, by a see-all card after the last poster in the television layout. The row remembers
// its focused card ("category:" and the id).
import QtQuick
import QtQuick.Window
import Velto

Column {
    id: row
    objectName: "categoryRow"
    // A CategoryWithChannels.
    required property var category
    // The host's content type, handed to the category page.
    property string type
    property var moveLeftToMenu: null

    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    readonly property string rowId: "category:" + (category ? category.id : "")
    readonly property var channels: category ? category.channels : []
    readonly property real cardWidth: Responsive.posterWidth(Window.width, Window.height)
    readonly property real sidePadding: Responsive.sidePadding(Window.width, Window.height)
    readonly property alias list: list

    function seeAllAction() {
        navigator.openCategory(category.id, category.name, type)
    }

    width: parent ? parent.width : 0

    TitleNavigator {
        id: navigator
        languageCode: L10n.localeName
    }
    WatchHistoryLookup { id: history }

    SectionHeader {
        width: row.width
        title: row.category ? row.category.name : ""
        topSpace: 20
        bottomSpace: 10
        rightInset: row.sidePadding - 4
        action: row.tvLayout ? null : seeAllButton
    }
    Component {
        id: seeAllButton
        SeeAllButton {
            categoryName: row.category ? row.category.name : ""
            onTap: row.seeAllAction()
        }
    }

    HorizontalScrollView {
        width: row.width
        height: Responsive.rowHeight(row.Window.width, row.Window.height)
        ListView {
            id: list
            objectName: "categoryRowList"
            orientation: ListView.Horizontal
            spacing: Theme.spacing.m
            leftMargin: row.sidePadding
            rightMargin: row.sidePadding
            clip: true
            reuseItems: true
            TvFocus.scope: true
            TvFocus.rowId: row.rowId
            model: row.channels
            delegate: ChannelCard {
                required property var modelData
                required property int index
                channel: modelData
                cardWidth: row.cardWidth
                ListView.onPooled: pooled = true
                ListView.onReused: pooled = false
                progress: history.revision, history.progressOf(modelData.id)
                isWatched: history.revision, history.isWatched(modelData.id)
                moveLeftToMenu: index === 0 ? row.moveLeftToMenu : null
                rowId: row.rowId
                rowIndex: index
                isLastInRow: !row.tvLayout && index === row.channels.length - 1
                onActivated: navigator.openTitle(modelData, row.channels)
            }
            footer: Item {
                width: row.tvLayout ? row.cardWidth + (row.channels.length > 0 ? 12 : 0) : 0
                height: ListView.view ? ListView.view.height : 0
                SeeAllCard {
                    visible: row.tvLayout
                    x: row.channels.length > 0 ? 12 : 0
                    width: row.cardWidth
                    height: parent.height
                    onTap: row.seeAllAction()
                }
            }
        }
    }
}
