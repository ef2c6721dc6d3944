// The settings page ("/settings"): one vertically scrolling list of sections under an app bar,
// the same on every layout, in a column centred on wide windows. Each section is an element of
// its own with its controller; the page itself holds no state. In order: the profile block, the
// sources, the content filters, the features, the appearance, the playback preferences, the
// profile's data, the account, the community and the version line.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Velto

Item {
    id: page
    objectName: "settingsPage"
    property RouteEntry route
    readonly property real sidePadding: Responsive.sidePadding(Window.width, Window.height)

    SettingsController {
        id: controller
    }

    // A group's heading.
    component Heading: StyledText {
        width: parent ? parent.width : 0
        leftPadding: Theme.spacing.l
        topPadding: Theme.spacing.s
        bottomPadding: Theme.spacing.s
        textStyle: Theme.type.titleMedium
        font.weight: Font.Bold
    }
    // The rule between groups, in 32 pixels of height.
    component TallDivider: AppDivider {
        width: parent ? parent.width : 0
        height: 32
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppBar {
            Layout.fillWidth: true
            title: L10n.settingsTitle
            showBack: controller.canGoBack
            onBack: controller.goBack()
        }

        Flickable {
            id: list
            objectName: "settingsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: sections.implicitHeight + Theme.spacing.xxxl
            boundsBehavior: Flickable.StopAtBounds
            TvFocus.scope: true
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: sections
                objectName: "settingsSections"
                width: Math.min(list.width - 2 * page.sidePadding, Theme.sizes.pageColumnWidth)
                x: (list.width - width) / 2
                topPadding: Theme.spacing.s
                spacing: 0

                ProfileSection {
                    width: parent.width
                }
                AppDivider {
                    width: parent.width
                }

                SourcesSection {
                    width: parent.width
                }
                TallDivider {}

                HiddenCategoriesSection {
                    width: parent.width
                }
                TallDivider {}

                Heading {
                    objectName: "settingsFeaturesHeading"
                    text: L10n.settingsFeatures
                }
                SettingsRow {
                    objectName: "settingsStats"
                    width: parent.width
                    iconName: "bar_chart"
                    title: L10n.settingsStats
                    subtitle: L10n.settingsStatsSubtitle
                    chevron: true
                    onClicked: controller.openStats()
                }
                SettingsRow {
                    objectName: "settingsLists"
                    width: parent.width
                    iconName: "playlist_play"
                    title: L10n.settingsLists
                    subtitle: L10n.settingsListsSubtitle
                    chevron: true
                    onClicked: controller.openLists()
                }
                CustomizeHomeRow {
                    width: parent.width
                }
                DownloadsRow {
                    width: parent.width
                }
                TraktSection {
                    width: parent.width
                }
                TallDivider {}

                Heading {
                    objectName: "settingsAppearanceHeading"
                    text: L10n.settingsAppearance
                }
                ThemeSelector {
                    width: parent.width
                }
                TallDivider {}

                PlaybackSection {
                    width: parent.width
                }
                TallDivider {}

                ProfileDataSection {
                    width: parent.width
                }
                TallDivider {}

                Heading {
                    objectName: "settingsAccountHeading"
                    text: L10n.settingsAccount
                }
                AccountSection {
                    width: parent.width
                }
                TallDivider {}

                Heading {
                    objectName: "settingsCommunityHeading"
                    visible: controller.hasCommunity
                    text: L10n.settingsCommunity
                }
                SettingsRow {
                    objectName: "settingsCommunity"
                    visible: controller.hasCommunity
                    width: parent.width
                    iconName: "forum"
                    title: L10n.settingsDiscord
                    onClicked: controller.openCommunity()
                    trailing: Component {
                        Icon {
                            name: "open_in_new"
                            size: Theme.sizes.iconSmall
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                }

                StyledText {
                    objectName: "settingsVersion"
                    width: parent.width
                    topPadding: Theme.spacing.xxl
                    bottomPadding: Theme.spacing.xxl
                    horizontalAlignment: Text.AlignHCenter
                    text: controller.versionText
                    textStyle: Theme.type.bodySmall
                    opacity: 0.5
                }
            }
        }
    }
}
