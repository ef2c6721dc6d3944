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

    readonly property color grey: Theme.colors.muted

    DownloadsController {
        id: controller
        onStorageOptionsReady: storageSheet.open()
        onLocationChosen: storageSheet.close()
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
        leftPadding: Theme.spacing.l
        rightPadding: Theme.spacing.s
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
                anchors.rightMargin: Theme.spacing.xxl
                anchors.verticalCenter: parent.verticalCenter
                name: "delete"
                color: "white"
            }
        }

        background: Rectangle {
            color: tile.down ? Theme.alpha(Theme.colors.onSurface, 0.08)
                             : tile.hovered ? Theme.alpha(Theme.colors.onSurface, 0.04) : Theme.colors.background
            border.width: tile.visualFocus ? Theme.sizes.focusOutline : 0
            border.color: Theme.colors.onSurface
        }

        contentItem: RowLayout {
            spacing: Theme.spacing.l

            Item {
                Layout.preferredWidth: 56
                Layout.preferredHeight: 80
                Rectangle {
                    anchors.fill: parent
                    radius: Theme.radius.s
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
                            radius: Theme.radius.s
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: Theme.spacing.sNudge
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
                    radius: height / 2
                    color: Theme.alpha(Theme.colors.onSurface, 0.12)
                    Rectangle {
                        width: parent.width * Math.min(1, Math.max(0, tile.fraction))
                        height: parent.height
                        radius: height / 2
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
                Layout.preferredWidth: Theme.sizes.touchTarget
                Layout.preferredHeight: Theme.sizes.touchTarget
                BusySpinner {
                    objectName: "downloadPendingSpinner"
                    anchors.centerIn: parent
                    visible: tile.status === "pending"
                    width: Theme.sizes.iconMedium
                    height: Theme.sizes.iconMedium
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
                    size: Theme.sizes.iconLarge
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
        confirmDialog.ask()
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
                rightPadding: Theme.spacing.s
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

    ConfirmDialog {
        id: confirmDialog
        objectName: "downloadDeleteDialog"
        titleText: L10n.downloadsDeleteTitle
        messageText: L10n.downloadsDeleteMessage
        cancelText: L10n.downloadsCancel
        confirmText: L10n.downloadsDelete
        danger: false
        confirmFirst: true
        onFinished: answer => {
            const tile = page.pendingDelete
            page.pendingDelete = null
            if (!tile)
                return
            if (answer === true)
                controller.remove(tile.channelId)
            else
                tile.swipe.close()
        }
    }

    // The storage location sheet, at the bottom of the window.
    BottomSheet {
        id: storageSheet
        objectName: "storageSheet"
        StyledText {
            objectName: "storageSheetTitle"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacing.xxl
            Layout.rightMargin: Theme.spacing.xxl
            text: L10n.downloadsStorageLocation
            textStyle: Theme.type.titleLarge
        }
        StyledText {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacing.xxl
            Layout.rightMargin: Theme.spacing.xxl
            Layout.topMargin: Theme.spacing.xs
            Layout.bottomMargin: Theme.spacing.m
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
                leftPadding: Theme.spacing.xxl
                rightPadding: Theme.spacing.xxl
                topPadding: Theme.spacing.m
                bottomPadding: Theme.spacing.m
                activeFocusOnTab: true
                onClicked: controller.chooseLocation(modelData.path)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                background: Rectangle {
                    color: option.down ? Theme.alpha(Theme.colors.onSurface, 0.08)
                                       : option.hovered || option.visualFocus ? Theme.alpha(Theme.colors.onSurface, 0.04) : "transparent"
                }
                contentItem: RowLayout {
                    spacing: Theme.spacing.l
                    Icon {
                        name: "computer"
                        color: option.modelData.current ? Theme.colors.accent : Theme.colors.onSurfaceVariant
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacing.xxs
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
