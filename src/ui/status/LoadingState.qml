// The shared loading view: a centred card with a breathing orb holding an icon, a title, an
// optional subtitle and three dots that light up in turn. One driver (t from 0 to 1 in 1.8 s,
// then again from 0) moves the orb and the dots; the rest is laid out once.
import QtQuick
import QtQuick.Layouts
import Velto

Item {
    id: root
    property string title
    property string subtitle
    property string icon: "hourglass_empty_rounded"
    property bool compact: false
    // Outer padding: 32 for a whole page, 20 across and 16 down inside lists and sheets.
    property real leftPadding: compact ? Theme.spacing.xl : Theme.spacing.xxxl
    property real rightPadding: compact ? Theme.spacing.xl : Theme.spacing.xxxl
    property real topPadding: compact ? Theme.spacing.l : Theme.spacing.xxxl
    property real bottomPadding: compact ? Theme.spacing.l : Theme.spacing.xxxl

    // The driver; `running` false holds it (tests set `progress` then).
    property real progress: 0
    property bool running: true

    readonly property var palette: [Theme.colors.primary, Theme.colors.secondary, Theme.colors.tertiary]

    implicitWidth: card.maxWidth + leftPadding + rightPadding
    implicitHeight: card.height + topPadding + bottomPadding

    NumberAnimation on progress {
        from: 0
        to: 1
        duration: 1800
        loops: Animation.Infinite
        running: root.running && root.visible
    }

    // The ramp of a dot over its window of t: 0 before, 1 after, linear in between.
    function pulse(begin, end) {
        return Math.max(0, Math.min(1, (progress - begin) / (end - begin)))
    }

    StatusCard {
        id: card
        objectName: "loadingCard"
        readonly property real maxWidth: root.compact ? Theme.sizes.panelWidth : Theme.sizes.widePanelWidth
        readonly property real space: root.compact ? Theme.spacing.xl : 28
        width: Math.max(0, Math.min(maxWidth, root.width - root.leftPadding - root.rightPadding))
        height: column.implicitHeight + 2 * space
        x: root.leftPadding + (root.width - root.leftPadding - root.rightPadding - width) / 2
        y: root.topPadding + Math.max(0, (root.height - root.topPadding - root.bottomPadding - height) / 2)
        radius: root.compact ? Theme.radius.xxl : 30
        shadowColor: Theme.alpha(root.palette[0], 0.16)
        shadowBlur: root.compact ? 26 : 36
        shadowSpread: 1
        shadowOffsetY: 18

        ColumnLayout {
            id: column
            x: card.space
            y: card.space
            width: card.width - 2 * card.space
            spacing: 0

            Item {
                id: orb
                objectName: "loadingOrb"
                readonly property real diameter: root.compact ? 72 : 92
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: diameter
                implicitHeight: diameter
                scale: 0.96 + 0.08 * (Math.sin(2 * Math.PI * root.progress) + 1) / 2

                BoxShadow {
                    anchors.fill: parent
                    color: Theme.alpha(root.palette[0], 0.28)
                    blurRadius: root.compact ? 20 : 30
                    spreadRadius: root.compact ? 2 : 4
                    radius: orb.diameter / 2
                }
                // A vertical gradient turned by 45 degrees runs from the top-left to the bottom-right.
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    rotation: -45
                    gradient: Gradient {
                        GradientStop { position: 0; color: Theme.alpha(root.palette[0], 0.96) }
                        GradientStop { position: 1; color: Theme.alpha(root.palette[1], 0.92) }
                    }
                }
                Icon {
                    anchors.centerIn: parent
                    name: root.icon
                    size: root.compact ? 30 : 42
                    color: Theme.colors.onPrimary
                }
            }

            StyledText {
                objectName: "loadingTitle"
                Layout.fillWidth: true
                Layout.topMargin: root.compact ? 18 : Theme.spacing.xxl
                text: root.title
                textStyle: Theme.type.titleLarge
                weight: 800
                letterSpacing: -0.3
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            StyledText {
                objectName: "loadingSubtitle"
                visible: root.subtitle !== ""
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacing.mNudge
                text: root.subtitle
                textStyle: Theme.type.bodyLarge
                lineHeightFactor: 1.45
                color: Theme.colors.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            Row {
                objectName: "loadingDots"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: root.compact ? 18 : 22
                spacing: Theme.spacing.mNudge
                Repeater {
                    model: [[0.0, 0.7], [0.15, 0.85], [0.3, 1.0]]
                    Rectangle {
                        required property var modelData
                        required property int index
                        readonly property real value: root.pulse(modelData[0], modelData[1])
                        objectName: "loadingDot" + (index + 1)
                        width: root.compact ? 10 : 12
                        height: width
                        radius: width / 2
                        color: Theme.alpha(root.palette[index], 0.35 + 0.65 * value)
                        scale: 0.8 + 0.3 * value
                    }
                }
            }
        }
    }
}
