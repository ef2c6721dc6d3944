// The profile's custom lists as one row of list cards under "My Lists", leading to each list's
// page and, by "See All" (the heading's button, or a see-all card in the television layout), to
// the page of all lists.
import QtQuick
import QtQuick.Window
import Velto

Column {
    id: row
    objectName: "myListsRow"
    // CustomList values, in the profile's order.
    property var lists: []

    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    readonly property real cardWidth: Responsive.posterWidth(Window.width, Window.height)
    readonly property alias list: list

    width: parent ? parent.width : 0

    TitleNavigator { id: navigator }

    SectionHeader {
        width: row.width
        title: L10n.myLists
        action: row.tvLayout ? null : seeAllButton
    }
    Component {
        id: seeAllButton
        SeeAllButton {
            onTap: navigator.openLists()
        }
    }

    HorizontalScrollView {
        width: row.width
        height: Responsive.rowHeight(row.Window.width, row.Window.height)
        ListView {
            id: list
            objectName: "myListsList"
            orientation: ListView.Horizontal
            spacing: Theme.spacing.m
            leftMargin: Responsive.sidePadding(row.Window.width, row.Window.height)
            rightMargin: leftMargin
            clip: true
            TvFocus.scope: true
            model: row.lists
            delegate: MyListCard {
                required property var modelData
                list: modelData
                isTv: row.tvLayout
                width: row.cardWidth
                height: ListView.view.height
                onTap: navigator.openList(modelData.id)
            }
            footer: Item {
                width: row.tvLayout ? row.cardWidth + 12 : 0
                height: ListView.view ? ListView.view.height : 0
                SeeAllCard {
                    visible: row.tvLayout
                    x: 12
                    width: row.cardWidth
                    height: parent.height
                    onTap: navigator.openLists()
                }
            }
        }
    }
}
