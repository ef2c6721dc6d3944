// A small turning arc for buttons and notes that wait.
import QtQuick
import QtQuick.Shapes
import Velto

Item {
    id: root
    property color color: Theme.colors.primary
    property real lineWidth: 2.5
    property bool running: visible
    implicitWidth: Theme.sizes.iconSmall
    implicitHeight: Theme.sizes.iconSmall

    Shape {
        anchors.fill: parent
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.running
        }
        ShapePath {
            strokeColor: root.color
            strokeWidth: root.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: root.width / 2 - root.lineWidth
                radiusY: root.height / 2 - root.lineWidth
                startAngle: 0
                sweepAngle: 270
            }
        }
    }
}
