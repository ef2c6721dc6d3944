// One profile on the profile choice, 100 wide: its avatar in an 80 × 80 tile (framed white while
// focused in the television layout), the KIDS badge of a kids profile, the lock of a profile with
// a PIN, and the name under it; the focus ring around the tile while it has the focus. A click,
// Select or Enter runs `tap`.
import QtQuick
import Velto

TvFocusable {
    id: card
    required property var profile
    readonly property bool generated: Avatars.isDiceBear(profile.avatarUrl)
    readonly property var option: Avatars.option(profile.avatarUrl, profile.name)

    objectName: "profileCard_" + profile.id
    width: 100
    implicitHeight: column.implicitHeight
    borderRadius: Theme.radius.l
    customLook: true

    Column {
        id: column
        width: parent.width
        spacing: Theme.spacing.s

        Item {
            id: tile
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80

            Rectangle {
                anchors.fill: parent
                radius: Theme.radius.l
                color: card.generated ? "transparent" : Theme.alpha(card.option.color, 0.2)
            }
            ProfileAvatarWidget {
                anchors.centerIn: parent
                avatarValue: card.profile.avatarUrl
                name: card.profile.name
                size: 80
                cornerRadius: 14
            }
            // The frame, over the picture: a generated avatar covers the whole tile.
            Rectangle {
                objectName: "profileTile"
                anchors.fill: parent
                radius: Theme.radius.l
                color: "transparent"
                border.width: card.tvLayout && card.isFocused ? 3 : 2
                border.color: card.tvLayout && card.isFocused ? "white"
                            : card.generated ? Theme.colors.outlineVariant : Theme.alpha(card.option.color, 0.5)
                Behavior on border.width { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                Behavior on border.color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }
            }
            Rectangle {
                objectName: "profileKidsBadge"
                visible: card.profile.isKids
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: Theme.spacing.xs
                width: kidsText.implicitWidth + 8
                height: kidsText.implicitHeight + 2
                radius: Theme.radius.xs
                color: Theme.colors.kidsBadge
                StyledText {
                    id: kidsText
                    anchors.centerIn: parent
                    text: L10n.profilesKidsBadge
                    color: "black"
                    size: 8
                    weight: 700
                }
            }
            Rectangle {
                objectName: "profileLockBadge"
                visible: card.profile.hasPin
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: Theme.spacing.xs
                width: 22
                height: 22
                radius: width / 2
                color: Qt.rgba(0, 0, 0, 0.55)
                Icon {
                    anchors.centerIn: parent
                    name: "lock_outline"
                    size: 14
                    color: "white"
                }
            }
            // The card takes its focus from the arrows and Tab alike (a click opens the profile).
            FocusRing {
                target: card
                targetRadius: Theme.radius.l
                shown: card.activeFocus
            }
        }
        StyledText {
            objectName: "profileName"
            width: parent.width
            text: card.profile.name
            size: 14
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
