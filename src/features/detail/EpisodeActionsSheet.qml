// The actions of one episode, opened by a right click on its tile: its heading, the watched
// toggle and, when the list offers it, the download. Each row closes the sheet, then acts.
import QtQuick
import QtQuick.Layouts
import Velto

BottomSheet {
    id: sheet
    objectName: "episodeActionsSheet"
    property int episodeNumber
    property string title
    property bool watched
    property bool canDownload
    // The tile that opened the sheet; its signals carry out the rows.
    property var tile: null

    color: Theme.colors.surface
    cornerRadius: Theme.radius.xl
    topSpace: Theme.spacing.s
    bottomSpace: Theme.spacing.s

    function run(what) {
        const target = sheet.tile
        sheet.close()
        if (target)
            what(target)
    }

    StyledText {
        objectName: "episodeActionsHeading"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacing.l
        Layout.rightMargin: Theme.spacing.l
        Layout.bottomMargin: Theme.spacing.m
        text: "E" + sheet.episodeNumber + " - " + sheet.title
        textStyle: Theme.type.titleMedium
        weight: Font.DemiBold
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    SheetActionRow {
        objectName: "episodeActionsWatched"
        focus: true
        iconName: sheet.watched ? "check_circle" : "check_circle_outline"
        iconColor: sheet.watched ? Theme.colors.success : Theme.colors.onSurface
        text: sheet.watched ? L10n.detailMarkUnwatched : L10n.detailMarkWatched
        onTriggered: sheet.run(t => t.toggleWatchedRequested())
    }
    SheetActionRow {
        objectName: "episodeActionsDownload"
        visible: sheet.canDownload
        iconName: "download"
        text: L10n.detailEpisodeDownloads
        onTriggered: sheet.run(t => t.downloadRequested())
    }
}
