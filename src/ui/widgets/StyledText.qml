// A text in one of the theme's text styles (`Theme.type.bodyLarge`), in on-surface unless told
// otherwise. Weight, size, letter spacing and line height can be changed one by one; a line is
// the style's line height tall, with the glyphs placed in it as the toolkit's text would place
// them (the extra space shared above and below in the proportion of the font's ascent and descent).
import QtQuick
import Velto

Text {
    id: label
    property TextStyle textStyle: Theme.type.bodyMedium
    // Changes to the style; 0 (or NaN for the letter spacing) keeps the style's value.
    property int weight: 0
    property real size: 0
    property real letterSpacing: NaN
    // Line height as a factor of the size.
    property real lineHeightFactor: 0

    // The style's values (a plain body style while none is set, for example during shutdown).
    readonly property real _styleSize: textStyle ? textStyle.size : 14
    readonly property real _size: size > 0 ? size : _styleSize
    readonly property real _lineHeight: _size * (lineHeightFactor > 0 ? lineHeightFactor : textStyle ? textStyle.height : 20 / 14)

    color: Theme.colors.onSurface
    font.family: Theme.fontFamily
    font.pixelSize: Math.round(_size)
    font.weight: weight > 0 ? weight : textStyle ? textStyle.weight : Font.Normal
    font.letterSpacing: !isNaN(letterSpacing) ? letterSpacing : textStyle ? textStyle.letterSpacing : 0
    lineHeightMode: Text.FixedHeight
    lineHeight: _lineHeight

    FontMetrics {
        id: metrics
        font: label.font
    }
    // Qt sets the glyphs at the top of a fixed-height line; move them to where the extra space
    // is shared between above and below.
    transform: Translate {
        y: (label._lineHeight - metrics.height) * metrics.ascent / metrics.height
    }
}
