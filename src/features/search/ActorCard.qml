// An actor hit of the search: a round photo (a person icon when there is none or it fails to
// load), the name and what the person is known for ("—" without it), in a framed card 118 px wide.
// A tap opens the actor page; it takes taps only.
import QtQuick
import Qt5Compat.GraphicalEffects
import Velto

Rectangle {
    id: card
    objectName: "actorCard"
    required property var actor
    signal tapped()

    readonly property string photo: actor.profileUrl ? actor.profileUrl : ""
    width: 118
    radius: Theme.radius.l
    color: Theme.colors.card
    border.width: Theme.sizes.outline
    border.color: Theme.alpha(Theme.colors.onSurface, 0.08)

    Column {
        anchors.fill: parent
        anchors.margins: Theme.spacing.s
        spacing: Theme.spacing.xs

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            Rectangle {
                objectName: "actorPlaceholder"
                anchors.fill: parent
                radius: width / 2
                color: Theme.colors.surfaceContainerHighest
                visible: photo.status !== Image.Ready
                Icon {
                    anchors.centerIn: parent
                    name: "person"
                    size: 36
                    color: Theme.colors.onSurfaceVariant
                }
            }
            NetImage {
                id: photo
                objectName: "actorPhoto"
                anchors.fill: parent
                url: card.photo
                decodeWidth: 144
                visible: status === Image.Ready
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: photo.width
                        height: photo.height
                        radius: width / 2
                    }
                }
            }
        }
        StyledText {
            objectName: "actorName"
            width: parent.width
            text: card.actor.name
            textStyle: Theme.type.labelLarge
            weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        StyledText {
            objectName: "actorKnownFor"
            width: parent.width
            text: card.actor.knownFor ? card.actor.knownFor : "—"
            textStyle: Theme.type.labelSmall
            color: Theme.colors.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    TapHandler {
        onTapped: if (!Sheets.pressCovered(card)) card.tapped()
    }
}
