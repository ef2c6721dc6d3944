// The create and edit dialog of a profile: name, PIN switch and field, avatar, kids switch and age
// and, when creating, the source the profile starts with. It sends the request itself and ends
// with `finished(true, id)` after a success (the id the creation reply named, else empty) and
// `finished(null, "")` otherwise (Cancel, a click outside, Escape, Back, the limit of 6
// profiles); leaving while the request runs cancels it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Dialog {
    id: dialog
    property var profile: null
    readonly property alias controller: controller
    property var answer: null
    property string createdId
    signal finished(var result, string profileId)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420 + 2 * padding, (parent ? parent.width : 480) - 2 * Theme.spacing.l)
    height: Math.min(implicitHeight, (parent ? parent.height : 640) - 2 * Theme.spacing.l)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: Theme.spacing.xxl

    // Focus the dialog places, not the keyboard: the field's own outline shows it, no ring on top.
    onOpened: form.nameField.input.forceActiveFocus(Qt.OtherFocusReason)
    onClosed: {
        controller.cancel()
        finished(answer, createdId)
    }
    // The Back key of a remote leaves as Escape does.
    Shortcut {
        sequence: "Back"
        enabled: dialog.opened
        onActivated: dialog.close()
    }

    ProfileDialogController {
        id: controller
        profile: dialog.profile
        onSaved: id => {
            dialog.answer = true
            dialog.createdId = id
            dialog.close()
        }
        onLimitReached: dialog.close()
    }

    background: Rectangle {
        radius: Theme.radius.xxl
        color: Theme.colors.surfaceContainerHigh
    }
    header: StyledText {
        objectName: "profileDialogTitle"
        leftPadding: Theme.spacing.xxl
        rightPadding: Theme.spacing.xxl
        topPadding: Theme.spacing.xxl
        textStyle: Theme.type.headlineSmall
        text: controller.editing ? L10n.profilesEditTitle : L10n.profilesAddTitle
    }
    footer: Item {
        implicitHeight: actions.implicitHeight + 2 * Theme.spacing.l
        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing.xxl
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacing.s
            TextButton {
                objectName: "profileDialogCancel"
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.profilesCancel
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "profileDialogSubmit"
                enabled: !controller.isSubmitting
                text: controller.isSubmitting ? "" : controller.editing ? L10n.profilesSave : L10n.profilesCreate
                Keys.onReturnPressed: controller.submit()
                Keys.onEnterPressed: controller.submit()
                onClicked: controller.submit()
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

    contentItem: Flickable {
        id: flick
        objectName: "profileDialogScroll"
        // Room above the name field, whose floating label and focus ring reach over its top:
        // the view clips.
        readonly property real topRoom: Theme.spacing.l
        implicitHeight: column.implicitHeight + topRoom
        contentHeight: column.implicitHeight + topRoom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Always drawn while something is below: the source section often starts under the fold.
        ScrollBar.vertical: ScrollBar {
            policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: column
            y: flick.topRoom
            // Clear of the scroll bar's place, drawn or not: a width that followed the bar would
            // change the wrapping, so the height, so the bar, and never settle.
            width: flick.width - flick.ScrollBar.vertical.width - Theme.spacing.s
            spacing: 0

            ProfileFormFields {
                id: form
                Layout.fillWidth: true
                controller: dialog.controller
                namePrefix: "profileDialog"
                onSubmitted: dialog.controller.submit()
            }
            ProfileSourceSection {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.l
                visible: !controller.editing
                controller: dialog.controller
            }
        }
    }
}
