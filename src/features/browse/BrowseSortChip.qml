// The sort choice of the browse grid: a chip with the current order's label that opens a menu of
// the four orders (Rating, Recent, Name, Year), the current one marked and focused first. The
// television layout puts it in the tab's header, the others in the grid's toolbar.
import QtQuick
import QtQuick.Controls
import Velto

AppChip {
    id: chip
    // The current key ("rating", "recent", "name", "year") and its label.
    property string sort
    property string label
    signal chosen(string key)

    readonly property var entries: [
        { key: "rating", text: L10n.browseSortRating },
        { key: "recent", text: L10n.browseSortRecent },
        { key: "name", text: L10n.browseSortName },
        { key: "year", text: L10n.browseSortYear }
    ]
    readonly property alias menu: menu

    iconName: "sort"
    text: label
    Accessible.role: Accessible.ButtonMenu
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: {
        const at = entries.findIndex(entry => entry.key === chip.sort)
        menu.currentIndex = at >= 0 ? at : entries.length - 1
        menu.returnFocus = chip.activeFocus
        menu.popup(chip, 0, chip.height + Theme.spacing.xs)
    }

    Menu {
        id: menu
        objectName: "browseSortMenu"
        padding: Theme.spacing.xs
        // Opened from the keyboard, the focus comes back to the chip when the menu closes.
        property bool returnFocus: false
        // Arrow keys move inside the menu from the current order.
        onOpened: {
            const item = itemAt(currentIndex)
            if (item)
                item.forceActiveFocus(Qt.TabFocusReason)
        }
        onClosed: if (returnFocus) chip.forceActiveFocus(Qt.TabFocusReason)

        background: Rectangle {
            implicitWidth: 180
            radius: Theme.radius.m
            color: Theme.colors.surfaceContainerHigh
        }

        Repeater {
            model: chip.entries
            MenuItem {
                id: entry
                required property var modelData
                objectName: "browseSort_" + modelData.key
                readonly property bool current: modelData.key === chip.sort
                implicitHeight: 48
                text: modelData.text
                onTriggered: chip.chosen(modelData.key)
                background: Rectangle {
                    radius: Theme.radius.s
                    color: entry.highlighted || entry.visualFocus ? Theme.alpha(Theme.colors.onSurface, 0.08) : "transparent"
                }
                contentItem: Row {
                    leftPadding: Theme.spacing.s
                    spacing: Theme.spacing.m
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "check"
                        size: Theme.sizes.iconSmall
                        color: Theme.colors.primary
                        opacity: entry.current ? 1 : 0
                    }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.text
                        textStyle: Theme.type.bodyLarge
                        weight: entry.current ? Font.Bold : 0
                        color: entry.current ? Theme.colors.primary : Theme.colors.onSurface
                    }
                }
            }
        }
    }
}
