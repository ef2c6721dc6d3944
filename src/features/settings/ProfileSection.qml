// The settings' profile block: the profile in use with the way to the profile choice, the
// create-profile dialog, the default-profile switch and, for a kids profile, its age and the
// ratings it may watch. Empty while the profile loads or when none resolves.
import QtQuick
import QtQuick.Controls
import Velto

Column {
    id: section
    objectName: "profileSection"
    readonly property alias controller: controller
    visible: controller.hasProfile

    ProfileSectionController {
        id: controller
    }

    function createProfile() {
        const dialog = createDialog.createObject(section)
        dialog.finished.connect((result, profileId) => {
            dialog.destroy()
            controller.profileDialogClosed(result)
        })
        dialog.open()
    }

    Component {
        id: createDialog
        CreateProfileDialog {}
    }

    SettingsRow {
        objectName: "settingsManageProfiles"
        width: section.width
        title: L10n.settingsManageProfiles
        subtitle: L10n.settingsManageProfilesSubtitle
        chevron: true
        onClicked: controller.manageProfiles()
        // The avatar in place of the icon.
        leftPadding: Theme.spacing.l + 40 + Theme.spacing.l
        ProfileAvatarWidget {
            x: Theme.spacing.l
            anchors.verticalCenter: parent.verticalCenter
            size: 40
            avatarValue: controller.avatarUrl !== "" ? controller.avatarUrl : null
            name: controller.name
        }
    }

    SettingsRow {
        objectName: "settingsAddProfile"
        width: section.width
        iconName: "person_add"
        title: L10n.settingsAddProfile
        onClicked: section.createProfile()
    }

    SwitchListTile {
        objectName: "settingsDefaultProfile"
        width: section.width
        title: L10n.settingsDefaultProfile
        subtitle: L10n.settingsDefaultProfileSubtitle
        checked: controller.isDefault
        Keys.onReturnPressed: toggled(!checked)
        Keys.onEnterPressed: toggled(!checked)
        onToggled: on => controller.setDefault(on)
        leftPadding: Theme.spacing.l + Theme.sizes.iconMedium + Theme.spacing.l
        Icon {
            x: Theme.spacing.l
            anchors.verticalCenter: parent.verticalCenter
            name: "star"
            color: Theme.colors.onSurfaceVariant
        }
    }

    Column {
        objectName: "settingsKidsRows"
        width: section.width
        visible: controller.isKids
        AppDivider {
            width: parent.width
            height: 24
        }
        StyledText {
            objectName: "settingsKidsHeading"
            leftPadding: Theme.spacing.l
            topPadding: Theme.spacing.s
            bottomPadding: Theme.spacing.s
            text: L10n.settingsKidsHeading
            textStyle: Theme.type.titleMedium
            font.weight: Font.Bold
        }
        SettingsRow {
            objectName: "settingsKidsAge"
            width: parent.width
            tappable: false
            iconName: "cake"
            title: L10n.settingsKidsAge
            trailingText: controller.kidsAgeText
        }
        SettingsRow {
            objectName: "settingsKidsRating"
            width: parent.width
            tappable: false
            iconName: "shield"
            title: L10n.settingsKidsAllowed
            trailingText: controller.ratingText
        }
    }
}
