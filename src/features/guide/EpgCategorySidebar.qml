// The guide's left panel: the favourites entry and every live category with its count. Up and
// Down move within it (no wrap), Right hands the focus to the channel list, Left to the side
// menu, Select or a tap selects; taking the focus lands on the selected entry.
import QtQuick
import Velto

FocusScope {
    id: sidebar
    objectName: "epgCategorySidebar"
    property TvEpgGuideController controller
    property var moveLeftToMenu: null
    property color accent
    property color panel
    readonly property int entryHeight: 48
    activeFocusOnTab: true

    onActiveFocusChanged: if (activeFocus) {
        controller.focusPanel = TvEpgGuideController.Categories
        controller.sidebarTakesFocus()
        scrollTo(controller.sidebarFocusedIndex)
    }
    Connections {
        target: sidebar.controller
        function onSidebarFocusedIndexChanged() {
            if (sidebar.activeFocus)
                sidebar.scrollTo(sidebar.controller.sidebarFocusedIndex)
        }
    }

    Keys.onPressed: event => {
        switch (event.key) {
        case Qt.Key_Up:
            event.accepted = controller.sidebarStep(-1)
            break
        case Qt.Key_Down:
            event.accepted = controller.sidebarStep(1)
            break
        case Qt.Key_Left:
            if (sidebar.moveLeftToMenu) {
                sidebar.moveLeftToMenu()
                event.accepted = true
            }
            break
        case Qt.Key_Right:
            controller.focusPanel = TvEpgGuideController.Channels
            event.accepted = true
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Select:
            controller.sidebarSelect()
            event.accepted = true
            break
        }
    }

    // Entry i in the middle, as far as the ends allow, from the list's origin (not 0 once its
    // model changed while it was scrolled).
    function scrollTo(i) {
        list.forceLayout()
        const range = Math.max(0, list.contentHeight - list.height)
        scroll.to = list.originY + Math.max(0, Math.min(i * entryHeight - list.height / 2 + entryHeight / 2, range))
        scroll.restart()
    }

    Rectangle {
        anchors.fill: parent
        color: sidebar.panel
    }
    Row {
        id: header
        x: 16
        height: 48
        spacing: Theme.spacing.s
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "list"
            size: Theme.sizes.iconSmall
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.guideCategories
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
    Rectangle {
        id: divider
        y: header.height
        width: parent.width
        height: 1
        color: Qt.rgba(1, 1, 1, 0.08)
    }
    ListView {
        id: list
        objectName: "epgCategoryList"
        y: divider.y + 1
        width: parent.width
        height: parent.height - y
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: sidebar.controller ? [{ id: "__live_favorites__", name: L10n.guideFavorites }].concat(sidebar.controller.categories) : []
        NumberAnimation {
            id: scroll
            target: list
            property: "contentY"
            duration: 200
            easing.type: Easing.OutCubic
        }
        delegate: Item {
            id: entry
            required property var modelData
            required property int index
            readonly property bool favorites: index === 0
            readonly property bool selected: modelData.id === sidebar.controller.selectedCategoryId
            readonly property bool focused: sidebar.activeFocus && sidebar.controller.sidebarFocusedIndex === index
            objectName: "epgCategory_" + modelData.id
            width: ListView.view ? ListView.view.width : 0
            height: sidebar.entryHeight

            Rectangle {
                anchors.fill: parent
                anchors.margins: Theme.spacing.xxs
                radius: Theme.radius.sNudge
                color: entry.focused ? Qt.rgba(1, 1, 1, 0.12) : entry.selected ? Theme.alpha(sidebar.accent, 0.15) : "transparent"
                border.width: entry.focused ? 1 : 0
                border.color: Qt.rgba(1, 1, 1, 0.3)
                Behavior on color { ColorAnimation { duration: 150 } }
            }
            Rectangle {
                width: 3
                height: parent.height
                color: entry.selected || entry.focused ? sidebar.accent : "transparent"
            }
            Row {
                x: 16
                width: parent.width - 28
                height: parent.height
                spacing: Theme.spacing.s
                Icon {
                    objectName: "epgFavoritesStar"
                    visible: entry.favorites
                    anchors.verticalCenter: parent.verticalCenter
                    name: entry.selected ? "star" : "star_border"
                    size: Theme.sizes.iconSmall
                    color: entry.selected || entry.focused ? Theme.colors.rating : Qt.rgba(1, 1, 1, 0.5)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (entry.favorites ? 26 : 0) - count.width - 8
                    text: entry.modelData.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: entry.focused || entry.selected ? "white" : Qt.rgba(1, 1, 1, 0.65)
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: entry.focused || entry.selected ? Font.DemiBold : Font.Normal
                }
                Text {
                    id: count
                    objectName: "epgCategoryCount"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !entry.favorites
                    text: entry.favorites ? "" : String(entry.modelData.count)
                    color: Qt.rgba(1, 1, 1, 0.4)
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: sidebar.controller.selectCategory(entry.modelData.id)
            }
        }
    }
}
