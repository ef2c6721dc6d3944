// The Replay mode of the Live tab: the categories of the live catalogue that hold channels with an
// archive, as pills over the archived channels of the selected one (paged), each opening its
// programme sheet. Left and Right (television layout) and a fast sideways swipe change the category.
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Velto

Item {
    id: view
    objectName: "catchupChannelsView"
    readonly property alias controller: controller
    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    readonly property real sidePadding: Responsive.sidePadding(Window.width, Window.height)
    readonly property real pullThreshold: 80

    CatchupChannelsController {
        id: controller
    }

    // Left and Right change the category in the television layout, even at either end.
    Keys.onPressed: (event) => {
        if (!view.tvLayout || controller.catalogueStatus !== "data" || (event.key !== Qt.Key_Left && event.key !== Qt.Key_Right))
            return
        controller.step(event.key === Qt.Key_Right)
        event.accepted = true
    }

    SkeletonCatalogueList {
        anchors.fill: parent
        visible: controller.catalogueStatus === "loading"
    }
    ErrorState {
        objectName: "catchupCatalogueError"
        anchors.fill: parent
        visible: controller.catalogueStatus === "error"
        message: L10n.catchupLoadFailed
        onRetry: controller.retryCatalogue()
    }
    EmptyState {
        objectName: "catchupNoChannels"
        anchors.fill: parent
        visible: controller.catalogueStatus === "empty"
            || (controller.catalogueStatus === "data" && controller.feedStatus === "data" && controller.channelCount === 0 && !controller.hasMore)
        icon: "replay"
        title: L10n.catchupNoChannels
        subtitle: L10n.catchupNoChannelsSubtitle
    }

    Item {
        anchors.fill: parent
        visible: controller.catalogueStatus === "data"

        HorizontalScrollView {
            id: pillRow
            y: 8
            width: parent.width
            height: 54
            ListView {
                id: pills
                objectName: "catchupPills"
                orientation: ListView.Horizontal
                spacing: Theme.spacing.s
                leftMargin: view.sidePadding
                rightMargin: view.sidePadding
                clip: true
                TvFocus.scope: true
                model: controller.pills
                delegate: Item {
                    required property var modelData
                    width: pill.width
                    height: ListView.view ? ListView.view.height : 0
                    CatchupPill {
                        id: pill
                        objectName: "catchupPill_" + parent.modelData.id
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.modelData.name
                        selected: controller.selectedId === parent.modelData.id
                        onClicked: controller.selectCategory(parent.modelData.id)
                    }
                }
                NumberAnimation {
                    id: centring
                    target: pills
                    property: "contentX"
                    duration: 250
                    easing.type: Easing.OutQuad
                }
                // Brings the pill of a category to the middle of the row.
                function centre(id) {
                    for (let i = 0; i < count; ++i) {
                        const item = itemAtIndex(i)
                        if (!item || item.modelData.id !== id)
                            continue
                        const start = originX - leftMargin
                        const target = item.x + item.width / 2 - width / 2
                        centring.to = Math.max(start, Math.min(target, start + contentWidth + leftMargin + rightMargin - width))
                        if (Math.abs(centring.to - contentX) > 0.5)
                            centring.restart()
                        return
                    }
                }
            }
        }

        StyledText {
            id: heading
            objectName: "catchupHeading"
            x: view.sidePadding
            y: pillRow.y + pillRow.height + 4
            width: parent.width - 2 * view.sidePadding
            text: controller.selectedName
            textStyle: Theme.type.titleLarge
            weight: Font.ExtraBold
            elide: Text.ElideRight
        }

        Item {
            id: feed
            anchors.fill: parent
            anchors.topMargin: heading.y + heading.height + 8
            // Under an open programme sheet the channels and the swipe take no pointer input.
            enabled: !controller.sheetOpen

            ErrorState {
                objectName: "catchupFeedError"
                anchors.fill: parent
                visible: controller.feedStatus === "error"
                message: L10n.catchupLoadFailed
                onRetry: controller.retryFeed()
            }

            // A fast sideways swipe over the channels changes the category.
            Item {
                anchors.fill: parent
                z: 1
                DragHandler {
                    target: null
                    yAxis.enabled: false
                    onActiveChanged: if (!active) controller.fling(centroid.velocity.x)
                }
            }
            ListView {
                id: channelList
                objectName: "catchupChannelList"
                anchors.fill: parent
                visible: controller.feedStatus === "data" && (controller.channelCount > 0 || controller.hasMore)
                clip: true
                model: controller.channels
                cacheBuffer: 1200
                bottomMargin: 86
                spacing: 0
                boundsBehavior: Flickable.DragOverBounds
                keyNavigationEnabled: false
                TvFocus.scope: true

                readonly property real pulled: Math.max(0, originY - contentY)
                readonly property real distanceToEnd: Math.max(0, contentHeight + originY + bottomMargin - contentY - height)
                onDragEnded: if (pulled >= view.pullThreshold) controller.refresh()
                onMovementEnded: controller.scrollEnded(distanceToEnd)

                delegate: CatchupReplayChannelTile {
                    required property int index
                    width: ListView.view ? ListView.view.width : 0
                    onTap: controller.open(this, index)
                }
                footer: Item {
                    width: ListView.view ? ListView.view.width : 0
                    height: controller.hasMore ? 72 : 0
                    BusySpinner {
                        objectName: "catchupLoadingMore"
                        anchors.centerIn: parent
                        visible: controller.hasMore
                        width: 24
                        height: 24
                    }
                }
            }
        }
    }

    Connections {
        target: controller
        property string lastCentred
        function onChanged() {
            const id = controller.selectedId
            if (id === lastCentred || id === "")
                return
            lastCentred = id
            channelList.positionViewAtBeginning()
            Qt.callLater(() => pills.centre(id))
        }
    }
}
