// Placeholder of the continue-watching row: four wide cards with two lines under each.
import QtQuick
import QtQuick.Window
import Velto

Item {
    id: root
    readonly property real side: Responsive.sidePadding(Window.width, Window.height)
    readonly property real rowHeight: Responsive.continueRowHeight(Window.width, Window.height)
    readonly property real cardWidth: Responsive.continueCardWidth(Window.width, Window.height)

    implicitWidth: 2 * side + 4 * cardWidth + 3 * Theme.spacing.m
    implicitHeight: Theme.spacing.xxl + 18 + Theme.spacing.m + rowHeight
    clip: true

    Shimmer {
        anchors.fill: parent
        SkeletonBox { x: root.side; y: Theme.spacing.xxl; width: 160; height: 18; radius: Theme.radius.sNudge }
        Row {
            x: root.side
            y: Theme.spacing.xxl + 18 + Theme.spacing.m
            height: root.rowHeight
            spacing: Theme.spacing.m
            Repeater {
                model: 4
                Column {
                    width: root.cardWidth
                    height: root.rowHeight
                    spacing: 0
                    SkeletonBox { width: root.cardWidth; height: Math.max(0, root.rowHeight - Theme.spacing.s - 12 - Theme.spacing.xs - 10); radius: Theme.radius.m }
                    Item { width: 1; height: Theme.spacing.s }
                    SkeletonBox { width: 0.7 * root.cardWidth; height: 12; radius: Theme.radius.sNudge }
                    Item { width: 1; height: Theme.spacing.xs }
                    SkeletonBox { width: 0.4 * root.cardWidth; height: 10; radius: Theme.radius.sNudge }
                }
            }
        }
    }
}
