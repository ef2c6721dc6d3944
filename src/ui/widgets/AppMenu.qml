// The pop-up menu of the themes: its items (AppMenuItem) on the surface-container colour with
// rounded corners and a soft shadow, opened next to the control that asks (`popup()` or
// `open()` with x and y set by the caller). The keyboard moves through the items; Escape closes it.
// An item with an `actionKey` reports it through `chosen` once the menu has closed: a dialog or a
// sheet opened while the menu still fades out leaves the menu half drawn, catching clicks.
import QtQuick
import QtQuick.Templates as T
import Velto

T.Menu {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    margins: Theme.spacing.s
    topPadding: Theme.spacing.s
    bottomPadding: Theme.spacing.s
    modal: true
    dim: false

    signal chosen(string key)
    property string pendingKey
    onClosed: {
        const key = pendingKey
        pendingKey = ""
        if (key !== "")
            chosen(key)
    }

    delegate: AppMenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: Window.window ? contentHeight + control.topPadding + control.bottomPadding > Window.window.height : false
        clip: true
        currentIndex: control.currentIndex
        keyNavigationEnabled: true
    }

    background: Item {
        // The narrowest the menu gets; the menu sets its items to its own width.
        implicitWidth: 224
        BoxShadow {
            anchors.fill: parent
            radius: Theme.radius.m
            color: Theme.alpha(Theme.colors.shadow, 0.3)
            blurRadius: Theme.spacing.l
            offsetY: Theme.spacing.xs
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.radius.m
            color: Theme.colors.surfaceContainer
        }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 90 }
    }
}
