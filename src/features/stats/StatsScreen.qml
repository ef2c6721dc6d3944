// The statistics page ("/stats"): what the current profile watched, as the backend counted it.
// A skeleton while it loads, the error view with a retry, or the numbers in a page that can
// always be pulled down to fetch them again (they stay on screen meanwhile): the total watch
// time, the three kinds, the favourite genres, the most-watched titles and the recent days.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Velto

Item {
    id: page
    objectName: "statsPage"
    property RouteEntry route
    readonly property real sidePadding: Responsive.sidePadding(Window.width, Window.height)
    readonly property real pullThreshold: 80
    // The genre bars' colours by position: blue, purple, teal, orange, pink, indigo, green, amber.
    readonly property var barColors: [Theme.colors.chart1, Theme.colors.chart2, Theme.colors.chart3, Theme.colors.chart4,
                                       Theme.colors.chart5, Theme.colors.chart6, Theme.colors.chart7, Theme.colors.chart8]
    readonly property color grey: Theme.colors.muted

    StatsController {
        id: controller
    }

    component SectionTitle: StyledText {
        topPadding: 28
        bottomPadding: Theme.spacing.m
        textStyle: Theme.type.titleMedium
        font.weight: Font.Bold
    }

    component Pill: Rectangle {
        property alias text: label.text
        property alias labelName: label.objectName
        implicitWidth: label.implicitWidth + 2 * Theme.spacing.m
        implicitHeight: label.implicitHeight + 2 * Theme.spacing.xs
        radius: height / 2
        color: Theme.alpha(Theme.colors.primary, 0.16)
        StyledText {
            id: label
            anchors.centerIn: parent
            textStyle: Theme.type.labelMedium
            color: Theme.colors.primary
        }
    }

    component TypeCard: Rectangle {
        id: typeCard
        property string icon
        property string count
        property string label
        property color tint
        property string name
        objectName: name
        implicitHeight: cardColumn.implicitHeight + 2 * Theme.spacing.l
        radius: Theme.radius.l
        color: Theme.alpha(tint, 0.14)
        border.color: Theme.alpha(tint, 0.3)
        Column {
            id: cardColumn
            anchors.centerIn: parent
            spacing: Theme.spacing.xs
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: typeCard.icon
                size: Theme.sizes.iconMedium
                color: typeCard.tint
            }
            StyledText {
                objectName: typeCard.name + "Count"
                anchors.horizontalCenter: parent.horizontalCenter
                text: typeCard.count
                textStyle: Theme.type.titleLarge
                font.weight: Font.Bold
            }
            StyledText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: typeCard.label
                textStyle: Theme.type.bodySmall
                color: page.grey
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppBar {
            Layout.fillWidth: true
            title: L10n.statsTitle
            showBack: controller.canGoBack
            onBack: controller.goBack()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SkeletonListScreen {
                objectName: "statsLoading"
                anchors.fill: parent
                visible: controller.state === StatsController.Loading
            }

            ErrorState {
                objectName: "statsError"
                anchors.fill: parent
                visible: controller.state === StatsController.Failed
                message: L10n.statsLoadFailed
                icon: "error"
                onRetry: controller.refresh()
            }

            Flickable {
                id: scroller
                objectName: "statsContent"
                anchors.fill: parent
                visible: controller.state === StatsController.Loaded
                clip: true
                contentWidth: width
                // Always a little taller than the view, so that a short page still pulls.
                contentHeight: Math.max(height + 1, content.implicitHeight + Theme.spacing.xxxl)
                boundsBehavior: Flickable.DragOverBounds
                ScrollBar.vertical: ScrollBar {}

                // How far the page is pulled down past its top.
                readonly property real pulled: Math.max(0, -contentY)
                onDragEnded: if (pulled >= page.pullThreshold) controller.refresh()

                Column {
                    id: content
                    width: Math.min(scroller.width - 2 * page.sidePadding, Theme.sizes.pageColumnWidth)
                    x: (scroller.width - width) / 2
                    topPadding: Theme.spacing.l
                    spacing: 0

                    // The header: the total and the counts.
                    Rectangle {
                        objectName: "statsHeader"
                        width: content.width
                        height: header.implicitHeight + 2 * Theme.spacing.xxl
                        radius: Theme.radius.xl
                        color: Theme.alpha(Theme.colors.primary, 0.12)
                        border.color: Theme.alpha(Theme.colors.primary, 0.24)
                        Column {
                            id: header
                            anchors.centerIn: parent
                            width: parent.width - 2 * Theme.spacing.l
                            spacing: Theme.spacing.s
                            Icon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: "play_circle"
                                size: 40
                                color: Theme.colors.primary
                            }
                            StyledText {
                                objectName: "statsWatchTime"
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: controller.watchTime
                                textStyle: Theme.type.headlineLarge
                                font.weight: Font.Bold
                                color: Theme.colors.primary
                            }
                            StyledText {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: L10n.statsTotalWatchTime
                                textStyle: Theme.type.bodyMedium
                                color: page.grey
                            }
                            Row {
                                anchors.horizontalCenter: parent.horizontalCenter
                                spacing: Theme.spacing.s
                                Pill {
                                    labelName: "statsItemsPill"
                                    text: L10n.statsItemsWatched(controller.itemsWatched)
                                }
                                Pill {
                                    labelName: "statsEpisodesPill"
                                    visible: controller.episodesWatched > 0
                                    text: L10n.statsEpisodes(controller.episodesWatched)
                                }
                            }
                        }
                    }

                    Item { width: 1; height: 24 }

                    RowLayout {
                        width: content.width
                        spacing: Theme.spacing.m
                        TypeCard {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            name: "statsMovies"
                            icon: "movie"
                            count: controller.moviesWatched
                            label: L10n.statsMovies
                            tint: Theme.colors.chart1
                        }
                        TypeCard {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            name: "statsSeries"
                            icon: "tv"
                            count: controller.seriesWatched
                            label: L10n.statsSeries
                            tint: Theme.colors.chart2
                        }
                        TypeCard {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            name: "statsLive"
                            icon: "live_tv"
                            count: controller.liveWatched
                            label: L10n.statsLive
                            tint: Theme.colors.chartLive
                        }
                    }

                    SectionTitle {
                        objectName: "statsGenresTitle"
                        visible: controller.genres.length > 0
                        text: L10n.statsFavoriteGenres
                    }
                    Column {
                        width: content.width
                        spacing: Theme.spacing.s
                        Repeater {
                            objectName: "statsGenres"
                            model: controller.genres
                            delegate: RowLayout {
                                required property var modelData
                                required property int index
                                objectName: "statsGenre_" + index
                                width: content.width
                                spacing: Theme.spacing.m
                                StyledText {
                                    Layout.preferredWidth: 100
                                    text: modelData.name
                                    textStyle: Theme.type.bodyMedium
                                    elide: Text.ElideRight
                                }
                                Rectangle {
                                    Layout.fillWidth: true
                                    height: 16
                                    radius: height / 2
                                    color: Theme.alpha(page.barColors[index], 0.16)
                                    Rectangle {
                                        objectName: "bar"
                                        width: parent.width * modelData.fraction
                                        height: parent.height
                                        radius: parent.radius
                                        color: page.barColors[index]
                                    }
                                }
                                StyledText {
                                    Layout.preferredWidth: 32
                                    text: modelData.count
                                    textStyle: Theme.type.bodyMedium
                                    font.weight: Font.Bold
                                    horizontalAlignment: Text.AlignRight
                                }
                            }
                        }
                    }

                    SectionTitle {
                        objectName: "statsMostWatchedTitle"
                        visible: controller.mostWatched.length > 0
                        text: L10n.statsMostWatched
                    }
                    HorizontalScrollView {
                        width: content.width
                        height: 210
                        visible: controller.mostWatched.length > 0
                        ListView {
                            objectName: "statsMostWatched"
                            orientation: ListView.Horizontal
                            spacing: Theme.spacing.mNudge
                            clip: true
                            model: controller.mostWatched
                            delegate: Item {
                                id: card
                                required property var modelData
                                objectName: "statsTitle_" + modelData.channelId
                                width: 120
                                height: 210
                                Rectangle {
                                    id: frame
                                    width: 120
                                    height: 180
                                    radius: Theme.radius.m
                                    color: Theme.colors.surfaceContainerHigh
                                    clip: true
                                    Icon {
                                        anchors.centerIn: parent
                                        visible: poster.status !== Image.Ready
                                        name: "movie"
                                        size: Theme.sizes.iconLarge
                                        color: page.grey
                                    }
                                    NetImage {
                                        id: poster
                                        anchors.fill: parent
                                        url: card.modelData.posterUrl
                                        decodeWidth: 240
                                        visible: status === Image.Ready
                                    }
                                }
                                // Two lines in the 30 pixels under the poster.
                                StyledText {
                                    y: frame.height + 1
                                    width: parent.width
                                    height: 15
                                    verticalAlignment: Text.AlignVCenter
                                    text: card.modelData.name
                                    textStyle: Theme.type.bodySmall
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                StyledText {
                                    y: frame.height + 16
                                    width: parent.width
                                    height: 14
                                    verticalAlignment: Text.AlignVCenter
                                    text: card.modelData.time
                                    textStyle: Theme.type.labelSmall
                                    color: page.grey
                                }
                                // Cards take no keyboard focus.
                                TapHandler {
                                    onTapped: controller.openTitle(card.modelData.channelId)
                                }
                            }
                        }
                    }

                    SectionTitle {
                        objectName: "statsDaysTitle"
                        visible: controller.days.length > 0
                        text: L10n.statsRecentActivity
                    }
                    Column {
                        width: content.width
                        spacing: Theme.spacing.s
                        Repeater {
                            objectName: "statsDays"
                            model: controller.days
                            delegate: RowLayout {
                                required property var modelData
                                required property int index
                                objectName: "statsDay_" + index
                                width: content.width
                                spacing: Theme.spacing.m
                                StyledText {
                                    objectName: "label"
                                    Layout.preferredWidth: 90
                                    text: modelData.label
                                    textStyle: Theme.type.bodyMedium
                                    elide: Text.ElideRight
                                }
                                Rectangle {
                                    Layout.fillWidth: true
                                    height: 12
                                    radius: height / 2
                                    color: Theme.alpha(Theme.colors.primary, 0.14)
                                    Rectangle {
                                        objectName: "bar"
                                        width: parent.width * modelData.fraction
                                        height: parent.height
                                        radius: parent.radius
                                        color: Theme.colors.primary
                                    }
                                }
                                StyledText {
                                    objectName: "time"
                                    Layout.preferredWidth: 56
                                    text: modelData.time
                                    textStyle: Theme.type.bodyMedium
                                    font.weight: Font.Bold
                                    horizontalAlignment: Text.AlignRight
                                }
                            }
                        }
                    }
                }
            }

            // The pull's indicator: gone as soon as the page is let go, since the refresh does not wait.
            Rectangle {
                objectName: "statsPullIndicator"
                readonly property real progress: Math.min(1, scroller.pulled / page.pullThreshold)
                visible: scroller.visible && scroller.dragging && scroller.pulled > 0
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.min(scroller.pulled, page.pullThreshold) - height / 2 + 16
                width: 40
                height: 40
                radius: Theme.radius.xl
                color: Theme.colors.card
                Icon {
                    anchors.centerIn: parent
                    name: "refresh"
                    size: Theme.sizes.iconDense
                    color: parent.progress >= 1 ? Theme.colors.primary : Theme.colors.onSurfaceVariant
                    rotation: 270 * parent.progress
                }
            }
        }
    }
}
