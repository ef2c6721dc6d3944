// The fields of the profile form over its controller (a ProfileFormController): the name, the PIN
// switch and its four digits, the avatar and the kids switch with the age. The first-profile page
// of onboarding shows the avatar before the PIN (`avatarFirst`), the create and edit dialog after
// it. Return in the name or the PIN raises `submitted`; the fields are named after `namePrefix`.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

GridLayout {
    id: form
    required property QtObject controller
    property string namePrefix
    property bool avatarFirst: false
    readonly property alias nameField: nameField
    // The name field holds the focus of the page or dialog the form is in.
    property alias nameFocus: nameField.focus
    signal submitted()

    columns: 1
    rowSpacing: 0
    columnSpacing: 0

    TvTextField {
        id: nameField
        objectName: form.namePrefix + "Name"
        Layout.row: 0
        Layout.column: 0
        Layout.fillWidth: true
        label: L10n.profilesName
        prefixIcon: "person_outlined"
        border: "outline"
        autofocus: true
        textInputAction: "done"
        onChanged: text => form.controller.name = text
        onSubmitted: form.submitted()
    }
    // The form may start from a profile: the one edited, or the one onboarding made before.
    Binding { target: nameField; property: "text"; value: form.controller.name }

    SwitchListTile {
        objectName: form.namePrefix + "PinRow"
        Layout.row: form.avatarFirst ? 3 : 1
        Layout.column: 0
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing.l
        horizontalPadding: 0
        Keys.onReturnPressed: toggled(!checked)
        Keys.onEnterPressed: toggled(!checked)
        title: L10n.profilesPinSwitch
        subtitle: L10n.profilesPinSwitchText
        checked: form.controller.pinEnabled
        onToggled: on => form.controller.pinEnabled = on
    }
    TvTextField {
        id: pinField
        objectName: form.namePrefix + "Pin"
        Layout.row: form.avatarFirst ? 4 : 2
        Layout.column: 0
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing.m
        visible: form.controller.pinEnabled
        label: L10n.profilesPinLabel
        hint: L10n.profilesPinHint
        prefixIcon: "lock_outline"
        border: "outline"
        keyboardType: "number"
        obscureText: true
        maxLength: 4
        textInputAction: "done"
        validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
        onChanged: text => form.controller.pin = text
        onSubmitted: form.submitted()
    }
    // Turning the PIN off empties the field.
    Binding { target: pinField; property: "text"; value: form.controller.pin }

    StyledText {
        Layout.row: form.avatarFirst ? 1 : 3
        Layout.column: 0
        Layout.fillWidth: true
        Layout.topMargin: form.avatarFirst ? Theme.spacing.xxl : Theme.spacing.l
        text: L10n.profilesIcon
        textStyle: Theme.type.titleSmall
    }
    AvatarPicker {
        objectName: form.namePrefix + "Avatars"
        Layout.row: form.avatarFirst ? 2 : 4
        Layout.column: 0
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing.m
        selectedValue: form.controller.avatarUrl
        onChanged: value => form.controller.avatarUrl = value
    }

    SwitchListTile {
        objectName: form.namePrefix + "KidsRow"
        Layout.row: 5
        Layout.column: 0
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing.l
        horizontalPadding: 0
        Keys.onReturnPressed: toggled(!checked)
        Keys.onEnterPressed: toggled(!checked)
        title: L10n.profilesKids
        subtitle: L10n.profilesKidsText
        checked: form.controller.isKids
        onToggled: on => form.controller.isKids = on
    }
    RowLayout {
        Layout.row: 6
        Layout.column: 0
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: Theme.spacing.m
        visible: form.controller.isKids
        spacing: Theme.spacing.s
        ProfileAgeButton {
            objectName: form.namePrefix + "AgeMinus"
            iconName: "remove"
            enabled: form.controller.canLowerAge
            Accessible.name: L10n.profilesAgeDown
            onClicked: form.controller.lowerAge()
        }
        Rectangle {
            implicitWidth: ageText.implicitWidth + 2 * Theme.spacing.xl
            implicitHeight: ageText.implicitHeight + 2 * Theme.spacing.s
            radius: Theme.radius.s
            color: "transparent"
            border.width: Theme.sizes.outline
            border.color: Theme.colors.outline
            StyledText {
                id: ageText
                objectName: form.namePrefix + "Age"
                anchors.centerIn: parent
                text: L10n.profilesKidsAge(String(form.controller.kidsAge))
                textStyle: Theme.type.titleMedium
            }
        }
        ProfileAgeButton {
            objectName: form.namePrefix + "AgePlus"
            iconName: "add"
            enabled: form.controller.canRaiseAge
            Accessible.name: L10n.profilesAgeUp
            onClicked: form.controller.raiseAge()
        }
    }
}
