// Placeholder of a home row of poster cards, at the layout's row height and card width.
import QtQuick
import QtQuick.Window
import Velto

Item {
    id: root
    readonly property real side: Responsive.sidePadding(Window.width, Window.height)
    readonly property real rowHeight: Responsive.rowHeight(Window.width, Window.height)
    readonly property real cardWidth: Responsive.posterWidth(Window.width, Window.height)

    implicitWidth: 2 * side + 5 * cardWidth + 4 * Theme.spacing.m
    implicitHeight: Theme.spacing.xxl + 18 + Theme.spacing.m + rowHeight
    clip: true

    Shimmer {
        anchors.fill: parent
        SkeletonBox { x: root.side; y: Theme.spacing.xxl; width: 140; height: 18; radius: Theme.radius.sNudge }
        Row {
            x: root.side
            y: Theme.spacing.xxl + 18 + Theme.spacing.m
            height: root.rowHeight
            spacing: Theme.spacing.m
            Repeater {
                model: 5
                Column {
                    width: root.cardWidth
                    spacing: Theme.spacing.s
                    SkeletonBox { width: root.cardWidth; height: root.cardWidth * 3 / 2; radius: Theme.radius.m }
                    SkeletonBox { width: 0.7 * root.cardWidth; height: 12; radius: Theme.radius.sNudge }
                }
            }
        }
    }
}
