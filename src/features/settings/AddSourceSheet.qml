// The add-source sheet: a new Xtream account or M3U playlist (the source form, its message and
// "Add & Sync"), or one of the account's sources that this profile does not hold yet. It closes
// with the result true once a source was created or linked.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

SourceSheet {
    id: sheet
    objectName: "addSourceSheet"
    namePrefix: "addSource"
    title: L10n.addSourceTitle
    submitText: L10n.addSourceSubmit
    showsSubmit: addController.mode !== AddSourceController.Existing
    error: addController.error
    loading: addController.loading
    onSubmit: addController.submit()

    AddSourceController {
        id: addController
        onFinished: {
            sheet.result = true
            sheet.close()
        }
    }

    fields: [
        SegmentedButton {
            objectName: "addSourceMode"
            Layout.fillWidth: true
            segments: [
                { text: L10n.sourceFormXtream, icon: "dns", objectName: "addSourceModeXtream" },
                { text: L10n.sourceFormM3u, icon: "link", objectName: "addSourceModeM3u" },
                { text: L10n.addSourceExisting, icon: "library_add", objectName: "addSourceModeExisting" }
            ]
            currentIndex: addController.mode
            onActivated: index => addController.mode = index
        },

        SourceFormWidget {
            objectName: "addSourceForm"
            Layout.fillWidth: true
            visible: addController.mode !== AddSourceController.Existing
            controller: addController
            showsMode: false
            intervalHelp: ""
            busy: addController.loading
            onSubmitted: addController.submit()
        },

        // The account's other sources.
        Item {
            objectName: "existingSourcePicker"
            Layout.fillWidth: true
            visible: addController.mode === AddSourceController.Existing
            implicitHeight: addController.candidatesState === AddSourceController.CandidatesLoaded
                            && addController.candidateCount > 0 ? candidates.implicitHeight : Theme.sizes.touchTarget * 2

            BusySpinner {
                objectName: "existingSourcesLoading"
                anchors.centerIn: parent
                visible: addController.candidatesState === AddSourceController.CandidatesLoading
                width: Theme.sizes.iconLarge
                height: Theme.sizes.iconLarge
            }
            StyledText {
                objectName: "existingSourcesMessage"
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: addController.candidatesState === AddSourceController.CandidatesFailed
                         || (addController.candidatesState === AddSourceController.CandidatesLoaded && addController.candidateCount === 0)
                text: addController.candidatesState === AddSourceController.CandidatesFailed ? addController.candidatesError
                                                                                              : L10n.addSourceAllLinked
                textStyle: Theme.type.bodyMedium
                color: addController.candidatesState === AddSourceController.CandidatesFailed ? Theme.colors.danger
                                                                                               : Theme.colors.onSurfaceVariant
            }
            Column {
                id: candidates
                width: parent.width
                visible: addController.candidatesState === AddSourceController.CandidatesLoaded
                Repeater {
                    model: addController.candidates
                    delegate: ItemDelegate {
                        id: candidate
                        required property string sourceId
                        required property string name
                        required property bool isXtream
                        objectName: "existingSource_" + sourceId
                        width: candidates.width
                        leftPadding: Theme.spacing.s
                        rightPadding: Theme.spacing.s
                        activeFocusOnTab: true
                        hoverEnabled: true
                        onClicked: if (!addController.loading) addController.link(sourceId)
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        background: Rectangle {
                            radius: Theme.radius.s
                            color: Theme.colors.onSurface
                            opacity: candidate.down ? 0.12 : candidate.hovered || candidate.visualFocus ? 0.08 : 0
                            FocusRing {
                                target: candidate
                                targetRadius: Theme.radius.s
                            }
                        }
                        contentItem: RowLayout {
                            spacing: Theme.spacing.l
                            Icon {
                                name: candidate.isXtream ? "dns" : "link"
                                color: Theme.colors.primary
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: Theme.spacing.xxs
                                StyledText {
                                    Layout.fillWidth: true
                                    text: candidate.name
                                    textStyle: Theme.type.bodyLarge
                                    elide: Text.ElideRight
                                }
                                StyledText {
                                    Layout.fillWidth: true
                                    text: candidate.isXtream ? L10n.sourceFormXtream : L10n.sourceFormM3u
                                    textStyle: Theme.type.bodySmall
                                    color: Theme.colors.onSurfaceVariant
                                }
                            }
                            Item {
                                Layout.preferredWidth: Theme.sizes.iconMedium
                                Layout.preferredHeight: Theme.sizes.iconMedium
                                Icon {
                                    anchors.centerIn: parent
                                    visible: !addController.loading
                                    name: "add_circle_outline"
                                    color: Theme.colors.primary
                                }
                                BusySpinner {
                                    anchors.centerIn: parent
                                    visible: addController.loading
                                }
                            }
                        }
                    }
                }
            }
        }
    ]
}
