// The television layout's side menu: the title, the six items one below the other and the
// Settings entry at the bottom. Up and Down move along the menu (from the last item to Settings
// and back), Right hands the focus back to the content; the items are reached by position
// (`itemAt`) for the hand-over from the content.
import QtQuick
import Velto

Rectangle {
    id: menu
    property string title
    property int selectedIndex: 0
    // { icon, selectedIcon, label } per position.
    property var items: []
    signal select(int position)
    signal moveRight()
    signal openSettings()

    function itemAt(position) {
        return entries.itemAt(position)
    }

    implicitWidth: 172
    color: Theme.colors.background
    TvFocus.scope: true

    StyledText {
        id: heading
        objectName: "mainShellMenuTitle"
        x: Theme.spacing.l
        y: Theme.spacing.xl
        width: menu.width - 2 * x
        textStyle: Theme.type.titleLarge
        weight: Font.ExtraBold
        color: Theme.colors.primary
        text: menu.title
        elide: Text.ElideRight
    }

    Column {
        id: column
        anchors.top: heading.bottom
        anchors.topMargin: Theme.spacing.xl
        x: Theme.spacing.m
        width: menu.width - 2 * x
        spacing: Theme.spacing.s

        Repeater {
            id: entries
            model: menu.items
            TvSideNavigationItem {
                required property var modelData
                required property int index
                objectName: "main_shell_nav_" + index
                width: column.width
                icon: modelData.icon
                selectedIcon: modelData.selectedIcon
                label: modelData.label
                selected: index === menu.selectedIndex
                onTap: menu.select(index)
                moveRight: () => menu.moveRight()
                moveUp: index > 0 ? () => entries.itemAt(index - 1).forceActiveFocus(Qt.TabFocusReason) : null
                moveDown: () => (index < entries.count - 1 ? entries.itemAt(index + 1) : settingsEntry).forceActiveFocus(Qt.TabFocusReason)
            }
        }
    }

    TvSideNavigationItem {
        id: settingsEntry
        objectName: "mainShellSettings"
        x: Theme.spacing.m
        width: menu.width - 2 * x
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacing.xl
        settings: true
        icon: "settings_outlined"
        selectedIcon: "settings"
        label: L10n.shellSettings
        onTap: menu.openSettings()
        moveUp: () => entries.itemAt(entries.count - 1).forceActiveFocus(Qt.TabFocusReason)
    }
}
