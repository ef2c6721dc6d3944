// The view of a player's picture: the video fitted inside on black, and the subtitles in the
// app's fixed style (white text in the theme's subtitle cue style, 32 px with line height 1.4, on
// black at alpha 0xAA, centred, 24 above the bottom edge). No controls: the screens draw their own.
import QtQuick
import Velto

Rectangle {
    id: root

    property UnifiedPlayer player
    readonly property bool keepsDisplayAwake: surface.keepsDisplayAwake

    color: "black"
    clip: true

    VideoSurface {
        id: surface
        anchors.fill: parent
        player: root.player
    }

    Column {
        objectName: "subtitles"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacing.xxl
        width: parent.width - 2 * Theme.spacing.l
        visible: subtitleLines.count > 0

        Repeater {
            id: subtitleLines
            model: root.player && root.player.subtitleText.length > 0 ? root.player.subtitleText.split("\n") : []

            Item {
                required property string modelData
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(line.implicitWidth, parent.width)
                height: line.height

                Rectangle {
                    anchors.fill: parent
                    color: Theme.colors.subtitleBackdrop
                }
                Text {
                    id: line
                    objectName: "subtitleLine"
                    width: parent.width
                    text: modelData
                    // Subtitle files are outside input: never read them as markup.
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: Theme.type.subtitleCue.size
                    lineHeight: Theme.type.subtitleCue.height
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }
}
