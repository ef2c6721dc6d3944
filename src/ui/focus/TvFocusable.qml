// The focus holder of cards, tiles and buttons driven by a remote control. While focused it
// shows a 3-pixel white frame in the television layout (1200 wide and more; 100 ms) and grows to
// 1.05 in the other layouts (200 ms). Select or Enter runs `tap` once per press, as a click does
// (with the hand cursor), when the page handles `tap`; `keyEvent` sees every key first. A
// `builder` component replaces the default look; it is given `focused`. `customLook` drops the
// default look for items that draw their own focus from `isFocused`.
import QtQuick
import QtQuick.Window
import Velto

TvFocusableBase {
    id: root
    // Corner radius of the frame (square corners when 0).
    property real borderRadius: 0
    property Component builder: null
    property bool customLook: false
    default property alias content: holder.data

    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    readonly property bool defaultLook: builder === null && !customLook

    implicitWidth: holder.children.length > 0 ? Math.max(holder.children[0].implicitWidth, holder.children[0].width) : 0
    implicitHeight: holder.children.length > 0 ? Math.max(holder.children[0].implicitHeight, holder.children[0].height) : 0
    // A focused item draws over its neighbours.
    z: isFocused ? 1 : 0

    Item {
        id: visual
        objectName: "tvFocusVisual"
        anchors.fill: parent
        transformOrigin: Item.Center
        scale: root.defaultLook && !root.tvLayout && root.isFocused ? 1.05 : 1.0
        Behavior on scale {
            NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
        }

        Item {
            id: holder
            anchors.fill: parent
        }

        Rectangle {
            id: frame
            objectName: "tvFocusFrame"
            readonly property real thickness: root.defaultLook && root.tvLayout && root.isFocused ? Theme.sizes.tvFocusOutline : 0
            // The frame grows from nothing to 3 pixels, outside the content.
            property real drawn: thickness
            Behavior on drawn {
                NumberAnimation { duration: 100; easing.type: Easing.OutCubic }
            }
            visible: drawn > 0
            anchors.fill: parent
            anchors.margins: -drawn
            radius: root.borderRadius > 0 ? root.borderRadius + drawn : 0
            color: "transparent"
            border.width: drawn
            border.color: "white"
        }

        Loader {
            anchors.fill: parent
            active: root.builder !== null
            sourceComponent: root.builder
            onLoaded: item.focused = Qt.binding(() => root.isFocused)
        }
    }

    TapHandler {
        enabled: root.tappable
        onTapped: if (!Sheets.pressCovered(root)) root.tap()
    }
    HoverHandler {
        enabled: root.tappable
        cursorShape: Qt.PointingHandCursor
    }
}
