// Placeholder of a detail page: a backdrop block half the window high, the title lines, the
// action bar and four lines of synopsis. Always in the dark placeholder colours.
import QtQuick
import QtQuick.Window
import Velto

Item {
    id: root
    readonly property color dark: Theme.colors.shimmerBaseDark

    implicitWidth: 360
    implicitHeight: column.y + column.implicitHeight + Theme.spacing.l
    clip: true

    Shimmer {
        anchors.fill: parent
        baseColor: root.dark
        highlightColor: Theme.colors.shimmerHighlightDark
        SkeletonBox { id: backdrop; width: parent.width; height: root.Window.height / 2; color: root.dark }
        Column {
            id: column
            x: Theme.spacing.l
            y: backdrop.height + Theme.spacing.l
            width: parent.width - 2 * Theme.spacing.l
            SkeletonBox { width: 220; height: 28; radius: Theme.radius.s; color: root.dark }
            Item { width: 1; height: Theme.spacing.m }
            SkeletonBox { width: 160; height: 14; radius: Theme.radius.sNudge; color: root.dark }
            Item { width: 1; height: Theme.spacing.xxl }
            SkeletonBox { width: column.width; height: Theme.sizes.buttonLarge; radius: Theme.shapes.cardRadius; color: root.dark }
            Item { width: 1; height: Theme.spacing.xxl }
            Repeater {
                model: 4
                Column {
                    SkeletonBox { width: column.width; height: 14; radius: Theme.radius.sNudge; color: root.dark }
                    Item { width: 1; height: Theme.spacing.mNudge }
                }
            }
        }
    }
}
