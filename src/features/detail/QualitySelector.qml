// The row of the streams of a title: a grey HD mark, the title's own stream in bold, then its
// variants; the selected chip takes the primary colour. Tapping a chip chooses it, again too.
import QtQuick
import Velto

Item {
    id: root
    objectName: "qualitySelector"
    // [{text, selected, base}] as the page's controller gives them.
    property var chips: []
    signal chosen(int index)

    implicitHeight: 36

    ListView {
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: Theme.spacing.s
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.chips
        header: Item {
            width: 32
            height: root.height
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "hd"
                size: Theme.sizes.iconDense
                color: Theme.colors.onSurfaceVariant
            }
        }
        delegate: AppChip {
            required property var modelData
            required property int index
            objectName: "qualityChip"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            text: modelData.text
            font.pixelSize: 12
            font.bold: modelData.base
            checked: modelData.selected
            onClicked: root.chosen(index)
            Rectangle {
                anchors.fill: parent
                radius: Theme.shapes.chipRadius
                color: "transparent"
                border.width: parent.checked ? 1.5 : 0
                border.color: Theme.colors.primary
            }
        }
    }
}
