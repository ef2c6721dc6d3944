// The create and edit dialog of a profile: name, PIN switch and field, avatar, kids switch and age
// and, when creating, the source the profile starts with. It sends the request itself and ends
// with `finished(true, id)` after a success (the id the creation reply named, else empty) and
// `finished(null, "")` otherwise (Cancel, a click outside, Escape, the limit of 6 profiles).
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
    closePolicy: controller.isSubmitting ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: Theme.spacing.xxl

    onOpened: nameField.input.forceActiveFocus(Qt.TabFocusReason)
    onClosed: finished(answer, createdId)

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
                enabled: !controller.isSubmitting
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
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Always drawn while something is below: the source section often starts under the fold.
        ScrollBar.vertical: ScrollBar {
            policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: column
            // Clear of the scroll bar when it is drawn.
            width: flick.width - (flick.ScrollBar.vertical.policy === ScrollBar.AlwaysOn ? flick.ScrollBar.vertical.width + Theme.spacing.s : 0)
            spacing: 0

            TvTextField {
                id: nameField
                objectName: "profileDialogName"
                Layout.fillWidth: true
                label: L10n.profilesName
                prefixIcon: "person_outlined"
                border: "outline"
                autofocus: true
                textInputAction: "done"
                text: controller.name
                onChanged: text => controller.name = text
                onSubmitted: controller.submit()
            }
            SwitchListTile {
                objectName: "profileDialogPinRow"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.l
                horizontalPadding: 0
                Keys.onReturnPressed: toggled(!checked)
                Keys.onEnterPressed: toggled(!checked)
                title: L10n.profilesPinSwitch
                subtitle: L10n.profilesPinSwitchText
                checked: controller.pinEnabled
                onToggled: on => controller.pinEnabled = on
            }
            TvTextField {
                id: pinField
                objectName: "profileDialogPin"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.m
                visible: controller.pinEnabled
                label: L10n.profilesPinLabel
                hint: L10n.profilesPinHint
                prefixIcon: "lock_outline"
                border: "outline"
                keyboardType: "number"
                obscureText: true
                maxLength: 4
                textInputAction: "done"
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
                onChanged: text => controller.pin = text
                onSubmitted: controller.submit()
            }
            // Turning the PIN off empties the field.
            Binding { target: pinField; property: "text"; value: controller.pin }

            StyledText {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.l
                text: L10n.profilesIcon
                textStyle: Theme.type.titleSmall
            }
            AvatarPicker {
                objectName: "profileDialogAvatars"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.m
                selectedValue: controller.avatarUrl
                onChanged: value => controller.avatarUrl = value
            }
            SwitchListTile {
                objectName: "profileDialogKidsRow"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.l
                horizontalPadding: 0
                Keys.onReturnPressed: toggled(!checked)
                Keys.onEnterPressed: toggled(!checked)
                title: L10n.profilesKids
                subtitle: L10n.profilesKidsText
                checked: controller.isKids
                onToggled: on => controller.isKids = on
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: Theme.spacing.m
                visible: controller.isKids
                spacing: Theme.spacing.s
                ProfileAgeButton {
                    objectName: "profileDialogAgeMinus"
                    iconName: "remove"
                    enabled: controller.canLowerAge
                    Accessible.name: L10n.profilesAgeDown
                    onClicked: controller.lowerAge()
                }
                Rectangle {
                    implicitWidth: ageText.implicitWidth + 40
                    implicitHeight: ageText.implicitHeight + 16
                    radius: Theme.radius.s
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.colors.outline
                    StyledText {
                        id: ageText
                        objectName: "profileDialogAge"
                        anchors.centerIn: parent
                        text: L10n.profilesKidsAge(String(controller.kidsAge))
                        textStyle: Theme.type.titleMedium
                    }
                }
                ProfileAgeButton {
                    objectName: "profileDialogAgePlus"
                    iconName: "add"
                    enabled: controller.canRaiseAge
                    Accessible.name: L10n.profilesAgeUp
                    onClicked: controller.raiseAge()
                }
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
