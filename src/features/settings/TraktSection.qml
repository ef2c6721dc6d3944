// The settings' Trakt section: nothing while the link's status loads, after a failed read or
// when the backend offers no Trakt; else the connect row, or the linked row with its sync and
// unlink buttons and the auto-sync switch. The connect dialog shows the authorisation address to
// visit elsewhere and takes the code Trakt gives; the unlink asks first.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Column {
    id: section
    objectName: "traktSection"
    readonly property alias controller: controller
    visible: controller.mode !== TraktSectionController.Hidden

    TraktSectionController {
        id: controller
        onDialogDone: connectDialog.close()
    }

    SettingsRow {
        objectName: "traktConnectRow"
        width: section.width
        visible: controller.mode === TraktSectionController.NotConnected
        tappable: false
        iconName: "sync_alt"
        title: L10n.traktTitle
        subtitle: L10n.traktConnectSubtitle
        trailing: Component {
            FilledButton {
                objectName: "traktEnable"
                tonal: true
                text: L10n.traktEnable
                onClicked: connectDialog.open()
            }
        }
    }

    SettingsRow {
        objectName: "traktConnectedRow"
        width: section.width
        visible: controller.mode === TraktSectionController.Connected
        tappable: false
        iconName: "sync_alt"
        title: L10n.traktTitle
        subtitle: controller.connectedText
        trailing: Component {
            Row {
                spacing: Theme.spacing.xs
                AppIconButton {
                    objectName: "traktSync"
                    iconName: "sync"
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.traktSync
                    Accessible.name: L10n.traktSync
                    onClicked: controller.syncHistory()
                }
                AppIconButton {
                    objectName: "traktUnlink"
                    iconName: "link_off"
                    iconColor: Theme.colors.danger
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.traktDisable
                    Accessible.name: L10n.traktDisable
                    onClicked: unlinkDialog.ask()
                }
            }
        }
    }

    SwitchListTile {
        objectName: "traktAutoSync"
        width: section.width
        visible: controller.mode === TraktSectionController.Connected
        title: L10n.traktAutoSync
        subtitle: L10n.traktAutoSyncSubtitle
        // Moves once the status is read again after the backend's reply.
        checked: controller.autoSync
        // In line with the rows' texts, after their icons.
        leftPadding: Theme.spacing.l + Theme.sizes.iconMedium + Theme.spacing.l
        Keys.onReturnPressed: toggled(!checked)
        Keys.onEnterPressed: toggled(!checked)
        onToggled: on => controller.setAutoSync(on)
    }

    component SectionDialog: Dialog {
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(Theme.sizes.formWidth, (parent ? parent.width : 0) - 2 * Theme.spacing.xxl)
        modal: true
        padding: Theme.spacing.xxl
        topPadding: Theme.spacing.l
        background: Rectangle {
            radius: Theme.radius.xxl
            color: Theme.colors.surfaceContainerHigh
        }
    }

    SectionDialog {
        id: connectDialog
        objectName: "traktConnectDialog"
        onAboutToShow: codeField.text = ""
        header: StyledText {
            objectName: "traktConnectTitle"
            topPadding: Theme.spacing.xxl
            leftPadding: Theme.spacing.xxl
            rightPadding: Theme.spacing.xxl
            text: L10n.traktConnectTitle
            textStyle: Theme.type.headlineSmall
            wrapMode: Text.Wrap
        }
        contentItem: ColumnLayout {
            spacing: Theme.spacing.m
            StyledText {
                Layout.fillWidth: true
                text: L10n.traktConnectStepVisit
                textStyle: Theme.type.bodyMedium
                wrapMode: Text.Wrap
            }
            // Shown to be copied or typed elsewhere, not opened.
            TextEdit {
                objectName: "traktAuthorizationUrl"
                Layout.fillWidth: true
                text: controller.authorizationUrl
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font: Theme.type.bodySmall.font
                color: Theme.colors.primary
                selectionColor: Theme.alpha(Theme.colors.primary, 0.3)
                selectedTextColor: Theme.colors.onSurface
            }
            StyledText {
                Layout.fillWidth: true
                text: L10n.traktConnectStepPaste
                textStyle: Theme.type.bodyMedium
                wrapMode: Text.Wrap
            }
            TvTextField {
                id: codeField
                objectName: "traktCode"
                Layout.fillWidth: true
                border: "outline"
                hint: L10n.traktCodeHint
                autofocus: true
                textInputAction: "done"
                onSubmitted: controller.submitCode(codeField.text)
            }
        }
        footer: RowLayout {
            spacing: Theme.spacing.s
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "traktConnectCancel"
                Layout.bottomMargin: Theme.spacing.xl
                text: L10n.traktCancel
                onClicked: connectDialog.close()
            }
            FilledButton {
                objectName: "traktConnectConfirm"
                Layout.bottomMargin: Theme.spacing.xl
                Layout.rightMargin: Theme.spacing.xxl
                text: L10n.traktConfirm
                onClicked: controller.submitCode(codeField.text)
            }
        }
    }

    ConfirmDialog {
        id: unlinkDialog
        objectName: "traktUnlinkDialog"
        titleText: L10n.traktDisconnectTitle
        messageText: L10n.traktDisconnectMessage
        cancelText: L10n.traktCancel
        confirmText: L10n.traktConfirm
        confirmFirst: true
        onFinished: answer => { if (answer === true) controller.disconnect() }
    }
}
