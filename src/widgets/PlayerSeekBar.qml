// The player's seek bar over milliseconds, with the times below it. With `previewWhileDragging`
// (replays, which seek by opening a new address) a drag only moves the shown position and the
// release seeks once; otherwise every move seeks at once.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

ColumnLayout {
    id: bar
    property real position: 0  // milliseconds
    property real duration: 0  // milliseconds, 0 while unknown
    property bool previewWhileDragging: false
    signal seekRequested(real value)

    // The dragged position of a preview, or -1.
    property real dragPositionMs: -1
    readonly property real shownPosition: dragPositionMs >= 0 ? Math.round(dragPositionMs) : position
    readonly property real _length: Math.floor(duration)

    function formatTime(ms) {
        const total = Math.max(0, Math.floor(ms / 1000))
        const h = Math.floor(total / 3600), m = Math.floor(total / 60) % 60, s = total % 60
        const mmss = String(m).padStart(2, "0") + ":" + String(s).padStart(2, "0")
        return h >= 1 ? h + ":" + mmss : mmss
    }

    spacing: 4

    Slider {
        id: slider
        objectName: "playerSeekBar"
        Layout.fillWidth: true
        from: 0
        to: bar._length >= 1 ? bar._length : 1
        value: bar._length >= 1 ? Math.max(0, Math.min(Math.floor(bar.shownPosition), bar._length)) : 0
        Accessible.name: L10n.replaySeekBarLabel(bar.formatTime(bar.shownPosition), bar.formatTime(bar._length))
        onMoved: {
            if (bar.previewWhileDragging)
                bar.dragPositionMs = value
            else
                bar.seekRequested(value)
        }
        onPressedChanged: {
            if (pressed || !bar.previewWhileDragging || bar.dragPositionMs < 0)
                return
            const target = bar.dragPositionMs
            bar.seekRequested(target)
            bar.dragPositionMs = -1
        }

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.3)
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: "#9B59FF"
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.pressed || slider.activeFocus ? 18 : 14
            height: width
            radius: width / 2
            color: "white"
            border.width: slider.activeFocus ? 3 : 0
            border.color: "#4F8CFF"
        }
    }

    StyledText {
        objectName: "playerSeekTimes"
        textStyle: Theme.type.labelLarge
        color: "white"
        text: bar.formatTime(bar.shownPosition) + " / " + bar.formatTime(bar._length)
    }
}
