// One row of a live channel: its logo (a television icon without one) and its name. A tap, or
// Select, runs `tap`.
import QtQuick
import Velto

TvFocusable {
    id: tile
    required property var channel
    objectName: "liveChannelTile_" + (channel ? channel.id : "")
    implicitHeight: 72
    borderRadius: Theme.radius.m

    Item {
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            anchors.margins: 4
            radius: Theme.radius.m
            color: hover.hovered ? Theme.colors.card : "transparent"
        }
        Rectangle {
            id: logoBox
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 56
            height: 56
            radius: Theme.radius.s
            color: Theme.colors.card
            clip: true
            NetImage {
                id: logo
                anchors.fill: parent
                anchors.margins: 4
                url: tile.channel && tile.channel.logoUrl ? tile.channel.logoUrl : ""
                fillMode: Image.PreserveAspectFit
                decodeWidth: 112
            }
            Icon {
                anchors.centerIn: parent
                visible: logo.status !== Image.Ready
                name: "live_tv"
                size: 28
                color: Theme.colors.onSurfaceVariant
            }
        }
        StyledText {
            anchors.left: logoBox.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: tile.channel ? tile.channel.localizedTitle(L10n.localeName) : ""
            textStyle: Theme.type.titleMedium
            elide: Text.ElideRight
        }
        HoverHandler {
            id: hover
        }
    }
}
