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
    readonly property alias controller: controller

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

            ProfileFormFields {
                Layout.fillWidth: true
                controller: page.controller
                namePrefix: "profile"
                avatarFirst: true
                nameFocus: true
                onSubmitted: page.controller.submit()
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
