// The focus mark of the player's controls: a ring in the player's accent with a glow of the same
// colour, just outside the control it fills. Put it in the control and bind `shown` to its focus.
import QtQuick
import Qt5Compat.GraphicalEffects
import Velto

Item {
    id: ring
    objectName: "playerFocusRing"
    property bool shown: false
    property real radius: 0
    readonly property color blue: Theme.colors.playerAccent

    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity {
        NumberAnimation { duration: 120 }
    }

    Glow {
        anchors.fill: line
        source: line
        radius: 10
        samples: 21
        spread: 0.3
        color: ring.blue
        transparentBorder: true
    }
    Rectangle {
        id: line
        anchors.fill: parent
        anchors.margins: -border.width
        radius: ring.radius > 0 ? ring.radius + border.width : 0
        color: "transparent"
        border.width: Theme.sizes.tvFocusOutline
        border.color: ring.blue
        antialiasing: true
    }
}
