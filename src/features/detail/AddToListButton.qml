// Opens the add-to-list sheet of the page's own title.
import QtQuick
import Velto

AnimatedOutlinedActionButton {
    id: button
    objectName: "detailAddToList"
    property string channelId

    label: L10n.detailAddToList
    action: () => Sheets.open(button, "features/detail/AddToListSheet.qml", {channelId: button.channelId})

    Icon {
        anchors.centerIn: parent
        name: "playlist_add"
        color: Theme.colors.onSurface
    }
}
