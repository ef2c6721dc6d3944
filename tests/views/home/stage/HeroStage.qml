// The home hero slider over the application's window, fed by the test, which counts the
// hand-overs to the side menu; a focusable box under it is where Down leads.
import QtQuick
import Velto

Rectangle {
    id: stage
    objectName: "heroStage"
    color: Theme.colors.background
    TvFocus.scope: true

    property var items: []
    property int menuMoves: 0
    readonly property alias slider: slider

    HeroSlider {
        id: slider
        width: stage.width
        items: stage.items
        moveLeftToMenu: () => stage.menuMoves++
    }
    TvFocusable {
        objectName: "heroStageBelow"
        y: slider.height + 24
        width: 120
        height: 40
    }
}
