// The episodes of a playlist series: "Episodes" with the season choice, then the episodes of the
// season chosen, each played by a tap.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

ColumnLayout {
    id: root
    property var seasons: []
    property int selectedSeason: -1
    property var episodes: []
    property string languageCode: "en"
    signal seasonChosen(int season)
    signal episodeChosen(int index)

    spacing: Theme.spacing.m

    RowLayout {
        Layout.fillWidth: true
        StyledText {
            text: L10n.detailEpisodes
            textStyle: Theme.type.titleLarge
            weight: Font.Bold
            Layout.fillWidth: true
        }
        AppComboBox {
            id: seasonBox
            objectName: "detailSeasonChoice"
            model: root.seasons.map(n => L10n.detailSeason(String(n)))
            currentIndex: root.seasons.indexOf(root.selectedSeason)
            onActivated: index => root.seasonChosen(root.seasons[index])
        }
    }

    Repeater {
        model: root.episodes
        delegate: TvFocusable {
            id: row
            required property var modelData
            required property int index
            objectName: "detailEpisode_" + index
            Layout.fillWidth: true
            implicitHeight: 56
            borderRadius: 12
            onTap: root.episodeChosen(index)
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Theme.colors.card
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: Theme.spacing.l
                    anchors.rightMargin: Theme.spacing.l
                    spacing: Theme.spacing.m
                    Icon { name: "play_circle"; size: 24; color: Theme.colors.primary }
                    StyledText {
                        Layout.fillWidth: true
                        text: row.modelData.localizedTitle(root.languageCode)
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
