// The downloads page: every download with its state; completed ones play offline, running ones
// can be cancelled, failed ones retried, any row deleted with a swipe (or the Delete key) after a
// confirmation; the storage used and the storage location sheet are in the top bar.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Velto

Item {
    id: page
    property RouteEntry route

    readonly property color grey: "#9E9E9E"

    DownloadsController {
        id: controller
        onStorageOptionsReady: storageSheet.open()
        onLocationChosen: storageSheet.close()
    }

    // A flat text button of the dialogs and sheets.
    component TextAction: AbstractButton {
        id: action
        property color textColor: Theme.colors.primary
        implicitWidth: label.implicitWidth + 32
        implicitHeight: 40
        hoverEnabled: true
        background: Rectangle {
            radius: 20
            color: action.textColor
            opacity: action.down ? 0.12 : action.hovered || action.visualFocus ? 0.08 : 0
        }
        contentItem: StyledText {
            id: label
            text: action.text
            textStyle: Theme.type.labelLarge
            color: action.textColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    // One row of the list.
    component DownloadTile: SwipeDelegate {
        id: tile
        required property int index
        required property string channelId
        required property string title
        required property string posterUrl
        required property string status
        required property real fraction
        required property real totalBytes
        required property string downloadedText
        required property string totalText

        objectName: "downloadTile_" + channelId
        width: ListView.view ? ListView.view.width : 0
        height: 104
        padding: 0
        leftPadding: 16
        rightPadding: 8
        activeFocusOnTab: true
        hoverEnabled: true

        onClicked: {
            if (status === "completed")
                controller.play(channelId)
        }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Keys.onDeletePressed: page.confirmDelete(tile)
        swipe.onCompleted: page.confirmDelete(tile)

        // Only from the trailing edge towards the leading one.
        swipe.right: Rectangle {
            objectName: "downloadDeleteBackground"
            width: parent.width
            height: parent.height
            color: Theme.colors.danger
            Icon {
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                name: "delete"
                color: "white"
            }
        }

        background: Rectangle {
            color: tile.down ? Theme.alpha(Theme.colors.onSurface, 0.08)
                             : tile.hovered ? Theme.alpha(Theme.colors.onSurface, 0.04) : Theme.colors.background
            border.width: tile.visualFocus ? 2 : 0
            border.color: Theme.colors.onSurface
        }

        contentItem: RowLayout {
            spacing: 16

            Item {
                Layout.preferredWidth: 56
                Layout.preferredHeight: 80
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: Theme.colors.card
                    visible: tile.posterUrl === "" || poster.status !== Image.Ready
                    Icon {
                        anchors.centerIn: parent
                        name: "movie"
                        color: page.grey
                    }
                }
                NetImage {
                    id: poster
                    objectName: "downloadPoster"
                    anchors.fill: parent
                    url: tile.posterUrl
                    sourceSize: Qt.size(112, 160)
                    visible: tile.posterUrl !== "" && status === Image.Ready
                    layer.enabled: visible
                    layer.effect: OpacityMask {
                        maskSource: Rectangle {
                            width: poster.width
                            height: poster.height
                            radius: 8
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 6
                StyledText {
                    objectName: "downloadTitle"
                    Layout.fillWidth: true
                    text: tile.title
                    textStyle: Theme.type.titleSmall
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                // Running: a thin bar over the sizes (or over "Downloading..." while the size is unknown).
                Rectangle {
                    objectName: "downloadProgress"
                    visible: tile.status === "downloading"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 4
                    radius: 2
                    color: Theme.alpha(Theme.colors.onSurface, 0.12)
                    Rectangle {
                        width: parent.width * Math.min(1, Math.max(0, tile.fraction))
                        height: parent.height
                        radius: 2
                        color: Theme.colors.primary
                    }
                }
                StyledText {
                    objectName: "downloadSubtitle"
                    Layout.fillWidth: true
                    textStyle: Theme.type.bodySmall
                    elide: Text.ElideRight
                    text: {
                        switch (tile.status) {
                        case "downloading":
                            return tile.totalBytes < 1 ? L10n.downloadsInProgress : tile.downloadedText + " / " + tile.totalText
                        case "completed":
                            return tile.totalText + " - " + L10n.downloadsAvailableOffline
                        case "failed":
                            return L10n.downloadFailed
                        default:
                            return L10n.downloadsInProgress
                        }
                    }
                    color: tile.status === "completed" ? Theme.colors.success : tile.status === "failed" ? Theme.colors.danger : page.grey
                }
            }

            Item {
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                BusySpinner {
                    objectName: "downloadPendingSpinner"
                    anchors.centerIn: parent
                    visible: tile.status === "pending"
                    width: 24
                    height: 24
                }
                AppIconButton {
                    objectName: "downloadCancel"
                    anchors.centerIn: parent
                    visible: tile.status === "downloading"
                    iconName: "close"
                    onClicked: controller.cancel(tile.channelId)
                }
                Icon {
                    objectName: "downloadPlayIcon"
                    anchors.centerIn: parent
                    visible: tile.status === "completed"
                    name: "play_circle_outline"
                    size: 32
                    color: Theme.colors.primary
                }
                AppIconButton {
                    objectName: "downloadRetry"
                    anchors.centerIn: parent
                    visible: tile.status === "failed"
                    iconName: "refresh"
                    onClicked: controller.retry(tile.channelId)
                }
            }
        }
    }

    property Item pendingDelete: null
    function confirmDelete(tile) {
        pendingDelete = tile
        confirmDialog.open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppBar {
            Layout.fillWidth: true
            title: L10n.downloadsTitle
            showBack: controller.canGoBack
            onBack: controller.goBack()

            StyledText {
                objectName: "downloadsStorageUsed"
                anchors.verticalCenter: parent.verticalCenter
                visible: controller.hasCompleted && controller.storageUsed !== ""
                rightPadding: 8
                text: L10n.downloadsUsed(controller.storageUsed)
                textStyle: Theme.type.bodyMedium
                color: page.grey
            }
            AppIconButton {
                objectName: "downloadsStorageButton"
                iconName: "folder_open"
                iconColor: Theme.colors.appBarForeground
                onClicked: controller.openStorageOptions()
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: L10n.downloadsStorageLocation
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyState {
                objectName: "downloadsEmpty"
                anchors.fill: parent
                visible: controller.count === 0
                icon: "download"
                title: L10n.downloadsEmpty
            }

            ListView {
                id: list
                objectName: "downloadsList"
                anchors.fill: parent
                visible: controller.count > 0
                clip: true
                model: controller.model
                TvFocus.scope: true
                ScrollBar.vertical: ScrollBar {}
                delegate: DownloadTile {}
            }
        }
    }

    Dialog {
        id: confirmDialog
        objectName: "downloadDeleteDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(400, page.width - 48)
        modal: true
        padding: 24
        topPadding: 20
        property bool confirmed: false

        onAboutToShow: confirmed = false
        onClosed: {
            const tile = page.pendingDelete
            page.pendingDelete = null
            if (!tile)
                return
            if (confirmed)
                controller.remove(tile.channelId)
            else
                tile.swipe.close()
        }

        background: Rectangle {
            radius: 24
            color: Theme.colors.surfaceContainerHigh
        }
        header: StyledText {
            topPadding: 24
            leftPadding: 24
            rightPadding: 24
            text: L10n.downloadsDeleteTitle
            textStyle: Theme.type.headlineSmall
        }
        contentItem: StyledText {
            objectName: "downloadDeleteMessage"
            text: L10n.downloadsDeleteMessage
            textStyle: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            TextAction {
                objectName: "downloadDeleteCancel"
                Layout.bottomMargin: 20
                text: L10n.downloadsCancel
                onClicked: confirmDialog.close()
            }
            FilledButton {
                objectName: "downloadDeleteConfirm"
                Layout.bottomMargin: 20
                Layout.rightMargin: 24
                text: L10n.downloadsDelete
                focus: true
                onClicked: {
                    confirmDialog.confirmed = true
                    confirmDialog.close()
                }
            }
        }
    }

    // The storage location sheet, at the bottom of the window.
    Popup {
        id: storageSheet
        objectName: "storageSheet"
        parent: Overlay.overlay
        modal: true
        width: Math.min(parent ? parent.width : 0, 640)
        x: ((parent ? parent.width : 0) - width) / 2
        // Both from the content: a popup that would reach past the window is shrunk to fit it.
        height: implicitHeight
        y: (parent ? parent.height : 0) - implicitHeight
        padding: 0
        // The sheet stays in place and its content slides in from below, clipped by it (moving
        // the popup itself out of the window would shrink it). 1 while lowered out of sight.
        clip: true
        property real lowered: 0

        enter: Transition {
            NumberAnimation { property: "lowered"; from: 1; to: 0; duration: 250; easing.type: Easing.OutCubic }
        }
        exit: Transition {
            NumberAnimation { property: "lowered"; from: 0; to: 1; duration: 200; easing.type: Easing.InCubic }
        }

        background: Item {}

        contentItem: Item {
            objectName: "storageSheetContent"
            readonly property bool inPlace: storageSheet.opened && storageSheet.lowered === 0
            implicitHeight: sheetColumn.implicitHeight + 36
            transform: Translate { y: storageSheet.height * storageSheet.lowered }

            RoundedBox {
                anchors.fill: parent
                topLeftRadius: 28
                topRightRadius: 28
                color: Theme.colors.surfaceContainerLow
            }

            ColumnLayout {
                id: sheetColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.topMargin: 12
                spacing: 0
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 16
                    width: 32
                    height: 4
                    radius: 2
                    color: Theme.alpha(Theme.colors.onSurfaceVariant, 0.4)
                }
                StyledText {
                    objectName: "storageSheetTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    text: L10n.downloadsStorageLocation
                    textStyle: Theme.type.titleLarge
                }
                StyledText {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.topMargin: 4
                    Layout.bottomMargin: 12
                    text: L10n.downloadsStorageHint
                    textStyle: Theme.type.bodyMedium
                    color: page.grey
                    wrapMode: Text.Wrap
                }
                Repeater {
                    model: controller.storageOptions
                    delegate: ItemDelegate {
                        id: option
                        required property var modelData
                        objectName: "storageOption"
                        Layout.fillWidth: true
                        leftPadding: 24
                        rightPadding: 24
                        topPadding: 12
                        bottomPadding: 12
                        activeFocusOnTab: true
                        onClicked: controller.chooseLocation(modelData.path)
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        background: Rectangle {
                            color: option.down ? Theme.alpha(Theme.colors.onSurface, 0.08)
                                               : option.hovered || option.visualFocus ? Theme.alpha(Theme.colors.onSurface, 0.04) : "transparent"
                        }
                        contentItem: RowLayout {
                            spacing: 16
                            Icon {
                                name: "computer"
                                color: option.modelData.current ? Theme.colors.accent : Theme.colors.onSurfaceVariant
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                StyledText {
                                    Layout.fillWidth: true
                                    text: L10n.downloadsInternalStorage
                                    textStyle: Theme.type.bodyLarge
                                }
                                StyledText {
                                    objectName: "storageOptionPath"
                                    Layout.fillWidth: true
                                    text: option.modelData.shownPath
                                    textStyle: Theme.type.bodySmall
                                    color: page.grey
                                    elide: Text.ElideMiddle
                                }
                                StyledText {
                                    objectName: "storageOptionFree"
                                    Layout.fillWidth: true
                                    visible: option.modelData.freeSpace !== ""
                                    text: L10n.downloadsFreeSpace(option.modelData.freeSpace)
                                    textStyle: Theme.type.bodySmall
                                    color: page.grey
                                }
                            }
                            Icon {
                                objectName: "storageOptionCurrent"
                                visible: option.modelData.current
                                name: "check"
                                color: Theme.colors.accent
                            }
                        }
                    }
                }
            }
        }
    }
}
