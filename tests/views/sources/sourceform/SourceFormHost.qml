// The source form alone in a window, as a page would embed it: at most 480 wide with the
// layout's side margins, scrolling when taller than the window. It counts the reports and keeps
// the last one for the test.
import QtQuick
import QtQuick.Window
import Velto

Window {
    id: host
    objectName: "sourceFormHost"
    width: 400
    height: 860
    visible: true
    color: Theme.colors.background
    title: "Source form"

    property int reports: 0
    property var lastReport: null
    readonly property real side: Responsive.sidePadding(width, height)

    FocusScope {
        anchors.fill: parent
        focus: true
        TvFocus.scope: true

        Flickable {
            id: flick
            anchors.fill: parent
            contentHeight: form.height + 64
            clip: true

            SourceFormWidget {
                id: form
                objectName: "sourceForm"
                width: Math.min(480, host.width - 2 * host.side)
                x: (host.width - width) / 2
                y: 32
                onChanged: data => {
                    host.reports += 1
                    host.lastReport = data
                }
            }
        }
    }
}
