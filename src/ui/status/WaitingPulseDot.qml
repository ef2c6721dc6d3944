// One of the waiting card's three dots: a glowing 12 px circle that, after its start delay,
// breathes between 0.72 and 1.0 of its size (900 ms each way), so the three run out of phase.
import QtQuick
import Velto

Item {
    id: dot
    property color color: Theme.colors.primary
    property int delay: 0
    property real pulse: 0.72

    implicitWidth: 12
    implicitHeight: 12

    SequentialAnimation {
        running: dot.visible
        PauseAnimation { duration: dot.delay }
        SequentialAnimation {
            loops: Animation.Infinite
            NumberAnimation { target: dot; property: "pulse"; from: 0.72; to: 1.0; duration: 900; easing.type: Easing.InOutQuad }
            NumberAnimation { target: dot; property: "pulse"; from: 1.0; to: 0.72; duration: 900; easing.type: Easing.InOutQuad }
        }
    }

    Item {
        anchors.fill: parent
        scale: dot.pulse
        BoxShadow {
            anchors.fill: parent
            color: Theme.alpha(dot.color, 0.35)
            blurRadius: 12
            spreadRadius: 2
            radius: width / 2
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: dot.color
        }
    }
}
