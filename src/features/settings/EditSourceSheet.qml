// The edit-source sheet: the source form filled from one source (its name, its form and address,
// its period), its message and "Save". It closes with the result true once the source is updated.
import QtQuick
import QtQuick.Layouts
import Velto

SourceSheet {
    id: sheet
    objectName: "editSourceSheet"
    required property var source
    namePrefix: "editSource"
    title: L10n.sourceListEdit
    submitText: L10n.editSourceSave
    error: editController.error
    loading: editController.loading
    onSubmit: editController.submit()

    EditSourceController {
        id: editController
        source: sheet.source
        onFinished: {
            sheet.result = true
            sheet.close()
        }
    }

    fields: [
        SourceFormWidget {
            objectName: "editSourceForm"
            Layout.fillWidth: true
            controller: editController
            intervalHelp: ""
            busy: editController.loading
            onSubmitted: editController.submit()
        }
    ]
}
