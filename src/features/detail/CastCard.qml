// A person of the title, 80 px wide: a round photo (a person icon on a plain disc without one or
// when it fails), the name on at most two lines, then "Director" in the accent colour for a
// director, else the character when there is one. Focused, the photo takes a white ring in the
// television layout and grows to 110 % elsewhere.
import QtQuick
import Qt5Compat.GraphicalEffects
import Velto

TvFocusable {
    id: card
    objectName: "castCard"
    required property var member
    property string rowId
    property int rowIndex: -1
    signal opened()

    readonly property string photoUrl: member && member.profileUrl ? member.profileUrl : ""
    readonly property real photoSize: 72

    customLook: true
    borderRadius: width / 2
    width: 80
    Accessible.role: Accessible.Button
    Accessible.name: member ? member.name : ""

    onTap: card.opened()
    onIsFocusedChanged: {
        if (!isFocused)
            return
        TvRowFocusMemory.remember(rowId, rowIndex)
        TvFocus.centerTvFocusedElement()
    }

    Column {
        width: card.width
        spacing: Theme.spacing.xs

        Item {
            id: photo
            anchors.horizontalCenter: parent.horizontalCenter
            width: card.photoSize
            height: card.photoSize
            transformOrigin: Item.Center
            scale: !card.tvLayout && card.isFocused ? 1.1 : 1.0
            Behavior on scale {
                NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
            }

            Rectangle {
                objectName: "castPlaceholder"
                anchors.fill: parent
                radius: width / 2
                color: Theme.colors.surfaceContainerHighest
                visible: picture.status !== Image.Ready
                Icon {
                    anchors.centerIn: parent
                    name: "person"
                    size: Theme.sizes.iconLarge
                    color: Theme.colors.onSurfaceVariant
                }
            }
            NetImage {
                id: picture
                objectName: "castPhoto"
                anchors.fill: parent
                url: card.photoUrl
                decodeWidth: 2 * card.photoSize
                visible: status === Image.Ready
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: picture.width
                        height: picture.height
                        radius: width / 2
                    }
                }
            }
            Rectangle {
                objectName: "castFocusRing"
                readonly property real thickness: card.tvLayout && card.isFocused ? Theme.sizes.tvFocusOutline : 0
                property real drawn: thickness
                Behavior on drawn {
                    NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
                }
                visible: drawn > 0
                anchors.fill: parent
                anchors.margins: -drawn
                radius: width / 2
                color: "transparent"
                border.width: drawn
                border.color: "white"
            }
        }

        StyledText {
            objectName: "castName"
            width: card.width
            text: card.member ? card.member.name : ""
            textStyle: Theme.type.labelMedium
            weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        StyledText {
            objectName: "castRole"
            width: card.width
            visible: text !== ""
            text: !card.member ? "" : card.member.isDirector ? L10n.detailDirector : card.member.character
            textStyle: Theme.type.labelSmall
            color: card.member && card.member.isDirector ? Theme.colors.accent : Theme.colors.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
