// Shown over a live stream that keeps failing while the player goes on restarting it.
import QtQuick
import QtQuick.Layouts
import Velto

Rectangle {
    objectName: "liveRetryNotice"
    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 20
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.72)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.16)

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 10
        Icon {
            name: "sync_problem"
            size: 20
            color: "white"
        }
        StyledText {
            objectName: "liveRetryText"
            textStyle: Theme.type.bodyMedium
            color: "white"
            text: L10n.liveStreamRetrying
        }
    }
}
