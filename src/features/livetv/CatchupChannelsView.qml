// The Replay mode of the Live tab; until the catch-up browser comes, its name only.
import QtQuick
import Velto

Item {
    objectName: "catchupChannelsView"
    EmptyState {
        anchors.fill: parent
        icon: "replay"
        title: L10n.liveModeReplay
    }
}
