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
        onClicked: confirmDialog.ask()
    }

    ConfirmDialog {
        id: confirmDialog
        objectName: "logoutAllDialog"
        titleText: L10n.settingsLogoutAll
        messageText: L10n.settingsLogoutAllMessage
        cancelText: L10n.settingsCancel
        confirmText: L10n.settingsLogout
        confirmFirst: true
        // The dialog closes first, then every device is logged out.
        onFinished: answer => { if (answer === true) controller.logoutAllDevices() }
    }
}
