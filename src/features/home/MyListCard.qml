// One custom list as a card of the My Lists row: its preview picture (or its icon), and under it
// its name and how many titles it holds. Activating it opens the list's page.
import QtQuick
import Qt5Compat.GraphicalEffects
import Velto

TvFocusable {
    id: card
    objectName: "myListCard"
    // A CustomList.
    required property var list
    property bool isTv: false
    readonly property bool hasPreview: list && list.previewImageUrl !== ""
    readonly property bool showsPicture: hasPreview && preview.status === Image.Ready

    customLook: true
    Accessible.role: Accessible.Button
    Accessible.name: list ? list.name : ""

    Item {
        id: tile
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: tile.width
                height: tile.height
                radius: Theme.radius.m
            }
        }

        // The picture above the caption: a preview is a poster that often prints its own title
        // at its foot, which the list's name would cover.
        Rectangle {
            id: picture
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: caption.top
            color: Theme.colors.surfaceContainerHighest
            Icon {
                objectName: "myListIcon"
                anchors.centerIn: parent
                visible: !card.hasPreview || preview.status === Image.Error
                name: card.list ? card.list.iconName : "list"
                size: 40
                color: Theme.alpha(Theme.colors.onSurface, 0.3)
            }
            NetImage {
                id: preview
                objectName: "myListPreview"
                anchors.fill: parent
                url: card.hasPreview ? card.list.previewImageUrl : ""
                fillMode: Image.PreserveAspectCrop
                decodeWidth: Math.floor(card.width * 2)
                visible: status === Image.Ready
            }
        }
        Rectangle {
            id: caption
            objectName: "myListCaption"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: texts.implicitHeight + 2 * Theme.spacing.mNudge
            color: Theme.colors.surfaceContainerHigh
            Column {
                id: texts
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: Theme.spacing.mNudge
                spacing: Theme.spacing.xxs
                Text {
                    objectName: "myListName"
                    width: parent.width
                    text: card.list ? card.list.name : ""
                    elide: Text.ElideRight
                    color: Theme.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: card.isTv ? 16 : 13
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "myListCount"
                    width: parent.width
                    text: card.list ? L10n.listItemCount(card.list.itemCount) : ""
                    elide: Text.ElideRight
                    color: Theme.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: card.isTv ? 13 : 11
                }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: card.isFocused
        radius: Theme.radius.m
        color: "transparent"
        border.width: 2
        border.color: Theme.colors.primary
    }
}
