// The round minus or plus button beside a kids profile's age; Select or Enter presses it.
import QtQuick
import QtQuick.Controls
import Velto

AbstractButton {
    id: ageButton
    property string iconName
    implicitWidth: Theme.sizes.control
    implicitHeight: Theme.sizes.control
    background: Rectangle {
        radius: width / 2
        color: Theme.alpha(Theme.colors.onSurface, !ageButton.enabled ? 0 : ageButton.down ? 0.12 : ageButton.hovered || ageButton.visualFocus ? 0.08 : 0)
        FocusRing {
            target: ageButton
            targetRadius: parent.radius
        }
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: ageButton.iconName
            color: ageButton.enabled ? Theme.colors.onSurface : Theme.alpha(Theme.colors.onSurface, 0.38)
        }
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
