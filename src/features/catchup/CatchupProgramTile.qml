// One past programme in the sheet: its start over its end, its title and description, and a play
// icon. A tap, Select or Enter tells `tap`.
import QtQuick
import Velto

TvFocusable {
    id: tile
    property string programTitle
    property string programDescription
    property string startTime
    property string endTime
    property string spokenLabel
    implicitHeight: Math.max(64, row.implicitHeight + 2 * Theme.spacing.l)
    borderRadius: Theme.radius.l
    customLook: true
    Accessible.role: Accessible.Button
    Accessible.name: spokenLabel

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius.l
        color: hover.hovered || tile.isFocused ? Theme.colors.card : Theme.alpha(Theme.colors.card, 0.6)
        border.width: tile.isFocused ? 2 : 0
        border.color: Theme.colors.primary
        Behavior on border.width { NumberAnimation { duration: 180 } }
    }
    Row {
        id: row
        x: Theme.spacing.l
        width: parent.width - 2 * Theme.spacing.l
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing.l
        Column {
            id: times
            width: 52
            anchors.verticalCenter: parent.verticalCenter
            StyledText {
                objectName: "catchupProgramStart"
                text: tile.startTime
                textStyle: Theme.type.bodyMedium
                weight: Font.Bold
            }
            StyledText {
                text: tile.endTime
                textStyle: Theme.type.bodySmall
                color: Theme.alpha(Theme.colors.onSurface, 0.5)
            }
        }
        Column {
            width: row.width - times.width - play.width - 2 * row.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacing.xxs
            StyledText {
                width: parent.width
                text: tile.programTitle
                textStyle: Theme.type.bodyLarge
                weight: Font.DemiBold
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            StyledText {
                width: parent.width
                visible: text !== ""
                text: tile.programDescription
                textStyle: Theme.type.bodySmall
                color: Theme.alpha(Theme.colors.onSurface, 0.5)
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
        Icon {
            id: play
            anchors.verticalCenter: parent.verticalCenter
            name: "play_circle_filled"
            size: Theme.sizes.iconLarge
            color: tile.isFocused ? Theme.colors.primary : Theme.colors.catchupPlay
            Behavior on color { ColorAnimation { duration: 180 } }
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
}
