// Stands in for a page that is not built yet: shows its route and arguments.
import QtQuick
import QtQuick.Layouts
import Velto

Item {
    property RouteEntry route

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacing.xxl, Theme.sizes.wideColumnWidth)
        spacing: Theme.spacing.m
        Text {
            objectName: "placeholderPage"
            Layout.fillWidth: true
            text: route ? route.page : ""
            color: Theme.colors.onSurface
            font.pixelSize: Theme.type.headlineSmall.size
            font.weight: Font.ExtraBold
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            objectName: "placeholderLocation"
            Layout.fillWidth: true
            text: route ? route.location : ""
            color: Theme.colors.primary
            font.pixelSize: Theme.type.bodyLarge.size
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
        }
        Text {
            objectName: "placeholderArguments"
            Layout.fillWidth: true
            text: route ? route.describeArguments() : ""
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: Theme.type.bodyNotice.size
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
        }
    }
}
