// A pill of the catch-up rows (categories, days): the selected one has its border and label in the
// primary colour over a light primary fill and a bold label, the others a divider-coloured border.
import QtQuick
import QtQuick.Controls
import Velto

AbstractButton {
    id: pill
    property bool selected: false
    property int fontSize: 14
    height: 36
    leftPadding: Theme.spacing.lNudge
    rightPadding: Theme.spacing.lNudge
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    background: Rectangle {
        radius: height / 2
        color: pill.selected ? Theme.alpha(Theme.colors.primary, 0.12) : pill.hovered ? Theme.alpha(Theme.colors.onSurface, 0.06) : "transparent"
        border.width: 1
        border.color: pill.selected ? Theme.colors.primary : Theme.colors.divider
        FocusRing {
            target: pill
            targetRadius: parent.radius
        }
    }
    contentItem: Text {
        text: pill.text
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: pill.fontSize
        font.weight: pill.selected ? Font.Bold : Font.Medium
        color: pill.selected ? Theme.colors.primary : Theme.colors.onSurfaceVariant
    }
}
