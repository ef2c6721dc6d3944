// A picture of the avatar image service in a box with rounded corners: a small turning mark
// while it loads, and `failed` once it could not be loaded (the caller shows its fallback).
import QtQuick
import Qt5Compat.GraphicalEffects
import Velto

Item {
    id: root
    property url source
    property real radius: 0
    // Image.PreserveAspectCrop covers the box, Image.PreserveAspectFit fits inside it.
    property int fillMode: Image.PreserveAspectCrop
    readonly property bool loading: image.status === Image.Loading || (image.status === Image.Null && source.toString() !== "")
    readonly property bool failed: image.status === Image.Error

    NetImage {
        id: image
        objectName: "avatarImage"
        anchors.fill: parent
        url: root.source.toString()
        fillMode: root.fillMode
        sourceSize: Qt.size(Math.ceil(root.width), Math.ceil(root.height))
        visible: status === Image.Ready
        layer.enabled: root.radius > 0
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: image.width
                height: image.height
                radius: root.radius
            }
        }
    }

    BusySpinner {
        objectName: "avatarLoading"
        anchors.centerIn: parent
        width: Math.min(Theme.sizes.iconSmall, root.width / 2)
        height: width
        lineWidth: 2
        visible: root.loading
    }
}
