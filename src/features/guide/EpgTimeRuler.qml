// The bar over the rows: a blank block over the channel blocks, then one label per 30 minutes of
// the window ("Now" first at the live position) and the now marker.
import QtQuick
import Velto

Rectangle {
    id: ruler
    objectName: "epgTimeRuler"
    property EpgChannelListController controller
    property color accent
    property color panel
    readonly property real axisX: 200
    readonly property real axisWidth: width - axisX
    height: 36
    color: panel

    Repeater {
        model: ruler.controller ? ruler.controller.rulerLabels : []
        Text {
            required property string modelData
            required property int index
            readonly property bool live: index === 0 && ruler.controller.atLivePosition
            objectName: "epgRulerLabel" + index
            x: ruler.axisX + index * ruler.axisWidth / Math.max(1, ruler.controller.rulerLabels.length) + 8
            anchors.verticalCenter: parent.verticalCenter
            text: modelData
            color: live ? ruler.accent : Qt.rgba(1, 1, 1, 0.55)
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.bold: live
        }
    }
    Rectangle {
        objectName: "epgNowMarker"
        visible: ruler.controller && ruler.controller.nowFraction >= 0
        x: ruler.axisX + (ruler.controller ? ruler.controller.nowFraction : 0) * ruler.axisWidth - 1
        width: 2
        height: parent.height
        color: Theme.alpha(ruler.accent, 0.6)
    }
}
