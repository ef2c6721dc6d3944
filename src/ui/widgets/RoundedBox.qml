// A box with a radius per corner (colour or gradient, and a border). With four equal radii it is
// one rectangle; otherwise each quarter shows the corner of a rectangle rounded like that corner.
import QtQuick

Item {
    id: box
    property real topLeftRadius: 0
    property real topRightRadius: 0
    property real bottomLeftRadius: 0
    property real bottomRightRadius: 0
    property color color: "transparent"
    property Gradient gradient: null
    property real borderWidth: 0
    property color borderColor: "transparent"

    readonly property bool uniform: topLeftRadius === topRightRadius && topLeftRadius === bottomLeftRadius
                                    && topLeftRadius === bottomRightRadius

    component Face: Rectangle {
        color: box.color
        gradient: box.gradient
        border.width: box.borderWidth
        border.color: box.borderColor
    }

    Face {
        visible: box.uniform
        anchors.fill: parent
        radius: box.topLeftRadius
    }

    Repeater {
        model: box.uniform ? [] : [
            { left: true, top: true },
            { left: false, top: true },
            { left: true, top: false },
            { left: false, top: false }
        ]
        Item {
            required property var modelData
            x: modelData.left ? 0 : Math.floor(box.width / 2)
            y: modelData.top ? 0 : Math.floor(box.height / 2)
            width: modelData.left ? Math.floor(box.width / 2) : box.width - x
            height: modelData.top ? Math.floor(box.height / 2) : box.height - y
            clip: true
            Face {
                x: -parent.x
                y: -parent.y
                width: box.width
                height: box.height
                radius: parent.modelData.top ? (parent.modelData.left ? box.topLeftRadius : box.topRightRadius)
                                             : (parent.modelData.left ? box.bottomLeftRadius : box.bottomRightRadius)
            }
        }
    }
}
