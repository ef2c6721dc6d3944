// The poster card of every title: the poster with its badges, progress and download state, the
// title under it and, for a live channel, the programme on now, kept current by the shared
// programme clock. It never navigates: `activated` tells the host, which decides. A long Select
// (television), a right click (other layouts) and the Context Menu key open the quick actions.
import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Velto

TvFocusable {
    id: card
    objectName: "channelCard"

    required property var channel
    // Watched fraction from 0 to 1, or undefined.
    property var progress: undefined
    property bool isWatched: false
    // The card's width when the host sets one; undefined takes the width the parent gives (grids).
    property var cardWidth: undefined
    property string rowId: ""
    property int rowIndex: -1
    // Right is kept on this card (the end of a row or a grid line).
    property bool isLastInRow: false
    // Run by Left and Up when given (functions without arguments).
    property var moveLeftToMenu: null
    property var moveUp: null
    // Waiting in its list's pool of cards to reuse: it fetches no poster meanwhile.
    property bool pooled: false
    // Tests shorten the Select hold.
    property alias holdInterval: controller.holdInterval

    // A tap, or a short Select in the television layout.
    signal activated()

    readonly property alias controller: controller
    readonly property real pressScale: press.active ? 0.95 : 1.0

    customLook: true
    width: cardWidth !== undefined ? cardWidth : implicitWidth
    implicitWidth: 130
    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: controller.accessibleLabel

    ChannelCardController {
        id: controller
        channel: card.channel
        progress: card.progress
        isWatched: card.isWatched
        languageCode: L10n.localeName
        onActivated: card.depart()
        onHeld: if (card.visible) card.openQuickActions()
    }

    // Activated: the poster leaves with its tag, for the page the host may open.
    function depart() {
        SharedElements.depart(frame)
        card.activated()
    }

    function openQuickActions() {
        if (controller.isComingSoon)
            return
        press.active = false
        ContentQuickActions.open(card, card.channel)
    }

    onIsFocusedChanged: {
        if (!isFocused)
            return
        if (rowId !== "" && rowIndex >= 0)
            TvRowFocusMemory.remember(rowId, rowIndex)
        TvFocus.centerTvFocusedElement()
    }

    onKeyEvent: (event) => {
        const down = event.pressed && !event.isAutoRepeat
        if (down && event.key === Qt.Key_Up && typeof moveUp === "function") {
            moveUp()
            event.accepted = true
        } else if (down && event.key === Qt.Key_Left && typeof moveLeftToMenu === "function") {
            moveLeftToMenu()
            event.accepted = true
        } else if (event.pressed && event.key === Qt.Key_Right && isLastInRow) {
            event.accepted = true
        } else if (tvLayout && controller.selectKey(event.key, event.pressed, event.isAutoRepeat)) {
            event.accepted = true
        } else if (down && event.key === Qt.Key_Menu && !controller.isComingSoon) {
            openQuickActions()
            event.accepted = true
        }
    }

    // The press effect: 100 ms in, 200 ms back.
    QtObject {
        id: press
        property bool active: false
    }

    TapHandler {
        onPressedChanged: press.active = pressed
        onTapped: if (!Sheets.pressCovered(card)) card.depart()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: !card.tvLayout && !controller.isComingSoon
        onTapped: if (!Sheets.pressCovered(card)) card.openQuickActions()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    Column {
        id: column
        width: card.width
        spacing: 0
        transformOrigin: Item.Center
        scale: card.pressScale * (!card.tvLayout && card.isFocused ? 1.05 : 1.0)
        Behavior on scale {
            NumberAnimation {
                duration: card.pressScale < 1 ? 100 : 200
                easing.type: card.pressScale < 1 || !card.isFocused ? Easing.InOutQuad : Easing.OutCubic
            }
        }

        Item {
            id: frameHolder
            width: card.width
            height: Math.round(card.width * 1.5)

            BoxShadow {
                anchors.fill: parent
                visible: !card.tvLayout && !card.isFocused
                radius: Theme.radius.m
                color: Theme.alpha("black", 0.3)
                blurRadius: 12
                offsetY: 4
            }

            Item {
                id: frame
                objectName: "posterFrame"
                anchors.fill: parent
                // It flies into the detail page's backdrop, which bears the same tag.
                SharedElement.tag: card.channel ? "channel-" + card.channel.id : ""
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: frame.width
                        height: frame.height
                        radius: Theme.radius.m
                    }
                }

                readonly property var posterUrl: card.channel ? card.channel.localizedPosterImageValue(L10n.localeName) : null

                Rectangle {
                    anchors.fill: parent
                    color: Theme.colors.card
                    visible: poster.status !== Image.Ready
                    Icon {
                        objectName: "posterFallback"
                        anchors.centerIn: parent
                        name: !frame.posterUrl ? "tv" : poster.status === Image.Error ? "broken_image" : "movie"
                        size: Math.min(40, card.width / 3)
                        color: Theme.alpha(Theme.colors.onSurface, 0.3)
                    }
                }
                NetImage {
                    id: poster
                    objectName: "poster"
                    anchors.fill: parent
                    url: frame.posterUrl && !card.pooled ? frame.posterUrl : ""
                    decodeWidth: controller.posterDecodeWidth(card.cardWidth)
                    visible: status === Image.Ready
                }

                // The shade under the text of the lower badges.
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 60
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: Theme.alpha("black", 0.6) }
                    }
                }

                Rectangle {
                    objectName: "ratingBadge"
                    visible: controller.showsRating
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: Theme.spacing.sNudge
                    width: ratingRow.implicitWidth + 10
                    height: 20
                    radius: Theme.radius.sNudge
                    color: Theme.alpha("black", 0.65)
                    Row {
                        id: ratingRow
                        anchors.centerIn: parent
                        spacing: Theme.spacing.xxs
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "star_rounded"
                            size: 12
                            color: Theme.colors.rating
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: controller.ratingText
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                    }
                }

                Rectangle {
                    objectName: "newBadge"
                    visible: controller.isNew
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.margins: Theme.spacing.sNudge
                    width: newText.implicitWidth + 10
                    height: 18
                    radius: 5
                    color: Theme.colors.primary
                    Text {
                        id: newText
                        anchors.centerIn: parent
                        text: L10n.cardNew
                        color: Theme.colors.onPrimary
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                        font.weight: Font.Bold
                        font.letterSpacing: 0.5
                    }
                }

                Rectangle {
                    objectName: "unavailableStrip"
                    visible: controller.isComingSoon
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 30
                    gradient: Gradient {
                        GradientStop { position: 0; color: Theme.alpha("black", 0.55) }
                        GradientStop { position: 1; color: Theme.alpha("black", 0.85) }
                    }
                    Text {
                        anchors.centerIn: parent
                        width: parent.width - 8
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: L10n.cardNotAvailable
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }

                Rectangle {
                    objectName: "watchedMark"
                    visible: card.isWatched
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: Theme.spacing.sNudge
                    width: 24
                    height: 24
                    radius: Theme.radius.m
                    color: Theme.alpha("black", 0.7)
                    Icon {
                        anchors.centerIn: parent
                        name: "check"
                        size: Theme.sizes.iconTiny
                        color: Theme.colors.success
                    }
                }

                Rectangle {
                    objectName: "progressBar"
                    visible: controller.showsProgress
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 3
                    color: Theme.alpha("white", 0.25)
                    Rectangle {
                        width: parent.width * controller.progressFraction
                        height: parent.height
                        color: Theme.colors.primary
                    }
                }

                SourceNameLookup {
                    id: sourceName
                    sourceId: card.channel ? card.channel.sourceId : ""
                }
                Text {
                    objectName: "sourceLabel"
                    visible: sourceName.name !== ""
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.leftMargin: Theme.spacing.xs
                    anchors.rightMargin: Theme.spacing.xs
                    anchors.bottomMargin: controller.showsProgress ? Theme.spacing.sNudge : Theme.spacing.xs
                    text: sourceName.name
                    elide: Text.ElideRight
                    color: Theme.alpha("white", 0.85)
                    font.family: Theme.fontFamily
                    font.pixelSize: 10
                    font.weight: Font.Medium
                }

                DownloadOverlay {
                    anchors.fill: parent
                    channelId: card.channel ? card.channel.id : ""
                }
            }

            Rectangle {
                objectName: "cardFocusBorder"
                anchors.fill: parent
                visible: card.isFocused
                radius: Theme.radius.m
                color: "transparent"
                border.width: card.tvLayout ? 3.5 : 2.5
                border.color: card.tvLayout ? "white" : Theme.colors.primary
            }
        }

        Item { width: 1; height: 8 }

        Text {
            objectName: "cardTitle"
            width: card.width
            text: controller.title
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: card.tvLayout ? 15 : 13
            font.weight: Font.DemiBold
        }

        Item {
            width: 1
            height: 2
            visible: programme.visible
        }
        Text {
            id: programme
            objectName: "programmeLine"
            visible: text !== ""
            width: card.width
            text: controller.programmeTitle
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.alpha(Theme.colors.onSurface, 0.6)
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
    }
}
