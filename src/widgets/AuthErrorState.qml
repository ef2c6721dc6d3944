// The sign-in pages' error card: an error badge, the failure text and a retry button.
// Interim: the shared error view of the UI kit replaces it (same property and signal names).
import QtQuick
import QtQuick.Layouts
import Velto

Item {
    id: root
    property string message
    property string icon: "error_outline"
    property alias retryButton: retry

    signal retry()

    implicitWidth: 440 + 64
    implicitHeight: card.height + 64

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(440, root.width - 64)
        height: column.implicitHeight + 56
        radius: 28
        color: Theme.colors.surfaceContainerHigh
        border.width: 1
        border.color: Qt.rgba(Theme.colors.error.r, Theme.colors.error.g, Theme.colors.error.b, 0.18)

        ColumnLayout {
            id: column
            anchors.centerIn: parent
            width: parent.width - 56
            spacing: 16

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 64
                height: 64
                radius: 32
                color: Qt.rgba(Theme.colors.error.r, Theme.colors.error.g, Theme.colors.error.b, 0.14)
                Icon {
                    anchors.centerIn: parent
                    name: root.icon
                    size: 30
                    color: Theme.colors.error
                }
            }
            Text {
                objectName: "errorMessage"
                Layout.fillWidth: true
                text: root.message
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 15
            }
            FilledButton {
                id: retry
                objectName: "errorRetry"
                Layout.alignment: Qt.AlignHCenter
                text: L10n.authRetry
                onClicked: root.retry()
                Keys.onReturnPressed: root.retry()
                Keys.onEnterPressed: root.retry()
            }
        }
    }
}
