// Full-width notice shown while the device has no connection.
import QtQuick
import QtQuick.Layouts
import Velto

Rectangle {
    implicitHeight: row.implicitHeight + 16
    color: "#EF6C00"  // orange 800

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
        Icon {
            name: "wifi_off"
            size: 18
            color: "white"
        }
        Text {
            objectName: "offlineBannerText"
            Layout.fillWidth: true
            text: L10n.noInternetConnection
            color: "white"
            font.pixelSize: 13
            elide: Text.ElideRight
        }
    }
}
