// The phone layout's bottom bar: the four tabs (the selected one with its solid icon) on the page
// colour at 85 % over a blur of the content behind it, under a 0.5-pixel hairline.
import QtQuick
import Velto

FrostedContainer {
    id: bar
    property int selectedIndex: 0
    // { icon, selectedIcon, label } per tab.
    property var items: []
    signal select(int position)

    implicitHeight: navigation.implicitHeight
    sigmaX: 30
    sigmaY: 30
    color: Theme.alpha(Theme.colors.background, 0.85)

    AppNavigationBar {
        id: navigation
        objectName: "glassBottomNavBar"
        width: bar.width
        height: bar.height
        currentIndex: bar.selectedIndex
        destinations: bar.items.map((item, i) => ({ icon: i === bar.selectedIndex ? item.selectedIcon : item.icon, label: item.label }))
        onSelected: index => bar.select(index)
    }

    Rectangle {
        objectName: "glassBottomNavHairline"
        width: bar.width
        height: 0.5
        color: Theme.colors.outlineVariant
    }
}
