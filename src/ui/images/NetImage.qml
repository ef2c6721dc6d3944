// An image from the network through the app's image cache (memory and disk).
import QtQuick

Image {
    property string url
    // The width to decode at, in pixels (posters decode at twice their card's width); 0 keeps the
    // picture's own size. A caller that sets sourceSize itself replaces this.
    property int decodeWidth: 0

    source: url ? "image://net/" + encodeURIComponent(url) : ""
    sourceSize: decodeWidth > 0 ? Qt.size(decodeWidth, 0) : undefined
    asynchronous: true
    // Decoded copies live in the app's own cache, which sign-out can empty.
    cache: false
    fillMode: Image.PreserveAspectCrop
}
