// The titles the profile started and did not finish, as a row of wide cards under "Continue
// Watching". A card resumes its title: a film in the player at the saved position, a series on
// its detail page, a live channel on its own in the live player.
import QtQuick
import QtQuick.Window
import Velto

Column {
    id: row
    objectName: "continueWatchingRow"
    // WatchHistoryItem values.
    property var items: []
    property string rowId: "home_continue_watching"
    property var moveLeftToMenu: null

    readonly property real sidePadding: Responsive.sidePadding(Window.width, Window.height)
    readonly property real cardWidth: Responsive.continueCardWidth(Window.width, Window.height)
    readonly property alias list: list

    width: parent ? parent.width : 0

    ContinueWatchingController {
        id: continueController
        languageCode: L10n.localeName
    }

    SectionHeader {
        width: row.width
        title: L10n.continueWatching
    }

    HorizontalScrollView {
        width: row.width
        height: Responsive.continueRowHeight(row.Window.width, row.Window.height)
        ListView {
            id: list
            objectName: "continueWatchingList"
            orientation: ListView.Horizontal
            spacing: Theme.spacing.m
            leftMargin: row.sidePadding
            rightMargin: row.sidePadding
            clip: true
            reuseItems: true
            TvFocus.scope: true
            TvFocus.rowId: row.rowId
            model: row.items
            delegate: ContinueWatchingCard {
                required property var modelData
                required property int index
                item: modelData
                controller: continueController
                width: row.cardWidth
                height: ListView.view.height
                rowId: row.rowId
                rowIndex: index
                moveLeftToMenu: index === 0 ? row.moveLeftToMenu : null
                isLastInRow: index === row.items.length - 1
                onTap: continueController.resume(modelData)
            }
        }
    }
}
