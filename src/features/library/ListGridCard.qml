// One list as a card of the lists page: its preview picture (or its icon on the placeholder), and
// under it its icon, name and count. A tap, or a short Select, opens it; a long press, the
// Context Menu key or (in the television layout) Select held 550 ms open its actions.
import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Velto

TvFocusable {
    id: card
    // A CustomList.
    required property var list
    readonly property bool hasPreview: list && list.previewImageUrl !== ""
    readonly property bool showsPicture: hasPreview && preview.status === Image.Ready
    property alias holdInterval: hold.holdInterval
    objectName: "listGridCard_" + (list ? list.id : "")
    borderRadius: Theme.radius.m
    customLook: true
    Accessible.role: Accessible.Button
    Accessible.name: list ? list.name : ""

    signal activated()
    signal actionsRequested()

    SelectHold {
        id: hold
        onActivated: card.activated()
        onHeld: if (card.tvLayout) card.actionsRequested()
    }
    onKeyEvent: event => {
        if (hold.key(event.key, event.pressed, event.isAutoRepeat)) {
            event.accepted = true
        } else if (event.pressed && !event.isAutoRepeat && event.key === Qt.Key_Menu) {
            card.actionsRequested()
            event.accepted = true
        }
    }
    // A release after a long press opens nothing, whatever the event times say.
    TapHandler {
        property bool held: false
        onPressedChanged: if (pressed) held = false
        onTapped: if (!held && !Sheets.pressCovered(card)) card.activated()
        onLongPressed: {
            held = true
            card.actionsRequested()
        }
    }

    Rectangle {
        id: box
        anchors.fill: parent
        radius: Theme.radius.m
        color: "transparent"
        // The primary colour's glow while focused.
        BoxShadow {
            anchors.fill: parent
            visible: card.isFocused
            radius: Theme.radius.m
            blurRadius: 12
            spreadRadius: 1
            color: Theme.alpha(Theme.colors.primary, 0.3)
        }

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
            // The picture above the caption: a preview is a poster that often prints its own
            // title at its foot, which the list's name would cover.
            Item {
                id: picture
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: caption.top
                Rectangle {
                    objectName: "listPlaceholder"
                    anchors.fill: parent
                    visible: !card.showsPicture
                    color: Theme.colors.surfaceContainerHighest
                    Icon {
                        objectName: "listPlaceholderIcon"
                        anchors.centerIn: parent
                        name: card.list ? card.list.iconName : "list"
                        size: Theme.sizes.iconDisplaySmall
                        color: Theme.alpha(Theme.colors.onSurface, 0.2)
                    }
                }
                NetImage {
                    id: preview
                    objectName: "listPreview"
                    anchors.fill: parent
                    url: card.hasPreview ? card.list.previewImageUrl : ""
                    fillMode: Image.PreserveAspectCrop
                    decodeWidth: Math.floor(card.width * 2)
                    visible: status === Image.Ready
                }
            }
            Rectangle {
                id: caption
                objectName: "listCardCaption"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: texts.implicitHeight + 2 * Theme.spacing.m
                color: Theme.colors.surfaceContainerHigh
                Column {
                    id: texts
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: Theme.spacing.m
                    spacing: Theme.spacing.xs
                    Row {
                        width: parent.width
                        spacing: Theme.spacing.sNudge
                        Icon {
                            objectName: "listCardIcon"
                            anchors.verticalCenter: parent.verticalCenter
                            name: card.list ? card.list.iconName : "list"
                            size: Theme.sizes.iconTiny
                            color: Theme.colors.onSurfaceVariant
                        }
                        StyledText {
                            objectName: "listCardName"
                            width: parent.width - 22
                            text: card.list ? card.list.name : ""
                            textStyle: Theme.type.titleSmall
                            font.weight: Font.Bold
                            color: Theme.colors.onSurface
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }
                    StyledText {
                        objectName: "listCardCount"
                        text: card.list ? L10n.listsItemCount(String(card.list.itemCount)) : ""
                        textStyle: Theme.type.bodySmall
                        color: Theme.colors.onSurfaceVariant
                    }
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            visible: card.isFocused
            radius: Theme.radius.m
            color: "transparent"
            border.width: 2.5
            border.color: Theme.colors.primary
        }
    }
}
