// The settings' source section: the heading with the Add button, then the profile's sources
// (loading, failed with a retry, none, or one row each), and the dialog that confirms a removal.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Column {
    id: section
    objectName: "sourcesSection"
    readonly property alias controller: controller

    SourceListController {
        id: controller
        view: section
    }

    RowLayout {
        width: section.width
        height: Theme.sizes.touchTarget + Theme.spacing.s
        spacing: Theme.spacing.s
        StyledText {
            objectName: "sourcesHeading"
            Layout.fillWidth: true
            text: L10n.sourceListTitle
            textStyle: Theme.type.titleMedium
            font.weight: Font.Bold
        }
        FilledButton {
            objectName: "sourcesAdd"
            tonal: true
            iconName: "add"
            text: L10n.sourceListAdd
            onClicked: controller.addSource()
        }
    }

    LoadingState {
        objectName: "sourcesLoading"
        width: section.width
        visible: controller.state === SourceListController.Loading
        running: visible
        compact: true
        title: L10n.sourceListLoading
        subtitle: L10n.sourceListTitle
        icon: "cloud_sync"
    }

    ErrorState {
        objectName: "sourcesError"
        width: section.width
        visible: controller.state === SourceListController.Failed
        message: controller.errorText
        icon: "error"
        onRetry: controller.retry()
    }

    Column {
        objectName: "sourcesEmpty"
        width: section.width
        visible: controller.state === SourceListController.Empty
        topPadding: Theme.spacing.xxl
        bottomPadding: Theme.spacing.xxl
        spacing: Theme.spacing.s
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "cloud_off"
            size: Theme.sizes.iconDisplaySmall
            color: Theme.colors.onSurfaceVariant
        }
        StyledText {
            objectName: "sourcesEmptyText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.sourceListEmpty
            textStyle: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
    }

    Repeater {
        model: controller.model
        delegate: SourceTile {
            width: section.width
            onActionChosen: action => controller.act(action, sourceId)
            onRemovalAsked: (tile, swiped) => removalDialog.ask(tile, swiped)
        }
    }

    Connections {
        target: controller
        function onSwipeRemovalFailed(sourceId) {
            if (removalDialog.pending && removalDialog.pending.sourceId === sourceId)
                removalDialog.pending = null
            for (let i = 0; i < section.children.length; ++i) {
                const row = section.children[i]
                if (row.sourceId === sourceId && row.swipe)
                    row.swipe.close()
            }
        }
    }

    // Confirms a removal; only the confirm button goes on.
    Dialog {
        id: removalDialog
        objectName: "sourceRemovalDialog"
        property Item pending: null
        property bool swiped: false
        property bool confirmed: false
        property string titleText
        property string messageText

        function ask(tile, fromSwipe) {
            pending = tile
            swiped = fromSwipe
            titleText = tile.removalTitle
            messageText = tile.removalMessage
            open()
        }

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(Theme.sizes.formWidth, (parent ? parent.width : 0) - 2 * Theme.spacing.xxl)
        modal: true
        padding: Theme.spacing.xxl
        topPadding: Theme.spacing.l

        onAboutToShow: confirmed = false
        onClosed: {
            const tile = pending
            pending = null
            if (!tile)
                return
            if (confirmed) {
                if (swiped)
                    controller.removeSwiped(tile.sourceId)
                else
                    controller.remove(tile.sourceId)
            } else if (swiped) {
                tile.swipe.close()
            }
        }

        background: Rectangle {
            radius: Theme.radius.xxl
            color: Theme.colors.surfaceContainerHigh
        }
        header: StyledText {
            objectName: "sourceRemovalTitle"
            topPadding: Theme.spacing.xxl
            leftPadding: Theme.spacing.xxl
            rightPadding: Theme.spacing.xxl
            text: removalDialog.titleText
            textStyle: Theme.type.headlineSmall
            wrapMode: Text.Wrap
        }
        contentItem: StyledText {
            objectName: "sourceRemovalMessage"
            text: removalDialog.messageText
            textStyle: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        footer: RowLayout {
            spacing: Theme.spacing.s
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "sourceRemovalCancel"
                Layout.bottomMargin: Theme.spacing.xl
                text: L10n.sourceListCancel
                onClicked: removalDialog.close()
            }
            FilledButton {
                objectName: "sourceRemovalConfirm"
                Layout.bottomMargin: Theme.spacing.xl
                Layout.rightMargin: Theme.spacing.xxl
                danger: true
                text: removalDialog.titleText
                focus: true
                onClicked: {
                    removalDialog.confirmed = true
                    removalDialog.close()
                }
            }
        }
    }
}
