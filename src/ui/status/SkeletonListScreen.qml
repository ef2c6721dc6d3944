// Placeholder of a list page: eight rows of a round picture and two lines.
import QtQuick
import Velto

Item {
    implicitWidth: 360
    implicitHeight: 8 * (2 * Theme.spacing.s + 48)
    clip: true

    Shimmer {
        anchors.fill: parent
        Column {
            width: parent.width
            Repeater {
                model: 8
                Item {
                    width: parent.width
                    height: 2 * Theme.spacing.s + 48
                    SkeletonBox { id: picture; x: Theme.spacing.l; y: Theme.spacing.s; width: 48; height: 48; radius: width / 2 }
                    SkeletonBox { x: picture.x + picture.width + Theme.spacing.l; y: Theme.spacing.s + (48 - 32) / 2; width: 160; height: 14; radius: Theme.radius.sNudge }
                    SkeletonBox { x: picture.x + picture.width + Theme.spacing.l; y: Theme.spacing.s + (48 - 32) / 2 + 14 + Theme.spacing.s; width: 100; height: 10; radius: Theme.radius.sNudge }
                }
            }
        }
    }
}
