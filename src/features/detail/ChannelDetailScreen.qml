// The page of "/channel/:id": a skeleton while the detail loads, the error with a retry when a
// fetch of it failed, else the backdrop under a top bar that stays pinned as the page scrolls,
// the title and its facts, the genres, the quality chips, the actions row (play, the favourite,
// the watched mark, the lists, a movie's download), the synopsis, the episodes of a series by
// season, and the rows of the title's videos, cast and similar titles. A pull past the top
// fetches the detail again.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Velto

FocusScope {
    id: page
    objectName: "channelDetailScreen"
    property RouteEntry route
    readonly property alias controller: controller
    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    readonly property real pullThreshold: 80
    readonly property real collapsedHeight: 56
    readonly property real expandedHeight: Math.round(height / 2)
    readonly property real buttonGap: width >= 360 ? Theme.spacing.s : Theme.spacing.sNudge
    readonly property real iconButtonSize: width >= 360 ? Theme.sizes.button : Theme.sizes.control
    readonly property real sidePadding: Responsive.sidePadding(Window.width, Window.height)

    focus: true

    ChannelDetailController {
        id: controller
        route: page.route
        languageCode: L10n.localeName
        tvLayout: page.tvLayout
        // Opened afresh after a failed fetch: from the top, as on the first opening.
        onOpened: {
            scroller.contentY = 0
            entry.restart()
        }
    }

    DetailActionsController {
        id: titleActions
        channel: controller.channel
        episodeIds: controller.ownEpisodeIds
        languageCode: L10n.localeName
    }

    DetailSectionsController {
        id: sections
        readonly property bool ready: controller.status === ChannelDetailController.Ready
        channelId: controller.channelId
        languageCode: L10n.localeName
        withCredits: ready && controller.facts.type !== "live" && controller.facts.matched
        withSimilar: ready && controller.facts.type !== "live"
    }

    // Back to the play button at the top of the page (Up from a similar title), in the
    // television layout only; the favourite takes the focus when there is nothing to play.
    function focusPlayButton() {
        if (!tvLayout)
            return
        takePlayFocus()
        scroller.toTop()
        Qt.callLater(takePlayFocus)
        refocus.restart()
    }
    function takePlayFocus() {
        if (!page.visible)
            return
        if (playButton.visible && playButton.enabled)
            playButton.forceActiveFocus()
        else
            favoriteButton.forceActiveFocus()
    }
    Timer {
        id: refocus
        interval: 260
        onTriggered: page.takePlayFocus()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.background
    }

    Shortcut {
        sequences: [StandardKey.Refresh]
        enabled: controller.status === ChannelDetailController.Ready
        onActivated: controller.refresh()
    }

    SkeletonDetailScreen {
        objectName: "detailSkeleton"
        anchors.fill: parent
        visible: controller.status === ChannelDetailController.Loading
    }

    Item {
        objectName: "detailError"
        anchors.fill: parent
        visible: controller.status === ChannelDetailController.Error
        // Its Retry held the focus: the page's play button takes it as the page comes back.
        onVisibleChanged: if (!visible && page.tvLayout) Qt.callLater(page.takePlayFocus)
        AppBar {
            id: errorBar
            width: parent.width
            showBack: true
            onBack: controller.goBack()
        }
        ErrorState {
            anchors.top: errorBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            message: L10n.detailLoadFailed
            onRetry: controller.retry()
        }
    }

    Flickable {
        id: scroller
        objectName: "detailScroller"
        anchors.fill: parent
        visible: controller.status === ChannelDetailController.Ready
        contentWidth: width
        contentHeight: body.height
        boundsBehavior: Flickable.DragOverBounds
        clip: true

        // How far the page is pulled down past its top.
        readonly property real pulled: Math.max(0, -contentY)
        onDragEnded: if (pulled >= page.pullThreshold) controller.refresh()

        // Scrolls back to the top, as the play button asks when it takes the focus.
        function toTop() {
            topAnimation.from = contentY
            topAnimation.restart()
        }
        NumberAnimation {
            id: topAnimation
            target: scroller
            property: "contentY"
            to: 0
            duration: 250
            easing.type: Easing.OutCubic
        }

        Column {
            id: body
            width: scroller.width

            // The backdrop, the card colour without one, under its shade.
            Item {
                id: header
                objectName: "detailHeader"
                width: parent.width
                height: page.expandedHeight
                // The poster of the card that opened the page flies into it.
                SharedElement.tag: controller.channelId !== "" ? "channel-" + controller.channelId : ""
                Rectangle {
                    anchors.fill: parent
                    color: Theme.colors.card
                }
                NetImage {
                    objectName: "detailBackdrop"
                    anchors.fill: parent
                    url: controller.facts.backdropUrl
                    decodeWidth: Math.min(1920, Math.round(width))
                    visible: status === Image.Ready
                }
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.2) }
                        GradientStop { position: 0.2; color: "transparent" }
                        GradientStop { position: 0.6; color: Theme.alpha(Theme.colors.background, 0.6) }
                        GradientStop { position: 0.85; color: Theme.alpha(Theme.colors.background, 0.95) }
                        GradientStop { position: 1.0; color: Theme.colors.background }
                    }
                }
            }

            ColumnLayout {
                id: content
                objectName: "detailContent"
                x: page.sidePadding
                width: parent.width - 2 * x
                spacing: Theme.spacing.l
                opacity: 0
                transform: Translate { id: slide; y: 0 }
                Component.onCompleted: entry.start()
                ParallelAnimation {
                    id: entry
                    NumberAnimation { target: content; property: "opacity"; from: 0; to: 1; duration: 400; easing.type: Easing.OutQuad }
                    NumberAnimation { target: slide; property: "y"; from: content.height * 0.05; to: 0; duration: 400; easing.type: Easing.OutCubic }
                }

                StyledText {
                    objectName: "detailTitle"
                    Layout.fillWidth: true
                    text: controller.facts.title
                    textStyle: Theme.type.headlineMedium
                    weight: Font.Black
                    wrapMode: Text.Wrap
                }

                Flow {
                    objectName: "detailFacts"
                    Layout.fillWidth: true
                    spacing: Theme.spacing.m
                    StyledText {
                        objectName: "detailYear"
                        visible: controller.facts.year !== ""
                        text: controller.facts.year
                        color: Theme.colors.onSurfaceVariant
                    }
                    Rectangle {
                        objectName: "detailCertification"
                        visible: controller.facts.certification !== ""
                        width: certification.implicitWidth + 12
                        height: certification.implicitHeight + 4
                        radius: Theme.radius.xs
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.colors.onSurfaceVariant
                        StyledText {
                            id: certification
                            anchors.centerIn: parent
                            text: controller.facts.certification
                            textStyle: Theme.type.bodySmall
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                    Row {
                        visible: controller.facts.runtime !== ""
                        spacing: Theme.spacing.xs
                        Icon { name: "schedule"; size: Theme.sizes.iconTiny; color: Theme.colors.onSurfaceVariant; anchors.verticalCenter: parent.verticalCenter }
                        StyledText { objectName: "detailRuntime"; text: controller.facts.runtime; color: Theme.colors.onSurfaceVariant }
                    }
                    Row {
                        visible: controller.facts.rating !== ""
                        spacing: Theme.spacing.xs
                        Icon { name: "star"; size: Theme.sizes.iconTiny; color: Theme.colors.rating; anchors.verticalCenter: parent.verticalCenter }
                        StyledText { objectName: "detailRating"; text: controller.facts.rating; color: Theme.colors.onSurfaceVariant }
                    }
                    Rectangle {
                        objectName: "detailType"
                        width: typeText.implicitWidth + 12
                        height: typeText.implicitHeight + 4
                        radius: Theme.radius.xs
                        color: Theme.alpha(Theme.colors.primary, 0.2)
                        StyledText {
                            id: typeText
                            anchors.centerIn: parent
                            text: controller.facts.type.toUpperCase()
                            textStyle: Theme.type.bodySmall
                            weight: Font.Bold
                            color: Theme.colors.primary
                        }
                    }
                    Row {
                        visible: controller.facts.showSource
                        spacing: Theme.spacing.xs
                        Icon { name: "dns"; size: Theme.sizes.iconTiny; color: Theme.colors.onSurfaceVariant; anchors.verticalCenter: parent.verticalCenter }
                        StyledText { objectName: "detailSource"; text: controller.facts.sourceName; color: Theme.colors.onSurfaceVariant }
                    }
                }

                Flow {
                    objectName: "detailGenres"
                    Layout.fillWidth: true
                    visible: controller.facts.genres.length > 0
                    spacing: Theme.spacing.s
                    Repeater {
                        model: controller.facts.genres
                        Rectangle {
                            required property string modelData
                            width: genre.implicitWidth + 20
                            height: genre.implicitHeight + 8
                            radius: height / 2
                            color: Theme.colors.chipBackground
                            StyledText {
                                id: genre
                                anchors.centerIn: parent
                                text: parent.modelData
                                textStyle: Theme.type.bodySmall
                            }
                        }
                    }
                }

                QualitySelector {
                    Layout.fillWidth: true
                    chips: controller.qualityChips
                    onChosen: index => controller.selectQuality(index)
                }

                // The play slot takes the room the icon buttons leave, up to a panel's width, worked
                // out from the content's width: the row's own width follows what it holds.
                RowLayout {
                    id: actionsRow
                    objectName: "detailActions"
                    Layout.fillWidth: true
                    spacing: page.buttonGap
                    Item {
                        Layout.preferredWidth: Math.max(0, Math.min(Theme.sizes.widePanelWidth, content.width - iconButtons.implicitWidth - 2 * actionsRow.spacing))
                        implicitHeight: Theme.sizes.button
                        visible: controller.playButton.kind !== PlayButtonController.Hidden
                        BusySpinner {
                            objectName: "detailPlaySpinner"
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            lineWidth: 2
                            visible: controller.playButton.kind === PlayButtonController.Spinner
                        }
                        FilledButton {
                            id: playButton
                            objectName: "detailPlay"
                            anchors.fill: parent
                            visible: controller.playButton.kind !== PlayButtonController.Spinner
                            text: controller.playButton.label
                            iconName: controller.playButton.resumes ? "replay" : "play_arrow"
                            enabled: controller.playButton.enabled
                            onClicked: controller.playButton.play()
                            onActiveFocusChanged: if (activeFocus && page.tvLayout) scroller.toTop()
                            Component.onCompleted: if (page.tvLayout) forceActiveFocus()
                        }
                    }
                    Row {
                        id: iconButtons
                        spacing: page.buttonGap
                        FavoriteButton {
                            id: favoriteButton
                            actions: titleActions
                            size: page.iconButtonSize
                            pageScroller: scroller
                        }
                        MarkWatchedButton {
                            actions: titleActions
                            size: page.iconButtonSize
                            pageScroller: scroller
                        }
                        AddToListButton {
                            channelId: controller.channelId
                            size: page.iconButtonSize
                            pageScroller: scroller
                        }
                        DownloadButton {
                            visible: controller.facts.type !== "live" && controller.facts.type !== "series"
                            actions: titleActions
                            size: page.iconButtonSize
                            pageScroller: scroller
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }

                ExpandableSynopsis {
                    Layout.fillWidth: true
                    visible: controller.facts.synopsis !== ""
                    text: controller.facts.synopsis
                    expandable: controller.facts.synopsisExpandable
                    tvLayout: page.tvLayout
                }
            }

            Item {
                width: parent.width
                height: Theme.spacing.l
            }

            // The episodes of the variant of an Xtream series that is still loading or failed.
            LoadingState {
                objectName: "detailEpisodesLoading"
                width: parent.width
                visible: controller.episodesKind === ChannelDetailController.EpisodesLoading
                title: L10n.loading
                subtitle: L10n.detailEpisodes
                icon: "tv"
                compact: true
            }
            ErrorState {
                objectName: "detailEpisodesError"
                width: parent.width
                visible: controller.episodesKind === ChannelDetailController.EpisodesFailed
                message: L10n.detailEpisodesFailed(controller.episodesError)
            }

            EpisodeList {
                id: episodeList
                objectName: "detailEpisodes"
                x: page.sidePadding
                width: parent.width - 2 * x
                visible: kind !== EpisodeListController.NoList
                kind: controller.episodesKind === ChannelDetailController.XtreamEpisodes ? EpisodeListController.Xtream
                    : controller.episodesKind === ChannelDetailController.PlaylistEpisodes ? EpisodeListController.Playlist
                    : EpisodeListController.NoList
                channelId: controller.shownChannelId
                languageCode: L10n.localeName
                playlist: controller.seasons
            }

            DetailRow {
                objectName: "detailVideos"
                title: L10n.detailVideos
                model: sections.videos
                count: sections.videoCount
                rowHeight: 140
                rowId: "videos:" + controller.channelId
                delegate: VideoCard {
                    required property var record
                    required property int index
                    video: record
                    height: ListView.view ? ListView.view.height : 0
                    rowId: "videos:" + controller.channelId
                    rowIndex: index
                    onOpened: forgetPreferredApp => sections.openVideo(index, forgetPreferredApp)
                }
            }

            DetailRow {
                objectName: "detailCast"
                title: L10n.detailCast
                model: sections.cast
                count: sections.castCount
                rowHeight: 160
                rowId: "cast:" + controller.channelId
                delegate: CastCard {
                    required property var record
                    required property int index
                    member: record
                    height: ListView.view ? ListView.view.height : 0
                    rowId: "cast:" + controller.channelId
                    rowIndex: index
                    onOpened: sections.openCastMember(index)
                }
            }

            DetailRow {
                objectName: "detailSimilar"
                title: L10n.detailSimilar
                model: sections.similar
                count: sections.similarCount
                loading: sections.similarLoading
                placeholder: SkeletonCategoryRow {}
                rowHeight: 230
                rowId: "similar:" + controller.channelId
                delegate: ChannelCard {
                    required property int index
                    cardWidth: 130
                    rowId: "similar:" + controller.channelId
                    rowIndex: index
                    isLastInRow: index === sections.similarCount - 1
                    moveUp: page.tvLayout ? page.focusPlayButton : null
                    onActivated: sections.openSimilar(index)
                }
            }

            Item {
                width: parent.width
                height: Theme.spacing.xxxl
            }
        }
    }

    // The top bar: the back button over the backdrop, filled in once the backdrop has scrolled
    // under it.
    Rectangle {
        objectName: "detailTopBar"
        visible: scroller.visible
        width: parent.width
        height: page.collapsedHeight
        color: Theme.alpha(Theme.colors.background, Math.min(1, Math.max(0, scroller.contentY / Math.max(1, page.expandedHeight - page.collapsedHeight))))
        AppIconButton {
            objectName: "detailBack"
            anchors.verticalCenter: parent.verticalCenter
            x: Theme.spacing.s
            iconName: "arrow_back"
            iconColor: "white"
            onClicked: controller.goBack()
        }
    }

    // The pull's indicator: gone as soon as the page is let go, since the refresh does not wait.
    Rectangle {
        objectName: "detailPullIndicator"
        readonly property real progress: Math.min(1, scroller.pulled / page.pullThreshold)
        visible: scroller.dragging && scroller.pulled > 0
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
