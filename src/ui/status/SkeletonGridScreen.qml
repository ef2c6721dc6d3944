// Placeholder of a grid page: nine cells in three columns, each a box above a line.
import QtQuick
import Velto

Item {
    id: root
    readonly property real cellWidth: Math.max(0, (width - 2 * 16 - 2 * 12) / 3)
    readonly property real cellHeight: cellWidth / 0.55

    implicitWidth: 360
    implicitHeight: 2 * 16 + 3 * cellHeight + 2 * 12
    clip: true

    Shimmer {
        anchors.fill: parent
        Grid {
            x: 16
            y: 16
            columns: 3
            spacing: 12
            Repeater {
                model: 9
                Column {
                    width: root.cellWidth
                    height: root.cellHeight
                    spacing: 8
                    SkeletonBox { width: root.cellWidth; height: Math.max(0, root.cellHeight - 8 - 12); radius: 12 }
                    SkeletonBox { width: 80; height: 12; radius: 6 }
                }
            }
        }
    }
}
