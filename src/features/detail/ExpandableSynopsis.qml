// The synopsis: three lines with an ellipsis until "Show more" opens it whole (250 ms). The row
// shows only for long texts outside the television layout, where the text always stands whole.
import QtQuick
import Velto

Column {
    id: root
    objectName: "detailSynopsis"
    property string text
    property bool expandable: false
    property bool tvLayout: false
    property bool expanded: false
    // Once whole in the television layout, it stays whole.
    onTvLayoutChanged: if (tvLayout) expanded = true
    Component.onCompleted: if (tvLayout) expanded = true

    spacing: Theme.spacing.s

    Item {
        width: root.width
        height: body.height
        clip: true
        Behavior on height { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        StyledText {
            id: body
            objectName: "detailSynopsisText"
            width: parent.width
            text: root.text
            wrapMode: Text.Wrap
            maximumLineCount: root.expanded ? 10000 : 3
            elide: Text.ElideRight
            color: Theme.colors.onSurfaceVariant
            textStyle: Theme.type.bodyMedium
        }
    }

    Row {
        objectName: "detailShowMore"
        visible: root.expandable && !root.tvLayout
        spacing: Theme.spacing.xs
        StyledText {
            objectName: "detailShowMoreText"
            text: root.expanded ? L10n.detailShowLess : L10n.detailShowMore
            color: Theme.colors.primary
            weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
        Icon {
            name: "expand_more"
            size: Theme.sizes.iconCompact
            color: Theme.colors.primary
            rotation: root.expanded ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: 200 } }
            anchors.verticalCenter: parent.verticalCenter
        }
        TapHandler {
            cursorShape: Qt.PointingHandCursor
            onTapped: root.expanded = !root.expanded
        }
    }
}
