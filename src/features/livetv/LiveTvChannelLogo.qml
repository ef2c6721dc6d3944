// A channel's picture in the live-TV player's overlays: a square box in white at 6 %, the picture
// fitted in it (decoded at twice the box's width), and the live-TV icon when the channel has no
// picture or it does not load.
import QtQuick
import Velto

Rectangle {
    id: box
    property real size: Theme.sizes.control
    property string url
    property real iconSize: Theme.sizes.iconCompact
    readonly property bool showsPicture: picture.status === Image.Ready

    width: size
    height: size
    color: Qt.rgba(1, 1, 1, 0.06)
    clip: true

    NetImage {
        id: picture
        anchors.fill: parent
        url: box.url
        fillMode: Image.PreserveAspectFit
        decodeWidth: 2 * box.size
    }
    Icon {
        objectName: "liveTvLogoFallback"
        anchors.centerIn: parent
        visible: !box.showsPicture
        name: "live_tv"
        size: box.iconSize
        color: Qt.rgba(1, 1, 1, 0.24)
    }
}
