// The episodes of a series: "Episodes" with the season choice, then one tile per episode of the
// season chosen. An Xtream series loads its seasons here (with its loading and error views) and
// chooses its opening season itself; a playlist series gets its seasons and the episodes of the
// chosen one from the page, which also plays them. Marking an Xtream episode while earlier ones
// are unwatched asks whether to mark those too.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

ColumnLayout {
    id: root
    // "xtream" or "playlist".
    property string kind
    property string channelId
    property string languageCode: "en"
    // A playlist series: its season numbers, the chosen one and that season's Channels.
    property var playlistSeasons: []
    property int playlistSeason: -1
    property var playlistEpisodes: []
    readonly property alias controller: episodes
    signal playlistSeasonChosen(int season)
    signal playlistEpisodeChosen(int index)

    readonly property bool xtream: kind === "xtream"
    readonly property var seasonNumbers: xtream ? episodes.seasonNumbers : playlistSeasons
    readonly property int seasonIndex: xtream ? episodes.seasonIndex : playlistSeasons.indexOf(playlistSeason)

    spacing: Theme.spacing.m

    EpisodeListController {
        id: episodes
        kind: root.kind
        channelId: root.channelId
        languageCode: root.languageCode
        playlistEpisodes: root.xtream ? [] : root.playlistEpisodes
        onAskMarkPrevious: (row, code) => previousDialog.askFor(row, code)
        onToggleFailed: error => { if (root.visible) Messenger.show(L10n.detailListChangeFailed(error)) }
    }

    LoadingState {
        objectName: "episodesLoading"
        Layout.fillWidth: true
        visible: root.xtream && episodes.status === EpisodeListController.Loading
        title: L10n.loading
        subtitle: L10n.detailEpisodes
        icon: "movie"
        compact: true
    }
    ErrorState {
        objectName: "episodesError"
        Layout.fillWidth: true
        visible: root.xtream && episodes.status === EpisodeListController.Error
        message: L10n.detailEpisodesFailed(episodes.errorText)
        onRetry: episodes.retry()
    }
    StyledText {
        objectName: "episodesNone"
        visible: root.xtream && episodes.status === EpisodeListController.Ready && root.seasonNumbers.length === 0
        text: L10n.detailNoEpisodes
        color: Theme.colors.onSurfaceVariant
    }

    RowLayout {
        Layout.fillWidth: true
        visible: episodes.status === EpisodeListController.Ready && root.seasonNumbers.length > 0
        StyledText {
            text: L10n.detailEpisodes
            textStyle: Theme.type.titleLarge
            weight: Font.Bold
            Layout.fillWidth: true
        }
        AppComboBox {
            objectName: "detailSeasonChoice"
            model: root.seasonNumbers.map(n => L10n.detailSeason(String(n)))
            currentIndex: root.seasonIndex
            onActivated: index => {
                if (root.xtream)
                    episodes.selectSeason(index)
                else
                    root.playlistSeasonChosen(root.playlistSeasons[index])
            }
        }
    }

    Repeater {
        model: episodes.episodes
        delegate: EpisodeTile {
            required property var record
            required property int index
            objectName: "episodeTile_" + index
            Layout.fillWidth: true
            title: record.title
            episodeNumber: record.number
            thumbnailUrl: record.thumbnailUrl
            duration: record.duration
            plot: record.plot
            rating: record.rating
            watched: record.watched
            canDownload: record.canDownload
            onPlayRequested: {
                if (root.xtream)
                    episodes.play(index)
                else
                    root.playlistEpisodeChosen(index)
            }
            onToggleWatchedRequested: episodes.toggleWatched(index)
            onDownloadRequested: episodes.download(index)
        }
    }

    // "Mark previous episodes as watched?": Select on a remote confirms.
    ConfirmDialog {
        id: previousDialog
        objectName: "markPreviousDialog"
        property int row: -1
        function askFor(row, code) {
            previousDialog.row = row
            messageText = L10n.detailMarkPreviousText(code)
            ask()
        }
        titleText: L10n.detailMarkPreviousTitle
        cancelText: L10n.detailMarkOnlyThis
        confirmText: L10n.detailMarkAllWatched
        danger: false
        confirmFirst: true
        onFinished: answer => {
            if (answer !== null)
                episodes.markWithPrevious(row, answer)
        }
    }
}
