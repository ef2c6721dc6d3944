// The download of a movie: "Download", then, while the transfer runs, a ring of its progress
// (empty until the size is known) with a close button in its centre that cancels it, then the
// green "Downloaded", which cannot be pressed. A download that failed offers "Download" again.
// The focus moves between the button and the ring's close button as one replaces the other.
import QtQuick
import QtQuick.Shapes
import Velto

FocusScope {
    id: root
    objectName: "detailDownload"
    required property DetailActionsController actions
    property real size: Theme.sizes.button
    property var pageScroller: null

    readonly property bool running: actions.download === DetailActionsController.Downloading
    readonly property bool downloaded: actions.download === DetailActionsController.Downloaded

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    // A control that hides keeps the focus in this scope; once the change settled, the one shown
    // takes it, showing it as the keys would.
    onRunningChanged: Qt.callLater(() => {
        if (root.activeFocus)
            (root.running ? cancel : outlined).forceActiveFocus(Qt.TabFocusReason)
    })

    Item {
        id: ring
        objectName: "detailDownloadRing"
        visible: root.running
        // Within this scope the focus follows whichever control shows.
        focus: root.running
        anchors.centerIn: parent
        width: root.size * 0.75
        height: width
        readonly property real stroke: 2
        readonly property real progress: root.actions.downloadProgress

        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: Theme.alpha(Theme.colors.primary, 0.2)
                strokeWidth: ring.stroke
                fillColor: "transparent"
                PathAngleArc {
                    centerX: ring.width / 2
                    centerY: ring.height / 2
                    radiusX: ring.width / 2 - ring.stroke / 2
                    radiusY: radiusX
                    startAngle: 0
                    sweepAngle: 360
                }
            }
        }
        Shape {
            anchors.fill: parent
            visible: ring.progress > 0
            ShapePath {
                strokeColor: Theme.colors.primary
                strokeWidth: ring.stroke
                fillColor: "transparent"
                PathAngleArc {
                    centerX: ring.width / 2
                    centerY: ring.height / 2
                    radiusX: ring.width / 2 - ring.stroke / 2
                    radiusY: radiusX
                    startAngle: -90
                    sweepAngle: 360 * Math.min(1, ring.progress)
                }
            }
        }
    }

    AppIconButton {
        id: cancel
        objectName: "detailDownloadCancel"
        visible: root.running
        anchors.centerIn: parent
        width: ring.width
        height: ring.height
        iconName: "close"
        iconSize: 16
        Accessible.name: L10n.downloadsCancel
        onClicked: root.actions.cancelDownload()
    }

    AnimatedOutlinedActionButton {
        id: outlined
        objectName: "detailDownloadButton"
        visible: !root.running
        focus: !root.running
        anchors.fill: parent
        size: root.size
        pageScroller: root.pageScroller
        label: root.downloaded ? L10n.detailDownloaded : L10n.detailDownload
        action: root.downloaded ? null : () => root.actions.startDownload()
        Icon {
            anchors.centerIn: parent
            name: root.downloaded ? "download_done" : "download"
            color: root.downloaded ? Theme.colors.success : Theme.colors.onSurface
        }
    }
}
