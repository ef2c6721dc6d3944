// The favourite mark of a title: an outlined heart that turns into a red filled one (a 200 ms
// cross-fade) as the profile's favourite set follows the backend's answer to a press.
import QtQuick
import Velto

AnimatedOutlinedActionButton {
    id: button
    objectName: "detailFavorite"
    required property DetailActionsController actions
    readonly property bool favorite: actions.favorite

    label: favorite ? L10n.detailRemoveFromFavorites : L10n.detailAddToFavorites
    action: () => actions.toggleFavorite()

    Icon {
        objectName: "favoriteFilled"
        anchors.centerIn: parent
        name: "favorite"
        color: Theme.colors.danger
        opacity: button.favorite ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
    }
    Icon {
        objectName: "favoriteOutlined"
        anchors.centerIn: parent
        name: "favorite_border"
        color: Theme.colors.onSurface
        opacity: button.favorite ? 0 : 1
        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
    }
}
