// On a signed-in device: the user types the code a television shows and confirms it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Item {
    id: page
    property RouteEntry route

    DeviceLinkController {
        id: controller
        code: page.route && page.route.args.code ? page.route.args.code : ""
    }

    Binding {
        target: codeField
        property: "text"
        value: controller.code
    }

    AppBar {
        id: bar
        objectName: "deviceLinkBar"
        anchors.left: parent.left
        anchors.right: parent.right
        title: L10n.deviceLinkTitle
        showBack: true
        onBack: controller.back()
    }

    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: Math.max(column.implicitHeight + 64, height)
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(400, flick.width - 64)
            x: (flick.width - width) / 2
            y: Math.max(32, (flick.height - implicitHeight) / 2)
            spacing: 16

            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "tv"
                size: 64
                color: Theme.colors.primary
            }
            Text {
                Layout.fillWidth: true
                text: L10n.deviceLinkHeading
                horizontalAlignment: Text.AlignHCenter
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 24
                font.weight: Font.Bold
            }
            Text {
                Layout.fillWidth: true
                text: L10n.deviceLinkPrompt
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 15
            }
            TvTextField {
                id: codeField
                objectName: "deviceLinkCode"
                Layout.fillWidth: true
                Layout.topMargin: 8
                hint: "ABC123"
                textCapitalization: "characters"
                textAlign: Text.AlignHCenter
                maxLength: 6
                focus: true
                style: Qt.font({ family: Theme.fontFamily, pixelSize: 26, weight: Font.Bold, letterSpacing: 6, capitalization: Font.AllUppercase })
                onChanged: text => controller.code = text
                onSubmitted: controller.confirmCode()
            }
            Text {
                objectName: "deviceLinkError"
                Layout.fillWidth: true
                visible: controller.error !== ""
                text: controller.error
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.colors.error
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            FilledButton {
                objectName: "deviceLinkConfirm"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                enabled: !controller.loading
                text: controller.loading ? "" : L10n.deviceLinkConfirm
                onClicked: controller.confirmCode()
                Keys.onReturnPressed: controller.confirmCode()
                Keys.onEnterPressed: controller.confirmCode()
                BusySpinner {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: controller.loading
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
    }
}
