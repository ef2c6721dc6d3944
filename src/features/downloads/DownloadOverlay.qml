// What a poster shows of its title's download: while it downloads, the picture darkened by half
// with the progress ring in its centre; nothing otherwise (a finished download leaves the card
// unmarked).
import QtQuick
import Velto

Item {
    id: overlay
    property alias channelId: state.channelId
    // The corners of the picture it covers.
    property real radius: Theme.radius.m

    DownloadOverlayController { id: state }

    Rectangle {
        objectName: "downloadOverlay"
        anchors.fill: parent
        visible: state.downloading
        color: Theme.alpha("black", 0.5)
        radius: overlay.radius

        CircularDownloadProgress {
            objectName: "downloadRing"
            anchors.centerIn: parent
            progress: state.fraction
        }
    }
}
