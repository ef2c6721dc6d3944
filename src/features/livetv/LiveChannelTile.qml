// One row of a live channel: its logo (a television icon without one), its name and the programme
// on now. A tap, or a short Select, tells `activated`. A long press or a right click (outside the
// television layout), a 550 ms hold of Select and the Context Menu key open the
// channel's quick actions instead.
import QtQuick
import QtQuick.Window
import Velto

TvFocusable {
    id: tile
    required property var channel
    // Tests shorten the Select hold and the long press.
    property alias holdInterval: controller.holdInterval
    property alias longPressThreshold: longPress.longPressThreshold
    objectName: "liveChannelTile_" + (channel ? channel.id : "")
    implicitHeight: 72
    borderRadius: Theme.radius.m
    // A full-width row does not grow when focused: its background lights up and a frame shows.
    customLook: true
    Accessible.role: Accessible.Button
    Accessible.name: controller.accessibleLabel

    // A tap, or a short Select.
    signal activated()

    ChannelCardController {
        id: controller
        channel: tile.channel
        languageCode: L10n.localeName
        onActivated: tile.activated()
        onHeld: if (tile.visible) tile.openQuickActions()
    }

    function openQuickActions() {
        ContentQuickActions.open(tile, tile.channel)
    }

    onKeyEvent: (event) => {
        if (controller.selectKey(event.key, event.pressed, event.isAutoRepeat)) {
            event.accepted = true
        } else if (event.pressed && !event.isAutoRepeat && event.key === Qt.Key_Menu) {
            openQuickActions()
            event.accepted = true
        }
    }

    // One handler for both, so that a press held past the threshold is no tap.
    TapHandler {
        id: longPress
        onTapped: tile.activated()
        onLongPressed: if (!tile.tvLayout) tile.openQuickActions()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: !tile.tvLayout
        onTapped: tile.openQuickActions()
    }

    Item {
        anchors.fill: parent
        Rectangle {
            objectName: "liveChannelTileBackground"
            anchors.fill: parent
            anchors.margins: 4
            radius: Theme.radius.m
            color: hover.hovered || tile.isFocused ? Theme.colors.card : "transparent"
            border.width: tile.isFocused ? 2 : 0
            border.color: tile.tvLayout ? "white" : Theme.colors.primary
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
        Column {
            anchors.left: logoBox.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            StyledText {
                width: parent.width
                text: controller.title
                textStyle: Theme.type.titleMedium
                elide: Text.ElideRight
            }
            StyledText {
                objectName: "liveChannelProgramme"
                width: parent.width
                visible: text !== ""
                text: controller.programmeTitle
                textStyle: Theme.type.bodySmall
                color: Theme.colors.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
        HoverHandler {
            id: hover
            cursorShape: Qt.PointingHandCursor
        }
    }
}
