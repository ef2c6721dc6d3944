// One generated avatar as the picker shows it: 48 by 48, fitted inside, corners of 9.6, a small
// turning mark while it loads and a plain person icon when it cannot be loaded.
import QtQuick
import Velto

Item {
    id: root
    property string style
    property string seed

    implicitWidth: 48
    implicitHeight: 48

    AvatarImage {
        id: picture
        anchors.fill: parent
        source: Avatars.styleImageUrl(root.style, root.seed)
        radius: 0.2 * width
        fillMode: Image.PreserveAspectFit
    }
    Icon {
        anchors.centerIn: parent
        visible: picture.failed
        name: "person"
        size: 28
        color: Theme.colors.onSurfaceVariant
    }
}
