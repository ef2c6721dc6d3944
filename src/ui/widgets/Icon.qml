// A Material icon by its name ("error_outline"); names ending in "_rounded" take the Round set,
// names ending in "_outlined" the Outlined set.
import QtQuick
import Velto

Text {
    property string name
    property real size: Theme.sizes.iconMedium

    readonly property bool rounded: name.endsWith("_rounded")
    readonly property bool outlined: name.endsWith("_outlined")
    text: rounded ? name.slice(0, -8) : outlined ? name.slice(0, -9) : name
    font.family: rounded ? "Material Icons Round" : outlined ? "Material Icons Outlined" : "Material Icons"
    font.pixelSize: size
    color: Theme.colors.onSurface
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
