// The settings' theme choice among dark, light and system: on the television layout three rows
// whose focus frame draws the focused one, elsewhere a group of radio rows. The choice applies
// to the whole application at once.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Velto

Column {
    id: selector
    objectName: "themeSelector"
    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    readonly property var options: [
        { mode: "dark", label: L10n.settingsThemeDark, icon: "dark_mode" },
        { mode: "light", label: L10n.settingsThemeLight, icon: "light_mode" },
        { mode: "system", label: L10n.settingsThemeSystem, icon: "settings_brightness" }
    ]

    ThemeSelectorController {
        id: controller
    }

    // One option: its icon, its label and a radio mark that only shows the state.
    component OptionRow: RowLayout {
        property var option
        property bool selected
        spacing: Theme.spacing.l
        Icon {
            name: parent.option.icon
            color: Theme.colors.onSurfaceVariant
        }
        StyledText {
            Layout.fillWidth: true
            text: parent.option.label
            textStyle: Theme.type.bodyLarge
        }
        Rectangle {
            objectName: "themeRadio_" + parent.option.mode
            readonly property bool checked: parent.selected
            implicitWidth: 20
            implicitHeight: 20
            radius: 10
            color: "transparent"
            border.width: 2
            border.color: checked ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            Rectangle {
                anchors.centerIn: parent
                visible: parent.checked
                width: 10
                height: 10
                radius: 5
                color: Theme.colors.primary
            }
        }
    }

    Repeater {
        model: selector.tvLayout ? selector.options : []
        delegate: TvFocusable {
            id: tile
            required property var modelData
            objectName: "themeOption_" + modelData.mode
            width: selector.width
            height: 56
            borderRadius: Theme.radius.m
            onTap: controller.choose(modelData.mode)
            // The frame draws the row: the focused one on its own background.
            builder: Component {
                Item {
                    property bool focused
                    Rectangle {
                        anchors.fill: parent
                        anchors.leftMargin: Theme.spacing.s
                        anchors.rightMargin: Theme.spacing.s
                        anchors.topMargin: Theme.spacing.xxs
                        anchors.bottomMargin: Theme.spacing.xxs
                        radius: Theme.radius.m
                        color: Theme.colors.surfaceContainerHighest
                        opacity: parent.focused ? 1 : 0
                        Behavior on opacity {
                            NumberAnimation { duration: 160 }
                        }
                    }
                    OptionRow {
                        anchors.fill: parent
                        anchors.leftMargin: Theme.spacing.xl
                        anchors.rightMargin: Theme.spacing.l
                        option: tile.modelData
                        selected: controller.mode === tile.modelData.mode
                    }
                }
            }
        }
    }

    ButtonGroup {
        id: group
    }
    Repeater {
        model: selector.tvLayout ? [] : selector.options
        delegate: ItemDelegate {
            id: radioRow
            required property var modelData
            objectName: "themeOption_" + modelData.mode
            width: selector.width
            height: 56
            horizontalPadding: Theme.spacing.l
            checkable: true
            checked: controller.mode === modelData.mode
            ButtonGroup.group: group
            onClicked: controller.choose(modelData.mode)
            contentItem: OptionRow {
                option: radioRow.modelData
                selected: radioRow.checked
            }
        }
    }
}
