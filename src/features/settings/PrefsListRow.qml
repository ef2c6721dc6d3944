// One row of the settings list: a leading icon (or a small spinner while `busy`), a title, an
// optional subtitle, and at its end a chevron or the `trailing` items. A click, Space or, on the
// television layout, Select activates it; it cannot be used while busy or disabled.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velto

T.AbstractButton {
    id: row
    property string iconName
    property string title
    property string subtitle
    property bool busy: false
    property bool chevron: false
    property bool danger: false
    property color iconColor: danger ? Theme.colors.error : Theme.colors.onSurfaceVariant
    property color titleColor: danger ? Theme.colors.error : Theme.colors.onSurface
    property bool struck: false
    default property alias trailing: end.data

    hoverEnabled: true
    horizontalPadding: Theme.spacing.l
    topPadding: Theme.spacing.s
    bottomPadding: Theme.spacing.s
    implicitWidth: 320
    implicitHeight: Math.max(56, content.implicitHeight + topPadding + bottomPadding)
    Accessible.role: Accessible.Button
    Accessible.name: title
    Keys.onReturnPressed: if (enabled && !busy) row.clicked()
    Keys.onEnterPressed: if (enabled && !busy) row.clicked()

    background: Item {
        Rectangle {
            anchors.fill: parent
            color: Theme.colors.onSurface
            radius: Theme.radius.xs
            opacity: !row.enabled ? 0 : row.down ? 0.12 : row.hovered || row.visualFocus ? 0.08 : 0
        }
        FocusRing {
            target: row
            targetRadius: Theme.radius.xs
        }
    }
    contentItem: RowLayout {
        id: content
        spacing: Theme.spacing.l
        Item {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            Icon {
                anchors.centerIn: parent
                visible: !row.busy && row.iconName !== ""
                name: row.iconName
                color: row.enabled ? row.iconColor : Theme.alpha(Theme.colors.onSurface, 0.38)
            }
            BusySpinner {
                objectName: row.objectName !== "" ? row.objectName + "Spinner" : ""
                anchors.fill: parent
                visible: row.busy
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            StyledText {
                objectName: row.objectName !== "" ? row.objectName + "Title" : ""
                Layout.fillWidth: true
                text: row.title
                textStyle: Theme.type.bodyLarge
                color: row.enabled ? row.titleColor : Theme.alpha(Theme.colors.onSurface, 0.38)
                font.strikeout: row.struck
                wrapMode: Text.Wrap
            }
            StyledText {
                objectName: row.objectName !== "" ? row.objectName + "Subtitle" : ""
                Layout.fillWidth: true
                visible: row.subtitle !== ""
                text: row.subtitle
                textStyle: Theme.type.bodyMedium
                color: row.enabled ? Theme.colors.onSurfaceVariant : Theme.alpha(Theme.colors.onSurface, 0.38)
                wrapMode: Text.Wrap
            }
        }
        Row {
            id: end
            Layout.alignment: Qt.AlignVCenter
            spacing: Theme.spacing.s
        }
        Icon {
            visible: row.chevron
            name: "chevron_right"
            color: Theme.colors.onSurfaceVariant
        }
    }
}
