// The replayable past programmes of one live channel, day by day, in a sheet that opens at 85 %
// of the window's height and can be dragged between 50 % and 95 %. A programme closes the sheet
// and opens in the player. Left and Right (television layout) and a fast sideways swipe change
// the day.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Velto

BottomSheet {
    id: sheet
    objectName: "catchupProgramsSheet"
    required property var channel
    // The item that opened the sheet.
    property var opener: null
    readonly property alias controller: controller
    // From an item of the sheet: the popup itself is no item, so its own Window reads 0 by 0.
    readonly property bool tvLayout: Responsive.tvLayout(body.Window.width, body.Window.height)
    heightFraction: 0.85
    minHeightFraction: 0.5
    maxHeightFraction: 0.95
    color: Theme.colors.surface
    cornerRadius: Theme.radius.xxl
    bottomSpace: 0

    CatchupProgramsController {
        id: controller
        channel: sheet.channel
        opener: sheet.opener
        languageCode: L10n.localeName
    }

    // The header: the logo, the channel's name and the length of its archive.
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacing.xxl
        Layout.rightMargin: Theme.spacing.xxl
        Layout.bottomMargin: Theme.spacing.l
        spacing: Theme.spacing.l
        Rectangle {
            visible: !!(sheet.channel && sheet.channel.logoUrl)
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: Theme.radius.s
            color: Theme.colors.card
            clip: true
            NetImage {
                anchors.fill: parent
                url: sheet.channel && sheet.channel.logoUrl ? sheet.channel.logoUrl : ""
                fillMode: Image.PreserveAspectFit
                decodeWidth: 88
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing.xxs
            StyledText {
                objectName: "catchupProgramsTitle"
                Layout.fillWidth: true
                text: controller.title
                textStyle: Theme.type.titleLarge
                weight: Font.ExtraBold
                elide: Text.ElideRight
            }
            StyledText {
                objectName: "catchupArchiveLength"
                Layout.fillWidth: true
                visible: text !== ""
                text: controller.archiveText
                textStyle: Theme.type.bodySmall
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
    AppDivider {
        Layout.fillWidth: true
    }

    Item {
        id: body
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(0, sheet.height - y - sheet.topSpace)
        // The sheet's outermost focus group: the programme list inside it passes its arrows on,
        // so that Left and Right reach the day switch before any focus move.
        TvFocus.scope: true

        BusySpinner {
            objectName: "catchupProgramsLoading"
            anchors.centerIn: parent
            visible: controller.status === "loading"
            width: 32
            height: 32
        }
        ErrorState {
            objectName: "catchupProgramsError"
            anchors.fill: parent
            visible: controller.status === "error"
            message: L10n.catchupLoadFailed
            onRetry: controller.retry()
        }
        EmptyState {
            objectName: "catchupProgramsEmpty"
            anchors.fill: parent
            visible: controller.status === "empty"
            icon: "event_busy"
            title: L10n.catchupNoPrograms
            subtitle: L10n.catchupNoProgramsSubtitle
        }

        // Left and Right switch the day in the television layout, even at either end.
        Item {
            id: days
            anchors.fill: parent
            visible: controller.status === "data" && controller.dayChips.length > 0
            Keys.onPressed: (event) => {
                if (!sheet.tvLayout || (event.key !== Qt.Key_Left && event.key !== Qt.Key_Right))
                    return
                controller.switchDay(event.key === Qt.Key_Right)
                event.accepted = true
            }

            HorizontalScrollView {
                id: chipRow
                width: parent.width
                height: 48
                ListView {
                    id: chips
                    objectName: "catchupDayChips"
                    orientation: ListView.Horizontal
                    spacing: Theme.spacing.s
                    leftMargin: Theme.spacing.xxl
                    rightMargin: Theme.spacing.xxl
                    clip: true
                    model: controller.dayChips
                    delegate: Item {
                        required property string modelData
                        required property int index
                        width: chip.width
                        height: ListView.view ? ListView.view.height : 0
                        CatchupPill {
                            id: chip
                            objectName: "catchupDayChip_" + parent.index
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.modelData
                            fontSize: 13
                            selected: controller.selectedDay === parent.index
                            onClicked: controller.selectDay(parent.index)
                        }
                    }
                    NumberAnimation {
                        id: centring
                        target: chips
                        property: "contentX"
                        duration: 250
                        easing.type: Easing.OutQuad
                    }
                    // Brings the chip of a day to the middle of the row.
                    function centre(index) {
                        const item = itemAtIndex(index)
                        if (!item)
                            return
                        const start = originX - leftMargin
                        const target = item.x + item.width / 2 - width / 2
                        centring.to = Math.max(start, Math.min(target, start + contentWidth + leftMargin + rightMargin - width))
                        if (Math.abs(centring.to - contentX) > 0.5)
                            centring.restart()
                    }
                }
            }

            Item {
                anchors.fill: parent
                anchors.topMargin: chipRow.height
                // A fast sideways swipe over the programmes changes the day.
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
                    id: programmes
                    objectName: "catchupProgramList"
                    anchors.fill: parent
                    clip: true
                    model: controller.programs
                    bottomMargin: Theme.spacing.section
                    spacing: Theme.spacing.s
                    keyNavigationEnabled: false
                    TvFocus.scope: true
                    delegate: CatchupProgramTile {
                        required property int index
                        required property string title
                        required property string description
                        required property string startText
                        required property string endText
                        required property string accessibleLabel
                        objectName: "catchupProgram_" + index
                        x: Theme.spacing.xxl
                        width: (ListView.view ? ListView.view.width : 0) - 2 * Theme.spacing.xxl
                        programTitle: title
                        programDescription: description
                        startTime: startText
                        endTime: endText
                        spokenLabel: accessibleLabel
                        autofocus: index === 0 && sheet.tvLayout
                        onTap: {
                            sheet.close()
                            controller.open(index)
                        }
                    }
                }
            }
        }
    }

    Connections {
        target: controller
        property int lastCentred: -1
        function onChanged() {
            const index = controller.selectedDay
            if (index === lastCentred || controller.dayChips.length === 0)
                return
            lastCentred = index
            Qt.callLater(() => chips.centre(index))
        }
    }
}
