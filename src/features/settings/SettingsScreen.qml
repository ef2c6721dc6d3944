// The settings page ("/settings"): one vertically scrolling list of sections under an app bar,
// the same on every layout, in a column centred on wide windows. Each section is an element of
// its own with its controller; the page itself holds no state.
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

    // The rule between two groups of the list, 32 high.
    component SettingsDivider: AppDivider {
        width: parent ? parent.width : 0
        implicitHeight: 32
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
                width: Math.min(list.width - 2 * page.sidePadding, Theme.sizes.pageColumnWidth)
                x: (list.width - width) / 2
                topPadding: Theme.spacing.s
                spacing: 0

                SourcesSection {
                    width: parent.width
                }

                SettingsDivider {}

                HiddenCategoriesSection {
                    width: parent.width
                }

                SettingsDivider {}

                StyledText {
                    objectName: "featuresHeading"
                    width: parent.width
                    height: Theme.sizes.touchTarget
                    verticalAlignment: Text.AlignVCenter
                    text: L10n.prefsFeatures
                    textStyle: Theme.type.titleMedium
                    font.weight: Font.Bold
                }

                CustomizeHomeRow {
                    width: parent.width
                }

                SettingsDivider {}

                PlaybackSection {
                    width: parent.width
                }

                SettingsDivider {}

                ProfileDataSection {
                    width: parent.width
                }
            }
        }
    }
}
