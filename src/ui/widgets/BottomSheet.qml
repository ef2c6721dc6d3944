// A modal sheet at the bottom of the window: its content slides up into place (250 ms) and back
// down (200 ms) on a ground with rounded top corners; Back, Escape, a tap outside and a drag
// downwards close it. Children go into a column under the optional drag handle. With a smallest
// and a largest share of the window's height, a drag resizes the sheet between them (it opens
// at `heightFraction`) and closes it only when pulled further down than the smallest.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Popup {
    id: sheet
    property color color: Theme.colors.surfaceContainerLow
    property real cornerRadius: Theme.radius.xxxl
    property real maxWidth: Theme.sizes.wideColumnWidth
    property bool showHandle: true
    // Space above and below the children.
    property real topSpace: Theme.spacing.m
    property real bottomSpace: Theme.spacing.xxl
    // A fixed share of the window's height (0: as tall as the children).
    property real heightFraction: 0
    // The shares a drag may resize the sheet between (0: not resizable).
    property real minHeightFraction: 0
    property real maxHeightFraction: 0
    readonly property bool resizable: minHeightFraction > 0 && maxHeightFraction >= minHeightFraction
    // The share shown now.
    property real shownFraction: heightFraction
    default property alias content: column.data
    // What the sheet hands back to the code that opened it (read as it closes).
    property var result: null
    // Slid into place: a click lands where the children are.
    readonly property bool inPlace: opened && lowered === 0
    // 1 while lowered out of sight.
    property real lowered: 0

    parent: Overlay.overlay
    modal: true
    // Takes the keys while open (Escape closes it), and gives the focus back as it closes.
    focus: true
    width: Math.min(parent ? parent.width : 0, maxWidth)
    x: ((parent ? parent.width : 0) - width) / 2
    // Both from the content: a popup that would reach past the window is shrunk to fit it.
    height: implicitHeight
    y: (parent ? parent.height : 0) - implicitHeight
    padding: 0
    // The sheet stays in place and its content slides in from below, clipped by it (moving the
    // popup itself out of the window would shrink it).
    clip: true

    enter: Transition {
        NumberAnimation { property: "lowered"; from: 1; to: 0; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "lowered"; from: sheet.lowered; to: 1; duration: 200; easing.type: Easing.InCubic }
    }

    background: Item {}

    onAboutToShow: shownFraction = heightFraction

    contentItem: Item {
        objectName: sheet.objectName ? sheet.objectName + "Content" : ""
        readonly property bool inPlace: sheet.inPlace
        // The sheet itself, for code that finds the sheet by its content's name.
        readonly property Popup sheet: sheet
        implicitHeight: sheet.shownFraction > 0 && sheet.parent ? sheet.parent.height * sheet.shownFraction
                                                                : column.implicitHeight + sheet.topSpace + sheet.bottomSpace
        transform: Translate { y: sheet.height * sheet.lowered }

        RoundedBox {
            anchors.fill: parent
            topLeftRadius: sheet.cornerRadius
            topRightRadius: sheet.cornerRadius
            color: sheet.color
        }

        // Dragged down by more than a quarter of its height, the sheet closes.
        DragHandler {
            property real startFraction: 0
            target: null
            xAxis.enabled: false
            onTranslationChanged: {
                if (!active)
                    return
                if (!sheet.resizable || !sheet.parent) {
                    sheet.lowered = Math.max(0, translation.y / Math.max(1, sheet.height))
                    return
                }
                const wanted = startFraction - translation.y / Math.max(1, sheet.parent.height)
                sheet.shownFraction = Math.max(sheet.minHeightFraction, Math.min(sheet.maxHeightFraction, wanted))
                // Below its smallest height the sheet follows the pointer down.
                sheet.lowered = Math.max(0, (sheet.minHeightFraction - wanted) / sheet.minHeightFraction)
            }
            onActiveChanged: {
                if (active) {
                    startFraction = sheet.shownFraction
                    return
                }
                if (sheet.lowered > 0.25)
                    sheet.close()
                else
                    sheet.lowered = 0
            }
        }

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: sheet.topSpace
            spacing: 0
            Rectangle {
                visible: sheet.showHandle
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: Theme.spacing.l
                width: 32
                height: 4
                radius: height / 2
                color: Theme.alpha(Theme.colors.onSurfaceVariant, 0.4)
            }
        }
    }
}
