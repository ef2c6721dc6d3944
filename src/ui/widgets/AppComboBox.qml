// A drop-down in the theme's colours: an outlined field with its arrow, and a list of texts in
// which the current one takes the primary colour. The model is a list of texts.
import QtQuick
import QtQuick.Controls
import Velto

ComboBox {
    id: box
    implicitHeight: 44
    leftPadding: Theme.spacing.m
    rightPadding: Theme.spacing.m + 24

    background: Rectangle {
        implicitWidth: 140
        radius: Theme.radius.s
        color: "transparent"
        border.width: box.activeFocus ? 2 : 1
        border.color: box.activeFocus ? Theme.colors.primary : Theme.colors.outline
    }
    contentItem: StyledText {
        text: box.displayText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: Icon {
        x: box.width - width - Theme.spacing.s
        y: (box.height - height) / 2
        name: "arrow_drop_down"
        color: Theme.colors.onSurfaceVariant
    }
    delegate: ItemDelegate {
        required property var modelData
        required property int index
        width: box.width
        highlighted: box.highlightedIndex === index
        contentItem: StyledText {
            text: modelData
            color: index === box.currentIndex ? Theme.colors.primary : Theme.colors.onSurface
            elide: Text.ElideRight
        }
        background: Rectangle {
            color: parent.highlighted ? Theme.colors.surfaceContainerHighest : "transparent"
        }
    }
    popup.background: Rectangle {
        radius: Theme.radius.s
        color: Theme.colors.surfaceContainerHigh
        border.width: 1
        border.color: Theme.colors.outlineVariant
    }
}
