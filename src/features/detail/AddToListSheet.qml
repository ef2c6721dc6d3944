// The lists of the profile, each ticked when it holds the title; a tick adds the title to the
// list, an untick takes it out. "Create new list" asks for a name and makes a list that holds
// the title; Create waits while a creation runs, so that a list is never made twice.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

BottomSheet {
    id: sheet
    objectName: "addToListSheet"
    property string channelId
    readonly property alias controller: lists

    color: Theme.colors.surface
    cornerRadius: Theme.radius.xl

    AddToListController {
        id: lists
        channelId: sheet.channelId
        onChangeFailed: error => { if (sheet.opened) Messenger.show(L10n.detailListChangeFailed(error)) }
        onCreated: { if (createDialog.opened) createDialog.close() }
        onCreateFailed: (error, listMade) => {
            if (!createDialog.opened)
                return
            Messenger.show(listMade ? error : L10n.detailCreateListFailed(error))
            if (listMade)
                createDialog.close()
        }
    }

    StyledText {
        objectName: "addToListHeading"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacing.l
        Layout.rightMargin: Theme.spacing.l
        Layout.bottomMargin: Theme.spacing.m
        text: L10n.detailAddToList
        textStyle: Theme.type.titleMedium
        weight: Font.Bold
    }

    LoadingState {
        objectName: "addToListLoading"
        Layout.fillWidth: true
        visible: lists.status === AddToListController.Loading
        title: L10n.loading
        subtitle: L10n.detailAddToList
        icon: "playlist_add"
        compact: true
    }

    StyledText {
        objectName: "addToListError"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacing.l
        Layout.rightMargin: Theme.spacing.l
        visible: lists.status === AddToListController.Error
        text: L10n.detailListsFailed(lists.errorText)
        color: Theme.colors.error
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        objectName: "addToListRows"
        Layout.fillWidth: true
        visible: lists.status === AddToListController.Ready
        spacing: 0

        StyledText {
            objectName: "addToListEmpty"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacing.l
            Layout.rightMargin: Theme.spacing.l
            Layout.bottomMargin: Theme.spacing.s
            visible: lists.listCount === 0
            text: L10n.detailNoLists
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }

        Repeater {
            model: lists.lists
            delegate: ItemDelegate {
                id: listRow
                required property var record
                required property int index
                objectName: "addToListRow_" + index
                readonly property bool ticked: record.ticked
                Layout.fillWidth: true
                leftPadding: Theme.spacing.l
                rightPadding: Theme.spacing.l
                activeFocusOnTab: true
                focus: index === 0
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: lists.setTicked(index, !ticked)
                background: Rectangle {
                    color: listRow.down ? Theme.alpha(Theme.colors.onSurface, 0.08)
                                        : listRow.hovered || listRow.visualFocus ? Theme.alpha(Theme.colors.onSurface, 0.04) : "transparent"
                    FocusRing {
                        target: listRow
                    }
                }
                contentItem: RowLayout {
                    spacing: Theme.spacing.l
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacing.xxs
                        StyledText {
                            Layout.fillWidth: true
                            text: listRow.record.name
                            textStyle: Theme.type.bodyLarge
                            elide: Text.ElideRight
                        }
                        StyledText {
                            objectName: "addToListCount"
                            Layout.fillWidth: true
                            text: L10n.detailListItems(String(listRow.record.itemCount))
                            textStyle: Theme.type.bodySmall
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                    // The check box, drawn in the theme.
                    Rectangle {
                        objectName: "addToListBox"
                        readonly property bool ticked: listRow.ticked
                        implicitWidth: 20
                        implicitHeight: 20
                        radius: 3
                        color: ticked ? Theme.colors.primary : "transparent"
                        border.width: 2
                        border.color: ticked ? Theme.colors.primary : Theme.colors.onSurfaceVariant
                        Icon {
                            anchors.centerIn: parent
                            visible: parent.ticked
                            name: "check"
                            size: Theme.sizes.iconTiny
                            color: Theme.colors.onPrimary
                        }
                    }
                }
            }
        }

        AppDivider {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacing.s
            Layout.bottomMargin: Theme.spacing.s
        }

        SheetActionRow {
            objectName: "addToListCreate"
            focus: lists.listCount === 0
            iconName: "add"
            iconColor: Theme.alpha(Theme.colors.onSurface, 0.7)
            text: L10n.detailCreateList
            onTriggered: createDialog.open()
        }
    }

    NameDialog {
        id: createDialog
        objectName: "createListDialog"
        titleText: L10n.detailNewList
        hintText: L10n.detailListName
        cancelText: L10n.detailCancel
        confirmText: L10n.detailCreate
        busy: lists.creating
        onSubmitted: name => lists.createList(name)
    }
}
