// A Material icon by its name ("error_outline"); names ending in "_rounded" take the Round set.
import QtQuick
import Velto

Text {
    property string name
    property real size: 24

    readonly property bool rounded: name.endsWith("_rounded")
    text: rounded ? name.slice(0, -8) : name
    font.family: rounded ? "Material Icons Round" : "Material Icons"
    font.pixelSize: size
    color: Theme.colors.onSurface
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
