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

    implicitWidth: Theme.sizes.panelWidth + 2 * Theme.spacing.xxxl
    implicitHeight: card.height + 2 * Theme.spacing.xxxl

    StatusCard {
        id: card
        objectName: "errorCard"
        width: Math.max(0, Math.min(Theme.sizes.panelWidth, root.width - 2 * Theme.spacing.xxxl))
        height: column.implicitHeight + 2 * column.y
        x: (root.width - width) / 2
        y: Theme.spacing.xxxl + Math.max(0, (root.height - 2 * Theme.spacing.xxxl - height) / 2)
        radius: Theme.radius.xxxl
        borderColor: Theme.alpha(Theme.colors.error, 0.18)
        shadowColor: Theme.alpha(Theme.colors.error, 0.12)
        shadowBlur: 30
        shadowOffsetY: 18

        ColumnLayout {
            id: column
            x: Theme.spacing.xxl
            y: 28
            width: card.width - 2 * x
            spacing: 0

            Rectangle {
                objectName: "errorBadge"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 72
                implicitHeight: 72
                radius: width / 2
                color: Theme.alpha(Theme.colors.error, 0.12)
                border.width: Theme.sizes.outline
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
                Layout.topMargin: Theme.spacing.xl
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
                Layout.topMargin: Theme.spacing.xl
                iconName: "refresh"
                text: L10n.retry
                onClicked: root.retry()
            }
        }
    }
}
