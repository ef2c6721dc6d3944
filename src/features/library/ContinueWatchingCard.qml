// One entry of the continue-watching row: the poster with a play symbol and the progress bar,
// the title, the episode and the time left, and the source's name when the profile has several.
// Select and Enter resume at once (no hold); a right click and the Context Menu key open the
// quick actions.
import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Velto

TvFocusable {
    id: card
    objectName: "continueWatchingCard"
    required property var item
    required property ContinueWatchingController controller
    property string rowId
    property int rowIndex: -1
    property var moveLeftToMenu: null
    property bool isLastInRow: false

    readonly property var channel: item ? item.channel : null
    readonly property var posterUrl: channel ? channel.localizedPosterImageValue(L10n.localeName) : null
    readonly property var episodeTag: item ? item.episodeTag : null
    readonly property string timeLeft: item ? item.remainingTimeLabel : ""

    customLook: true
    Accessible.role: Accessible.Button
    Accessible.name: item ? controller.spokenLabel(item, L10n.continueWatching) : ""

    function openQuickActions() {
        ContentQuickActions.open(card, card.channel)
    }

    onIsFocusedChanged: {
        if (!isFocused)
            return
        TvRowFocusMemory.remember(rowId, rowIndex)
        TvFocus.centerTvFocusedElement()
    }
    onKeyEvent: (event) => {
        if (!event.pressed)
            return
        if (event.key === Qt.Key_Left && typeof moveLeftToMenu === "function") {
            if (!event.isAutoRepeat)
                moveLeftToMenu()
            event.accepted = true
        } else if (event.key === Qt.Key_Right && isLastInRow) {
            event.accepted = true
        } else if (event.key === Qt.Key_Menu && !event.isAutoRepeat) {
            openQuickActions()
            event.accepted = true
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: if (!Sheets.pressCovered(card)) card.openQuickActions()
    }

    Item {
        id: frame
        objectName: "continuePoster"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: texts.top
        anchors.bottomMargin: Theme.spacing.s
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: frame.width
                height: frame.height
                radius: Theme.radius.m
            }
        }

        Rectangle {
            anchors.fill: parent
            color: Theme.colors.card
            visible: poster.status !== Image.Ready && poster.status !== Image.Loading
            Icon {
                anchors.centerIn: parent
                name: "movie"
                size: Theme.sizes.iconLarge
                color: Theme.alpha(Theme.colors.onSurface, 0.3)
            }
        }
        NetImage {
            id: poster
            anchors.fill: parent
            url: card.posterUrl ? card.posterUrl : ""
            decodeWidth: Math.floor(card.width * 2)
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.4; color: "transparent" }
                GradientStop { position: 1; color: Theme.alpha("black", 0.7) }
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 42
            height: 42
            radius: 21
            color: Theme.alpha("white", 0.92)
            layer.enabled: true
            layer.effect: DropShadow {
                radius: 8
                color: Theme.alpha("black", 0.4)
                verticalOffset: 2
            }
            Icon {
                anchors.centerIn: parent
                name: "play_arrow_rounded"
                size: 28
                color: Theme.colors.onPlayDisc
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 3
            color: Theme.alpha("white", 0.25)
            Rectangle {
                objectName: "continueProgress"
                width: parent.width * (card.item ? card.controller.progressOf(card.item) : 0)
                height: parent.height
                color: Theme.colors.primary
            }
        }
    }
    Rectangle {
        objectName: "continueFocusBorder"
        anchors.fill: frame
        visible: card.isFocused
        radius: Theme.radius.m
        color: "transparent"
        border.width: 2.5
        border.color: Theme.colors.primary
    }

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: Theme.spacing.xxs
        Text {
            objectName: "continueTitle"
            width: parent.width
            text: card.channel ? card.channel.localizedTitle(L10n.localeName) : ""
            elide: Text.ElideRight
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "continueDetail"
            width: parent.width
            textFormat: Text.StyledText
            text: {
                const tag = card.episodeTag ? "<font color=\"" + Theme.accent + "\">" + card.controller.styledPart(card.episodeTag) + "</font>" : ""
                const sep = card.episodeTag && card.timeLeft !== "" ? "<font color=\"" + Theme.alpha(Theme.colors.onSurface, 0.35) + "\">&nbsp;&nbsp;·&nbsp;&nbsp;</font>" : ""
                return tag + sep + card.controller.styledPart(card.timeLeft)
            }
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.alpha(Theme.colors.onSurface, 0.6)
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
        SourceNameLookup {
            id: sourceName
            sourceId: card.channel ? card.channel.sourceId : ""
        }
        Text {
            objectName: "continueSource"
            visible: sourceName.name !== ""
            width: parent.width
            text: sourceName.name
            elide: Text.ElideRight
            color: Theme.alpha(Theme.colors.onSurface, 0.4)
            font.family: Theme.fontFamily
            font.pixelSize: 10
        }
    }
}
