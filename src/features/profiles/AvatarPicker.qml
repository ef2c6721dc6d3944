// The avatar chooser: the three generated styles as segments and, under them, a box 200 high
// with the twelve seeds of the chosen style. Picking a tile emits `changed` with its value; the
// page keeps the value and passes it back as `selectedValue`, which moves the selection frame.
// Choosing a style changes only the grid shown, never the value.
//
// In the television layout the tiles take the arrow keys themselves (Right and Left by one,
// Down and Up by a row of six, not handled past the first and last rows) and keep a white frame
// on the last tile that held the focus; elsewhere each tile is a plain focus holder.
import QtQuick
import QtQuick.Window
import Velto

Column {
    id: picker
    property string selectedValue
    signal changed(string value)

    // Set once when the picker opens; only the segments change it afterwards.
    property int styleIndex: 0
    Component.onCompleted: styleIndex = Math.max(0, Math.min(2, Avatars.styleIndexOf(selectedValue)))

    spacing: Theme.spacing.m

    SegmentedButton {
        objectName: "avatarStyles"
        width: picker.width
        segments: Avatars.styles.map(s => ({ text: s.label, objectName: "avatarStyle_" + s.key }))
        currentIndex: picker.styleIndex
        onActivated: index => picker.styleIndex = index
    }

    Item {
        width: picker.width
        height: 200
        // One grid per style: a new style builds a fresh grid, focus state included.
        Repeater {
            model: [picker.styleIndex]
            AvatarGrid {
                required property var modelData
                anchors.fill: parent
                style: Avatars.styles[modelData].key
            }
        }
    }

    component AvatarGrid: Flickable {
        id: grid
        objectName: "avatarGrid"
        property string style
        // The last tile of this grid that held the focus (television layout); -1 at first.
        property int focusedIndex: -1
        readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
        readonly property int count: Avatars.seeds.length

        contentWidth: width
        contentHeight: flow.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        TvFocus.scope: true

        function focusTile(index) {
            const tile = tiles.itemAt(index)
            if (tile)
                tile.forceActiveFocus(Qt.TabFocusReason)
        }

        Flow {
            id: flow
            width: grid.width
            spacing: Theme.spacing.m
            Repeater {
                id: tiles
                model: Avatars.seeds
                TvFocusable {
                    id: tile
                    required property string modelData
                    required property int index
                    readonly property string value: Avatars.makeId(grid.style, modelData)
                    readonly property bool selected: value === picker.selectedValue
                    readonly property bool framed: grid.tvLayout && grid.focusedIndex === index
                    objectName: "avatarTile_" + modelData
                    width: 56
                    height: 56
                    borderRadius: Theme.shapes.cardRadius
                    // The television layout draws its own frame, which outlives the focus.
                    builder: grid.tvLayout ? noLook : null
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData

                    onTap: picker.changed(value)
                    onIsFocusedChanged: if (isFocused) grid.focusedIndex = index
                    onKeyEvent: event => {
                        if (!grid.tvLayout || !event.pressed || event.isAutoRepeat)
                            return
                        const target = Avatars.gridKeyTarget(index, event.key, grid.count)
                        if (target < 0)
                            return
                        event.accepted = true
                        if (target !== index)
                            grid.focusTile(target)
                    }

                    Rectangle {
                        objectName: "avatarTileBox"
                        anchors.fill: parent
                        radius: Theme.shapes.cardRadius
                        color: tile.selected ? Theme.colors.primaryContainer : Theme.alpha(Theme.colors.surfaceContainerHighest, 0.5)
                        border.width: tile.framed ? Theme.sizes.tvFocusOutline : tile.selected ? 2.5 : 1.5
                        border.color: tile.framed ? "white" : tile.selected ? Theme.colors.primary : Theme.colors.outlineVariant
                        DiceBearAvatar {
                            anchors.centerIn: parent
                            style: grid.style
                            seed: tile.modelData
                        }
                    }
                }
            }
        }

        Component {
            id: noLook
            Item {
                property bool focused
            }
        }
    }
}
