// The hidden-categories picker: a sheet opening at 70 % of the window's height (dragged between
// 40 % and 90 %) with the title, the explanation and the categories by kind, under one tab per
// active source when there are several. Each kind's header counts its hidden categories and
// shows or hides them all; each category has its switch (on: hidden).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

BottomSheet {
    id: sheet
    objectName: "categoryPickerSheet"
    color: Theme.colors.surfaceContainer
    cornerRadius: Theme.radius.l
    heightFraction: 0.7
    minHeightFraction: 0.4
    maxHeightFraction: 0.9
    topSpace: Theme.spacing.m

    CategoryPickerController {
        id: picker
    }

    // The categories of one source (every source for an empty id), kind by kind.
    component CategoryList: ListView {
        id: list
        property string sourceId
        // Inline components do not see the sheet's ids.
        required property CategoryPickerController controller
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        TvFocus.scope: true
        ScrollBar.vertical: ScrollBar {}
        model: {
            list.controller.structure
            return list.controller.sections(list.sourceId)
        }
        delegate: Column {
            id: kind
            required property var modelData
            required property int index
            readonly property int hiddenCount: {
                list.controller.revision
                return list.controller.hiddenCount(modelData.ids)
            }
            readonly property int total: modelData.ids.length
            readonly property bool busy: {
                list.controller.revision
                return list.controller.isHeaderBusy(modelData.type, list.sourceId)
            }
            width: list.width
            bottomPadding: Theme.spacing.s

            Rectangle {
                visible: kind.index > 0
                x: 20
                width: kind.width - 40
                height: 1
                color: Theme.alpha(Theme.colors.outlineVariant, 0.3)
            }
            RowLayout {
                objectName: "categorySection_" + kind.modelData.type
                width: kind.width
                height: Theme.sizes.touchTarget
                spacing: Theme.spacing.s
                Item { Layout.preferredWidth: Theme.spacing.m }
                Icon {
                    name: kind.modelData.icon
                    size: 20
                    color: Theme.colors.primary
                }
                StyledText {
                    text: kind.modelData.title
                    textStyle: Theme.type.titleSmall
                    font.weight: Font.Bold
                    color: Theme.colors.primary
                }
                StyledText {
                    objectName: "categoryCounter_" + kind.modelData.type
                    text: L10n.prefsPickerCounter(kind.hiddenCount, kind.total)
                    textStyle: Theme.type.bodySmall
                    color: Theme.colors.onSurfaceVariant
                }
                Item { Layout.fillWidth: true }
                BusySpinner {
                    objectName: "categoryBatchSpinner_" + kind.modelData.type
                    visible: kind.busy
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                }
                TvFocusable {
                    visible: !kind.busy
                    borderRadius: 8
                    onTap: batch.clicked()
                    TextButton {
                        id: batch
                        objectName: "categoryBatch_" + kind.modelData.type
                        focusPolicy: Qt.NoFocus
                        text: kind.hiddenCount === kind.total ? L10n.prefsPickerShowAll : L10n.prefsPickerHideAll
                        onClicked: list.controller.toggleAll(kind.modelData.type, list.sourceId, kind.hiddenCount, kind.total)
                    }
                }
                Item { Layout.preferredWidth: Theme.spacing.s }
            }
            Repeater {
                model: kind.modelData.categories
                delegate: PrefsListRow {
                    id: tile
                    required property var modelData
                    readonly property bool hidden: {
                        list.controller.revision
                        return list.controller.isHidden(modelData.id)
                    }
                    objectName: "categoryTile_" + modelData.id
                    width: kind.width
                    busy: {
                        list.controller.revision
                        return list.controller.isBusy(modelData.id)
                    }
                    iconName: hidden ? "visibility_off" : "visibility"
                    iconColor: hidden ? Theme.colors.outline : Theme.colors.onSurfaceVariant
                    title: modelData.name
                    // Struck through and grey while hidden.
                    titleColor: hidden ? Theme.colors.outline : Theme.colors.onSurface
                    struck: hidden
                    onClicked: if (!busy) list.controller.toggle(modelData.id, !hidden)
                    AppSwitch {
                        objectName: "categorySwitch_" + tile.modelData.id
                        checked: tile.hidden
                        focusPolicy: Qt.NoFocus
                        enabled: false
                    }
                }
            }
        }
    }

    StyledText {
        objectName: "categoryPickerTitle"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacing.xxl
        Layout.rightMargin: Theme.spacing.xxl
        text: L10n.prefsPickerTitle
        textStyle: Theme.type.titleLarge
        font.weight: Font.Bold
    }
    StyledText {
        objectName: "categoryPickerExplanation"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacing.xxl
        Layout.rightMargin: Theme.spacing.xxl
        Layout.topMargin: Theme.spacing.xs
        Layout.bottomMargin: Theme.spacing.m
        text: L10n.prefsPickerExplanation
        textStyle: Theme.type.bodySmall
        color: Theme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }

    Item {
        id: body
        Layout.fillWidth: true
        Layout.preferredHeight: sheet.height - y - sheet.topSpace

        LoadingState {
            objectName: "categoryPickerLoading"
            anchors.fill: parent
            visible: picker.state === CategoryPickerController.Loading
            running: visible
            compact: true
            title: L10n.prefsHiddenLoading
            subtitle: L10n.prefsPickerTitle
            icon: "visibility_off"
        }
        ErrorState {
            objectName: "categoryPickerError"
            anchors.fill: parent
            visible: picker.state === CategoryPickerController.Failed
            message: picker.errorText
            icon: "error"
            onRetry: picker.retry()
        }
        StyledText {
            objectName: "categoryPickerEmpty"
            anchors.centerIn: parent
            visible: picker.empty
            text: L10n.prefsPickerEmpty
            textStyle: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }

        // More than one active source: a tab each.
        ColumnLayout {
            anchors.fill: parent
            visible: picker.state === CategoryPickerController.Loaded && !picker.empty && picker.tabs.length > 1
            spacing: 0
            TabBar {
                id: tabBar
                objectName: "categoryPickerTabs"
                readonly property bool scrolls: picker.tabs.length > 3
                Layout.fillWidth: true
                background: Item {}
                Repeater {
                    model: picker.tabs
                    delegate: TabButton {
                        required property var modelData
                        objectName: "categoryPickerTab_" + modelData.id
                        text: modelData.name
                        width: tabBar.scrolls ? implicitWidth + 2 * Theme.spacing.l : undefined
                    }
                }
            }
            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: tabBar.currentIndex
                Repeater {
                    model: picker.tabs
                    delegate: Item {
                        required property var modelData
                        readonly property string sourceId: modelData.id
                        CategoryList {
                            objectName: "categoryList_" + parent.sourceId
                            anchors.fill: parent
                            sourceId: parent.sourceId
                            controller: picker
                        }
                        StyledText {
                            objectName: "categoryPickerTabEmpty"
                            anchors.centerIn: parent
                            visible: {
                                picker.structure
                                return picker.sections(parent.sourceId).length === 0
                            }
                            text: L10n.prefsPickerEmpty
                            textStyle: Theme.type.bodyMedium
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                }
            }
        }

        // One active source or none: every category in one list.
        Item {
            anchors.fill: parent
            visible: picker.state === CategoryPickerController.Loaded && !picker.empty && picker.tabs.length < 2
            CategoryList {
                objectName: "categoryList"
                anchors.fill: parent
                visible: parent.visible
                sourceId: ""
                controller: picker
            }
            StyledText {
                objectName: "categoryPickerNoKinds"
                anchors.centerIn: parent
                visible: {
                    picker.structure
                    return picker.sections("").length === 0
                }
                text: L10n.prefsPickerEmpty
                textStyle: Theme.type.bodyMedium
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
}
