// The app-wide snack bars: shows what Messenger is asked to show, one at a time, in order.
import QtQuick
import QtQuick.Layouts
import Velto

Item {
    id: host
    implicitHeight: bar.visible ? bar.height + 24 : 0
    property var queue: []
    property var current: null

    Component.onCompleted: Messenger.attachHost(host)
    Component.onDestruction: Messenger.detachHost(host)

    Connections {
        target: Messenger
        function onSnackBarRequested(id, text, durationMs, actionLabel) {
            host.queue.push({ id: id, text: text, duration: durationMs, action: actionLabel })
            if (!host.current)
                host.next()
        }
        function onHideRequested() { host.dismiss() }
    }

    function next() {
        current = queue.length > 0 ? queue.shift() : null
        if (current) {
            timer.interval = current.duration
            timer.restart()
        }
    }
    function dismiss() {
        timer.stop()
        next()
    }

    Timer {
        id: timer
        onTriggered: host.dismiss()
    }

    Rectangle {
        id: bar
        objectName: "snackBar"
        visible: host.current !== null
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        width: Math.min(parent.width - 24, 640)
        height: content.implicitHeight + 28
        radius: 8
        color: Theme.colors.inverseSurface

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 8
            Text {
                objectName: "snackBarText"
                Layout.fillWidth: true
                text: host.current ? host.current.text : ""
                color: Theme.colors.inverseOnSurface
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            Text {
                visible: host.current !== null && host.current.action !== ""
                text: host.current ? host.current.action : ""
                color: Theme.colors.inversePrimary
                font.pixelSize: 14
                font.weight: Font.DemiBold
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        Messenger.triggerAction(host.current.id)
                        host.dismiss()
                    }
                }
            }
        }
    }
}
