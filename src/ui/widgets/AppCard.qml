// A card of the themes: flat, radius 14, the theme's card colour, and in the light theme a
// 1-pixel outline (black at 8 %). Its children are the content.
import QtQuick
import Velto

Rectangle {
    radius: Theme.shapes.cardRadius
    color: Theme.colors.card
    border.width: Theme.dark ? 0 : Theme.sizes.outline
    border.color: Theme.colors.cardOutline
}
