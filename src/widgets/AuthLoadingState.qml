// The sign-in pages' loading card: an icon in a pulsing orb, a title and an optional subtitle.
// Interim: the shared loading view of the UI kit replaces it (same property names).
import QtQuick
import QtQuick.Layouts
import Velto

Item {
    id: root
    property string title
    property string subtitle
    property string icon: "hourglass_empty"
    property bool compact: false

    implicitWidth: card.implicitWidth + (compact ? 40 : 64)
    implicitHeight: card.implicitHeight + (compact ? 32 : 64)

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(parent.width - (root.compact ? 40 : 64), root.compact ? 440 : 560)
        implicitWidth: root.compact ? 440 : 560
        implicitHeight: content.implicitHeight + (root.compact ? 40 : 56)
        height: implicitHeight
        radius: root.compact ? 24 : 30
        color: Theme.colors.surfaceContainerHigh
        border.width: 1
        border.color: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.08)

        ColumnLayout {
            id: content
            anchors.centerIn: parent
            width: parent.width - 40
            spacing: root.compact ? 10 : 14

            Rectangle {
                id: orb
                Layout.alignment: Qt.AlignHCenter
                width: root.compact ? 56 : 72
                height: width
                radius: width / 2
                color: Theme.colors.primaryContainer
                SequentialAnimation on scale {
                    loops: Animation.Infinite
                    NumberAnimation { from: 0.94; to: 1.04; duration: 900; easing.type: Easing.InOutSine }
                    NumberAnimation { from: 1.04; to: 0.94; duration: 900; easing.type: Easing.InOutSine }
                }
                Icon {
                    anchors.centerIn: parent
                    name: root.icon
                    size: orb.width * 0.46
                    color: Theme.colors.onPrimaryContainer
                }
            }
            Text {
                objectName: "loadingTitle"
                Layout.fillWidth: true
                text: root.title
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: root.compact ? 16 : 20
                font.weight: Font.Bold
            }
            Text {
                Layout.fillWidth: true
                visible: root.subtitle !== ""
                text: root.subtitle
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
    }
}
