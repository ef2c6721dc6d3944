// The episodes of a series: "Episodes" with the season choice, then one tile per episode of the
// season chosen. An Xtream series loads its seasons here (with its loading and error views) and
// chooses its opening season itself; a playlist series' seasons are the page's, which choose and
// play through them. Marking an Xtream episode while earlier ones are unwatched asks whether to
// mark those too.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

ColumnLayout {
    id: root
    property int kind: EpisodeListController.NoList
    property string channelId
    property string languageCode: "en"
    // A playlist series' seasons.
    property PlaylistSeasonsController playlist
    readonly property alias controller: episodes

    readonly property bool xtream: kind === EpisodeListController.Xtream

    spacing: Theme.spacing.m

    EpisodeListController {
        id: episodes
        kind: root.kind
        channelId: root.channelId
        languageCode: root.languageCode
        playlist: root.playlist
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
        visible: root.xtream && episodes.status === EpisodeListController.Ready && episodes.seasonNumbers.length === 0
        text: L10n.detailNoEpisodes
        color: Theme.colors.onSurfaceVariant
    }

    RowLayout {
        Layout.fillWidth: true
        visible: episodes.status === EpisodeListController.Ready && episodes.seasonNumbers.length > 0
        StyledText {
            text: L10n.detailEpisodes
            textStyle: Theme.type.titleLarge
            weight: Font.Bold
            Layout.fillWidth: true
        }
        AppComboBox {
            objectName: "detailSeasonChoice"
            model: episodes.seasonNumbers.map(n => L10n.detailSeason(String(n)))
            currentIndex: episodes.seasonIndex
            onActivated: index => episodes.selectSeason(index)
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
            onPlayRequested: episodes.play(index)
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
