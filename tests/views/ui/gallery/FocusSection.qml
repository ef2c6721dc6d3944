// The focus helpers: two rows that remember their card and scroll with Shift and the wheel, a
// grid, and a row of buttons. The first card takes the focus.
import QtQuick
import Velto

SectionPage {
    id: section
    objectName: "focusSection"
    TvFocus.scope: true

    component Card: TvFocusable {
        id: card
        required property int index
        property string rowId
        property int taps: 0
        y: 10
        width: 120
        height: 170
        borderRadius: 12
        onTap: taps++
        onIsFocusedChanged: if (isFocused) TvFocus.centerTvFocusedElement()
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Qt.hsla((card.index * 0.09 + (card.rowId === "galleryRowB" ? 0.5 : 0)) % 1, 0.55, Theme.dark ? 0.35 : 0.7, 1)
            StyledText {
                anchors.centerIn: parent
                text: card.index + 1
                textStyle: Theme.type.headlineMedium
                weight: 800
                color: Theme.dark ? "white" : "#1A1A2E"
            }
        }
    }

    GroupTitle { text: "Rows (arrows move the focus; Shift + wheel scrolls)" }
    HorizontalScrollView {
        id: rowA
        objectName: "rowA"
        width: parent.width
        height: 190
        ListView {
            objectName: "rowAList"
            orientation: ListView.Horizontal
            spacing: 12
            leftMargin: 8
            rightMargin: 8
            clip: true
            model: 24
            TvFocus.scope: true
            TvFocus.rowId: "galleryRowA"
            delegate: Card {
                objectName: "rowA-" + index
                rowId: "galleryRowA"
                autofocus: index === 0
            }
        }
    }
    HorizontalScrollView {
        objectName: "rowB"
        width: parent.width
        height: 190
        ListView {
            objectName: "rowBList"
            orientation: ListView.Horizontal
            spacing: 12
            leftMargin: 8
            rightMargin: 8
            clip: true
            model: 24
            TvFocus.scope: true
            TvFocus.rowId: "galleryRowB"
            delegate: Card {
                objectName: "rowB-" + index
                rowId: "galleryRowB"
            }
        }
    }

    GroupTitle { text: "Grid and buttons" }
    Grid {
        objectName: "grid"
        columns: 4
        spacing: 16
        TvFocus.scope: true
        Repeater {
            model: 8
            TvFocusable {
                id: tile
                required property int index
                objectName: "grid-" + index
                width: 150
                height: 84
                borderRadius: 14
                onTap: {}
                AppCard {
                    anchors.fill: parent
                    StyledText {
                        anchors.centerIn: parent
                        text: "Tile " + (tile.index + 1)
                        textStyle: Theme.type.titleSmall
                    }
                }
            }
        }
    }
    Row {
        spacing: 16
        FilledButton { objectName: "buttonPlay"; text: "Play"; iconName: "play_arrow_rounded" }
        FilledButton { objectName: "buttonList"; text: "My list"; iconName: "add" }
        TvFocusable {
            objectName: "guardedFocusable"
            property int taps: 0
            width: 120
            height: 48
            borderRadius: 12
            onTap: taps++
            // Keeps Enter for itself: the tap does not run.
            onKeyEvent: (event) => { if (event.key === Qt.Key_Return) event.accepted = true }
            AppCard {
                anchors.fill: parent
                StyledText { anchors.centerIn: parent; text: "Keeps Enter"; textStyle: Theme.type.labelLarge }
            }
        }
        TvFocusable {
            objectName: "builtFocusable"
            width: 120
            height: 48
            onTap: {}
            // Its own look: a primary underline while focused.
            builder: Component {
                Item {
                    property bool focused: false
                    objectName: "builtLook"
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: parent.focused ? 3 : 0
                        color: Theme.colors.primary
                    }
                }
            }
            AppCard {
                anchors.fill: parent
                StyledText { anchors.centerIn: parent; text: "Own look"; textStyle: Theme.type.labelLarge }
            }
        }
        TvFocusable {
            objectName: "plainFocusable"
            width: 120
            height: 48
            borderRadius: 12
            AppCard {
                anchors.fill: parent
                StyledText { anchors.centerIn: parent; text: "No tap"; textStyle: Theme.type.labelLarge }
            }
        }
    }
}
