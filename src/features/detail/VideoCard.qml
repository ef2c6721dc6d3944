// A trailer or clip of the title, 220 px wide: its thumbnail (a tile with a play-circle while it
// loads, when it fails and when there is none) under a round play badge and its type at the top
// right, then its name on one line. Opening it hands its address outside the application; a right
// click first forgets the preferred outside application. Focused, the picture takes a white
// frame in the television layout and the card grows to 105 % elsewhere.
import QtQuick
import Qt5Compat.GraphicalEffects
import Velto

TvFocusable {
    id: card
    objectName: "videoCard"
    required property var video
    property string rowId
    property int rowIndex: -1
    // With true for a right click.
    signal opened(bool forgetPreferredApp)

    readonly property real pictureRadius: Theme.radius.s
    readonly property string thumbnail: video && video.thumbnailUrl ? video.thumbnailUrl : ""

    customLook: true
    borderRadius: pictureRadius
    width: 220
    Accessible.role: Accessible.Button
    Accessible.name: video ? video.name : ""

    onTap: card.opened(false)
    onIsFocusedChanged: {
        if (!isFocused)
            return
        TvRowFocusMemory.remember(rowId, rowIndex)
        TvFocus.centerTvFocusedElement()
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: if (!Sheets.pressCovered(card)) card.opened(true)
    }

    Column {
        id: column
        width: card.width
        spacing: Theme.spacing.sNudge
        transformOrigin: Item.Center
        scale: !card.tvLayout && card.isFocused ? 1.05 : 1.0
        Behavior on scale {
            NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
        }

        Item {
            id: picture
            width: card.width
            height: Math.max(0, card.height - column.spacing - name.height)

            Item {
                anchors.fill: parent
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: picture.width
                        height: picture.height
                        radius: card.pictureRadius
                    }
                }
                Rectangle {
                    objectName: "videoPlaceholder"
                    anchors.fill: parent
                    color: Theme.colors.surfaceContainerHighest
                    visible: thumb.status !== Image.Ready
                    Icon {
                        anchors.centerIn: parent
                        name: "play_circle_outline"
                        size: Theme.sizes.iconLarge
                        color: Theme.colors.onSurfaceVariant
                    }
                }
                NetImage {
                    id: thumb
                    objectName: "videoThumbnail"
                    anchors.fill: parent
                    url: card.thumbnail
                    decodeWidth: 2 * card.width
                    visible: status === Image.Ready
                }
            }

            Rectangle {
                anchors.centerIn: parent
                width: Theme.sizes.control
                height: width
                radius: width / 2
                color: Theme.alpha("black", 0.6)
                Icon {
                    anchors.centerIn: parent
                    name: "play_arrow"
                    size: Theme.sizes.iconMedium
                    color: "white"
                }
            }

            Rectangle {
                objectName: "videoType"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: Theme.spacing.sNudge
                width: typeText.implicitWidth + 2 * Theme.spacing.sNudge
                height: typeText.implicitHeight + Theme.spacing.xs
                radius: Theme.radius.xs
                color: Theme.alpha("black", 0.7)
                StyledText {
                    id: typeText
                    objectName: "videoTypeText"
                    anchors.centerIn: parent
                    text: card.video ? card.video.type : ""
                    textStyle: Theme.type.labelSmall
                    color: "white"
                }
            }

            Rectangle {
                objectName: "videoFocusFrame"
                readonly property real thickness: card.tvLayout && card.isFocused ? 2.5 : 0
                property real drawn: thickness
                Behavior on drawn {
                    NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
                }
                visible: drawn > 0
                anchors.fill: parent
                radius: card.pictureRadius
                color: "transparent"
                border.width: drawn
                border.color: "white"
            }
        }

        StyledText {
            id: name
            objectName: "videoName"
            width: card.width
            text: card.video ? card.video.name : ""
            textStyle: Theme.type.labelLarge
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
