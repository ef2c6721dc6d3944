// The frame of the signed-in application: the four tabs kept alive side by side in one stack,
// with the navigation of the window's layout around it (the television side menu, the rail, or
// the phone's app bar and glass bottom bar), the hand-over of the remote-control focus between the
// side menu and the content (and back to the item left when a page over it goes), and the phone's
// Back (Home first, then the question to quit). The home page places it and forwards Back to it
// (`canPop`, `popRefused()`).
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Window
import Velto

Item {
    id: shell
    objectName: "mainShell"
    readonly property alias controller: controller
    readonly property bool canPop: controller.canPop

    readonly property bool tvLayout: controller.layout === MainShellController.Television
    readonly property bool railLayout: controller.layout === MainShellController.Rail
    readonly property bool phoneLayout: controller.layout === MainShellController.Phone
    readonly property bool onHome: controller.selectedIndex === MainShellController.HomePosition
    // Left at a tab's left edge; the tabs get it in the television layout only.
    readonly property var moveLeftToMenu: tvLayout ? shell.focusMenu : null

    // { icon, selectedIcon, label } per position: the four tabs, My Lists and Search.
    readonly property var navigationItems: [
        { icon: "home_outlined", selectedIcon: "home", label: L10n.shellHome },
        { icon: "movie_outlined", selectedIcon: "movie", label: L10n.shellMovies },
        { icon: "tv_outlined", selectedIcon: "tv", label: L10n.shellSeries },
        { icon: "live_tv_outlined", selectedIcon: "live_tv", label: L10n.shellLive },
        { icon: "playlist_play_outlined", selectedIcon: "playlist_play", label: L10n.shellMyLists },
        { icon: "search_outlined", selectedIcon: "search", label: L10n.shellSearch }
    ]
    readonly property var tabItems: navigationItems.slice(0, MainShellController.ListsPosition)

    // Back that the page refused (phone layout): away from Home it goes Home, on Home it asks.
    function popRefused() {
        if (controller.back())
            quitDialog.ask()
    }

    // The focus that had it is remembered for the tab; the tab's own item takes it.
    function focusMenu() {
        controller.rememberContentFocus(shell.Window.activeFocusItem)
        const item = sideMenu.itemAt(controller.selectedIndex)
        if (item)
            item.forceActiveFocus(Qt.TabFocusReason)
    }

    // Back to the item the tab was left on, else one step to the right of the menu.
    function focusContent() {
        const target = controller.contentFocusToRestore()
        if (target)
            target.forceActiveFocus(Qt.TabFocusReason)
        else
            sideMenu.TvFocus.moveFocus(TvFocus.Right)
    }

    MainShellController {
        id: controller
        objectName: "mainShellController"
        windowWidth: shell.Window.width
    }

    // The item of the shell that last held the focus. When a page pushed over the home page goes
    // (Back from a detail page), the router hands the focus to the home page itself, where it
    // shows nowhere and the arrows start from the whole page: it goes back to that item.
    property Item lastFocus: null
    function within(item, root) {
        for (let at = item; at; at = at.parent)
            if (at === root)
                return true
        return false
    }
    function restoreFocus() {
        const holder = shell.Window.activeFocusItem
        if (holder && !within(holder, shell) && within(shell, holder) && lastFocus && lastFocus.visible && within(lastFocus, shell))
            lastFocus.forceActiveFocus(Qt.OtherFocusReason)
    }
    Connections {
        target: shell.Window.window
        function onActiveFocusItemChanged() {
            const holder = shell.Window.activeFocusItem
            if (holder && shell.within(holder, shell))
                shell.lastFocus = holder
            else if (holder && shell.within(shell, holder))
                Qt.callLater(shell.restoreFocus)
        }
    }

    // A destination of the rail: its icon on a pill when selected, the label always shown.
    component RailDestination: T.AbstractButton {
        id: destination
        property string iconName
        property bool selected: false
        implicitWidth: Theme.sizes.touchTarget + Theme.spacing.xl
        implicitHeight: pill.height + Theme.spacing.xs + caption.height
        hoverEnabled: true
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()

        contentItem: Item {}
        background: Item {
            Rectangle {
                id: pill
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56
                height: 32
                radius: height / 2
                color: destination.selected ? Theme.colors.navigationIndicator
                                            : destination.hovered ? Theme.alpha(Theme.colors.onSurface, 0.08) : "transparent"
                Icon {
                    anchors.centerIn: parent
                    name: destination.iconName
                    size: Theme.navigationBar.iconSize
                    color: destination.selected ? Theme.colors.accent : Theme.colors.navigationUnselected
                }
                FocusRing {
                    target: destination
                    targetRadius: pill.radius
                }
            }
            Text {
                id: caption
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: pill.bottom
                anchors.topMargin: Theme.spacing.xs
                text: destination.text
                font: destination.selected ? Theme.navigationBar.selectedLabelFont : Theme.navigationBar.labelFont
                color: destination.selected ? Theme.colors.accent : Theme.colors.navigationUnselected
            }
        }
    }

    // An icon button with its tooltip, as the rail and the app bar show them.
    component ShellIconButton: AppIconButton {
        id: button
        property string tip
        iconColor: Theme.colors.appBarForeground
        ToolTip.visible: hovered || visualFocus
        ToolTip.text: tip
        ToolTip.delay: 500
    }

    // The tabs, all built once and kept; only the selected one shows. The layout moves and
    // resizes the stack, never rebuilds it.
    Item {
        id: tabStack
        objectName: "mainShellTabs"
        x: shell.tvLayout ? sideMenu.width + divider.width : shell.railLayout ? rail.width + divider.width : 0
        y: shell.phoneLayout && !shell.onHome ? appBar.height : 0
        width: shell.width - x
        height: shell.height - y

        HomeTab {
            id: homeTab
            anchors.fill: parent
            visible: active
            active: shell.onHome
            moveLeftToMenu: shell.moveLeftToMenu
        }
        Repeater {
            model: [MainShellController.Movies, MainShellController.Series, MainShellController.Live]
            CatalogueTab {
                required property int modelData
                required property int index
                readonly property int position: MainShellController.MoviesPosition + index
                objectName: "catalogueTab" + position
                anchors.fill: parent
                visible: selected
                tabType: modelData
                moveLeftToMenu: shell.moveLeftToMenu
                selected: controller.selectedIndex === position
            }
        }
        Repeater {
            model: [MainShellController.ListsPosition, MainShellController.SearchPosition]
            SearchPlaceholder {
                required property int modelData
                anchors.fill: parent
                visible: controller.selectedIndex === modelData
            }
        }
    }

    TvSideNavigation {
        id: sideMenu
        objectName: "tvSideNavigation"
        visible: shell.tvLayout
        width: implicitWidth
        height: shell.height
        title: L10n.appTitle
        selectedIndex: controller.selectedIndex
        items: shell.navigationItems
        onSelect: position => controller.selectNavigationIndex(position)
        onMoveRight: shell.focusContent()
        onOpenSettings: controller.openSettings()
    }

    Rectangle {
        id: rail
        objectName: "mainShellRail"
        visible: shell.railLayout
        width: 88
        height: shell.height
        color: Theme.colors.background

        StyledText {
            id: railTitle
            x: Theme.spacing.s
            y: Theme.spacing.xl
            width: rail.width - 2 * x
            horizontalAlignment: Text.AlignHCenter
            textStyle: Theme.type.titleSmall
            weight: Font.ExtraBold
            color: Theme.colors.primary
            wrapMode: Text.WordWrap
            text: L10n.appTitle
        }
        Column {
            anchors.top: railTitle.bottom
            anchors.topMargin: Theme.spacing.xxl
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spacing.m
            Repeater {
                model: shell.tabItems
                RailDestination {
                    required property var modelData
                    required property int index
                    objectName: "mainShellRail_" + index
                    anchors.horizontalCenter: parent.horizontalCenter
                    selected: index === controller.selectedIndex
                    iconName: selected ? modelData.selectedIcon : modelData.icon
                    text: modelData.label
                    onClicked: controller.selectNavigationIndex(index)
                }
            }
        }
        Column {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.spacing.xl
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spacing.s
            ShellIconButton {
                objectName: "mainShellRailSearch"
                iconName: "search"
                tip: L10n.shellSearch
                onClicked: controller.openSearch()
            }
            ShellIconButton {
                objectName: "mainShellRailSettings"
                iconName: "settings_outlined"
                tip: L10n.shellSettings
                onClicked: controller.openSettings()
            }
        }
    }

    Rectangle {
        id: divider
        visible: !shell.phoneLayout
        x: shell.tvLayout ? sideMenu.width : rail.width
        width: 1
        height: shell.height
        color: Theme.colors.divider
    }

    // On Home the bar is transparent over the top of the tab, which runs under it; as the tab
    // scrolls the bar's ground comes in over the bar's height, so that its title never lies over
    // the hero's.
    AppBar {
        id: appBar
        objectName: "mainShellAppBar"
        visible: shell.phoneLayout
        width: shell.width
        title: L10n.appTitle
        titleSize: shell.onHome ? 26 : 24
        color: shell.onHome ? Theme.alpha(Theme.colors.appBarBackground, Math.min(1, homeTab.scrolledBy / Math.max(1, height)))
                            : Theme.colors.appBarBackground
        ShellIconButton {
            objectName: "mainShellSearch"
            iconName: "search"
            tip: L10n.shellSearch
            onClicked: controller.openSearch()
        }
        ShellIconButton {
            objectName: "mainShellSettingsButton"
            iconName: "settings_outlined"
            tip: L10n.shellSettings
            onClicked: controller.openSettings()
        }
    }

    GlassBottomNav {
        id: bottomNav
        objectName: "glassBottomNav"
        visible: shell.phoneLayout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        backdrop: tabStack
        selectedIndex: controller.selectedIndex
        items: shell.tabItems
        onSelect: position => controller.selectNavigationIndex(position)
    }

    QuitDialog {
        id: quitDialog
        objectName: "quitDialog"
    }
}
