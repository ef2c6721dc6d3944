// The home hero slider alone over the application's window, fed by the test, which counts the
// hand-overs to the side menu.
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
}
