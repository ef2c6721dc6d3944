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
    // The guide's panel under the row: the row's decorations are blended onto it, so that they
    // draw opaque (see EpgCellBackgrounds).
    property color panel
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
        id: background
        anchors.fill: parent
        color: row.focusedRow ? Qt.tint(row.panel, Qt.rgba(1, 1, 1, 0.08)) : row.panel
        border.width: row.focusedRow ? 2 : 0
        border.color: row.accent
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    Rectangle {
        visible: !row.focusedRow
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.tint(row.panel, Qt.rgba(1, 1, 1, 0.05))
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
            radius: Theme.radius.sNudge
            antialiasing: false
            color: Qt.tint(background.color, Qt.rgba(1, 1, 1, 0.06))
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
                size: Theme.sizes.iconSmall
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
            size: Theme.sizes.iconTiny
            color: "white"
        }
    }
    Rectangle {
        id: divider
        x: block.width
        width: 1
        height: parent.height
        color: Qt.tint(background.color, Qt.rgba(1, 1, 1, 0.08))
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
        EpgCellBackgrounds {
            anchors.fill: parent
            layout: layout
            base: background.color
            accent: row.accent
            inset: 4
        }
        Repeater {
            model: layout.cells
            // A cell's title; EpgCellBackgrounds draws what lies under it.
            Text {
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
                leftPadding: emphasised ? Theme.spacing.s : Theme.spacing.sNudge
                rightPadding: Theme.spacing.xs
                topPadding: Theme.spacing.xxs
                bottomPadding: Theme.spacing.xxs
                verticalAlignment: Text.AlignVCenter
                text: title
                elide: Text.ElideRight
                maximumLineCount: 1
                wrapMode: Text.NoWrap
                color: emphasised ? "white" : Qt.rgba(1, 1, 1, 0.6)
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.weight: emphasised ? Font.Medium : Font.Normal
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
