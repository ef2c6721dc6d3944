// A titled horizontal row of search hits: the section's icon, its title with the count in bold,
// then poster cards (titles) or actor cards (the cast). A title opens as everywhere (a live
// channel plays with the row's other live channels); an actor opens the actor page.
import QtQuick
import QtQuick.Window
import Velto

Column {
    id: row
    objectName: "searchRow_" + sectionKey
    property string sectionKey
    property string title
    property string iconName
    // Channel values, or none for the cast.
    property var channels: []
    // ActorSearchResult values, or none for titles.
    property var actors: []
    // Runs with the person id of a tapped actor card.
    property var openActor: null

    readonly property bool cast: sectionKey === "cast"
    readonly property int count: cast ? actors.length : channels.length
    readonly property alias list: list

    width: parent ? parent.width : 0
    spacing: Theme.spacing.s

    TitleNavigator {
        id: navigator
        languageCode: L10n.localeName
    }

    Row {
        x: Theme.spacing.l
        spacing: Theme.spacing.s
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: row.iconName
            size: Theme.sizes.iconSmall
            color: Theme.colors.onSurfaceVariant
        }
        StyledText {
            objectName: "searchRowTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: row.title + " (" + row.count + ")"
            textStyle: Theme.type.titleMedium
            weight: Font.Bold
            Accessible.role: Accessible.Heading
        }
    }

    HorizontalScrollView {
        width: row.width
        height: row.cast ? 172 : Responsive.rowHeight(row.Window.width, row.Window.height)
        ListView {
            id: list
            objectName: "searchRowList"
            orientation: ListView.Horizontal
            spacing: row.cast ? Theme.spacing.m : Theme.spacing.mNudge
            leftMargin: Theme.spacing.l
            rightMargin: leftMargin
            clip: true
            TvFocus.scope: true
            model: row.cast ? row.actors : row.channels
            delegate: row.cast ? actorCard : channelCard
        }
    }

    Component {
        id: actorCard
        ActorCard {
            required property var modelData
            actor: modelData
            height: ListView.view ? ListView.view.height : 0
            onTapped: if (typeof row.openActor === "function") row.openActor(modelData.id)
        }
    }
    Component {
        id: channelCard
        ChannelCard {
            required property var modelData
            required property int index
            channel: modelData
            cardWidth: Responsive.posterWidth(row.Window.width, row.Window.height)
            rowId: "search:" + row.title.toLowerCase()
            rowIndex: index
            isLastInRow: index === row.channels.length - 1
            onActivated: navigator.openTitle(modelData, row.channels)
        }
    }
}
