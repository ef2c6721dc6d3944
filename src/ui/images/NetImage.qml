// An image from the network through the app's image cache (memory and disk).
import QtQuick

Image {
    property string url

    source: url ? "image://net/" + encodeURIComponent(url) : ""
    asynchronous: true
    // Decoded copies live in the app's own cache, which sign-out can empty.
    cache: false
    fillMode: Image.PreserveAspectCrop
}
