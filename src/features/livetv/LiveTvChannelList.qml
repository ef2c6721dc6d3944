// The live-TV player's channel list: a frosted panel against the left edge, the whole height of
// the screen, with a heading and a row per channel (number, picture, title, programme on now).
// The row of the channel playing has the focus and sits in the middle when the list opens; the
// arrows move the focus from row to row (the list follows it), and a tap, Select or Enter on a
// row chooses its channel.
import QtQuick
import Velto

FrostedContainer {
    id: panel
    objectName: "liveTvChannelList"
    // LiveTvChannelListModel.
    required property var model
    required property int currentIndex
    signal channelSelected(int index)

    // The panel's own geometry: its width, its rows, the number's column, the logo's box and icon.
    readonly property real panelWidth: 380
    readonly property real rowHeight: 72
    readonly property real numberWidth: 32
    readonly property real logoSize: 40
    readonly property real logoIconSize: Theme.sizes.iconCompact
    readonly property real markWidth: 3
    readonly property alias rows: rows

    width: Math.min(panelWidth, parent ? parent.width : panelWidth)
    height: parent ? parent.height : 0
    sigmaX: 30
    sigmaY: 30
    color: Qt.rgba(0, 0, 0, 0.8)
    borderRadius: ({ topLeft: 0, topRight: Theme.radius.l, bottomLeft: 0, bottomRight: Theme.radius.l })

    // A tap on the panel outside its rows does nothing.
    MouseArea {
        anchors.fill: parent
    }

    Item {
        id: header
        objectName: "liveTvChannelListHeader"
        width: parent.width
        height: headerRow.implicitHeight + 2 * Theme.spacing.lNudge

        Row {
            id: headerRow
            x: Theme.spacing.l
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacing.mNudge
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "live_tv"
                size: Theme.sizes.iconDense
                color: Theme.colors.primary
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: Theme.type.titleMedium
                weight: Font.Bold
                color: "white"
                text: L10n.liveTvChannelList
            }
        }
        StyledText {
            objectName: "liveTvChannelCount"
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing.l
            anchors.verticalCenter: parent.verticalCenter
            textStyle: Theme.type.bodyNotice
            color: Qt.rgba(1, 1, 1, 0.5)
            text: panel.model ? panel.model.count : 0
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: Theme.sizes.outline
            color: Qt.rgba(1, 1, 1, 0.08)
        }
    }

    ListView {
        id: rows
        objectName: "liveTvChannelRows"
        anchors.top: header.bottom
        width: parent.width
        height: parent.height - header.height
        clip: true
        focus: true
        model: panel.model
        currentIndex: panel.currentIndex
        keyNavigationEnabled: true
        keyNavigationWraps: false
        boundsBehavior: Flickable.StopAtBounds

        function centredOffset(index) {
            return panel.model.centredOffset(index, panel.rowHeight, height, contentHeight) + originY
        }
        function scrollTo(index, animated) {
            const target = centredOffset(index)
            if (animated) {
                glide.to = target
                glide.restart()
            } else {
                contentY = target
            }
        }
        NumberAnimation {
            id: glide
            target: rows
            property: "contentY"
            duration: 200
            easing.type: Easing.OutCubic
        }

        delegate: FocusScope {
            id: row
            required property int position
            required property int number
            required property string title
            required property string imageUrl
            required property string programme
            required property bool current
            objectName: "liveTvChannelRow_" + number
            width: ListView.view.width
            height: panel.rowHeight
            focus: ListView.isCurrentItem
            activeFocusOnTab: true

            function choose() {
                panel.channelSelected(row.position)
            }
            Keys.onPressed: (event) => {
                if (event.isAutoRepeat)
                    return
                if (event.key === Qt.Key_Select || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    row.choose()
                    event.accepted = true
                }
            }
            TapHandler {
                onTapped: {
                    rows.currentIndex = row.position
                    row.choose()
                }
            }

            Rectangle {
                anchors.fill: parent
                color: row.current ? Theme.alpha(Theme.colors.primary, 0.18)
                                   : row.activeFocus ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
            }
            Rectangle {
                objectName: "liveTvChannelRowMark"
                width: panel.markWidth
                height: parent.height
                color: row.current ? Theme.colors.primary : "transparent"
            }
            Row {
                x: panel.markWidth + Theme.spacing.m
                width: parent.width - x - Theme.spacing.m
                height: parent.height
                spacing: Theme.spacing.mNudge

                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: panel.numberWidth
                    horizontalAlignment: Text.AlignHCenter
                    textStyle: Theme.type.bodyNotice
                    weight: Font.Bold
                    color: row.current ? Theme.colors.primary : Qt.rgba(1, 1, 1, 0.5)
                    text: row.number
                }
                LiveTvChannelLogo {
                    anchors.verticalCenter: parent.verticalCenter
                    size: panel.logoSize
                    radius: Theme.radius.s
                    url: row.imageUrl
                    iconSize: panel.logoIconSize
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - panel.numberWidth - panel.logoSize - 2 * parent.spacing
                    spacing: Theme.spacing.xxs
                    StyledText {
                        objectName: "liveTvChannelRowTitle"
                        width: parent.width
                        textStyle: Theme.type.bodyMedium
                        weight: row.current ? Font.Bold : Font.Medium
                        color: row.current ? Theme.colors.primary : "white"
                        text: row.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    StyledText {
                        width: parent.width
                        visible: row.programme !== ""
                        textStyle: Theme.type.bodySmall
                        color: Qt.rgba(1, 1, 1, 0.5)
                        text: row.programme
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }

        // Opened: the row of the channel playing in the middle, at once; later a new channel
        // glides there.
        property bool placed: false
        Component.onCompleted: Qt.callLater(() => {
            rows.forceLayout()
            rows.scrollTo(panel.currentIndex, false)
            rows.placed = true
        })
        Connections {
            target: panel
            function onCurrentIndexChanged() {
                if (rows.placed)
                    rows.scrollTo(panel.currentIndex, true)
            }
        }
    }
}
