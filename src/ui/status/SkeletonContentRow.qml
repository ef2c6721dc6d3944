// Placeholder of a home row of poster cards, at the layout's row height and card width.
import QtQuick
import QtQuick.Window
import Velto

Item {
    id: root
    readonly property real side: Responsive.sidePadding(Window.width, Window.height)
    readonly property real rowHeight: Responsive.rowHeight(Window.width, Window.height)
    readonly property real cardWidth: Responsive.posterWidth(Window.width, Window.height)

    implicitWidth: 2 * side + 5 * cardWidth + 4 * 12
    implicitHeight: 24 + 18 + 12 + rowHeight
    clip: true

    Shimmer {
        anchors.fill: parent
        SkeletonBox { x: root.side; y: 24; width: 140; height: 18; radius: 6 }
        Row {
            x: root.side
            y: 24 + 18 + 12
            height: root.rowHeight
            spacing: 12
            Repeater {
                model: 5
                Column {
                    width: root.cardWidth
                    spacing: 8
                    SkeletonBox { width: root.cardWidth; height: root.cardWidth * 3 / 2; radius: 12 }
                    SkeletonBox { width: 0.7 * root.cardWidth; height: 12; radius: 6 }
                }
            }
        }
    }
}
