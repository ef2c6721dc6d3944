// The watched mark of a title: an outlined check circle, a green filled one once the title (every
// episode of a series) counts as watched. A press flips it and tells how it went in a snack bar.
import QtQuick
import Velto

AnimatedOutlinedActionButton {
    id: button
    objectName: "detailWatched"
    required property DetailActionsController actions
    readonly property bool watched: actions.watched

    label: watched ? L10n.detailMarkUnwatched : L10n.detailMarkWatched
    action: () => actions.toggleWatched()

    Connections {
        target: button.actions
        function onWatchedDone(wasWatched) {
            Messenger.show(wasWatched ? L10n.detailMarkedUnwatched : L10n.detailMarkedWatched, 2000)
        }
        function onWatchedFailed(wasWatched) {
            Messenger.show(wasWatched ? L10n.detailMarkUnwatchedFailed : L10n.detailMarkWatchedFailed)
        }
    }

    Icon {
        objectName: button.watched ? "watchedFilled" : "watchedOutlined"
        anchors.centerIn: parent
        name: button.watched ? "check_circle" : "check_circle_outline"
        color: button.watched ? Theme.colors.success : Theme.colors.onSurface
    }
}
