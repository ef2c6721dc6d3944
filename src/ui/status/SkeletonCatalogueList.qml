// Placeholder of a catalogue: three category rows under one highlight.
import QtQuick
import Velto

Item {
    implicitWidth: rows.implicitWidth
    implicitHeight: rows.implicitHeight
    clip: true

    Shimmer {
        anchors.fill: parent
        Column {
            id: rows
            width: parent.width
            Repeater {
                model: 3
                SkeletonCategoryRow {
                    width: rows.width
                    withHighlight: false
                }
            }
        }
    }
}
