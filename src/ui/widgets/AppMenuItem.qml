// An item of AppMenu: an optional leading icon and the label, 48 high, in the text colour or in
// `textColor` (red for a destructive action); hover, press and keyboard focus tint it.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velto

T.MenuItem {
    id: item
    property string iconName
    property color textColor: Theme.colors.onSurface
    // Reported by the menu's `chosen` once it has closed.
    property string actionKey

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Theme.sizes.touchTarget
    leftPadding: Theme.spacing.l
    rightPadding: Theme.spacing.xxl
    hoverEnabled: true
    onTriggered: if (actionKey !== "" && menu) menu.pendingKey = actionKey
    Keys.onReturnPressed: triggered()
    Keys.onEnterPressed: triggered()

    contentItem: RowLayout {
        spacing: Theme.spacing.m
        Icon {
            visible: item.iconName !== ""
            name: item.iconName
            size: Theme.sizes.iconCompact
            color: item.textColor
        }
        StyledText {
            Layout.fillWidth: true
            text: item.text
            textStyle: Theme.type.bodyLarge
            color: item.textColor
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        implicitWidth: 160
        color: Theme.colors.onSurface
        opacity: item.down ? 0.12 : item.hovered || item.highlighted || item.visualFocus ? 0.08 : 0
    }
}
