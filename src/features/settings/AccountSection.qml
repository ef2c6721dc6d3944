// The settings' account actions: link a television, log out here, and log out every device
// after a confirmation.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Column {
    id: section
    objectName: "accountSection"

    AccountSectionController {
        id: controller
    }

    SettingsRow {
        objectName: "settingsLinkDevice"
        width: section.width
        iconName: "tv"
        title: L10n.settingsLinkDevice
        chevron: true
        onClicked: controller.linkDevice()
    }
    SettingsRow {
        objectName: "settingsLogout"
        width: section.width
        iconName: "logout"
        danger: true
        title: L10n.settingsLogout
        onClicked: controller.logout()
    }
    SettingsRow {
        objectName: "settingsLogoutAll"
        width: section.width
        iconName: "devices"
        danger: true
        title: L10n.settingsLogoutAll
        onClicked: confirmDialog.open()
    }

    Dialog {
        id: confirmDialog
        objectName: "logoutAllDialog"
        property bool confirmed: false
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(Theme.sizes.formWidth, (parent ? parent.width : 0) - 2 * Theme.spacing.xxl)
        modal: true
        padding: Theme.spacing.xxl
        topPadding: Theme.spacing.l
        onAboutToShow: confirmed = false
        // The dialog closes first, then every device is logged out.
        onClosed: if (confirmed) controller.logoutAllDevices()
        background: Rectangle {
            radius: Theme.radius.xxl
            color: Theme.colors.surfaceContainerHigh
        }
        header: StyledText {
            topPadding: Theme.spacing.xxl
            leftPadding: Theme.spacing.xxl
            rightPadding: Theme.spacing.xxl
            text: L10n.settingsLogoutAll
            textStyle: Theme.type.headlineSmall
            wrapMode: Text.Wrap
        }
        contentItem: StyledText {
            objectName: "logoutAllMessage"
            text: L10n.settingsLogoutAllMessage
            textStyle: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        footer: RowLayout {
            spacing: Theme.spacing.s
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "logoutAllCancel"
                Layout.bottomMargin: Theme.spacing.xl
                text: L10n.settingsCancel
                onClicked: confirmDialog.close()
            }
            FilledButton {
                objectName: "logoutAllConfirm"
                Layout.bottomMargin: Theme.spacing.xl
                Layout.rightMargin: Theme.spacing.xxl
                danger: true
                text: L10n.settingsLogout
                focus: true
                onClicked: {
                    confirmDialog.confirmed = true
                    confirmDialog.close()
                }
            }
        }
    }
}
