// The frame of the add-source and edit-source sheets: a scrolling column under the drag handle
// with the title, the sheet's own fields, the error box and the full-width main button (a spinner
// while the request runs), on the surface-container colour with corners of 16.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

BottomSheet {
    id: sheet
    property string title
    property string error
    property string submitText
    property bool loading: false
    property bool showsSubmit: true
    // Names the title, the error text and the button for tests ("<prefix>Title", ...).
    property string namePrefix
    // The sheet's own fields, between the title and the error box.
    property alias fields: fieldColumn.data
    signal submit()

    color: Theme.colors.surfaceContainer
    cornerRadius: Theme.radius.l

    Flickable {
        id: scroller
        Layout.fillWidth: true
        // As tall as the form, at most what the window leaves above the sheet's own margins.
        Layout.preferredHeight: Math.min(form.implicitHeight,
                                         (sheet.parent ? sheet.parent.height : 0) - Theme.spacing.page - sheet.topSpace - sheet.bottomSpace)
        contentWidth: width
        contentHeight: form.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            x: Theme.spacing.xxl
            width: scroller.width - 2 * Theme.spacing.xxl
            spacing: Theme.spacing.l

            StyledText {
                objectName: sheet.namePrefix + "Title"
                Layout.fillWidth: true
                text: sheet.title
                textStyle: Theme.type.headlineSmall
                font.weight: Font.Bold
            }

            ColumnLayout {
                id: fieldColumn
                Layout.fillWidth: true
                spacing: Theme.spacing.l
            }

            ErrorBox {
                Layout.fillWidth: true
                visible: sheet.error !== ""
                text: sheet.error
                messageName: sheet.namePrefix + "ErrorText"
            }

            FilledButton {
                objectName: sheet.namePrefix + "Submit"
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.sizes.button
                visible: sheet.showsSubmit
                enabled: !sheet.loading
                text: sheet.loading ? "" : sheet.submitText
                onClicked: sheet.submit()
                BusySpinner {
                    objectName: sheet.namePrefix + "Spinner"
                    anchors.centerIn: parent
                    visible: sheet.loading
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
    }
}
