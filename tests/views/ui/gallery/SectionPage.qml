// A scrolling page of the gallery with a column of titled groups.
import QtQuick
import Velto

FocusScope {
    id: page
    property alias flickable: flick
    default property alias content: column.data
    readonly property real side: Responsive.sidePadding(Window.width, Window.height)

    Flickable {
        id: flick
        objectName: "galleryFlickable"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: column
            x: page.side
            y: 16
            width: flick.width - 2 * page.side
            spacing: 20
        }
    }
}
