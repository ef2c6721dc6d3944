// One row of the settings list: a leading icon, a title with an optional subtitle, and at its
// end the trailing text, the item given as `trailing`, or a chevron. `danger` draws the title and
// icon in the danger colour; a row that is not `tappable` only shows its values.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velto

T.AbstractButton {
    id: row
    property string iconName
    property string title
    property string subtitle
    property string trailingText
    property bool chevron: false
    property bool danger: false
    property bool tappable: true
    property Component trailing: null

    readonly property color tone: danger ? Theme.colors.danger : Theme.colors.onSurface

    hoverEnabled: tappable
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus
    horizontalPadding: Theme.spacing.l
    topPadding: Theme.spacing.s
    bottomPadding: Theme.spacing.s
    implicitWidth: 320
    implicitHeight: Math.max(56, content.implicitHeight + topPadding + bottomPadding)
    Accessible.role: Accessible.Button
    Accessible.name: title
    Keys.onReturnPressed: if (tappable) clicked()
    Keys.onEnterPressed: if (tappable) clicked()

    background: Item {
        Rectangle {
            anchors.fill: parent
            color: Theme.colors.onSurface
            radius: Theme.radius.xs
            opacity: !row.tappable ? 0 : row.down ? 0.12 : row.hovered || row.visualFocus ? 0.08 : 0
        }
        FocusRing {
            target: row
            targetRadius: Theme.radius.xs
        }
    }
    contentItem: RowLayout {
        id: content
        spacing: Theme.spacing.l
        Icon {
            visible: row.iconName !== ""
            name: row.iconName
            size: Theme.sizes.iconMedium
            color: row.danger ? Theme.colors.danger : Theme.colors.onSurfaceVariant
        }
        Column {
            Layout.fillWidth: true
            StyledText {
                objectName: row.objectName !== "" ? row.objectName + "Title" : ""
                width: parent.width
                text: row.title
                textStyle: Theme.type.bodyLarge
                color: row.tone
                wrapMode: Text.Wrap
            }
            StyledText {
                objectName: row.objectName !== "" ? row.objectName + "Subtitle" : ""
                width: parent.width
                visible: row.subtitle !== ""
                text: row.subtitle
                textStyle: Theme.type.bodyMedium
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
        StyledText {
            objectName: row.objectName !== "" ? row.objectName + "Trailing" : ""
            visible: row.trailingText !== ""
            text: row.trailingText
            textStyle: Theme.type.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
        Loader {
            active: row.trailing !== null
            visible: active
            sourceComponent: row.trailing
        }
        Icon {
            visible: row.chevron
            name: "chevron_right"
            size: Theme.sizes.iconMedium
            color: Theme.colors.onSurfaceVariant
        }
    }
}
