// One list of the hidden-categories picker: the categories of one source (every source for an
// empty id), kind by kind, each kind under its header with the counter and Show all / Hide all.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

ListView {
    id: list
    property string sourceId
    required property CategoryPickerController controller
    // The controller's counters, handed in by the sheet: read through the typed property they
    // would not make the bindings below run again.
    required property int structure
    required property int revision
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    TvFocus.scope: true
    ScrollBar.vertical: ScrollBar {}
    // The controller is gone first when the window closes.
    model: list.structure, list.controller?.sections(list.sourceId)
    delegate: Column {
        id: kind
        required property var modelData
        required property int index
        readonly property int hiddenCount: list.revision, list.controller.hiddenCount(modelData.ids)
        readonly property int total: modelData.ids.length
        readonly property bool busy: list.revision, list.controller.isHeaderBusy(modelData.type, list.sourceId)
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
                size: Theme.sizes.iconCompact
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
                borderRadius: Theme.radius.s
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
                readonly property bool hidden: list.revision, list.controller.isHidden(modelData.id)
                objectName: "categoryTile_" + modelData.id
                width: kind.width
                busy: list.revision, list.controller.isBusy(modelData.id)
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
