// A titled row of poster cards: at most `limit` titles until "See All" is used (which runs
// `seeAll`, or shows every title in place when there is none). A card opens its title: a
// coming-soon title in its sheet, a live channel in the live player with the row's other live
// channels, anything else on its detail page. The television layout ends a row with more to see
// with a see-all card instead of the heading's button.
import QtQuick
import QtQuick.Window
import Velto

Column {
    id: row
    objectName: "contentRow"
    property string title
    // Channel values, in display order.
    property var channels: []
    // Given to the first card (a function without arguments).
    property var moveLeftToMenu: null
    // At most this many cards until the see-all action (undefined: no limit).
    property var limit: undefined
    // The see-all action (a function); null expands the row in place.
    property var seeAll: null
    // The see-all action without `seeAll` was used: every title shows.
    property bool expanded: false

    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    readonly property int count: channels ? channels.length : 0
    readonly property bool moreToSee: limit !== undefined && limit !== null && count > limit && !expanded
    readonly property bool showsSeeAllCard: tvLayout && moreToSee
    readonly property var shown: expanded || limit === undefined || limit === null || limit >= count ? channels : channels.slice(0, limit)
    readonly property real cardWidth: Responsive.posterWidth(Window.width, Window.height)
    readonly property alias list: list

    function runSeeAll() {
        if (typeof seeAll === "function")
            seeAll()
        else
            expanded = true
    }
    function open(channel) {
        if (channel.isComingSoon)
            Sheets.open(row, "features/catalogue/ComingSoonSheet.qml", {channel: channel})
        else
            navigator.openTitle(channel, shown)
    }

    width: parent ? parent.width : 0

    TitleNavigator {
        id: navigator
        languageCode: L10n.localeName
    }

    SectionHeader {
        width: row.width
        title: row.title
        action: row.moreToSee && !row.tvLayout ? seeAllButton : null
    }
    Component {
        id: seeAllButton
        SeeAllButton {
            onTap: row.runSeeAll()
        }
    }

    HorizontalScrollView {
        width: row.width
        height: Responsive.rowHeight(row.Window.width, row.Window.height)
        ListView {
            id: list
            objectName: "contentRowList"
            orientation: ListView.Horizontal
            spacing: Theme.spacing.m
            leftMargin: Responsive.sidePadding(row.Window.width, row.Window.height)
            rightMargin: leftMargin
            clip: true
            reuseItems: true
            TvFocus.scope: true
            model: row.shown
            delegate: ChannelCard {
                required property var modelData
                required property int index
                channel: modelData
                cardWidth: row.cardWidth
                ListView.onPooled: pooled = true
                ListView.onReused: pooled = false
                moveLeftToMenu: index === 0 ? row.moveLeftToMenu : null
                isLastInRow: index === row.shown.length - 1 && !row.showsSeeAllCard
                onActivated: row.open(modelData)
            }
            footer: Item {
                width: row.showsSeeAllCard ? row.cardWidth + 12 : 0
                height: ListView.view ? ListView.view.height : 0
                SeeAllCard {
                    visible: row.showsSeeAllCard
                    x: 12
                    width: row.cardWidth
                    height: parent.height
                    onTap: row.runSeeAll()
                }
            }
        }
    }
}
