// "/profiles": "Who's watching?" with one card per profile and the Add card. A card opens its
// profile (after its PIN when it has one), the Add card creates one, and the stored default
// profile opens by itself unless the page was asked for by hand ("?manual=1"). An account without
// any source goes to onboarding. Back never leaves the page: it asks whether to quit.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

FocusScope {
    id: page
    property RouteEntry route
    readonly property bool canPop: false
    readonly property bool emptyList: controller.listState === ProfileSelectionController.Loaded && controller.profiles.length === 0

    // The managing sheet while it is open. Qt 6.4 still hands a click on a popup to the pointer
    // handlers of the page under it: meanwhile the cards and the button open nothing.
    property var manageSheet: null
    readonly property bool covered: manageSheet !== null && manageSheet.visible

    signal popRefused()

    onPopRefused: quitDialog.ask()

    OnboardingGate {
        route: page.route
    }

    ProfileSelectionController {
        id: controller
        route: page.route
        onPinRequested: profile => pinDialog.ask(profile)
    }

    function createProfile() {
        const dialog = createDialog.createObject(page)
        dialog.finished.connect((result, profileId) => {
            dialog.destroy()
            if (result === true)
                controller.created(profileId)
        })
        dialog.open()
    }

    Component {
        id: createDialog
        CreateProfileDialog {}
    }

    ProfilePinDialog {
        id: pinDialog
        onFinished: result => {
            if (result === true)
                controller.unlocked(profile.id)
        }
    }

    LoadingState {
        objectName: "profilesSourceCheck"
        anchors.centerIn: parent
        visible: controller.checkingSources
        title: L10n.profilesSelectTitle
        subtitle: L10n.profilesLoading
        icon: "switch_account_rounded"
    }
    BusySpinner {
        anchors.centerIn: parent
        visible: controller.withoutSources
        width: 40
        height: 40
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !controller.checkingSources && !controller.withoutSources
        contentHeight: Math.max(column.implicitHeight + 64, height)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: flick.width - 64
            x: 32
            y: Math.max(32, (flick.height - implicitHeight) / 2)
            spacing: 0

            StyledText {
                objectName: "profilesTitle"
                Layout.fillWidth: true
                text: page.emptyList ? L10n.profilesCreateYours : L10n.profilesWhoIsWatching
                textStyle: Theme.type.headlineLarge
                weight: 700
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item {
                Layout.preferredHeight: 40
            }
            LoadingState {
                objectName: "profilesLoading"
                Layout.alignment: Qt.AlignHCenter
                visible: controller.listState === ProfileSelectionController.Loading
                title: L10n.profilesSelectTitle
                subtitle: L10n.profilesLoading
                icon: "switch_account_rounded"
            }
            ErrorState {
                objectName: "profilesError"
                Layout.alignment: Qt.AlignHCenter
                visible: controller.listState === ProfileSelectionController.Failed
                message: L10n.profilesLoadFailed
                icon: "manage_accounts_outlined"
                onRetry: controller.retry()
            }
            StyledText {
                objectName: "profilesEmptyHint"
                Layout.fillWidth: true
                Layout.bottomMargin: Theme.spacing.xxl
                visible: page.emptyList
                text: L10n.profilesCreateHint
                color: Theme.colors.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Flow {
                id: cards
                objectName: "profileCards"
                Layout.alignment: Qt.AlignHCenter
                // As wide as the cards that fit on one line, so that the lines stay centred.
                readonly property int perLine: Math.max(1, Math.floor((column.width + spacing) / (100 + spacing)))
                Layout.preferredWidth: Math.min(perLine, repeater.count + 1) * (100 + spacing) - spacing
                visible: controller.listState === ProfileSelectionController.Loaded
                spacing: Theme.spacing.xl
                TvFocus.scope: true

                Repeater {
                    id: repeater
                    model: controller.profiles
                    ProfileCard {
                        required property int index
                        required property var modelData
                        profile: modelData
                        autofocus: index === 0
                        onTap: if (!page.covered) controller.choose(index)
                    }
                }
                AddProfileCard {
                    onTap: if (!page.covered) page.createProfile()
                }
            }
            // The sheet reloads the profiles itself after an edit or a deletion; this page follows.
            TvFocusable {
                id: manage
                objectName: "profilesManage"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: Theme.spacing.page
                visible: !page.emptyList
                borderRadius: Theme.radius.xl
                onTap: if (!page.covered) page.manageSheet = Sheets.open(page, "features/profiles/ManageProfilesSheet.qml")

                Row {
                    padding: 0
                    leftPadding: Theme.spacing.l
                    rightPadding: Theme.spacing.l
                    topPadding: Theme.spacing.s
                    bottomPadding: Theme.spacing.s
                    spacing: Theme.spacing.s
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "manage_accounts_outlined"
                        size: Theme.sizes.iconCompact
                        color: Theme.colors.primary
                    }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.profilesManage
                        color: Theme.colors.primary
                    }
                }
                FocusRing {
                    target: manage
                    targetRadius: Theme.radius.xl
                    shown: manage.activeFocus
                }
            }
        }
    }

    QuitDialog {
        id: quitDialog
        objectName: "profilesQuitDialog"
    }
}
