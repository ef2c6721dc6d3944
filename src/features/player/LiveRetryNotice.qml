// Shown over a live stream that keeps failing while the player goes on restarting it.
import QtQuick
import QtQuick.Layouts
import Velto

Rectangle {
    objectName: "liveRetryNotice"
    implicitWidth: row.implicitWidth + 2 * Theme.spacing.l
    implicitHeight: row.implicitHeight + 2 * Theme.spacing.mNudge
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.72)
    border.width: Theme.sizes.outline
    border.color: Qt.rgba(1, 1, 1, 0.16)

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: Theme.spacing.mNudge
        Icon {
            name: "sync_problem"
            size: Theme.sizes.iconCompact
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
