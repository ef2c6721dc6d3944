// A row with a title, an optional line under it and a switch at its end; the whole row toggles
// it (a click, Space, Select or Enter). `toggled` tells the new state; the page keeps it and
// passes it back in `checked`.
import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Velto

T.AbstractButton {
    id: row
    property string title
    property string subtitle
    // Inner space left and right.
    property real sideInset: 16
    signal toggled(bool checked)

    implicitWidth: 320
    implicitHeight: Math.max(56, column.implicitHeight + 16)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.checked: checked

    function flip() { row.toggled(!row.checked) }
    onClicked: flip()
    Keys.onReturnPressed: flip()
    Keys.onEnterPressed: flip()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Select) {
            flip()
            event.accepted = true
        }
    }

    background: Rectangle {
        radius: 12
        color: Theme.alpha(Theme.colors.onSurface, row.down ? 0.1 : row.hovered ? 0.05 : 0)
        border.width: row.visualFocus || row.activeFocus ? 2 : 0
        border.color: Theme.colors.primary
    }

    contentItem: RowLayout {
        spacing: 16
        ColumnLayout {
            id: column
            Layout.fillWidth: true
            Layout.leftMargin: row.sideInset
            spacing: 2
            StyledText {
                Layout.fillWidth: true
                text: row.title
                textStyle: Theme.type.bodyLarge
                wrapMode: Text.Wrap
            }
            StyledText {
                Layout.fillWidth: true
                visible: row.subtitle !== ""
                text: row.subtitle
                textStyle: Theme.type.bodyMedium
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
        // The switch: a track 52 by 32 with a thumb that grows when on.
        Rectangle {
            objectName: "switchTrack"
            Layout.rightMargin: row.sideInset
            implicitWidth: 52
            implicitHeight: 32
            radius: 16
            color: row.checked ? Theme.colors.primary : Theme.colors.surfaceContainerHighest
            border.width: row.checked ? 0 : 2
            border.color: Theme.colors.outline
            Behavior on color { ColorAnimation { duration: 150 } }
            Rectangle {
                readonly property real d: row.checked ? 24 : 16
                width: d
                height: d
                radius: d / 2
                anchors.verticalCenter: parent.verticalCenter
                x: row.checked ? parent.width - d - 4 : 8
                color: row.checked ? Theme.colors.onPrimary : Theme.colors.outline
                Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                Behavior on d { NumberAnimation { duration: 150 } }
            }
        }
    }
}
