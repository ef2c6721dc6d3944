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
        contentHeight: Math.max(column.implicitHeight + 2 * Theme.spacing.xxxl, height)
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(Theme.sizes.formWidth, flick.width - 2 * Theme.spacing.xxxl)
            x: (flick.width - width) / 2
            y: Math.max(Theme.spacing.xxxl, (flick.height - implicitHeight) / 2)
            spacing: Theme.spacing.l

            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "tv"
                size: Theme.sizes.iconDisplayLarge
                color: Theme.colors.primary
            }
            Text {
                Layout.fillWidth: true
                text: L10n.deviceLinkHeading
                horizontalAlignment: Text.AlignHCenter
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.headlineSmall.size
                font.weight: Font.Bold
            }
            Text {
                Layout.fillWidth: true
                text: L10n.deviceLinkPrompt
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodyLead.size
            }
            TvTextField {
                id: codeField
                objectName: "deviceLinkCode"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.s
                hint: "ABC123"
                textCapitalization: "characters"
                textAlign: Text.AlignHCenter
                maxLength: 6
                focus: true
                style: Qt.font({ family: Theme.fontFamily, pixelSize: Theme.type.headlineCode.size, weight: Theme.type.headlineCode.weight,
                                 letterSpacing: Theme.type.headlineCode.letterSpacing, capitalization: Font.AllUppercase })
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
                font.pixelSize: Theme.type.bodyMedium.size
            }
            FilledButton {
                objectName: "deviceLinkConfirm"
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.sizes.button
                enabled: !controller.loading
                text: controller.loading ? "" : L10n.deviceLinkConfirm
                onClicked: controller.confirmCode()
                Keys.onReturnPressed: controller.confirmCode()
                Keys.onEnterPressed: controller.confirmCode()
                BusySpinner {
                    anchors.centerIn: parent
                    width: Theme.sizes.iconCompact
                    height: Theme.sizes.iconCompact
                    visible: controller.loading
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
    }
}
