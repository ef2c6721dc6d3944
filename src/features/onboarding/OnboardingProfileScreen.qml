// The account's first viewer profile: name, avatar, an optional four-digit PIN and the kids
// setting. Creating it links the source just added, makes it the profile in use and the saved
// default, and opens the home page; the source's first synchronisation may still be running.
// When that source has gone (its first synchronisation failed), it goes back to the first source.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

FocusScope {
    id: page
    property RouteEntry route

    OnboardingProfileController {
        id: controller
        route: page.route
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: Math.max(column.implicitHeight + 2 * Theme.spacing.xxxl, height)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(Theme.sizes.formWidth, flick.width - 2 * Theme.spacing.xxxl)
            x: (flick.width - width) / 2
            y: Math.max(0, (flick.height - implicitHeight) / 2)
            spacing: 0

            Icon {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: Theme.spacing.xxxl
                name: "person_add_rounded"
                size: Theme.sizes.iconDisplaySmall
                color: Theme.colors.primary
            }
            StyledText {
                objectName: "profileTitle"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.l
                text: L10n.onboardingProfileTitle
                textStyle: Theme.type.headlineSmall
                weight: 700
                horizontalAlignment: Text.AlignHCenter
            }
            StyledText {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.s
                Layout.bottomMargin: Theme.spacing.xxxl
                text: L10n.onboardingProfileText
                textStyle: Theme.type.bodyMedium
                color: Theme.colors.muted
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            TvTextField {
                id: nameField
                objectName: "profileName"
                Layout.fillWidth: true
                label: L10n.onboardingProfileName
                prefixIcon: "person_outlined"
                border: "outline"
                autofocus: true
                focus: true
                textInputAction: "done"
                onChanged: text => controller.name = text
                onSubmitted: controller.submit()
            }
            // The form may start from the profile onboarding created before.
            Binding { target: nameField; property: "text"; value: controller.name }

            StyledText {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.xxl
                text: L10n.onboardingProfileIcon
                textStyle: Theme.type.titleSmall
            }
            AvatarPicker {
                objectName: "avatarPicker"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.m
                selectedValue: controller.avatarUrl
                onChanged: value => controller.avatarUrl = value
            }

            SwitchListTile {
                objectName: "pinRow"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.l
                horizontalPadding: 0
                Keys.onReturnPressed: toggled(!checked)
                Keys.onEnterPressed: toggled(!checked)
                title: L10n.onboardingProfilePin
                subtitle: L10n.onboardingProfilePinText
                checked: controller.pinEnabled
                onToggled: on => controller.pinEnabled = on
            }
            TvTextField {
                id: pinField
                objectName: "profilePin"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.m
                visible: controller.pinEnabled
                label: L10n.onboardingPinLabel
                hint: L10n.onboardingPinHint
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

            SwitchListTile {
                objectName: "kidsRow"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.l
                horizontalPadding: 0
                Keys.onReturnPressed: toggled(!checked)
                Keys.onEnterPressed: toggled(!checked)
                title: L10n.onboardingKidsProfile
                subtitle: L10n.onboardingKidsProfileText
                checked: controller.isKids
                onToggled: on => controller.isKids = on
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: Theme.spacing.m
                visible: controller.isKids
                spacing: Theme.spacing.s
                ProfileAgeButton {
                    objectName: "ageMinus"
                    iconName: "remove"
                    enabled: controller.canLowerAge
                    Accessible.name: L10n.onboardingAgeDown
                    onClicked: controller.lowerAge()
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
                        objectName: "kidsAge"
                        anchors.centerIn: parent
                        text: L10n.onboardingKidsAge(String(controller.kidsAge))
                        textStyle: Theme.type.titleMedium
                    }
                }
                ProfileAgeButton {
                    objectName: "agePlus"
                    iconName: "add"
                    enabled: controller.canRaiseAge
                    Accessible.name: L10n.onboardingAgeUp
                    onClicked: controller.raiseAge()
                }
            }

            FilledButton {
                objectName: "profileSubmit"
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.sizes.button
                Layout.topMargin: Theme.spacing.xxxl
                Layout.bottomMargin: Theme.spacing.xxxl
                enabled: !controller.isSubmitting
                text: controller.isSubmitting ? "" : L10n.onboardingGetStarted
                onClicked: controller.submit()
                Keys.onReturnPressed: controller.submit()
                Keys.onEnterPressed: controller.submit()

                BusySpinner {
                    objectName: "profileSubmitting"
                    anchors.centerIn: parent
                    visible: controller.isSubmitting
                    width: Theme.sizes.iconCompact
                    height: Theme.sizes.iconCompact
                    lineWidth: 2
                    color: "white"
                }
            }
        }
    }
}
