// The filled button of the themes: radius 12, padding 24 by 14, label 15 / 700.
import QtQuick
import QtQuick.Templates as T
import Velto

T.Button {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 24
    rightPadding: 24
    topPadding: 14
    bottomPadding: 14
    font.family: Theme.fontFamily
    font.pixelSize: 15
    font.weight: Font.Bold
    font.letterSpacing: 0.3

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? Theme.colors.onPrimary : Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.38)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 12
        color: control.enabled ? Theme.colors.primary : Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.12)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.colors.onPrimary
            opacity: control.down ? 0.12 : control.hovered || control.visualFocus ? 0.08 : 0
        }
    }
}
