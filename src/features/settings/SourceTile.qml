// One source of the settings' list: its state, name and kind, the last synchronisation (or the
// step of the one running), the period and the counts; a menu of its actions, replaced by a
// spinner while it synchronises. Swiped from the end towards the start it asks for its removal.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

SwipeDelegate {
    id: tile
    required property string sourceId
    required property var source
    required property string name
    required property bool isXtream
    required property bool isActive
    required property string statusLine
    required property bool showsSyncStatus
    required property string periodLine
    required property string countsLine
    required property bool syncing
    required property string removalTitle
    required property string removalMessage
    // An action of the menu: "info", "sync", "edit" or "toggle".
    signal actionChosen(string action)
    // The row's removal is to be confirmed (swiped: by a swipe, else from the menu).
    signal removalAsked(Item tile, bool swiped)

    objectName: "sourceTile_" + sourceId
    padding: 0
    leftPadding: Theme.spacing.s
    rightPadding: 0
    topPadding: Theme.spacing.m
    bottomPadding: Theme.spacing.m
    // The menu button takes the focus; the row itself only swipes.
    focusPolicy: Qt.NoFocus
    hoverEnabled: true

    swipe.onCompleted: removalAsked(tile, true)

    swipe.right: Rectangle {
        objectName: "sourceDeleteBackground"
        width: parent.width
        height: parent.height
        color: Theme.colors.danger
        Icon {
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing.xxl
            anchors.verticalCenter: parent.verticalCenter
            name: "delete"
            color: Theme.colors.onDanger
        }
    }

    background: Rectangle {
        color: tile.hovered ? Theme.alpha(Theme.colors.onSurface, 0.04) : Theme.colors.background
    }

    contentItem: RowLayout {
        spacing: Theme.spacing.l

        Icon {
            objectName: "sourceStateIcon"
            Layout.alignment: Qt.AlignVCenter
            name: tile.isActive ? "check_circle" : "cancel"
            color: tile.isActive ? Theme.colors.success : Theme.colors.onSurfaceVariant
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: Theme.spacing.xxs

            // The name as wide as it is, elided when the row is short, the badge right after it.
            // Placed by hand: a layout would size the name from the row and the row from the name.
            Item {
                id: titleRow
                Layout.fillWidth: true
                implicitHeight: Math.max(nameText.implicitHeight, badgeBox.visible ? badgeBox.height : 0)
                StyledText {
                    id: nameText
                    objectName: "sourceName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, Math.min(implicitWidth, titleRow.width - (badgeBox.visible ? badgeBox.width + Theme.spacing.s : 0)))
                    text: tile.name
                    textStyle: Theme.type.titleMedium
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: badgeBox
                    objectName: "sourceXtreamBadge"
                    visible: tile.isXtream
                    x: nameText.width + Theme.spacing.s
                    anchors.verticalCenter: parent.verticalCenter
                    width: badge.implicitWidth + 2 * Theme.spacing.sNudge
                    height: badge.implicitHeight + Theme.spacing.xxs * 2
                    radius: Theme.radius.xs
                    color: Theme.alpha(Theme.colors.info, 0.18)
                    StyledText {
                        id: badge
                        anchors.centerIn: parent
                        text: L10n.sourceListXtreamBadge
                        textStyle: Theme.type.labelSmall
                        font.weight: Font.Bold
                        color: Theme.colors.info
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.s
                BusySpinner {
                    objectName: "sourceSyncSpinner"
                    visible: tile.showsSyncStatus
                    Layout.preferredWidth: Theme.sizes.iconSmall - Theme.spacing.xs
                    Layout.preferredHeight: Theme.sizes.iconSmall - Theme.spacing.xs
                }
                StyledText {
                    objectName: "sourceStatusLine"
                    Layout.fillWidth: true
                    text: tile.statusLine
                    textStyle: Theme.type.bodyMedium
                    color: tile.showsSyncStatus ? Theme.colors.primary : Theme.colors.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }
            StyledText {
                objectName: "sourcePeriodLine"
                Layout.fillWidth: true
                text: tile.periodLine
                textStyle: Theme.type.bodySmall
                color: Theme.colors.onSurfaceVariant
                elide: Text.ElideRight
            }
            StyledText {
                objectName: "sourceCountsLine"
                Layout.fillWidth: true
                visible: tile.countsLine !== ""
                text: tile.countsLine
                textStyle: Theme.type.bodySmall
                color: Theme.colors.onSurfaceVariant
                elide: Text.ElideRight
            }
        }

        Item {
            Layout.preferredWidth: Theme.sizes.touchTarget
            Layout.preferredHeight: Theme.sizes.touchTarget
            Layout.alignment: Qt.AlignVCenter
            BusySpinner {
                objectName: "sourceSyncBusy"
                anchors.centerIn: parent
                visible: tile.syncing
                width: Theme.sizes.iconMedium
                height: Theme.sizes.iconMedium
            }
            AppIconButton {
                id: menuButton
                objectName: "sourceMenuButton"
                anchors.centerIn: parent
                visible: !tile.syncing
                iconName: "more_vert"
                Accessible.name: L10n.sourceListActions
                onClicked: menu.popup(menuButton, menuButton.width - menu.width, menuButton.height)
            }
        }
    }

    AppMenu {
        id: menu
        objectName: "sourceMenu"
        onChosen: key => key === "delete" ? tile.removalAsked(tile, false) : tile.actionChosen(key)
        AppMenuItem {
            objectName: "sourceMenuInfo"
            iconName: "info_outline"
            text: L10n.sourceListInfo
            actionKey: "info"
        }
        AppMenuItem {
            objectName: "sourceMenuSync"
            iconName: "sync"
            text: L10n.sourceListSync
            actionKey: "sync"
        }
        AppMenuItem {
            objectName: "sourceMenuEdit"
            iconName: "edit"
            text: L10n.sourceListEdit
            actionKey: "edit"
        }
        AppMenuItem {
            objectName: "sourceMenuToggle"
            iconName: tile.isActive ? "pause_circle_outline" : "play_circle_outline"
            text: tile.isActive ? L10n.sourceListDisable : L10n.sourceListEnable
            actionKey: "toggle"
        }
        AppMenuItem {
            objectName: "sourceMenuDelete"
            iconName: "delete_outline"
            text: L10n.sourceListDelete
            textColor: Theme.colors.danger
            actionKey: "delete"
        }
    }
}
