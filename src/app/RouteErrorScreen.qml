// The router's own error page: an unknown location, or a page whose arguments are missing.
import QtQuick
import QtQuick.Layouts
import Velto

Item {
    property RouteEntry route

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacing.xxl, Theme.sizes.widePanelWidth)
        spacing: Theme.spacing.l
        Text {
            objectName: "routeErrorTitle"
            Layout.fillWidth: true
            text: L10n.pageNotFound
            color: Theme.colors.onSurface
            font.pixelSize: Theme.type.headlineSmall.size
            font.weight: Font.ExtraBold
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            objectName: "routeErrorText"
            Layout.fillWidth: true
            text: route ? route.error : ""
            color: Theme.colors.onSurfaceVariant
            font.pixelSize: Theme.type.bodyMedium.size
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
