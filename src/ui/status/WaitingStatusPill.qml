// A capsule naming one synchronisation that runs: its icon and label in the accent colour.
import QtQuick
import Velto

Rectangle {
    id: pill
    property string icon
    property string label
    property color accent: Theme.colors.primary

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 20
    radius: height / 2
    color: Theme.alpha(accent, 0.12)
    border.width: 1
    border.color: Theme.alpha(accent, 0.24)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.spacing.s
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: pill.icon
            size: Theme.sizes.iconTiny
            color: pill.accent
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.label
            textStyle: Theme.type.bodySmall
            weight: 600
        }
    }
}
