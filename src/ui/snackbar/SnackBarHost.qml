// The app-wide snack bars: shows what Messenger is asked to show, one at a time, in order.
import QtQuick
import QtQuick.Layouts
import Velto

Item {
    id: host
    implicitHeight: bar.visible ? bar.height + 2 * margin : 0
    readonly property int margin: current ? current.margin : Theme.spacing.m
    property var queue: []
    property var current: null
    // Only a bar with an action takes presses: the others let them through to what lies under
    // them, a sheet's rows included (the host stands above the popups).
    enabled: current !== null && current.action !== ""

    Component.onCompleted: Messenger.attachHost(host)
    Component.onDestruction: Messenger.detachHost(host)

    Connections {
        target: Messenger
        function onSnackBarRequested(id, text, durationMs, actionLabel) {
            host.enqueue({ id: id, text: text, duration: durationMs, action: actionLabel, title: "", icon: "", iconColor: null,
                           margin: Theme.spacing.m })
        }
        function onStyledSnackBarRequested(id, bar) {
            host.enqueue({ id: id, text: bar.text, duration: bar.duration, action: bar.action, title: bar.title,
                           icon: bar.icon, iconColor: bar.iconColor, margin: bar.margin })
        }
        function onHideRequested() { host.dismiss() }
    }

    function enqueue(bar) {
        queue.push(bar)
        if (!current)
            next()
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
        anchors.bottomMargin: host.margin
        width: Math.min(parent.width - 2 * host.margin, Theme.sizes.wideColumnWidth)
        height: content.implicitHeight + 2 * Theme.spacing.lNudge
        radius: Theme.radius.s
        color: Theme.colors.inverseSurface

        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: Theme.spacing.l
            anchors.rightMargin: Theme.spacing.s
            spacing: Theme.spacing.s
            Icon {
                objectName: "snackBarIcon"
                visible: host.current !== null && host.current.icon !== ""
                Layout.rightMargin: Theme.spacing.xs
                name: host.current ? host.current.icon : ""
                size: Theme.sizes.iconMedium
                color: host.current && host.current.iconColor ? host.current.iconColor : Theme.colors.inverseOnSurface
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.xxs
                Text {
                    objectName: "snackBarTitle"
                    visible: text !== ""
                    Layout.fillWidth: true
                    text: host.current ? host.current.title : ""
                    color: Theme.colors.inverseOnSurface
                    font.pixelSize: Theme.type.bodyMedium.size
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "snackBarText"
                    Layout.fillWidth: true
                    text: host.current ? host.current.text : ""
                    color: Theme.colors.inverseOnSurface
                    font.pixelSize: host.current && host.current.title !== "" ? Theme.type.bodySmall.size : Theme.type.bodyMedium.size
                    wrapMode: Text.Wrap
                }
            }
            Text {
                visible: host.current !== null && host.current.action !== ""
                text: host.current ? host.current.action : ""
                color: Theme.colors.inversePrimary
                font.pixelSize: Theme.type.bodyMedium.size
                font.weight: Font.DemiBold
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -Theme.spacing.s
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
