// The page of "/search": the field in the app bar (its text rests 400 ms before a search; the
// clear button empties it and the results at once), the four type filters, and the results of the
// search: grouped rows (the cast first, then films, series and live channels, then "Load more
// results"), or one paged grid when a type is chosen. The results stay when the page closes;
// the field opens empty.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Velto

Item {
    id: page
    objectName: "searchScreen"
    property RouteEntry route
    readonly property alias controller: controller

    readonly property int columns: Responsive.gridColumns(Window.width, Window.height)
    // How far a pull must go to search again.
    readonly property real pullThreshold: 80

    SearchController {
        id: controller
        languageCode: L10n.localeName
    }
    TitleNavigator {
        id: navigator
        languageCode: L10n.localeName
    }

    // A grey icon above a line, in the middle of the body.
    component Notice: Column {
        property string iconName
        property string text
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.spacing.xxl
        spacing: Theme.spacing.l
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: parent.iconName
            size: 72
            color: Theme.colors.onSurfaceVariant
            opacity: 0.6
        }
        StyledText {
            width: parent.width
            text: parent.text
            textStyle: Theme.type.bodyLarge
            color: Theme.colors.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    // A small spinner above "Loading...".
    component LoadingMore: Column {
        spacing: Theme.spacing.s
        BusySpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 20
            height: 20
        }
        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.loading
            textStyle: Theme.type.labelMedium
            color: Theme.colors.onSurfaceVariant
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: Theme.sizes.appBar
            color: Theme.colors.appBarBackground
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.spacing.xs
                anchors.rightMargin: Theme.spacing.s
                spacing: Theme.spacing.xs
                AppIconButton {
                    objectName: "searchBack"
                    iconName: "arrow_back"
                    iconColor: Theme.colors.appBarForeground
                    onClicked: controller.goBack()
                }
                TvTextField {
                    id: field
                    objectName: "searchField"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    border: "none"
                    hint: L10n.searchHint
                    style: Qt.font({ family: Theme.fontFamily, pixelSize: 16 })
                    focus: true
                    autofocus: true
                    suffix: field.text !== "" ? clearButton : null
                    onChanged: text => controller.textEdited(text)
                }
            }
        }
        Component {
            id: clearButton
            AppIconButton {
                objectName: "searchClear"
                iconName: "close"
                onClicked: {
                    controller.clearText()
                    // Typing goes on in the field, not on the button. Emptying the field last:
                    // it takes this button away.
                    field.editor.forceActiveFocus()
                    field.text = ""
                }
            }
        }

        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true

            Notice {
                objectName: "searchPrompt"
                opacity: controller.query === "" ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 250 } }
                iconName: "search"
                text: L10n.searchPrompt
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0
                opacity: controller.query !== "" ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 250 } }

                Flow {
                    objectName: "searchFilters"
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.spacing.l
                    Layout.rightMargin: Theme.spacing.l
                    Layout.topMargin: Theme.spacing.s
                    Layout.bottomMargin: Theme.spacing.s
                    spacing: Theme.spacing.s
                    Repeater {
                        model: [
                            { label: L10n.searchFilterAll, value: "" },
                            { label: L10n.shellMovies, value: "movie" },
                            { label: L10n.shellSeries, value: "series" },
                            { label: L10n.shellLive, value: "live" }
                        ]
                        AppChip {
                            required property var modelData
                            objectName: "searchFilter_" + (modelData.value === "" ? "all" : modelData.value)
                            text: modelData.label
                            checked: controller.typeFilter === modelData.value
                            onClicked: controller.setTypeFilter(modelData.value)
                        }
                    }
                }

                StyledText {
                    objectName: "searchCount"
                    Layout.leftMargin: Theme.spacing.l
                    Layout.bottomMargin: Theme.spacing.xs
                    visible: controller.resultCount > 0
                    text: controller.countText
                    textStyle: Theme.type.labelMedium
                    color: Theme.colors.onSurfaceVariant
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    LoadingState {
                        objectName: "searchLoading"
                        visible: controller.isLoading
                        anchors.top: parent.top
                        anchors.topMargin: 56
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(parent.width, implicitWidth)
                        compact: true
                        title: L10n.loading
                        subtitle: controller.query
                        icon: "search"
                    }

                    Notice {
                        objectName: "searchNoResults"
                        visible: !controller.isLoading && controller.nothingFound
                        iconName: "search_off"
                        text: L10n.searchNoResults(controller.query)
                    }

                    ListView {
                        id: sections
                        objectName: "searchSections"
                        anchors.fill: parent
                        visible: !controller.isLoading && !controller.nothingFound && controller.typeFilter === ""
                        model: controller.sections
                        spacing: Theme.spacing.xl
                        bottomMargin: Theme.spacing.xxxl
                        clip: true
                        keyNavigationEnabled: false
                        boundsBehavior: Flickable.DragOverBounds
                        TvFocus.scope: true
                        readonly property real pulled: Math.max(0, originY - contentY)
                        onDragEnded: if (pulled >= page.pullThreshold) controller.refresh()

                        delegate: TvCenteredRow {
                            id: entry
                            required property int index
                            required property string sectionKey
                            required property string title
                            required property string iconName
                            required property var channels
                            required property var actors
                            width: ListView.view ? ListView.view.width : 0

                            Loader {
                                id: entryBody
                                width: entry.width
                                // Rises 20 px into place while it fades in, once.
                                property real shown: 0
                                opacity: shown
                                transform: Translate { y: (1 - entryBody.shown) * 20 }
                                NumberAnimation on shown {
                                    from: 0
                                    to: 1
                                    duration: 300 + 80 * entry.index
                                    easing.type: Easing.OutCubic
                                }
                                sourceComponent: entry.sectionKey === "loadMore" ? loadMoreEntry : rowEntry
                            }
                            Component {
                                id: rowEntry
                                SearchResultRow {
                                    sectionKey: entry.sectionKey
                                    title: entry.title
                                    iconName: entry.iconName
                                    channels: entry.channels
                                    actors: entry.actors
                                    openActor: function(personId) { controller.openActor(personId) }
                                }
                            }
                            Component {
                                id: loadMoreEntry
                                Item {
                                    implicitHeight: 72
                                    TextButton {
                                        objectName: "searchLoadMore"
                                        anchors.centerIn: parent
                                        visible: !controller.isLoadingMore
                                        text: L10n.searchLoadMore
                                        onClicked: controller.loadMore()
                                    }
                                    Rectangle {
                                        anchors.centerIn: parent
                                        visible: controller.isLoadingMore
                                        width: more.implicitWidth + 2 * Theme.spacing.l
                                        height: more.implicitHeight + 2 * Theme.spacing.m
                                        radius: Theme.radius.l
                                        color: Theme.colors.card
                                        LoadingMore {
                                            id: more
                                            anchors.centerIn: parent
                                        }
                                    }
                                }
                            }
                        }
                    }

                    GridView {
                        id: grid
                        objectName: "searchGrid"
                        anchors.fill: parent
                        anchors.margins: Theme.spacing.m
                        visible: !controller.isLoading && !controller.nothingFound && controller.typeFilter !== ""
                        clip: true
                        TvFocus.scope: true
                        keyNavigationEnabled: false
                        readonly property real cardWidth: (width - (page.columns - 1) * 10) / page.columns
                        cellWidth: width / page.columns
                        cellHeight: cardWidth / 0.55 + 10
                        model: controller.results
                        onContentYChanged: controller.gridScrolled(contentY - originY, Math.max(0, contentHeight - height))
                        delegate: Item {
                            id: cell
                            required property int index
                            required property var channel
                            required property var progress
                            required property bool isWatched
                            width: grid.cellWidth
                            height: grid.cellHeight
                            ChannelCard {
                                channel: cell.channel
                                cardWidth: grid.cardWidth
                                progress: cell.progress
                                isWatched: cell.isWatched
                                isLastInRow: cell.index % page.columns === page.columns - 1 || cell.index === grid.count - 1
                                onActivated: navigator.openTitle(cell.channel, controller.resultChannels)
                            }
                        }
                        footer: Item {
                            width: grid.width
                            height: controller.hasMore ? grid.cellHeight : 0
                            LoadingMore {
                                objectName: "searchGridLoading"
                                visible: controller.hasMore
                                x: (grid.count % page.columns) * grid.cellWidth + (grid.cardWidth - width) / 2
                                y: -(grid.count % page.columns === 0 ? 0 : grid.cellHeight) + grid.cellHeight / 3
                            }
                        }
                    }
                }
            }
        }
    }
}
