// A soft shadow under a rounded box, given as blur radius, spread and offset. Fill the box it
// shadows with it and put it below the box. The Gaussian fall-off of a blurred box is drawn as a
// glow around a slightly smaller rectangle: full colour a standard deviation inside the edge,
// nothing two outside it.
import QtQuick
import Qt5Compat.GraphicalEffects

Item {
    id: shadow
    property color color: "black"
    property real blurRadius: 0
    property real spreadRadius: 0
    property real offsetX: 0
    property real offsetY: 0
    // Corner radius of the box.
    property real radius: 0

    readonly property real sigma: blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0
    readonly property real inset: Math.min(sigma, Math.max(0, Math.min(width, height) / 2 + spreadRadius - 1))

    RectangularGlow {
        x: shadow.offsetX - shadow.spreadRadius + shadow.inset
        y: shadow.offsetY - shadow.spreadRadius + shadow.inset
        width: shadow.width + 2 * (shadow.spreadRadius - shadow.inset)
        height: shadow.height + 2 * (shadow.spreadRadius - shadow.inset)
        glowRadius: 3 * shadow.sigma
        spread: 0
        color: shadow.color
        cornerRadius: Math.max(0, shadow.radius + shadow.spreadRadius - shadow.inset) + glowRadius
    }
}
