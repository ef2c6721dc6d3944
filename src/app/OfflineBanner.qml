// Full-width notice shown while the device has no connection.
import QtQuick
import QtQuick.Layouts
import Velto

Rectangle {
    implicitHeight: row.implicitHeight + 2 * Theme.spacing.s
    color: Theme.colors.offline

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Theme.spacing.l
        anchors.rightMargin: Theme.spacing.l
        spacing: Theme.spacing.m
        Icon {
            name: "wifi_off"
            size: Theme.sizes.iconSmall
            color: "white"
        }
        Text {
            objectName: "offlineBannerText"
            Layout.fillWidth: true
            text: L10n.noInternetConnection
            color: "white"
            font.pixelSize: Theme.type.bodyNotice.size
            elide: Text.ElideRight
        }
    }
}
