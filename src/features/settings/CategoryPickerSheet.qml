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
                        id: tab
                        required property var modelData
                        objectName: "categoryPickerTab_" + modelData.id
                        text: modelData.name
                        width: tabBar.scrolls ? implicitWidth + 2 * Theme.spacing.l : undefined
                        implicitHeight: Theme.sizes.touchTarget
                        contentItem: StyledText {
                            text: tab.text
                            textStyle: Theme.type.titleSmall
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            color: tab.checked ? Theme.colors.primary : Theme.colors.onSurfaceVariant
                        }
                        // The chosen tab underlined, over a hairline across the bar.
                        background: Item {
                            Rectangle {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                height: 1
                                color: Theme.alpha(Theme.colors.outlineVariant, 0.5)
                            }
                            Rectangle {
                                visible: tab.checked
                                anchors.horizontalCenter: parent.horizontalCenter
                                anchors.bottom: parent.bottom
                                width: Math.max(24, parent.width - 2 * Theme.spacing.l)
                                height: 3
                                radius: 1.5
                                color: Theme.colors.primary
                            }
                        }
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
                        CategoryPickerList {
                            objectName: "categoryList_" + parent.sourceId
                            anchors.fill: parent
                            sourceId: parent.sourceId
                            controller: picker
                            structure: picker.structure
                            revision: picker.revision
                        }
                        StyledText {
                            objectName: "categoryPickerTabEmpty"
                            anchors.centerIn: parent
                            visible: picker.structure, picker.sections(parent.sourceId).length === 0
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
            CategoryPickerList {
                objectName: "categoryList"
                anchors.fill: parent
                visible: parent.visible
                sourceId: ""
                controller: picker
                structure: picker.structure
                revision: picker.revision
            }
            StyledText {
                objectName: "categoryPickerNoKinds"
                anchors.centerIn: parent
                visible: picker.structure, picker.sections("").length === 0
                text: L10n.prefsPickerEmpty
                textStyle: Theme.type.bodyMedium
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
}
