// A channel of the catch-up browser: its picture (a replay icon without one), its name and a replay
// icon. A tap, Select or Enter tells `tap`.
import QtQuick
import Velto

TvFocusable {
    id: tile
    required property var channel
    readonly property string imageUrl: !channel ? ""
        : channel.logoUrl !== null && channel.logoUrl !== undefined ? channel.logoUrl
        : channel.coverUrl !== null && channel.coverUrl !== undefined ? channel.coverUrl
        : channel.tmdbPosterUrl !== null && channel.tmdbPosterUrl !== undefined ? channel.tmdbPosterUrl : ""
    objectName: "catchupChannel_" + (channel ? channel.id : "")
    implicitHeight: 58 + 2 * Theme.spacing.m + 12
    borderRadius: Theme.radius.l
    customLook: true
    Accessible.role: Accessible.Button
    Accessible.name: L10n.catchupReplayTile(channel ? channel.localizedTitle(L10n.localeName) : "")

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.leftMargin: Theme.spacing.m
        anchors.rightMargin: Theme.spacing.m
        anchors.topMargin: Theme.spacing.sNudge
        anchors.bottomMargin: Theme.spacing.sNudge
        radius: Theme.radius.l
        color: hover.hovered || tile.isFocused ? Theme.colors.card : Theme.alpha(Theme.colors.card, 0.7)
        border.width: tile.isFocused ? 2 : 1
        border.color: tile.isFocused ? Theme.colors.primary : Theme.alpha(Theme.colors.onSurface, 0.06)
        Behavior on border.width { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

        Rectangle {
            id: logoBox
            x: Theme.spacing.m
            anchors.verticalCenter: parent.verticalCenter
            width: 58
            height: 58
            radius: Theme.radius.m
            color: Theme.colors.card
            clip: true
            NetImage {
                id: logo
                anchors.fill: parent
                url: tile.imageUrl
                fillMode: Image.PreserveAspectFit
                decodeWidth: 116
            }
            Icon {
                anchors.centerIn: parent
                visible: logo.status === Image.Error || tile.imageUrl === ""
                name: "replay"
                size: 28
                color: Theme.alpha(Theme.colors.onSurface, 0.24)
            }
        }
        StyledText {
            anchors.left: logoBox.right
            anchors.leftMargin: Theme.spacing.l
            anchors.right: icon.left
            anchors.rightMargin: Theme.spacing.l
            anchors.verticalCenter: parent.verticalCenter
            text: tile.channel ? tile.channel.localizedTitle(L10n.localeName) : ""
            textStyle: Theme.type.titleMedium
            weight: Font.ExtraBold
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
        Icon {
            id: icon
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing.l
            anchors.verticalCenter: parent.verticalCenter
            name: "replay"
            size: 30
            color: tile.isFocused ? Theme.colors.primary : Theme.colors.catchupPlay
            Behavior on color { ColorAnimation { duration: 180 } }
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
}
