// The page stack, following the router: every stack operation of the router is done here with
// the page's transition (default, slide or fade).
import QtQuick
import QtQuick.Controls
import Velto

StackView {
    id: stack

    property Router router
    // The transition of the page being shown or removed.
    property int kind: 0
    // The first page appears as it is: StackView would otherwise leave it at the start values of
    // the enter transition (transparent, scaled down), as an immediate push runs no animation.
    property bool instant: false

    readonly property int defaultKind: 0
    readonly property int slideKind: 1
    readonly property int fadeKind: 2

    function show(op, entry) {
        switch (op) {
        case Router.Push:
            kind = entry.transition
            stack.push(entry.pageUrl, { route: entry })
            break
        case Router.Pop:
            kind = currentItem && currentItem.route ? currentItem.route.transition : defaultKind
            stack.pop()
            break
        case Router.ReplaceTop:
            kind = entry.transition
            stack.replace(entry.pageUrl, { route: entry })
            break
        case Router.ReplaceAll:
            kind = entry.transition
            if (stack.depth === 0)
                pushInstantly(entry)
            else
                stack.replace(null, entry.pageUrl, { route: entry })
            break
        }
    }

    Connections {
        target: stack.router
        function onStackChanged(op, entry) { stack.show(op, entry) }
    }

    function pushInstantly(entry) {
        instant = true
        stack.push(entry.pageUrl, { route: entry }, StackView.Immediate)
        instant = false
    }

    function showCurrent() {
        if (router && router.current && stack.depth === 0)
            pushInstantly(router.current)
    }
    onRouterChanged: showCurrent()
    Component.onCompleted: showCurrent()

    // Slide: in from one full width to the right (350 ms, ease-out cubic), out in 300 ms.
    readonly property Transition slideIn: Transition {
        XAnimator { from: stack.width; to: 0; duration: 350; easing.type: Easing.OutCubic }
    }
    readonly property Transition slideOut: Transition {
        XAnimator { from: 0; to: stack.width; duration: 300; easing.type: Easing.OutCubic }
    }
    // Fade: 300 ms both ways, ease-in-out.
    readonly property Transition fadeIn: Transition {
        OpacityAnimator { from: 0; to: 1; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
    }
    readonly property Transition fadeOut: Transition {
        OpacityAnimator { from: 1; to: 0; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
    }
    // Default: the new page fades in while growing slightly.
    readonly property Transition zoomIn: Transition {
        ParallelAnimation {
            OpacityAnimator { from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
            ScaleAnimator { from: 0.94; to: 1; duration: 300; easing.type: Easing.OutCubic }
        }
    }
    readonly property Transition zoomOut: Transition {
        ParallelAnimation {
            OpacityAnimator { from: 1; to: 0; duration: 250; easing.type: Easing.OutCubic }
            ScaleAnimator { from: 1; to: 0.94; duration: 250; easing.type: Easing.OutCubic }
        }
    }
    readonly property Transition stay: Transition {}

    function enterFor(k) { return k === slideKind ? slideIn : k === fadeKind ? fadeIn : zoomIn }
    function exitFor(k) { return k === slideKind ? slideOut : k === fadeKind ? fadeOut : zoomOut }

    pushEnter: instant ? null : enterFor(kind)
    pushExit: stay
    popEnter: stay
    popExit: exitFor(kind)
    replaceEnter: enterFor(kind)
    replaceExit: kind === slideKind ? stay : zoomOut
}
