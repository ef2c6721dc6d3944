// A divider: a 1-pixel line in the theme's divider colour, centred in 16 pixels of space.
import QtQuick
import Velto

Item {
    property bool vertical: false
    implicitWidth: vertical ? Theme.spacing.l : 0
    implicitHeight: vertical ? 0 : Theme.spacing.l
    Rectangle {
        anchors.centerIn: parent
        width: parent.vertical ? Theme.shapes.dividerThickness : parent.width
        height: parent.vertical ? parent.height : Theme.shapes.dividerThickness
        color: Theme.colors.divider
    }
}
