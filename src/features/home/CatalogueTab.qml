// A catalogue tab of the shell: the Live tab's view; for Movies and Series, until their page is
// built, the tab's name as the page's heading.
import QtQuick
import QtQuick.Window
import Velto

Item {
    id: tab
    property int tabType: MainShellController.Movies
    // Left at the content's left edge (television layout only; null elsewhere).
    property var moveLeftToMenu: null
    property bool selected: false

    Loader {
        anchors.fill: parent
        active: tab.tabType === MainShellController.Live
        sourceComponent: LiveCatalogueView {
            active: tab.selected
            moveLeftToMenu: tab.moveLeftToMenu
        }
    }

    StyledText {
        objectName: "catalogueTabTitle"
        visible: tab.tabType !== MainShellController.Live
        x: Responsive.sidePadding(tab.Window.width, tab.Window.height)
        y: Theme.spacing.xxl
        width: tab.width - 2 * x
        textStyle: Theme.type.headlineMedium
        weight: Font.Bold
        elide: Text.ElideRight
        text: tab.tabType === MainShellController.Series ? L10n.shellSeries : L10n.shellMovies
    }
}
