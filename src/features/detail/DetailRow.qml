// One of the rows that end the detail page: a heading over a horizontal list that a mouse can
// drag and Shift with the wheel scrolls, rising 16 px into place as it fades in (400 ms) each time
// it appears. It takes no room while it has nothing to show, except for `placeholder`, shown
// instead while `loading`.
import QtQuick
import QtQuick.Window
import Velto

Item {
    id: row
    property string title
    property var model
    property Component delegate
    property int count: 0
    property real rowHeight
    property string rowId
    property bool loading: false
    property Component placeholder: null
    readonly property alias list: list
    readonly property bool shown: count > 0
    readonly property real sidePadding: Responsive.sidePadding(Window.width, Window.height)

    width: parent ? parent.width : 0
    height: shown ? section.height : placeholderLoader.active ? placeholderLoader.height : 0
    visible: height > 0

    onShownChanged: if (shown) entry.restart()
    Component.onCompleted: if (shown) entry.restart()

    Loader {
        id: placeholderLoader
        width: row.width
        active: row.loading && !row.shown && row.placeholder !== null
        sourceComponent: row.placeholder
    }

    Column {
        id: section
        width: row.width
        visible: row.shown
        topPadding: Theme.spacing.xl
        spacing: Theme.spacing.m
        opacity: 0
        transform: Translate { id: rise; y: 0 }

        ParallelAnimation {
            id: entry
            NumberAnimation { target: section; property: "opacity"; from: 0; to: 1; duration: 400; easing.type: Easing.OutCubic }
            NumberAnimation { target: rise; property: "y"; from: 16; to: 0; duration: 400; easing.type: Easing.OutCubic }
        }

        StyledText {
            objectName: "detailRowTitle"
            x: row.sidePadding
            width: row.width - 2 * row.sidePadding
            text: row.title
            textStyle: Theme.type.titleLarge
            weight: Font.Bold
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
        }

        HorizontalScrollView {
            width: row.width
            height: row.rowHeight
            ListView {
                id: list
                orientation: ListView.Horizontal
                spacing: Theme.spacing.m
                leftMargin: row.sidePadding
                rightMargin: row.sidePadding
                // Focused cards grow past the row's height; the page clips at its edges.
                clip: false
                TvFocus.scope: true
                TvFocus.rowId: row.rowId
                model: row.model
                delegate: row.delegate
            }
        }
    }
}
