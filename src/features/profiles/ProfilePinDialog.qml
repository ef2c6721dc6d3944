// The PIN dialog of a locked profile: four digits that the backend checks. It ends with
// `finished(true)` once they are accepted, `finished(false)` on Cancel and `finished(null)` when
// dismissed otherwise (a click outside it, Escape, Back), which a check under way never holds up:
// it is cancelled. Each opening starts clean; the digits are never kept.
import QtQuick
import QtQuick.Controls
import Velto

Dialog {
    id: dialog
    objectName: "profilePinDialog"
    property var profile: null
    property var answer: null
    signal finished(var result)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(360 + 2 * padding, (parent ? parent.width : 400) - 2 * Theme.spacing.l)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: Theme.spacing.xxl

    function ask(lockedProfile) {
        profile = lockedProfile
        answer = null
        pinField.text = ""
        controller.reset()
        open()
    }
    // The field keeps the keyboard after a submit: the next digits go to it.
    function submit() {
        controller.submit(pinField.text)
        if (dialog.opened)
            pinField.input.forceActiveFocus(Qt.TabFocusReason)
    }

    onOpened: pinField.input.forceActiveFocus(Qt.TabFocusReason)
    onClosed: {
        controller.reset()
        pinField.text = ""
        finished(answer)
    }
    // The Back key of a remote leaves as Escape does.
    Shortcut {
        sequence: "Back"
        enabled: dialog.opened
        onActivated: dialog.close()
    }

    ProfilePinController {
        id: controller
        profileId: dialog.profile ? dialog.profile.id : ""
        onUnlocked: {
            dialog.answer = true
            dialog.close()
        }
    }

    background: Rectangle {
        radius: Theme.radius.xxl
        color: Theme.colors.surfaceContainerHigh
    }
    contentItem: Column {
        spacing: Theme.spacing.l
        StyledText {
            width: parent.width
            textStyle: Theme.type.headlineSmall
            text: L10n.profilesPinTitle
        }
        StyledText {
            objectName: "profilePinFor"
            width: parent.width
            text: L10n.profilesPinFor(dialog.profile ? dialog.profile.name : "")
            wrapMode: Text.Wrap
        }
        TvTextField {
            id: pinField
            objectName: "profilePinField"
            width: parent.width
            label: L10n.profilesPinLabel
            hint: L10n.profilesPinHint
            errorText: controller.errorText
            prefixIcon: "lock_outline"
            border: "outline"
            keyboardType: "number"
            obscureText: true
            autofocus: true
            maxLength: 4
            textInputAction: "done"
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
            onSubmitted: dialog.submit()
        }
        Row {
            anchors.right: parent.right
            spacing: Theme.spacing.s
            TextButton {
                objectName: "profilePinCancel"
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.profilesCancel
                onClicked: {
                    dialog.answer = false
                    dialog.close()
                }
            }
            FilledButton {
                objectName: "profilePinConfirm"
                enabled: !controller.isSubmitting
                text: controller.isSubmitting ? "" : L10n.profilesConfirm
                Keys.onReturnPressed: dialog.submit()
                Keys.onEnterPressed: dialog.submit()
                onClicked: dialog.submit()
                BusySpinner {
                    anchors.centerIn: parent
                    visible: controller.isSubmitting
                    width: Theme.sizes.iconTiny
                    height: Theme.sizes.iconTiny
                    lineWidth: 2
                    color: "white"
                }
            }
        }
    }
}
