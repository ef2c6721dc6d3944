// One custom list as a card of the My Lists row: its preview picture (or its icon), its name and
// how many titles it holds. Activating it opens the list's page.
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

        Rectangle {
            anchors.fill: parent
            color: Theme.colors.surfaceContainerHighest
            Icon {
                objectName: "myListIcon"
                anchors.centerIn: parent
                visible: !card.hasPreview || preview.status === Image.Error
                name: card.list ? card.list.iconName : "list"
                size: 40
                color: Theme.alpha(Theme.colors.onSurface, 0.3)
            }
        }
        NetImage {
            id: preview
            objectName: "myListPreview"
            anchors.fill: parent
            url: card.hasPreview ? card.list.previewImageUrl : ""
            decodeWidth: Math.floor(card.width * 2)
            visible: status === Image.Ready
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.3; color: "transparent" }
                GradientStop { position: 1; color: Theme.alpha("black", card.showsPicture ? 0.85 : 0.5) }
            }
        }
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.spacing.mNudge
            spacing: Theme.spacing.xxs
            Text {
                objectName: "myListName"
                width: parent.width
                text: card.list ? card.list.name : ""
                elide: Text.ElideRight
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: card.isTv ? 16 : 13
                font.weight: Font.Bold
            }
            Text {
                objectName: "myListCount"
                width: parent.width
                text: card.list ? L10n.listItemCount(card.list.itemCount) : ""
                elide: Text.ElideRight
                color: Theme.alpha("white", 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: card.isTv ? 13 : 11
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
