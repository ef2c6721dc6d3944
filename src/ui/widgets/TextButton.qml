// A text button, as a link between the parts of a form: the label in the primary colour (medium
// body size, weight 600, muted while disabled), underlined under the pointer and under keyboard
// focus, which also shows the focus ring. Return and Enter press it as Space does. An icon
// (`icon.name`, 18 px) stands before the label when given.
import QtQuick
import QtQuick.Templates as T
import Velto

T.AbstractButton {
    id: control
    padding: Theme.spacing.s
    leftPadding: padding + (icon.name !== "" ? 18 + Theme.spacing.s : 0)
    hoverEnabled: true
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Item {
        FocusRing {
            target: control
            targetRadius: Theme.radius.s
        }
        Icon {
            visible: control.icon.name !== ""
            x: control.padding
            anchors.verticalCenter: parent.verticalCenter
            name: control.icon.name
            size: Theme.sizes.iconSmall
            color: control.enabled ? Theme.colors.primary : Theme.colors.onSurfaceVariant
        }
    }
    contentItem: Text {
        text: control.text
        color: control.enabled ? Theme.colors.primary : Theme.colors.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.bodyMedium.size
        font.weight: Font.DemiBold
        font.underline: control.hovered || control.visualFocus
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
