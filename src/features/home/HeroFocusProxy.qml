// The remote-control handler of the hero slider (television layout): it covers the slider, draws
// nothing and lets the pointer through, and takes the keys for the whole carousel so that Left
// and Right change slides rather than move between the buttons. It takes the focus when it is
// first shown unless a control of the page already holds it (a slide, which cannot hold it in
// this layout, gives it up). Held arrows stay here: their repeats move between slides as presses
// do but never leave the carousel, and a held Select opens the title once.
import QtQuick
import QtQuick.Window
import Velto

TvFocusableBase {
    id: proxy
    objectName: "heroFocusProxy"

    required property HeroSliderController controller
    property var moveLeftToMenu: null
    // The pager whose pages are the slides.
    required property ListView slides
    signal openCurrent()
    signal moveTo(int index)

    property bool claimed: false
    readonly property bool shown: Window.window !== null && visible
    function claimFocus() {
        if (claimed || !shown)
            return
        claimed = true
        const holder = Window.activeFocusItem
        if (!holder || !holder.activeFocusOnTab || holder.parent === slides.contentItem)
            forceActiveFocus(Qt.OtherFocusReason)
    }
    Component.onCompleted: claimFocus()
    onShownChanged: claimFocus()

    onKeyEvent: (event) => {
        if (!event.pressed)
            return
        const repeat = event.isAutoRepeat
        switch (event.key) {
        case Qt.Key_Select:
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (!repeat)
                proxy.openCurrent()
            break
        case Qt.Key_Left:
            if (controller.currentIndex === 0) {
                if (!repeat && typeof moveLeftToMenu === "function")
                    moveLeftToMenu()
            } else {
                proxy.moveTo(controller.neighbour(-1))
            }
            break
        case Qt.Key_Right:
            if (controller.neighbour(1) >= 0)
                proxy.moveTo(controller.neighbour(1))
            break
        case Qt.Key_Down:
            if (!repeat)
                proxy.TvFocus.moveFocus(TvFocus.Down)
            break
        case Qt.Key_Up:
            break
        default:
            return
        }
        event.accepted = true
    }
}
