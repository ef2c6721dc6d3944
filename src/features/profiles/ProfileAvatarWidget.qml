// The picture of one profile's avatar, size by size: the generated picture of a "dicebear:"
// value (covering the box), else the icon option of the value or of the name on its colour at
// 20 % opacity. A generated picture that cannot be loaded falls back to that icon too.
import QtQuick
import Velto

Item {
    id: root
    // The profile's avatar value (text, or null when it has none).
    property var avatarValue: null
    property string name
    property real size: 48
    // Radius of the four corners; negative: 0.2 times the size.
    property real cornerRadius: -1

    readonly property real _radius: cornerRadius >= 0 ? cornerRadius : 0.2 * size
    readonly property url _imageUrl: Avatars.imageUrl(avatarValue)
    readonly property bool _generated: _imageUrl.toString() !== ""
    readonly property var _option: Avatars.option(avatarValue, name)
    readonly property bool showsIcon: !_generated || picture.failed

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    AvatarImage {
        id: picture
        objectName: "profileAvatarImage"
        anchors.fill: parent
        visible: root._generated
        source: root._generated ? root._imageUrl : ""
        radius: root._radius
    }

    Rectangle {
        objectName: "profileAvatarIcon"
        anchors.fill: parent
        visible: root.showsIcon
        radius: root._radius
        color: Theme.alpha(root._option.color, 0.2)
        Icon {
            anchors.centerIn: parent
            name: root._option.icon
            size: 0.5 * root.size
            color: root._option.color
        }
    }
}
