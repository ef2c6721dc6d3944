// A row of the detail page's sheets: an icon and its text, lit under the pointer and the focus;
// a click, Return or Enter runs it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velto

ItemDelegate {
    id: row
    property string iconName
    property color iconColor: Theme.colors.onSurface
    signal triggered()

    Layout.fillWidth: true
    leftPadding: Theme.spacing.l
    rightPadding: Theme.spacing.l
    activeFocusOnTab: true
    Keys.onReturnPressed: triggered()
    Keys.onEnterPressed: triggered()
    onClicked: triggered()
    background: Rectangle {
        color: row.down ? Theme.alpha(Theme.colors.onSurface, 0.08)
                        : row.hovered || row.visualFocus ? Theme.alpha(Theme.colors.onSurface, 0.04) : "transparent"
        FocusRing {
            target: row
        }
    }
    contentItem: RowLayout {
        spacing: Theme.spacing.l
        Icon {
            name: row.iconName
            color: row.iconColor
        }
        StyledText {
            Layout.fillWidth: true
            text: row.text
            textStyle: Theme.type.bodyLarge
        }
    }
}
