// One row of a live channel: its logo (a television icon without one), its name with a live mark,
// the programme on now (or "Live broadcast"), the stream's quality and the programme's progress,
// redrawn on the shared 30 s programme clock while the channel has guide data. A tap tells
// `activated`, and so does Select: as it goes down outside the television layout, on its release
// after a short press in it. A right click and the Context Menu key (every layout), a 550 ms hold
// of Select (television layout) and a 550 ms press of the pointer (other layouts) open the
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
    readonly property alias controller: controller
    readonly property string programmeLine: controller.programmeTitle !== "" ? controller.programmeTitle : L10n.liveTileBroadcast
    readonly property string qualityLabel: channel && channel.quality ? String(channel.quality).trim() : ""
    readonly property string imageUrl: !channel ? ""
        : channel.logoUrl ? channel.logoUrl : channel.coverUrl ? channel.coverUrl : channel.tmdbPosterUrl ? channel.tmdbPosterUrl : ""
    objectName: "liveChannelTile_" + (channel ? channel.id : "")
    // The padding around the logo or the texts, whichever is taller (a title may take two lines).
    implicitHeight: Math.max(logoBox.height, info.implicitHeight) + 2 * 14 + card.anchors.topMargin + card.anchors.bottomMargin
    borderRadius: 22
    // A full-width row does not grow when focused: its frame lights up instead.
    customLook: true
    Accessible.role: Accessible.Button
    Accessible.name: controller.title + ", " + programmeLine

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
        const select = event.key === Qt.Key_Select || event.key === Qt.Key_Return || event.key === Qt.Key_Enter
        if (tile.tvLayout && controller.selectKey(event.key, event.pressed, event.isAutoRepeat)) {
            event.accepted = true
        } else if (!tile.tvLayout && select) {
            // No hold to wait for: the press opens it, its repeats and its release go no further.
            if (event.pressed && !event.isAutoRepeat)
                tile.activated()
            event.accepted = true
        } else if (event.pressed && !event.isAutoRepeat && event.key === Qt.Key_Menu) {
            openQuickActions()
            event.accepted = true
        }
    }

    // One handler for both, so that a press held past the threshold is no tap.
    TapHandler {
        id: longPress
        longPressThreshold: 0.55
        onTapped: if (!Sheets.pressCovered(tile)) tile.activated()
        onLongPressed: if (!tile.tvLayout && !Sheets.pressCovered(tile)) tile.openQuickActions()
    }
    // A mouse in a wide window needs a way to the quick actions too.
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: if (!Sheets.pressCovered(tile)) tile.openQuickActions()
    }

    Item {
        id: card
        objectName: "liveChannelCard"
        anchors.fill: parent
        anchors.leftMargin: Theme.spacing.m
        anchors.rightMargin: Theme.spacing.m
        anchors.topMargin: Theme.spacing.sNudge
        anchors.bottomMargin: Theme.spacing.sNudge

        BoxShadow {
            anchors.fill: parent
            radius: 22
            color: Qt.rgba(0, 0, 0, 0.22)
            blurRadius: 20
            offsetY: 10
        }
        Rectangle {
            objectName: "liveChannelTileBackground"
            anchors.fill: parent
            radius: 22
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: hover.hovered ? Qt.lighter(Theme.colors.card, 1.08) : Theme.colors.card }
                GradientStop { position: 1; color: Theme.colors.background }
            }
            border.width: tile.isFocused ? 2 : 1
            border.color: tile.isFocused ? Theme.colors.primary : Theme.alpha(Theme.colors.onSurface, 0.06)
            Behavior on border.width { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
            Behavior on border.color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
        }

        Rectangle {
            id: logoBox
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 58
            height: 58
            radius: Theme.radius.l
            color: Theme.alpha(Theme.colors.onSurface, 0.06)
            clip: true
            NetImage {
                id: logo
                anchors.fill: parent
                url: tile.imageUrl
                fillMode: Image.PreserveAspectFit
                decodeWidth: 116
            }
            Rectangle {
                anchors.fill: parent
                visible: logo.status !== Image.Ready
                radius: Theme.radius.l
                color: Theme.colors.card
                Icon {
                    anchors.centerIn: parent
                    visible: logo.status !== Image.Loading
                    name: "live_tv"
                    size: 28
                    color: Theme.alpha(Theme.colors.onSurface, 0.24)
                }
            }
        }

        Column {
            id: info
            objectName: "liveChannelInfo"
            anchors.left: logoBox.right
            anchors.leftMargin: Theme.spacing.lNudge
            anchors.right: play.left
            anchors.rightMargin: Theme.spacing.m
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            Row {
                width: parent.width
                spacing: Theme.spacing.s
                StyledText {
                    id: name
                    objectName: "liveChannelTitle"
                    width: Math.min(implicitWidth, parent.width - badge.width - parent.spacing)
                    anchors.verticalCenter: parent.verticalCenter
                    text: controller.title
                    textStyle: Theme.type.titleMedium
                    weight: Font.ExtraBold
                    font.letterSpacing: -0.3
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: badge
                    objectName: "liveChannelBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    width: badgeText.implicitWidth + 20
                    height: badgeText.implicitHeight + 10
                    radius: height / 2
                    color: Theme.alpha(Theme.colors.primary, 0.16)
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: L10n.liveTileBadge
                        color: Theme.colors.primary
                        font.pixelSize: 11
                        font.weight: Font.ExtraBold
                        font.letterSpacing: 0.3
                    }
                }
            }
            Item { width: 1; height: 6 }
            StyledText {
                objectName: "liveChannelProgramme"
                width: parent.width
                text: tile.programmeLine
                textStyle: Theme.type.bodyMedium
                color: Theme.alpha(Theme.colors.onSurface, 0.7)
                elide: Text.ElideRight
            }
            Item { width: 1; height: 10 }
            Row {
                width: parent.width
                spacing: Theme.spacing.s
                Rectangle {
                    id: qualityPill
                    objectName: "liveChannelQuality"
                    visible: tile.qualityLabel !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    width: visible ? qualityText.implicitWidth + 16 : 0
                    height: qualityText.implicitHeight + 8
                    radius: height / 2
                    color: Theme.alpha(Theme.colors.onSurface, 0.06)
                    border.width: 1
                    border.color: Theme.alpha(Theme.colors.onSurface, 0.06)
                    Text {
                        id: qualityText
                        anchors.centerIn: parent
                        text: tile.qualityLabel
                        color: Theme.alpha(Theme.colors.onSurface, 0.7)
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
                Rectangle {
                    objectName: "liveChannelProgressTrack"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (qualityPill.visible ? qualityPill.width + parent.spacing : 0)
                    height: 4
                    radius: 2
                    color: Theme.alpha(Theme.colors.onSurface, 0.07)
                    Rectangle {
                        objectName: "liveChannelProgressFill"
                        width: parent.width * controller.progressFraction
                        height: parent.height
                        radius: 2
                        color: Theme.colors.primary
                    }
                }
            }
        }

        Icon {
            id: play
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing.lNudge
            anchors.verticalCenter: parent.verticalCenter
            name: "play_circle_filled"
            size: 34
            color: tile.isFocused ? Theme.colors.primary : Theme.alpha(Theme.colors.onSurface, 0.72)
        }
        HoverHandler {
            id: hover
            cursorShape: Qt.PointingHandCursor
        }
    }
}
