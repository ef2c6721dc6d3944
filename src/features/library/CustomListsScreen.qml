// "/lists": the profile's lists as a grid of cards (4 columns in the television layout, 3 from
// 840 wide, else 2), each opening its list; a card's actions edit or delete it (after a
// confirmation); the app bar's button and the empty view's action create one. Pulling the grid
// down loads the lists again.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Velto

Item {
    id: page
    objectName: "customListsPage"
    property RouteEntry route
    readonly property alias controller: controller
    readonly property alias grid: grid
    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    readonly property int columns: tvLayout ? 4 : Responsive.largeScreen(Window.width, Window.height) ? 3 : 2
    readonly property real pullThreshold: 80
    // Qt 6.4 still hands a click on a dialog or sheet to the pointer handlers of the cards under
    // it: while one is open, the cards open nothing.
    property bool formOpen: false
    readonly property bool covered: formOpen || actionsSheet.visible || deleteDialog.visible

    CustomListsController {
        id: controller
        languageCode: L10n.localeName
    }

    function openForm(list) {
        const dialog = formDialog.createObject(page, {list: list === undefined ? null : list})
        dialog.finished.connect(() => {
            page.formOpen = false
            dialog.destroy()
        })
        page.formOpen = true
        dialog.open()
    }
    function showActions(list) {
        actionsSheet.list = list
        actionsSheet.open()
    }

    Component {
        id: formDialog
        ListFormDialog {}
    }

    BottomSheet {
        id: actionsSheet
        objectName: "listActionsSheet"
        property var list: null
        // Run once the sheet has closed.
        property var pending: null
        onClosed: {
            const action = pending
            pending = null
            if (action)
                action()
        }
        component ActionRow: ItemDelegate {
            id: action
            property string glyph
            property string label
            property color tone: Theme.colors.onSurface
            Layout.fillWidth: true
            leftPadding: Theme.spacing.xxl
            rightPadding: Theme.spacing.xxl
            activeFocusOnTab: true
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            background: Rectangle {
                color: action.down ? Theme.alpha(Theme.colors.onSurface, 0.08)
                                   : action.hovered || action.activeFocus ? Theme.alpha(Theme.colors.onSurface, 0.06) : "transparent"
            }
            contentItem: RowLayout {
                spacing: Theme.spacing.l
                Icon {
                    name: action.glyph
                    color: action.tone
                }
                StyledText {
                    Layout.fillWidth: true
                    text: action.label
                    textStyle: Theme.type.bodyLarge
                    color: action.tone
                }
            }
        }
        // The arrow keys go from row to row.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            TvFocus.scope: true
            ActionRow {
                objectName: "listActionEdit"
                focus: true
                glyph: "edit_outlined"
                label: L10n.listsEdit
                onClicked: {
                    const list = actionsSheet.list
                    actionsSheet.pending = () => page.openForm(list)
                    actionsSheet.close()
                }
            }
            ActionRow {
                objectName: "listActionDelete"
                glyph: "delete_outline"
                label: L10n.listsDeleteTitle
                tone: Theme.colors.danger
                onClicked: {
                    const list = actionsSheet.list
                    actionsSheet.pending = () => deleteDialog.askFor(list)
                    actionsSheet.close()
                }
            }
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "listDeleteDialog"
        property string listId
        function askFor(list) {
            listId = list.id
            messageText = L10n.listsDeleteMessage(list.name)
            ask()
        }
        titleText: L10n.listsDeleteTitle
        cancelText: L10n.listsCancel
        confirmText: L10n.listsDelete
        onFinished: answer => {
            if (answer === true)
                controller.deleteList(listId)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppBar {
            Layout.fillWidth: true
            title: L10n.listsTitle
            showBack: controller.canGoBack
            onBack: controller.goBack()
            AppIconButton {
                objectName: "listsCreateButton"
                iconName: "add"
                ToolTip.visible: hovered
                ToolTip.text: L10n.listsCreate
                Accessible.name: L10n.listsCreate
                onClicked: page.openForm(null)
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SkeletonListScreen {
                anchors.fill: parent
                visible: controller.status === "loading"
            }
            ColumnLayout {
                objectName: "listsError"
                anchors.centerIn: parent
                visible: controller.status === "error"
                spacing: Theme.spacing.l
                StyledText {
                    Layout.alignment: Qt.AlignHCenter
                    text: L10n.listsLoadFailed
                }
                FilledButton {
                    objectName: "listsRetry"
                    Layout.alignment: Qt.AlignHCenter
                    text: L10n.listsRetry
                    onClicked: controller.reload()
                }
            }
            EmptyState {
                objectName: "listsEmpty"
                anchors.fill: parent
                visible: controller.status === "empty"
                icon: "playlist_add"
                title: L10n.listsEmptyTitle
                subtitle: L10n.listsEmptySubtitle
                actionLabel: L10n.listsCreate
                onAction: page.openForm(null)
            }

            GridView {
                id: grid
                objectName: "listsGrid"
                anchors.fill: parent
                visible: controller.status === "data"
                clip: true
                boundsBehavior: Flickable.DragOverBounds
                readonly property real side: Responsive.sidePadding(page.Window.width, page.Window.height)
                leftMargin: side
                rightMargin: side - 12
                topMargin: Theme.spacing.l
                bottomMargin: Theme.spacing.l
                cellWidth: Math.floor((width - leftMargin - rightMargin) / page.columns)
                cellHeight: (cellWidth - 12) / 0.75 + 12
                model: controller.lists
                keyNavigationEnabled: false
                TvFocus.scope: true

                readonly property real pulled: Math.max(0, originY - contentY - topMargin)
                onDragEnded: if (pulled >= page.pullThreshold) controller.reload()

                delegate: Item {
                    id: cell
                    required property var modelData
                    width: grid.cellWidth
                    height: grid.cellHeight
                    ListGridCard {
                        width: cell.width - 12
                        height: cell.height - 12
                        list: cell.modelData
                        onActivated: if (!page.covered) controller.open(cell.modelData.id)
                        onActionsRequested: if (!page.covered) page.showActions(cell.modelData)
                    }
                }
            }
        }
    }
}
