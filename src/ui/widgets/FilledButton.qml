// The filled button of the themes: primary with an on-primary label (15 / 700), radius 12,
// padding 24 by 14, an optional leading icon of 18, and the focus ring under keyboard focus.
// `tonal` gives the quieter secondary-container form, `danger` the red one of a destructive action.
import QtQuick
import QtQuick.Templates as T
import Velto

T.Button {
    id: control
    // A Material icon name shown before the label, or none.
    property string iconName
    property bool tonal: false
    property bool danger: false

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: Theme.filledButton.horizontalPadding
    rightPadding: Theme.filledButton.horizontalPadding
    topPadding: Theme.filledButton.verticalPadding
    bottomPadding: Theme.filledButton.verticalPadding
    font: Theme.filledButton.labelFont

    readonly property color foreground: !enabled ? Theme.alpha(Theme.colors.onSurface, 0.38)
                                                 : danger ? Theme.colors.onDanger
                                                 : tonal ? Theme.colors.onSecondaryContainer : Theme.colors.onPrimary

    contentItem: Item {
        implicitWidth: (icon.visible ? icon.width + row.spacing : 0) + label.implicitWidth
        implicitHeight: Math.max(icon.visible ? icon.height : 0, label.implicitHeight)
        Row {
            id: row
            anchors.centerIn: parent
            spacing: Theme.filledButton.iconSpacing
            Icon {
                id: icon
                visible: control.iconName !== ""
                name: control.iconName
                size: Theme.filledButton.iconSize
                color: control.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                text: control.text
                font: control.font
                color: control.foreground
                elide: Text.ElideRight
                width: Math.min(implicitWidth, control.availableWidth - (icon.visible ? icon.width + row.spacing : 0))
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: Theme.sizes.control
        radius: Theme.filledButton.radius
        color: !control.enabled ? Theme.alpha(Theme.colors.onSurface, 0.12)
                                : control.danger ? Theme.colors.danger
                                : control.tonal ? Theme.colors.secondaryContainer : Theme.colors.primary
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.foreground
            opacity: control.down ? 0.12 : control.hovered || control.visualFocus ? 0.08 : 0
        }
        FocusRing {
            target: control
            targetRadius: parent.radius
        }
    }
}
