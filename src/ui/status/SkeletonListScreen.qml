// Placeholder of a list page: eight rows of a round picture and two lines.
import QtQuick
import Velto

Item {
    implicitWidth: 360
    implicitHeight: 8 * (8 + 48 + 8)
    clip: true

    Shimmer {
        anchors.fill: parent
        Column {
            width: parent.width
            Repeater {
                model: 8
                Item {
                    width: parent.width
                    height: 8 + 48 + 8
                    SkeletonBox { x: 16; y: 8; width: 48; height: 48; radius: 24 }
                    SkeletonBox { x: 16 + 48 + 16; y: 8 + (48 - 32) / 2; width: 160; height: 14; radius: 6 }
                    SkeletonBox { x: 16 + 48 + 16; y: 8 + (48 - 32) / 2 + 14 + 8; width: 100; height: 10; radius: 6 }
                }
            }
        }
    }
}
