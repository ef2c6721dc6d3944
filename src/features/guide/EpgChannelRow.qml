// One channel of the guide: its number, logo and title, then its timeline of programme cells as
// EpgRowLayout places them (the current cell with its progress, the focused one outlined).
import QtQuick
import Velto

Item {
    id: row
    required property var channel
    required property string channelId
    required property int index
    property EpgChannelListController listController
    property color accent
    property bool focusedRow: false
    signal tapped()
    signal quickActions()
    objectName: "epgRow_" + channelId

    readonly property string logoUrl: channel.logoUrl || channel.coverUrl || channel.tmdbPosterUrl || ""

    EpgRowLayout {
        id: layout
        channel: row.channel
        windowStart: row.listController.windowStart
        windowEnd: row.listController.windowEnd
        now: row.listController.now
        focusedProgramIndex: row.focusedRow ? row.listController.focusedProgramIndex : -1
        width: timeline.width
    }

    Rectangle {
        anchors.fill: parent
        color: row.focusedRow ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        border.width: row.focusedRow ? 2 : 0
        border.color: row.accent
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    Rectangle {
        visible: !row.focusedRow
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(1, 1, 1, 0.05)
    }

    Item {
        id: block
        width: 200
        height: parent.height
        Text {
            id: number
            x: 12
            width: 32
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: String(row.index + 1)
            color: Qt.rgba(1, 1, 1, 0.4)
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
        Rectangle {
            id: logoBox
            x: number.x + number.width + 8
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: 6
            color: Qt.rgba(1, 1, 1, 0.06)
            NetImage {
                id: logo
                anchors.fill: parent
                url: row.logoUrl
                fillMode: Image.PreserveAspectFit
                decodeWidth: 72
            }
            Icon {
                objectName: "epgRowLogoFallback"
                anchors.centerIn: parent
                visible: logo.status !== Image.Ready
                name: "tv"
                size: 18
                color: Qt.rgba(1, 1, 1, 0.3)
            }
        }
        Text {
            objectName: "epgRowTitle"
            x: logoBox.x + logoBox.width + 8
            width: block.width - x - 12 - (archive.visible ? 16 : 0) - (play.visible ? 18 : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: row.channel.localizedTitle(L10n.localeName)
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: row.focusedRow ? "white" : Qt.rgba(1, 1, 1, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: row.focusedRow ? Font.DemiBold : Font.Normal
        }
        Icon {
            id: archive
            objectName: "epgRowArchive"
            visible: row.channel.tvArchive
            x: block.width - 12 - width - (play.visible ? 18 : 0)
            anchors.verticalCenter: parent.verticalCenter
            name: "replay"
            size: 14
            color: Qt.rgba(1, 1, 1, 0.5)
        }
        Icon {
            id: play
            visible: row.focusedRow
            x: block.width - 12 - width
            anchors.verticalCenter: parent.verticalCenter
            name: "play_arrow"
            size: 16
            color: "white"
        }
    }
    Rectangle {
        id: divider
        x: block.width
        width: 1
        height: parent.height
        color: Qt.rgba(1, 1, 1, 0.08)
    }

    Item {
        id: timeline
        objectName: "epgTimeline"
        x: divider.x + 1
        width: row.width - x
        height: parent.height

        Text {
            objectName: "epgNoPrograms"
            anchors.centerIn: parent
            visible: layout.empty
            text: L10n.guideNoPrograms
            color: Qt.rgba(1, 1, 1, 0.4)
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
        Repeater {
            model: layout.cells
            Rectangle {
                id: cell
                required property real cellX
                required property real cellWidth
                required property string title
                required property bool current
                required property bool focused
                required property real progress
                required property string programId
                readonly property bool emphasised: focused || current
                objectName: "epgCell_" + programId
                x: cellX
                y: 4
                width: cellWidth
                height: timeline.height - 8
                radius: 4
                // No clip: what a cell holds stays within it, and a clip per cell would split the
                // rows into a draw call each.
                color: focused ? Theme.alpha(row.accent, 0.3) : current ? "transparent" : Qt.rgba(1, 1, 1, 0.05)
                // The current cell: the accent fading from left to right.
                Rectangle {
                    visible: cell.current && !cell.focused
                    anchors.fill: parent
                    radius: 4
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.alpha(row.accent, 0.2) }
                        GradientStop { position: 1; color: Theme.alpha(row.accent, 0.05) }
                    }
                }
                Rectangle {
                    visible: cell.current && cell.progress >= 0
                    width: parent.width * Math.max(0, cell.progress)
                    height: parent.height
                    color: Theme.alpha(row.accent, 0.25)
                }
                Rectangle {
                    visible: cell.emphasised
                    width: 2
                    height: parent.height
                    color: cell.focused ? "white" : row.accent
                }
                Rectangle {
                    visible: cell.focused
                    anchors.fill: parent
                    radius: 4
                    color: "transparent"
                    border.width: 1.5
                    border.color: Qt.rgba(1, 1, 1, 0.5)
                }
                Text {
                    objectName: "epgCellTitle"
                    x: cell.emphasised ? 8 : 6
                    y: 2
                    width: Math.max(0, parent.width - x - 4)
                    height: parent.height - 4
                    verticalAlignment: Text.AlignVCenter
                    text: cell.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    wrapMode: Text.NoWrap
                    color: cell.emphasised ? "white" : Qt.rgba(1, 1, 1, 0.6)
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.weight: cell.emphasised ? Font.Medium : Font.Normal
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        pressAndHoldInterval: row.listController.holdInterval
        onClicked: mouse => mouse.button === Qt.RightButton ? row.quickActions() : row.tapped()
        onPressAndHold: mouse => {
            if (mouse.button === Qt.LeftButton)
                row.quickActions()
        }
    }
}
