// The flight of a shared element over the whole window: a picture of the departed item (a
// poster) glides from where it was to where its counterpart on the new page lies (the detail
// page's backdrop) in 300 ms, and fades as it lands over it.
import QtQuick
import Velto

Item {
    id: flight
    objectName: "sharedElementFlight"
    readonly property bool flying: glide.running
    // The tag of the last flight, where it started and where it landed, in the flight's
    // coordinates.
    property string tag
    property rect startedAt
    property rect landedAt

    property Item target: null

    ShaderEffectSource {
        id: picture
        objectName: "sharedElementPicture"
        visible: false
        live: false
        smooth: true
    }

    Connections {
        target: SharedElements
        function onArrived(source, target, tag) { flight.start(source, target, tag) }
    }

    function start(source, target, tag) {
        flight.tag = tag
        const from = source.mapToItem(flight, 0, 0, source.width, source.height)
        startedAt = from
        glide.stop()
        picture.sourceItem = source
        picture.scheduleUpdate()
        picture.x = from.x
        picture.y = from.y
        picture.width = from.width
        picture.height = from.height
        picture.opacity = 1
        picture.visible = true
        flight.target = target
        // The new page places its items in the frame to come.
        Qt.callLater(flight.launch)
    }
    function launch() {
        if (!target) {
            picture.visible = false
            return
        }
        const to = target.mapToItem(flight, 0, 0, target.width, target.height)
        landedAt = to
        toX.to = to.x
        toY.to = to.y
        toWidth.to = to.width
        toHeight.to = to.height
        glide.restart()
    }

    ParallelAnimation {
        id: glide
        NumberAnimation { id: toX; target: picture; property: "x"; duration: 300; easing.type: Easing.InOutCubic }
        NumberAnimation { id: toY; target: picture; property: "y"; duration: 300; easing.type: Easing.InOutCubic }
        NumberAnimation { id: toWidth; target: picture; property: "width"; duration: 300; easing.type: Easing.InOutCubic }
        NumberAnimation { id: toHeight; target: picture; property: "height"; duration: 300; easing.type: Easing.InOutCubic }
        SequentialAnimation {
            PauseAnimation { duration: 180 }
            NumberAnimation { target: picture; property: "opacity"; to: 0; duration: 120 }
        }
        onFinished: {
            picture.visible = false
            picture.sourceItem = null
        }
    }
}
