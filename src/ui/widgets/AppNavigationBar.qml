// The bottom navigation bar of the themes: 64 high on a transparent background; the selected
// destination has a pill of radius 12 behind its icon (the accent colour at 15 % / 12 %) and its
// icon and label in the accent colour (label weight 600); the others in the theme's muted colour.
// `destinations` is a list of { icon, label }; `currentIndex` is the selected one.
import QtQuick
import Velto

Item {
    id: bar
    property var destinations: []
    property int currentIndex: 0
    signal selected(int index)

    implicitHeight: Theme.navigationBar.height

    Row {
        anchors.fill: parent
        Repeater {
            model: bar.destinations
            Item {
                id: destination
                required property var modelData
                required property int index
                readonly property bool current: index === bar.currentIndex
                width: bar.width / Math.max(1, bar.destinations.length)
                height: bar.height

                Rectangle {
                    id: indicator
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Theme.spacing.sNudge
                    width: 56
                    height: 30
                    radius: Theme.navigationBar.indicatorRadius
                    color: destination.current ? Theme.colors.navigationIndicator : "transparent"
                    Icon {
                        anchors.centerIn: parent
                        name: destination.modelData.icon
                        size: Theme.navigationBar.iconSize
                        color: destination.current ? Theme.colors.accent : Theme.colors.navigationUnselected
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: indicator.bottom
                    anchors.topMargin: Theme.spacing.xs
                    text: destination.modelData.label
                    font: destination.current ? Theme.navigationBar.selectedLabelFont : Theme.navigationBar.labelFont
                    color: destination.current ? Theme.colors.accent : Theme.colors.navigationUnselected
                }
                TapHandler {
                    onTapped: bar.selected(destination.index)
                }
            }
        }
    }
}
