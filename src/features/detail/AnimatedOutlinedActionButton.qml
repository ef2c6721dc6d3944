// The square outlined icon button of the detail page's actions row (the favourite, the download
// and the marks beside them), with its label as tooltip. A click, or Select or Enter while it has
// the focus, bounces it and runs `action`; without an action it looks disabled and leaves every
// key alone. It can hold the focus either way and draws its own frame then: white and 3 px in the
// television layout, where gaining the focus also scrolls the page to its top (but not when it
// comes back from a sheet the button opened), else the primary colour at 2.5 px with a glow.
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Velto

Item {
    id: button
    // A function without arguments, or null.
    property var action: null
    property string label
    property real size: Theme.sizes.button
    // Something with toTop(): the page's scroll view.
    property var pageScroller: null
    // The icon, centred in the button.
    default property alias icon: iconHolder.data

    readonly property bool active: typeof action === "function"
    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    readonly property bool focused: activeFocus
    readonly property real radius: Theme.shapes.iconButtonRadius

    // The bounce: 1 to 1.3, to 0.9, back to 1, over one ease-in-out run of 300 ms.
    property real bounceProgress: 1
    readonly property real bounceScale: bounceProgress < 0.4 ? 1 + 0.3 * bounceProgress / 0.4
                                      : bounceProgress < 0.7 ? 1.3 - 0.4 * (bounceProgress - 0.4) / 0.3
                                      : 0.9 + 0.1 * (bounceProgress - 0.7) / 0.3

    function handlePressed() {
        if (!active)
            return
        bounce.restart()
        action()
    }

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    ToolTip.visible: hover.hovered && label !== ""
    ToolTip.delay: 500
    ToolTip.text: label

    // The focus went to a sheet or a dialog: back as that closes, it leaves the page where it is.
    property bool focusLentToPopup: false
    onActiveFocusChanged: {
        if (!activeFocus) {
            focusLentToPopup = Sheets.focusInPopup(button)
            return
        }
        const returning = focusLentToPopup
        focusLentToPopup = false
        if (!returning && tvLayout && pageScroller)
            pageScroller.toTop()
    }

    Keys.onPressed: (event) => {
        const activation = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select
        if (activation && active && !event.isAutoRepeat) {
            handlePressed()
            event.accepted = true
        } else {
            event.accepted = false
        }
    }

    NumberAnimation {
        id: bounce
        target: button
        property: "bounceProgress"
        from: 0
        to: 1
        duration: 300
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
    }

    Item {
        id: container
        anchors.fill: parent
        scale: button.bounceScale

        BoxShadow {
            anchors.fill: parent
            radius: button.radius
            color: Theme.alpha(Theme.colors.primary, 0.4)
            blurRadius: 16
            spreadRadius: 2
            opacity: button.focused && !button.tvLayout ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
            }
        }

        // The outlined core.
        Rectangle {
            objectName: "outlinedCore"
            anchors.fill: parent
            radius: button.radius
            color: press.pressed && button.active ? Theme.alpha(Theme.colors.onSurface, 0.12)
                 : hover.hovered && button.active ? Theme.alpha(Theme.colors.onSurface, 0.08)
                 : Theme.colors.background
            border.width: Theme.sizes.outline
            border.color: button.active ? Theme.colors.outline : Theme.alpha(Theme.colors.onSurface, 0.12)
            Item {
                id: iconHolder
                anchors.fill: parent
                opacity: button.active ? 1 : 0.38
            }
        }

        Rectangle {
            objectName: "actionFocusFrame"
            readonly property real thickness: !button.focused ? 0 : button.tvLayout ? Theme.sizes.tvFocusOutline : 2.5
            property real drawn: thickness
            Behavior on drawn {
                NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
            }
            anchors.fill: parent
            visible: drawn > 0
            radius: button.radius
            color: "transparent"
            border.width: drawn
            border.color: button.tvLayout ? "white" : Theme.colors.primary
        }
    }

    HoverHandler {
        id: hover
        cursorShape: button.active ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        id: press
        onTapped: if (!Sheets.pressCovered(button)) button.handlePressed()
    }
}
