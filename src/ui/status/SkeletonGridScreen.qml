// Placeholder of a grid page: nine cells in three columns, each a box above a line.
import QtQuick
import Velto

Item {
    id: root
    readonly property real cellWidth: Math.max(0, (width - 2 * Theme.spacing.l - 2 * Theme.spacing.m) / 3)
    readonly property real cellHeight: cellWidth / 0.55

    implicitWidth: 360
    implicitHeight: 2 * Theme.spacing.l + 3 * cellHeight + 2 * Theme.spacing.m
    clip: true

    Shimmer {
        anchors.fill: parent
        Grid {
            x: Theme.spacing.l
            y: Theme.spacing.l
            columns: 3
            spacing: Theme.spacing.m
            Repeater {
                model: 9
                Column {
                    width: root.cellWidth
                    height: root.cellHeight
                    spacing: Theme.spacing.s
                    SkeletonBox { width: root.cellWidth; height: Math.max(0, root.cellHeight - Theme.spacing.s - 12); radius: Theme.radius.m }
                    SkeletonBox { width: 80; height: 12; radius: Theme.radius.sNudge }
                }
            }
        }
    }
}
