// Placeholder of a category row: a title bar and five poster cards 130 wide in a row 230 high,
// whatever the layout. With `withHighlight` false it has no highlight of its own (a list of rows
// under one highlight).
import QtQuick
import Velto

Item {
    id: root
    property bool withHighlight: true

    implicitWidth: 16 + 5 * 130 + 4 * 12 + 16
    implicitHeight: 24 + 18 + 12 + 230

    component SkeletonCard: Column {
        width: 130
        spacing: 8
        SkeletonBox { width: 130; height: 130 * 3 / 2; radius: 12 }
        SkeletonBox { width: 90; height: 12; radius: 6 }
    }

    Shimmer {
        anchors.fill: parent
        highlight: root.withHighlight
        clip: true
        SkeletonBox { x: 16; y: 24; width: 140; height: 18; radius: 6 }
        Row {
            x: 16
            y: 24 + 18 + 12
            height: 230
            spacing: 12
            Repeater {
                model: 5
                SkeletonCard {}
            }
        }
    }
}
