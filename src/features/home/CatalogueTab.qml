// A catalogue tab of the shell (Movies, Series or Live): until its page is built, the tab's name
// as the page's heading.
import QtQuick
import QtQuick.Window
import Velto

Item {
    id: tab
    property int tabType: MainShellController.Movies
    // Left at the content's left edge (television layout only; null elsewhere).
    property var moveLeftToMenu: null
    property bool selected: false

    StyledText {
        objectName: "catalogueTabTitle"
        x: Responsive.sidePadding(tab.Window.width, tab.Window.height)
        y: Theme.spacing.xxl
        width: tab.width - 2 * x
        textStyle: Theme.type.headlineMedium
        weight: Font.Bold
        elide: Text.ElideRight
        text: tab.tabType === MainShellController.Series ? L10n.shellSeries
            : tab.tabType === MainShellController.Live ? L10n.shellLive : L10n.shellMovies
    }
}
