// The source a new profile starts with: a new source typed in the source form, or one of the
// account's sources chosen in a drop-down. Switching forgets what the other side held.
import QtQuick
import QtQuick.Controls
import Velto

Column {
    id: section
    required property ProfileDialogController controller
    spacing: 0

    StyledText {
        width: parent.width
        text: L10n.profilesSource
        textStyle: Theme.type.titleSmall
    }
    Item {
        width: 1
        height: Theme.spacing.s
    }
    SegmentedButton {
        objectName: "profileSourceMode"
        segments: [
            { text: L10n.profilesNewSource, objectName: "profileSourceNew" },
            { text: L10n.profilesExistingSource, objectName: "profileSourceExisting" }
        ]
        currentIndex: section.controller.existingSource ? 1 : 0
        onActivated: index => section.controller.existingSource = index === 1
    }
    Item {
        width: 1
        height: Theme.spacing.m
    }
    Loader {
        width: parent.width
        sourceComponent: section.controller.existingSource ? picker : form
    }

    Component {
        id: form
        SourceFormWidget {
            objectName: "profileSourceForm"
            onChanged: data => section.controller.setSourceForm(data)
        }
    }
    Component {
        id: picker
        Item {
            implicitHeight: section.controller.sourcesState === ProfileDialogController.SourcesLoaded
                            && section.controller.sources.length > 0 ? box.implicitHeight : message.implicitHeight
            BusySpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: section.controller.sourcesState === ProfileDialogController.SourcesLoading
                width: 24
                height: 24
            }
            StyledText {
                id: message
                objectName: "profileSourceMessage"
                width: parent.width
                visible: section.controller.sourcesState !== ProfileDialogController.SourcesLoading && !box.visible
                text: section.controller.sourcesState === ProfileDialogController.SourcesFailed
                      ? L10n.profilesSourcesError(section.controller.sourcesError) : L10n.profilesNoSources
                color: section.controller.sourcesState === ProfileDialogController.SourcesFailed ? Theme.colors.error : Theme.colors.muted
                wrapMode: Text.Wrap
            }
            ComboBox {
                id: box
                objectName: "profileSourcePicker"
                width: parent.width
                visible: section.controller.sourcesState === ProfileDialogController.SourcesLoaded && count > 0
                model: section.controller.sources
                textRole: "name"
                valueRole: "id"
                currentIndex: section.controller.sources.findIndex(s => s.id === section.controller.sourceId)
                displayText: currentIndex < 0 ? "" : currentText
                onActivated: section.controller.sourceId = currentValue
                implicitHeight: 56
                leftPadding: Theme.spacing.m
                rightPadding: Theme.spacing.m + 24

                // Drawn as the outlined fields of the dialog, in the theme's colours.
                background: Rectangle {
                    radius: Theme.radius.xs
                    color: "transparent"
                    border.width: box.activeFocus ? 2 : 1
                    border.color: box.activeFocus ? Theme.colors.primary : Theme.colors.outline
                }
                contentItem: StyledText {
                    text: box.displayText
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                indicator: Icon {
                    x: box.width - width - Theme.spacing.m
                    y: (box.height - height) / 2
                    name: "arrow_drop_down"
                    color: Theme.colors.onSurfaceVariant
                }
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    width: box.width
                    highlighted: box.highlightedIndex === index
                    contentItem: StyledText {
                        text: modelData.name
                        color: index === box.currentIndex ? Theme.colors.primary : Theme.colors.onSurface
                        elide: Text.ElideRight
                    }
                    background: Rectangle {
                        color: parent.highlighted ? Theme.colors.surfaceContainerHighest : "transparent"
                    }
                }
                popup.background: Rectangle {
                    radius: Theme.radius.xs
                    color: Theme.colors.surfaceContainerHigh
                    border.width: 1
                    border.color: Theme.colors.outlineVariant
                }
            }
        }
    }
}
