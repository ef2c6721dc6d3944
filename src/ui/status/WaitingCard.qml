// The layout of the synchronisation waiting cards: a list that always scrolls, holding one card
// (at most 560 px wide) with a round gradient badge, a title, a message that fades in sliding up
// when its text changes, three pulsing dots and a pill per synchronisation that runs (side by side when they fit).
import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Velto

Flickable {
    id: root
    property real topSpace: 120
    property real bottomSpace: 140
    property real innerX: 28
    property real innerY: 30
    property color shadowColor: "transparent"
    property color badgeFrom
    property color badgeTo
    property color badgeGlow: "transparent"
    property string badgeIcon
    property color badgeIconColor: "white"
    property real badgeScale: 1
    property string title
    property string message
    property var dotColors: []
    // [{icon, label, color}]
    property var pills: []

    readonly property real side: Responsive.sidePadding(Window.width, Window.height)
    contentWidth: width
    contentHeight: Math.max(height + 1, content.height + topSpace + bottomSpace)
    boundsBehavior: Flickable.DragOverBounds
    clip: true

    StatusCard {
        id: content
        objectName: "waitingCard"
        width: Math.min(560, root.width - 2 * root.side)
        height: column.implicitHeight + 2 * root.innerY
        x: (root.width - width) / 2
        y: root.topSpace
        radius: Theme.radius.xxxl
        startAlpha: 0.96
        endAlpha: 0.78
        shadowColor: root.shadowColor
        shadowBlur: 36
        shadowSpread: 2
        shadowOffsetY: 18

        ColumnLayout {
            id: column
            x: root.innerX
            y: root.innerY
            width: parent.width - 2 * root.innerX
            spacing: 0

            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 92
                implicitHeight: 92
                scale: root.badgeScale
                BoxShadow {
                    anchors.fill: parent
                    color: root.badgeGlow
                    blurRadius: 30
                    spreadRadius: 4
                    radius: width / 2
                }
                Rectangle {
                    id: badgeShape
                    anchors.fill: parent
                    radius: width / 2
                    visible: false
                }
                LinearGradient {
                    anchors.fill: parent
                    source: badgeShape
                    start: Qt.point(0, 0)
                    end: Qt.point(width, height)
                    gradient: Gradient {
                        GradientStop { position: 0; color: root.badgeFrom }
                        GradientStop { position: 1; color: root.badgeTo }
                    }
                }
                Icon {
                    anchors.centerIn: parent
                    name: root.badgeIcon
                    size: 42
                    color: root.badgeIconColor
                }
            }

            StyledText {
                objectName: "waitingTitle"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.xxl
                text: root.title
                textStyle: Theme.type.titleLarge
                weight: 800
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            Item {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.mNudge
                implicitHeight: messageText.implicitHeight
                StyledText {
                    id: messageText
                    objectName: "waitingMessage"
                    width: parent.width
                    text: root.message
                    textStyle: Theme.type.bodyLarge
                    lineHeightFactor: 1.45
                    color: Theme.colors.onSurfaceVariant
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    // Only a change of text animates: it fades in, rising from 8 % of its height.
                    onTextChanged: arrival.restart()
                    ParallelAnimation {
                        id: arrival
                        NumberAnimation { target: messageText; property: "opacity"; from: 0; to: 1; duration: 300 }
                        NumberAnimation {
                            target: messageText; property: "y"; from: messageText.height * 0.08; to: 0; duration: 300
                            easing.type: Easing.OutCubic
                        }
                    }
                }
            }

            Row {
                objectName: "waitingDots"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 22
                spacing: Theme.spacing.mNudge
                Repeater {
                    model: root.dotColors
                    WaitingPulseDot {
                        required property var modelData
                        required property int index
                        color: modelData
                        delay: index * 150
                    }
                }
            }

            // One line when the pills fit side by side, else one centred pill per line.
            Grid {
                objectName: "waitingPills"
                readonly property real lineWidth: {
                    let w = 0
                    for (let i = 0; i < pillRepeater.count; ++i) {
                        const pill = pillRepeater.itemAt(i)
                        if (pill)
                            w += pill.implicitWidth
                    }
                    return w + Math.max(0, pillRepeater.count - 1) * columnSpacing
                }
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: root.pills.length > 0 ? Theme.spacing.xl : 0
                columns: lineWidth <= column.width ? Math.max(1, pillRepeater.count) : 1
                columnSpacing: Theme.spacing.s
                rowSpacing: Theme.spacing.s
                horizontalItemAlignment: Grid.AlignHCenter
                visible: root.pills.length > 0
                Repeater {
                    id: pillRepeater
                    model: root.pills
                    WaitingStatusPill {
                        required property var modelData
                        icon: modelData.icon
                        label: modelData.label
                        accent: modelData.color
                    }
                }
            }
        }
    }
}
