// The ring of a running download: a faint full track under a white arc. With a known share the
// arc shows it and the centre says it in per cent; before the size is known the arc spins around
// a download arrow.
import QtQuick
import QtQuick.Shapes
import Velto

Item {
    id: ring
    // 0 to 1; 0 while the size is unknown.
    property real progress: 0
    readonly property bool known: progress > 0
    readonly property real stroke: 3
    implicitWidth: 40
    implicitHeight: 40

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Theme.alpha("white", 0.2)
            strokeWidth: ring.stroke
            fillColor: "transparent"
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.width / 2 - ring.stroke / 2
                radiusY: ring.height / 2 - ring.stroke / 2
                startAngle: 0
                sweepAngle: 360
            }
        }
    }
    Shape {
        objectName: "downloadArc"
        anchors.fill: parent
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: !ring.known && ring.visible
        }
        ShapePath {
            strokeColor: "white"
            strokeWidth: ring.stroke
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.width / 2 - ring.stroke / 2
                radiusY: ring.height / 2 - ring.stroke / 2
                startAngle: -90
                sweepAngle: ring.known ? 360 * Math.min(ring.progress, 1) : 90
            }
        }
    }
    Text {
        objectName: "downloadPercent"
        visible: ring.known
        anchors.centerIn: parent
        text: Math.round(ring.progress * 100) + "%"
        color: "white"
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
    Icon {
        visible: !ring.known
        anchors.centerIn: parent
        name: "download"
        size: Theme.sizes.iconSmall
        color: "white"
    }
}
