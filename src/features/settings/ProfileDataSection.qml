// The settings' data section: the heading, then "Export profile" (the document in a dialog as
// selectable text under its summary) and "Import profile" (a dialog to paste such a document
// into). Each row shows a spinner instead of its icon and cannot be used while its operation runs.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

Column {
    id: section
    objectName: "profileDataSection"
    readonly property alias controller: controller
    readonly property font monospace: Qt.font({ family: "monospace", pixelSize: 11 })

    ProfileDataController {
        id: controller
        onExportReady: (text, summary) => exportDialog.show(text, summary)
    }

    StyledText {
        objectName: "dataHeading"
        width: section.width
        height: Theme.sizes.touchTarget
        verticalAlignment: Text.AlignVCenter
        text: L10n.prefsData
        textStyle: Theme.type.titleMedium
        font.weight: Font.Bold
    }

    PrefsListRow {
        objectName: "exportRow"
        width: section.width
        iconName: "upload"
        busy: controller.exporting
        enabled: !controller.exporting
        title: L10n.prefsExportTitle
        subtitle: L10n.prefsExportSubtitle
        onClicked: controller.exportProfile()
    }

    PrefsListRow {
        objectName: "importRow"
        width: section.width
        iconName: "download"
        busy: controller.importing
        enabled: !controller.importing
        title: L10n.prefsImportTitle
        subtitle: L10n.prefsImportSubtitle
        onClicked: importDialog.ask()
    }

    component PrefsDialog: Dialog {
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(560, (parent ? parent.width : 0) - 2 * Theme.spacing.xl)
        modal: true
        padding: Theme.spacing.xxl
        topPadding: Theme.spacing.l
        background: Rectangle {
            radius: Theme.radius.xxl
            color: Theme.colors.surfaceContainerHigh
        }
    }

    PrefsDialog {
        id: exportDialog
        objectName: "exportDialog"
        property string documentText
        property string summary

        function show(text, summaryText) {
            documentText = text
            summary = summaryText
            open()
        }

        header: StyledText {
            objectName: "exportDialogTitle"
            topPadding: Theme.spacing.xxl
            leftPadding: Theme.spacing.xxl
            rightPadding: Theme.spacing.xxl
            text: L10n.prefsExportDialogTitle
            textStyle: Theme.type.headlineSmall
        }
        contentItem: ColumnLayout {
            spacing: Theme.spacing.m
            StyledText {
                objectName: "exportSummary"
                Layout.fillWidth: true
                text: exportDialog.summary
                font.pixelSize: 13
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                // A layout computes its own implicit height: the room for the text is asked here.
                Layout.preferredHeight: 260
                radius: Theme.radius.s
                color: Theme.colors.surfaceContainerHighest
                Flickable {
                    id: documentView
                    anchors.fill: parent
                    anchors.margins: Theme.spacing.s
                    clip: true
                    contentWidth: width
                    contentHeight: documentEdit.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    TextEdit {
                        id: documentEdit
                        objectName: "exportText"
                        width: documentView.width
                        text: exportDialog.documentText
                        readOnly: true
                        selectByMouse: true
                        selectByKeyboard: true
                        wrapMode: TextEdit.WrapAnywhere
                        font: section.monospace
                        color: Theme.colors.onSurface
                        selectionColor: Theme.alpha(Theme.colors.primary, 0.4)
                    }
                }
            }
        }
        footer: RowLayout {
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "exportClose"
                Layout.bottomMargin: Theme.spacing.xl
                Layout.rightMargin: Theme.spacing.xxl
                text: L10n.prefsClose
                onClicked: exportDialog.close()
            }
        }
    }

    // Only the Import button imports; Cancel, Back and a tap outside leave everything as it was.
    PrefsDialog {
        id: importDialog
        objectName: "importDialog"
        property bool confirmed: false

        function ask() {
            field.text = ""
            confirmed = false
            open()
        }

        onOpened: field.input.forceActiveFocus(Qt.TabFocusReason)
        onClosed: {
            if (confirmed)
                controller.importText(field.text)
            // The pasted text is not kept once the dialog is gone.
            field.text = ""
        }

        header: StyledText {
            objectName: "importDialogTitle"
            topPadding: Theme.spacing.xxl
            leftPadding: Theme.spacing.xxl
            rightPadding: Theme.spacing.xxl
            text: L10n.prefsImportDialogTitle
            textStyle: Theme.type.headlineSmall
        }
        contentItem: ColumnLayout {
            spacing: Theme.spacing.m
            StyledText {
                Layout.fillWidth: true
                text: L10n.prefsImportInstruction
                font.pixelSize: 13
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            TvTextField {
                id: field
                objectName: "importField"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 200
                border: "outline"
                hint: L10n.prefsImportHint
                maxLines: 0
                expands: true
                style: section.monospace
                textCapitalization: "none"
            }
        }
        footer: RowLayout {
            spacing: Theme.spacing.s
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "importCancel"
                Layout.bottomMargin: Theme.spacing.xl
                text: L10n.prefsCancel
                onClicked: importDialog.close()
            }
            FilledButton {
                objectName: "importConfirm"
                Layout.bottomMargin: Theme.spacing.xl
                Layout.rightMargin: Theme.spacing.xxl
                text: L10n.prefsImportConfirm
                onClicked: {
                    importDialog.confirmed = true
                    importDialog.close()
                }
            }
        }
    }
}
