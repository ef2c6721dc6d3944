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
            onRemovalAsked: (tile, swiped) => removalDialog.askFor(tile, swiped)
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
    ConfirmDialog {
        id: removalDialog
        objectName: "sourceRemovalDialog"
        property Item pending: null
        property bool swiped: false

        function askFor(tile, fromSwipe) {
            pending = tile
            swiped = fromSwipe
            titleText = tile.removalTitle
            messageText = tile.removalMessage
            ask()
        }

        cancelText: L10n.sourceListCancel
        confirmText: titleText
        confirmFirst: true
        onFinished: answer => {
            const tile = pending
            pending = null
            if (!tile)
                return
            if (answer === true) {
                if (swiped)
                    controller.removeSwiped(tile.sourceId)
                else
                    controller.remove(tile.sourceId)
            } else if (swiped) {
                tile.swipe.close()
            }
        }
    }
}
