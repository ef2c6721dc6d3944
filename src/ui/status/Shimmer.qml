// A highlight that sweeps from left to right over the placeholder shapes inside it, in the
// theme's placeholder colours. The shapes only mark where it paints: their own colour shows only
// with `highlight` false. Every shimmer follows the one SkeletonSweep, so all sweep together.
import QtQuick
import Qt5Compat.GraphicalEffects
import Velto

Item {
    id: root
    property bool highlight: true
    property color baseColor: Theme.colors.shimmerBase
    property color highlightColor: Theme.colors.shimmerHighlight
    default property alias content: shapes.data

    implicitWidth: shapes.childrenRect.x + shapes.childrenRect.width
    implicitHeight: shapes.childrenRect.y + shapes.childrenRect.height

    readonly property bool _sweeping: highlight && visible
    property bool _attached: false
    on_SweepingChanged: _follow()
    Component.onCompleted: _follow()
    Component.onDestruction: if (_attached) SkeletonSweep.detach()
    function _follow() {
        if (_sweeping && !_attached)
            SkeletonSweep.attach()
        else if (!_sweeping && _attached)
            SkeletonSweep.detach()
        _attached = _sweeping
    }

    Item {
        id: shapes
        anchors.fill: parent
        visible: !root.highlight
    }

    // The gradient's box slides from one width left of the shapes to one width right of them;
    // it runs from its top-left corner to the middle of its right edge.
    LinearGradient {
        objectName: "shimmerHighlight"
        visible: root.highlight
        anchors.fill: parent
        source: shapes
        readonly property real offset: -width + 2 * width * SkeletonSweep.progress
        start: Qt.point(offset, 0)
        end: Qt.point(offset + width, height / 2)
        gradient: Gradient {
            GradientStop { position: 0.0; color: root.baseColor }
            GradientStop { position: 0.35; color: root.baseColor }
            GradientStop { position: 0.5; color: root.highlightColor }
            GradientStop { position: 0.65; color: root.baseColor }
            GradientStop { position: 1.0; color: root.baseColor }
        }
    }
}
