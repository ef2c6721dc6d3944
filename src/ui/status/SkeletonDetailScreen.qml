// Placeholder of a detail page: a backdrop block half the window high, the title lines, the
// action bar and four lines of synopsis. Always in the dark placeholder colours.
import QtQuick
import QtQuick.Window
import Velto

Item {
    id: root
    readonly property color dark: "#1A1A28"

    implicitWidth: 360
    implicitHeight: column.y + column.implicitHeight + 16
    clip: true

    Shimmer {
        anchors.fill: parent
        baseColor: root.dark
        highlightColor: "#252538"
        SkeletonBox { id: backdrop; width: parent.width; height: root.Window.height / 2; color: root.dark }
        Column {
            id: column
            x: 16
            y: backdrop.height + 16
            width: parent.width - 32
            SkeletonBox { width: 220; height: 28; radius: 8; color: root.dark }
            Item { width: 1; height: 12 }
            SkeletonBox { width: 160; height: 14; radius: 6; color: root.dark }
            Item { width: 1; height: 24 }
            SkeletonBox { width: column.width; height: 52; radius: 14; color: root.dark }
            Item { width: 1; height: 24 }
            Repeater {
                model: 4
                Column {
                    SkeletonBox { width: column.width; height: 14; radius: 6; color: root.dark }
                    Item { width: 1; height: 10 }
                }
            }
        }
    }
}
