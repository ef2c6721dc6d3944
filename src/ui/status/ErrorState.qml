// The shared error view: a centred card with an error badge, the failure text and, when the page
// handles `retry`, a retry button. Without an icon it shows error_outline.
import QtQuick
import QtQuick.Layouts
import Velto

StatusViewBase {
    id: root
    property string message
    property string icon: "error_outline"
    // The retry button raises `retry`; it shows only when the page handles it (onRetry).

    implicitWidth: 440 + 64
    implicitHeight: card.height + 64

    StatusCard {
        id: card
        objectName: "errorCard"
        width: Math.max(0, Math.min(440, root.width - 64))
        height: column.implicitHeight + 56
        x: (root.width - width) / 2
        y: 32 + Math.max(0, (root.height - 64 - height) / 2)
        radius: 28
        borderColor: Theme.alpha(Theme.colors.error, 0.18)
        shadowColor: Theme.alpha(Theme.colors.error, 0.12)
        shadowBlur: 30
        shadowOffsetY: 18

        ColumnLayout {
            id: column
            x: 24
            y: 28
            width: card.width - 48
            spacing: 0

            Rectangle {
                objectName: "errorBadge"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 72
                implicitHeight: 72
                radius: 36
                color: Theme.alpha(Theme.colors.error, 0.12)
                border.width: 1
                border.color: Theme.alpha(Theme.colors.error, 0.24)
                Icon {
                    anchors.centerIn: parent
                    name: root.icon
                    size: 36
                    color: Theme.colors.error
                }
            }
            StyledText {
                objectName: "errorMessage"
                Layout.fillWidth: true
                Layout.topMargin: 20
                text: root.message
                textStyle: Theme.type.bodyLarge
                lineHeightFactor: 1.45
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            FilledButton {
                objectName: "errorRetry"
                visible: root.retryHandled
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 20
                iconName: "refresh"
                text: L10n.retry
                onClicked: root.retry()
            }
        }
    }
}
