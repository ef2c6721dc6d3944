// One entry of the television side menu: a tab's item or the Settings entry. It draws its own
// look, the selected tab and the focus apart (the focus moves along the menu without changing the
// tab), and keeps Up, Down and Right inside the menu: Right on Settings and Up or Down at the ends
// are consumed with nothing done.
import QtQuick
import Velto

TvFocusable {
    id: entry
    property string icon
    property string selectedIcon
    property string label
    property bool selected: false
    property bool settings: false
    // Optional actions (functions); null when the entry has none.
    property var moveRight: null
    property var moveUp: null
    property var moveDown: null

    readonly property real cornerRadius: Theme.radius.l

    implicitHeight: Theme.sizes.touchTarget
    borderRadius: cornerRadius
    builder: look

    onKeyEvent: event => {
        if (!event.pressed)
            return
        if (event.key === Qt.Key_Right) {
            if (!entry.settings && entry.moveRight)
                entry.moveRight()
            event.accepted = true
        } else if (event.key === Qt.Key_Up) {
            if (entry.moveUp)
                entry.moveUp()
            event.accepted = true
        } else if (event.key === Qt.Key_Down) {
            if (entry.moveDown)
                entry.moveDown()
            event.accepted = true
        }
    }

    Component {
        id: look
        Rectangle {
            property bool focused: false
            radius: entry.cornerRadius
            color: entry.selected ? Theme.alpha(Theme.colors.primary, 0.22)
                                  : focused ? Theme.alpha(Theme.colors.primary, 0.14) : "transparent"
            border.width: focused ? 2 : entry.selected ? 1 : 0
            border.color: focused ? Theme.colors.onSurface : Theme.alpha(Theme.colors.primary, 0.5)
            Behavior on color {
                ColorAnimation { duration: 160; easing.type: Easing.OutCubic }
            }
            Behavior on border.width {
                NumberAnimation { duration: 160; easing.type: Easing.OutCubic }
            }

            Row {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: Theme.spacing.m
                anchors.rightMargin: Theme.spacing.s
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.spacing.m
                Icon {
                    id: glyph
                    anchors.verticalCenter: parent.verticalCenter
                    name: entry.selected ? entry.selectedIcon : entry.icon
                    size: Theme.sizes.iconDense
                    color: entry.selected ? Theme.colors.primary : Theme.colors.onSurface
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - glyph.width - parent.spacing
                    textStyle: Theme.type.titleSmall
                    weight: entry.selected ? Font.Bold : 0
                    text: entry.label
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
    }
}
