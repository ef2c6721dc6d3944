// Shown once per installation before any sign-in: the application only plays what the user brings.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Item {
    id: page
    property RouteEntry route

    DisclaimerController {
        id: controller
    }

    component BulletPoint: RowLayout {
        property alias text: label.text
        spacing: 12
        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 6
            width: 6
            height: 6
            radius: 3
            color: Theme.colors.primary
        }
        Text {
            id: label
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            font.pixelSize: 15
            lineHeight: 1.3
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: Math.max(column.implicitHeight + 48, height)
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(480, flick.width - 64)
            x: (flick.width - width) / 2
            y: Math.max(24, (flick.height - implicitHeight) / 2)
            spacing: 20

            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "info_outline"
                size: 56
                color: Theme.colors.primary
            }
            Text {
                objectName: "disclaimerTitle"
                Layout.fillWidth: true
                text: L10n.disclaimerTitle
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.colors.onSurface
                font.pixelSize: 24
                font.weight: Font.Bold
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: bullets.implicitHeight + 40
                radius: 16
                color: Theme.colors.surface
                border.width: 1
                border.color: Theme.colors.outlineVariant
                ColumnLayout {
                    id: bullets
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 12
                    BulletPoint { Layout.fillWidth: true; text: L10n.disclaimerPlayerOnly }
                    BulletPoint { Layout.fillWidth: true; text: L10n.disclaimerNoContent }
                    BulletPoint { Layout.fillWidth: true; text: L10n.disclaimerOwnContent }
                    BulletPoint { Layout.fillWidth: true; text: L10n.disclaimerResponsibility }
                }
            }
            Text {
                Layout.fillWidth: true
                text: L10n.disclaimerAcknowledge
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.colors.onSurfaceVariant
                font.pixelSize: 12
            }
            FilledButton {
                objectName: "disclaimerAccept"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                text: L10n.disclaimerAccept
                focus: true
                onClicked: controller.accept()
                Keys.onReturnPressed: controller.accept()
                Keys.onEnterPressed: controller.accept()
            }
        }
    }
}
