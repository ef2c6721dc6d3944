// A chip of the themes: radius 20, label 12, the theme's chip colours (an outline in the light
// theme); `checked` fills it with the secondary container. The focus ring shows under keyboard focus.
// An icon may lead the label (`iconName`) and another close it (`trailingIconName`, a delete mark).
import QtQuick
import QtQuick.Templates as T
import Velto

T.AbstractButton {
    id: control
    property string iconName
    property string trailingIconName
    checkable: false
    implicitHeight: Theme.sizes.denseControl
    implicitWidth: row.implicitWidth + 2 * Theme.spacing.m
    font: Theme.shapes.chipLabelFont
    hoverEnabled: true

    background: Rectangle {
        radius: Theme.shapes.chipRadius
        color: control.checked ? Theme.colors.secondaryContainer : Theme.colors.chipBackground
        border.width: Theme.dark ? 0 : Theme.sizes.outline
        border.color: Theme.colors.chipOutline
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.colors.onSurface
            opacity: control.down ? 0.12 : control.hovered || control.visualFocus ? 0.08 : 0
        }
        FocusRing {
            target: control
            targetRadius: parent.radius
        }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: Theme.spacing.s
            Icon {
                visible: control.iconName !== ""
                name: control.iconName
                size: Theme.sizes.iconSmall
                color: control.checked ? Theme.colors.onSecondaryContainer : Theme.colors.chipLabel
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                font: control.font
                color: control.checked ? Theme.colors.onSecondaryContainer : Theme.colors.chipLabel
                anchors.verticalCenter: parent.verticalCenter
            }
            Icon {
                visible: control.trailingIconName !== ""
                name: control.trailingIconName
                size: Theme.sizes.iconSmall
                color: control.checked ? Theme.colors.onSecondaryContainer : Theme.colors.chipLabel
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
