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
        spacing: Theme.spacing.m
        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: Theme.spacing.sNudge
            width: 6
            height: 6
            radius: width / 2
            color: Theme.colors.primary
        }
        Text {
            id: label
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            font.pixelSize: Theme.type.bodyLead.size
            lineHeight: Theme.type.bodyLead.height
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: Math.max(column.implicitHeight + 2 * Theme.spacing.xxl, height)
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(Theme.sizes.readingWidth, flick.width - 2 * Theme.spacing.xxxl)
            x: (flick.width - width) / 2
            y: Math.max(Theme.spacing.xxl, (flick.height - implicitHeight) / 2)
            spacing: Theme.spacing.xl

            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "info_outline"
                size: Theme.sizes.iconDisplayMedium
                color: Theme.colors.primary
            }
            Text {
                objectName: "disclaimerTitle"
                Layout.fillWidth: true
                text: L10n.disclaimerTitle
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.colors.onSurface
                font.pixelSize: Theme.type.headlineSmall.size
                font.weight: Font.Bold
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: bullets.implicitHeight + 2 * Theme.spacing.xl
                radius: Theme.radius.l
                color: Theme.colors.surface
                border.width: Theme.sizes.outline
                border.color: Theme.colors.outlineVariant
                ColumnLayout {
                    id: bullets
                    anchors.fill: parent
                    anchors.margins: Theme.spacing.xl
                    spacing: Theme.spacing.m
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
                font.pixelSize: Theme.type.bodySmall.size
            }
            FilledButton {
                objectName: "disclaimerAccept"
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.sizes.buttonLarge
                text: L10n.disclaimerAccept
                focus: true
                onClicked: controller.accept()
                Keys.onReturnPressed: controller.accept()
                Keys.onEnterPressed: controller.accept()
            }
        }
    }
}
