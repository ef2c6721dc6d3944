// Placeholder of a category row: a title bar and five poster cards 130 wide in a row 230 high,
// whatever the layout. With `withHighlight` false it has no highlight of its own (a list of rows
// under one highlight).
import QtQuick
import Velto

Item {
    id: root
    property bool withHighlight: true

    implicitWidth: 2 * Theme.spacing.l + 5 * 130 + 4 * Theme.spacing.m
    implicitHeight: Theme.spacing.xxl + 18 + Theme.spacing.m + 230

    component SkeletonCard: Column {
        width: 130
        spacing: Theme.spacing.s
        SkeletonBox { width: 130; height: 130 * 3 / 2; radius: Theme.radius.m }
        SkeletonBox { width: 90; height: 12; radius: Theme.radius.sNudge }
    }

    Shimmer {
        anchors.fill: parent
        highlight: root.withHighlight
        clip: true
        SkeletonBox { x: Theme.spacing.l; y: Theme.spacing.xxl; width: 140; height: 18; radius: Theme.radius.sNudge }
        Row {
            x: Theme.spacing.l
            y: Theme.spacing.xxl + 18 + Theme.spacing.m
            height: 230
            spacing: Theme.spacing.m
            Repeater {
                model: 5
                SkeletonCard {}
            }
        }
    }
}
