// The account's profiles to reorder, edit and delete, opened by "Manage profiles" of the profile
// choice. Below the television width the rows are dragged by their handle and carry an edit and a
// delete button; in the television layout each row opens a dialog of its actions, which also
// moves it up or down. A locked profile asks its PIN before an edit or a deletion, and a deletion
// asks for a confirmation. `changed` tells of a saved edit or deletion.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

BottomSheet {
    id: sheet
    objectName: "manageProfilesSheet"
    // A popup has no window of its own to ask: the overlay it sits in is as large as the window.
    readonly property bool tvLayout: parent ? Responsive.tvLayout(parent.width, parent.height) : false
    readonly property alias controller: controller
    signal changed()
    // The profile just moved in the television layout: its row, made anew, takes the focus back.
    property string focusProfileId

    color: Theme.colors.surfaceContainer
    cornerRadius: Theme.radius.l
    topSpace: Theme.spacing.s
    bottomSpace: Theme.spacing.s

    ManageProfilesController {
        id: controller
        onPinRequested: (action, profile) => pinDialog.askFor(action, profile)
        onEditRequested: profile => sheet.openEditDialog(profile)
        onDeleteConfirmRequested: profile => deleteDialog.askFor(profile)
        onProfilesChanged: sheet.changed()
        onFailed: message => Messenger.show(message)
    }

    function subtitleOf(profile) {
        return profile.hasPin ? L10n.profilesProtected : profile.isKids ? L10n.profilesKids : ""
    }

    function openEditDialog(profile) {
        const dialog = editDialog.createObject(sheet.contentItem, {profile: profile})
        dialog.finished.connect((result) => {
            dialog.destroy()
            if (result === true && sheet.opened)
                controller.edited()
        })
        dialog.open()
    }

    Component {
        id: editDialog
        EditProfileDialog {}
    }

    ProfilePinDialog {
        id: pinDialog
        property int action: ManageProfilesController.Edit
        function askFor(wanted, profile) {
            action = wanted
            ask(profile)
        }
        onFinished: result => {
            if (result === true && sheet.opened)
                controller.unlocked(action, profile.id)
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "profileDeleteDialog"
        property string profileId
        function askFor(profile) {
            profileId = profile.id
            messageText = L10n.profilesDeleteMessage(profile.name)
            ask()
        }
        titleText: L10n.profilesDeleteTitle
        cancelText: L10n.profilesCancel
        confirmText: L10n.profilesDelete
        onFinished: answer => {
            if (answer === true && sheet.opened)
                controller.remove(profileId)
        }
    }

    TvProfileActionsDialog {
        id: actionsDialog
        onEditChosen: controller.request(ManageProfilesController.Edit, position)
        onDeleteChosen: controller.request(ManageProfilesController.Delete, position)
        onMoveChosen: (from, to) => {
            sheet.focusProfileId = profile.id
            controller.move(from, to)
        }
    }

    // The title, and the signed-in e-mail at the row's end (elided in the middle when long).
    Item {
        objectName: "manageProfilesHeader"
        Layout.fillWidth: true
        Layout.margins: Theme.spacing.l
        implicitHeight: Math.max(title.implicitHeight, email.visible ? email.implicitHeight : 0)
        StyledText {
            id: title
            objectName: "manageProfilesTitle"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.profilesManage
            textStyle: Theme.type.titleMedium
            font.weight: Font.Bold
        }
        StyledText {
            id: email
            objectName: "manageProfilesEmail"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, parent.width - title.width - Theme.spacing.m))
            visible: controller.email !== ""
            text: controller.email
            textStyle: Theme.type.bodySmall
            color: Theme.colors.onSurfaceVariant
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideMiddle
        }
    }

    BusySpinner {
        objectName: "manageProfilesLoading"
        Layout.alignment: Qt.AlignHCenter
        Layout.margins: Theme.spacing.xxxl
        visible: controller.listState === ManageProfilesController.Loading
        width: 32
        height: 32
    }
    StyledText {
        objectName: "manageProfilesError"
        Layout.margins: Theme.spacing.l
        visible: controller.listState === ManageProfilesController.Failed
        text: L10n.profilesLoadFailed
    }

    // Outside the television layout: rows dragged by their handle.
    ReorderList {
        id: dragList
        objectName: "manageProfilesList"
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
        visible: !sheet.tvLayout && controller.listState === ManageProfilesController.Loaded
        fitsRows: true
        rowHeight: 64
        model: controller.profiles
        onMoved: (from, to) => controller.reorder(from, to)
        delegate: ReorderRow {
            id: row
            required property var modelData
            objectName: "manageProfileRow_" + modelData.id
            raisedColor: Theme.colors.surfaceContainerHigh

            TapHandler {
                onTapped: controller.request(ManageProfilesController.Edit, row.index)
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.spacing.l
                anchors.rightMargin: Theme.spacing.s
                spacing: Theme.spacing.l
                ProfileAvatarWidget {
                    avatarValue: row.modelData.avatarUrl
                    name: row.modelData.name
                    size: 40
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacing.xxs
                    StyledText {
                        objectName: "manageProfileName"
                        Layout.fillWidth: true
                        text: row.modelData.name
                        textStyle: Theme.type.bodyLarge
                        elide: Text.ElideRight
                    }
                    StyledText {
                        objectName: "manageProfileSubtitle"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: sheet.subtitleOf(row.modelData)
                        textStyle: Theme.type.bodySmall
                        color: Theme.colors.onSurfaceVariant
                    }
                }
                ReorderHandle {
                    objectName: "manageProfileHandle_" + row.modelData.id
                    reorderRow: row
                    visible: controller.count >= 2
                    Layout.preferredWidth: 40
                    Layout.fillHeight: true
                    iconColor: Theme.colors.muted
                }
                AppIconButton {
                    objectName: "manageProfileEdit_" + row.modelData.id
                    iconName: "edit_outlined"
                    Accessible.name: L10n.profilesEditTitle
                    onClicked: controller.request(ManageProfilesController.Edit, row.index)
                }
                AppIconButton {
                    objectName: "manageProfileDelete_" + row.modelData.id
                    visible: controller.count >= 2
                    iconName: "delete_outline"
                    iconColor: Theme.colors.danger
                    Accessible.name: L10n.profilesDeleteTitle
                    onClicked: controller.request(ManageProfilesController.Delete, row.index)
                }
            }
        }
    }

    // The television layout: a focus frame per row, each opening its actions.
    StyledText {
        Layout.leftMargin: Theme.spacing.xl
        Layout.rightMargin: Theme.spacing.xl
        Layout.bottomMargin: Theme.spacing.s
        visible: tvColumn.visible
        text: L10n.profilesSelectToManage
        textStyle: Theme.type.bodySmall
        color: Theme.colors.onSurfaceVariant
    }
    ColumnLayout {
        id: tvColumn
        objectName: "manageProfilesTvList"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacing.l
        Layout.rightMargin: Theme.spacing.l
        visible: sheet.tvLayout && controller.listState === ManageProfilesController.Loaded
        spacing: Theme.spacing.xs
        TvFocus.scope: true
        Repeater {
            model: tvColumn.visible ? controller.profiles : []
            TvFocusable {
                id: tvRow
                required property var modelData
                required property int index
                objectName: "manageProfileTvRow_" + modelData.id
                Layout.fillWidth: true
                implicitHeight: 60
                borderRadius: Theme.radius.m
                autofocus: index === 0 && sheet.focusProfileId === ""
                onTap: actionsDialog.openFor(modelData, index, controller.count)
                Component.onCompleted: {
                    if (modelData.id === sheet.focusProfileId)
                        Qt.callLater(() => {
                            if (tvRow)
                                tvRow.forceActiveFocus(Qt.TabFocusReason)
                        })
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: Theme.spacing.m
                    anchors.rightMargin: Theme.spacing.m
                    spacing: Theme.spacing.l
                    ProfileAvatarWidget {
                        avatarValue: tvRow.modelData.avatarUrl
                        name: tvRow.modelData.name
                        size: 40
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacing.xxs
                        StyledText {
                            Layout.fillWidth: true
                            text: tvRow.modelData.name
                            textStyle: Theme.type.bodyLarge
                            elide: Text.ElideRight
                        }
                        StyledText {
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: sheet.subtitleOf(tvRow.modelData)
                            textStyle: Theme.type.bodySmall
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                    Icon {
                        name: "chevron_right"
                        color: Theme.colors.muted
                    }
                }
            }
        }
    }

    AppDivider {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing.s
    }
    TvFocusable {
        id: logout
        objectName: "manageProfilesLogout"
        Layout.fillWidth: true
        implicitHeight: 56
        customLook: !sheet.tvLayout
        onTap: {
            sheet.close()
            controller.logout()
        }
        Rectangle {
            anchors.fill: parent
            color: logoutHover.hovered ? Theme.alpha(Theme.colors.danger, 0.08) : "transparent"
            HoverHandler { id: logoutHover }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.spacing.l
                spacing: Theme.spacing.l
                Icon {
                    name: "logout"
                    color: Theme.colors.danger
                }
                StyledText {
                    Layout.fillWidth: true
                    text: L10n.profilesLogOut
                    color: Theme.colors.danger
                }
            }
        }
    }
}
