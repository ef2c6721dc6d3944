// The page of "/actor/:personId": a 300 px header with the person's photo (a person icon without
// one) and name, which collapses into a 56 px bar as the page scrolls, the fact chips, then the
// person's films and series of the profile's catalogue as grids of poster cards (or the text that
// there are none). Pulling the page down, or the error view's retry, loads the person again.
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Velto

Item {
    id: page
    objectName: "actorProfileScreen"
    property RouteEntry route
    readonly property alias controller: controller

    readonly property real headerHeight: 300
    readonly property real barHeight: 56
    readonly property int columns: Responsive.gridColumns(Window.width, Window.height)
    // Every block of the page keeps to one inset, the grids under their headings too.
    readonly property real inset: Theme.spacing.l
    // 0 with the header open, 1 once it is a bar.
    readonly property real collapsed: Math.max(0, Math.min(1, content.contentY / (headerHeight - barHeight)))

    ActorProfileController {
        id: controller
        languageCode: L10n.localeName
        route: page.route
    }
    TitleNavigator {
        id: navigator
        languageCode: L10n.localeName
    }

    // The page's own heading of a grid: 16 px at the sides, 24 above and 8 below.
    component Heading: StyledText {
        x: page.inset
        width: parent.width - 2 * page.inset
        topPadding: Theme.spacing.xxl
        bottomPadding: Theme.spacing.s
        textStyle: Theme.type.titleLarge
        weight: Font.Bold
        Accessible.role: Accessible.Heading
    }

    component FilmographyGrid: Grid {
        id: filmGrid
        property var channels: []
        readonly property real cardWidth: (width - (columns - 1) * columnSpacing) / columns
        x: page.inset
        width: parent.width - 2 * page.inset
        columns: page.columns
        columnSpacing: Theme.spacing.m
        rowSpacing: Theme.spacing.m
        Repeater {
            model: filmGrid.channels
            Item {
                id: cell
                required property var modelData
                required property int index
                width: filmGrid.cardWidth
                height: filmGrid.cardWidth / 0.55
                ChannelCard {
                    channel: cell.modelData
                    cardWidth: filmGrid.cardWidth
                    isLastInRow: cell.index % filmGrid.columns === filmGrid.columns - 1 || cell.index === filmGrid.channels.length - 1
                    onActivated: navigator.openDetail(cell.modelData.id)
                }
            }
        }
    }

    BusySpinner {
        objectName: "actorLoading"
        anchors.centerIn: parent
        width: 40
        height: 40
        visible: controller.status === ActorProfileController.Loading
    }

    ErrorState {
        objectName: "actorError"
        anchors.fill: parent
        visible: controller.status === ActorProfileController.Failed
        message: controller.errorText
        onRetry: controller.refresh()
    }

    Flickable {
        id: content
        objectName: "actorContent"
        anchors.fill: parent
        visible: controller.status === ActorProfileController.Ready
        contentWidth: width
        // Always taller than the window, so that it can be pulled down.
        contentHeight: Math.max(column.height, height + 1)
        boundsBehavior: Flickable.DragOverBounds
        readonly property real pulled: Math.max(0, -contentY)
        onDragEnded: if (pulled >= 80) controller.refresh()

        Column {
            id: column
            width: content.width

            Item {
                objectName: "actorHeader"
                width: parent.width
                height: page.headerHeight
                clip: true
                Rectangle {
                    anchors.fill: parent
                    color: Theme.colors.surfaceContainerHighest
                    visible: controller.photoUrl === ""
                    Icon {
                        anchors.centerIn: parent
                        name: "person"
                        size: 120
                        color: Theme.colors.onSurfaceVariant
                    }
                }
                NetImage {
                    objectName: "actorHeaderPhoto"
                    anchors.fill: parent
                    visible: controller.photoUrl !== ""
                    url: controller.photoUrl
                    decodeWidth: Math.min(1560, Math.ceil(width))
                }
                Rectangle {
                    anchors.fill: parent
                    visible: controller.photoUrl !== ""
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: "transparent" }
                        GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.87) }
                    }
                }
                Text {
                    objectName: "actorName"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: Theme.spacing.l
                    text: controller.name
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 28
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    layer.enabled: true
                    layer.effect: DropShadow {
                        radius: 8
                        samples: 17
                        color: Qt.rgba(0, 0, 0, 0.6)
                        verticalOffset: 1
                    }
                }
            }

            Flow {
                objectName: "actorFacts"
                x: Theme.spacing.l
                width: parent.width - 2 * Theme.spacing.l
                topPadding: Theme.spacing.l
                spacing: Theme.spacing.s
                Repeater {
                    model: controller.facts
                    AppChip {
                        required property string modelData
                        objectName: "actorFact"
                        text: modelData
                        focusPolicy: Qt.NoFocus
                    }
                }
            }

            Heading {
                objectName: "actorMoviesHeading"
                visible: controller.movies.length > 0
                text: L10n.shellMovies
            }
            FilmographyGrid {
                objectName: "actorMovies"
                visible: controller.movies.length > 0
                channels: controller.movies
            }
            Heading {
                visible: controller.series.length > 0
                text: L10n.shellSeries
            }
            FilmographyGrid {
                objectName: "actorSeries"
                visible: controller.series.length > 0
                channels: controller.series
            }
            StyledText {
                objectName: "actorNoContent"
                visible: controller.movies.length === 0 && controller.series.length === 0
                x: Theme.spacing.l
                width: parent.width - 2 * Theme.spacing.l
                topPadding: Theme.spacing.xxl
                text: L10n.actorNoContent
                textStyle: Theme.type.bodyLarge
                color: Theme.colors.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item {
                width: 1
                height: 32
            }
        }
    }

    // The header closed: a bar with the name.
    Rectangle {
        objectName: "actorBar"
        width: parent.width
        height: page.barHeight
        color: Theme.colors.appBarBackground
        opacity: controller.status === ActorProfileController.Ready ? page.collapsed : 1
        visible: opacity > 0
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            x: 56
            width: parent.width - x - Theme.spacing.l
            text: controller.name
            textStyle: Theme.type.titleLarge
            weight: Font.Bold
            elide: Text.ElideRight
        }
    }
    AppIconButton {
        objectName: "actorBack"
        x: Theme.spacing.xs
        y: (page.barHeight - height) / 2
        iconName: "arrow_back"
        iconColor: page.collapsed < 0.5 && controller.status === ActorProfileController.Ready ? "white" : Theme.colors.appBarForeground
        onClicked: controller.goBack()
    }
}
