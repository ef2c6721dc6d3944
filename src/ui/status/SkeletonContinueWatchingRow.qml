// Placeholder of the continue-watching row: four wide cards with two lines under each.
import QtQuick
import QtQuick.Window
import Velto

Item {
    id: root
    readonly property real side: Responsive.sidePadding(Window.width, Window.height)
    readonly property real rowHeight: Responsive.continueRowHeight(Window.width, Window.height)
    readonly property real cardWidth: Responsive.continueCardWidth(Window.width, Window.height)

    implicitWidth: 2 * side + 4 * cardWidth + 3 * 12
    implicitHeight: 24 + 18 + 12 + rowHeight
    clip: true

    Shimmer {
        anchors.fill: parent
        SkeletonBox { x: root.side; y: 24; width: 160; height: 18; radius: 6 }
        Row {
            x: root.side
            y: 24 + 18 + 12
            height: root.rowHeight
            spacing: 12
            Repeater {
                model: 4
                Column {
                    width: root.cardWidth
                    height: root.rowHeight
                    spacing: 0
                    SkeletonBox { width: root.cardWidth; height: Math.max(0, root.rowHeight - 8 - 12 - 4 - 10); radius: 12 }
                    Item { width: 1; height: 8 }
                    SkeletonBox { width: 0.7 * root.cardWidth; height: 12; radius: 6 }
                    Item { width: 1; height: 4 }
                    SkeletonBox { width: 0.4 * root.cardWidth; height: 10; radius: 6 }
                }
            }
        }
    }
}
