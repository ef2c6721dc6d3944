// The settings' downloads row, whose subtitle follows the downloads live.
import QtQuick
import Velto

SettingsRow {
    objectName: "settingsDownloads"
    iconName: "download"
    title: L10n.settingsDownloads
    subtitle: controller.subtitle
    chevron: true
    onClicked: controller.open()

    DownloadsRowController {
        id: controller
    }
}
