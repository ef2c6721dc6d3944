// The card behind the loading, error and waiting views: a rounded panel with a diagonal gradient
// from surface (alpha 0.98 unless given) to the highest surface container (alpha 0.88 unless
// given), a 1-pixel border and one coloured shadow. Its children are the content.
import QtQuick
import Qt5Compat.GraphicalEffects
import Velto

Item {
    id: card
    property real radius: Theme.radius.xxl
    property color borderColor: Theme.alpha(Theme.colors.onSurface, 0.08)
    property color shadowColor: "transparent"
    property real shadowBlur: 0
    property real shadowSpread: 0
    property real shadowOffsetY: 0
    property real startAlpha: 0.98
    property real endAlpha: 0.88
    default property alias content: contentHolder.data

    BoxShadow {
        anchors.fill: parent
        color: card.shadowColor
        blurRadius: card.shadowBlur
        spreadRadius: card.shadowSpread
        offsetY: card.shadowOffsetY
        radius: card.radius
    }

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: card.radius
        visible: false
    }
    LinearGradient {
        anchors.fill: parent
        source: shape
        start: Qt.point(0, 0)
        end: Qt.point(width, height)
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.alpha(Theme.colors.surface, card.startAlpha) }
            GradientStop { position: 1; color: Theme.alpha(Theme.colors.surfaceContainerHighest, card.endAlpha) }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: Theme.sizes.outline
        border.color: card.borderColor
    }

    Item {
        id: contentHolder
        anchors.fill: parent
    }
}
