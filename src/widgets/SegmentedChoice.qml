// A single choice among a few segments side by side (compact density): outlined, the chosen
// segment filled with the secondary container and marked with a check in place of its icon.
// Choosing a segment emits `activated`; the page keeps the choice and passes it back.
import QtQuick
import QtQuick.Templates as T
import Velto

Item {
    id: root
    // [{label, icon}] (icon optional).
    property var options: []
    property int currentIndex: 0
    property real iconSize: 18
    signal activated(int index)

    implicitWidth: 320
    implicitHeight: 32

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Theme.colors.outline
    }

    Row {
        id: row
        anchors.fill: parent
        Repeater {
            model: root.options
            T.AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: index === root.currentIndex
                objectName: "segment_" + modelData.label
                width: row.width / Math.max(1, root.options.length)
                height: row.height
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checked: selected
                onClicked: root.activated(index)
                Keys.onReturnPressed: root.activated(index)
                Keys.onEnterPressed: root.activated(index)
                Keys.onSpacePressed: root.activated(index)

                background: RoundedBox {
                    readonly property real r: segment.height / 2
                    topLeftRadius: segment.index === 0 ? r : 0
                    bottomLeftRadius: segment.index === 0 ? r : 0
                    topRightRadius: segment.index === root.options.length - 1 ? r : 0
                    bottomRightRadius: segment.index === root.options.length - 1 ? r : 0
                    color: segment.selected ? Theme.colors.secondaryContainer
                                            : Theme.alpha(Theme.colors.onSurface, segment.down ? 0.12 : segment.hovered || segment.visualFocus ? 0.08 : 0)
                    Rectangle {
                        visible: segment.index > 0
                        width: 1
                        height: parent.height
                        color: Theme.colors.outline
                    }
                    Rectangle {
                        visible: segment.visualFocus || segment.activeFocus
                        anchors.fill: parent
                        anchors.margins: 2
                        radius: 6
                        color: "transparent"
                        border.width: 2
                        border.color: Theme.colors.primary
                    }
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: segment.selected || (segment.modelData.icon !== undefined && segment.modelData.icon !== "")
                            name: segment.selected ? "check" : (segment.modelData.icon || "")
                            size: root.iconSize
                            color: segment.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurface
                        }
                        StyledText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.modelData.label
                            textStyle: Theme.type.labelLarge
                            color: segment.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurface
                        }
                    }
                }
            }
        }
    }
}
