// The actions of one profile in the television layout: edit (focused first), move up, move down
// and delete, each shown only where it applies (a move needs a neighbour, a deletion a second
// profile). A chosen action closes the dialog before it runs.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Dialog {
    id: dialog
    objectName: "tvProfileActionsDialog"
    property var profile: null
    property int position: 0
    property int total: 0
    signal editChosen()
    signal deleteChosen()
    signal moveChosen(int from, int to)

    function openFor(shownProfile, index, count) {
        profile = shownProfile
        position = index
        total = count
        open()
    }
    // Closes first; the action runs once the dialog is gone.
    function choose(action) {
        pending = action
        close()
    }
    property var pending: null
    onClosed: {
        const action = pending
        pending = null
        if (action)
            action()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(360 + 2 * padding, (parent ? parent.width : 0) - 2 * Theme.spacing.l)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: Theme.spacing.xxl
    topPadding: Theme.spacing.l

    background: Rectangle {
        radius: Theme.radius.xxl
        color: Theme.colors.surfaceContainerHigh
    }
    header: RowLayout {
        spacing: Theme.spacing.m
        Item { Layout.preferredWidth: Theme.spacing.xxl - 12 }
        ProfileAvatarWidget {
            Layout.topMargin: Theme.spacing.xxl
            avatarValue: dialog.profile ? dialog.profile.avatarUrl : null
            name: dialog.profile ? dialog.profile.name : ""
            size: 36
        }
        StyledText {
            objectName: "tvProfileActionsName"
            Layout.topMargin: Theme.spacing.xxl
            Layout.fillWidth: true
            text: dialog.profile ? dialog.profile.name : ""
            textStyle: Theme.type.headlineSmall
            elide: Text.ElideRight
        }
    }

    component ActionTile: TvFocusable {
        id: tile
        property string icon
        property string label
        property color tone: Theme.colors.onSurface
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing.xxs
        Layout.bottomMargin: Theme.spacing.xxs
        implicitHeight: 48
        borderRadius: Theme.radius.m
        Rectangle {
            anchors.fill: parent
            radius: Theme.radius.m
            color: tile.isFocused ? Theme.alpha(Theme.colors.onSurface, 0.08) : "transparent"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.spacing.m
                anchors.rightMargin: Theme.spacing.m
                spacing: Theme.spacing.l
                Icon {
                    name: tile.icon
                    color: tile.tone
                }
                StyledText {
                    Layout.fillWidth: true
                    text: tile.label
                    color: tile.tone
                }
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0
        TvFocus.scope: true
        ActionTile {
            objectName: "tvProfileActionEdit"
            icon: "edit_outlined"
            label: L10n.profilesEditTitle
            autofocus: dialog.visible
            onTap: dialog.choose(() => dialog.editChosen())
        }
        ActionTile {
            objectName: "tvProfileActionUp"
            visible: dialog.position >= 1
            icon: "arrow_upward"
            label: L10n.profilesMoveUp
            onTap: dialog.choose(() => dialog.moveChosen(dialog.position, dialog.position - 1))
        }
        ActionTile {
            objectName: "tvProfileActionDown"
            visible: dialog.position < dialog.total - 1
            icon: "arrow_downward"
            label: L10n.profilesMoveDown
            onTap: dialog.choose(() => dialog.moveChosen(dialog.position, dialog.position + 1))
        }
        ActionTile {
            objectName: "tvProfileActionDelete"
            visible: dialog.total >= 2
            icon: "delete_outlined"
            label: L10n.profilesDeleteTitle
            tone: Theme.colors.danger
            onTap: dialog.choose(() => dialog.deleteChosen())
        }
    }
    footer: RowLayout {
        Item { Layout.fillWidth: true }
        TvFocusable {
            objectName: "tvProfileActionsCancel"
            Layout.rightMargin: Theme.spacing.xxl
            Layout.bottomMargin: Theme.spacing.l
            borderRadius: Theme.radius.xl
            onTap: dialog.close()
            StyledText {
                padding: Theme.spacing.m
                leftPadding: Theme.spacing.l
                rightPadding: Theme.spacing.l
                text: L10n.profilesCancel
                color: Theme.colors.primary
            }
        }
    }
}
