// One episode of a series' episode list: the thumbnail with its play badge (and a green check
// once watched), the title, the duration and rating, the plot, and the watched toggle at the
// right end. A tap, Select or Enter plays; a right click opens the episode's actions sheet. In the
// television layout the tile and its toggle are two focus stops joined by Right and Left; the
// toggle is reached only so (Tab and the arrows' search pass it by).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Velto

FocusScope {
    id: tile
    property string title
    property int episodeNumber
    property string thumbnailUrl
    property string duration
    property string plot
    property real rating: 0
    property bool watched: false
    property bool canDownload: false
    signal playRequested()
    signal toggleWatchedRequested()
    signal downloadRequested()

    readonly property bool tvLayout: Responsive.tvLayout(Window.width, Window.height)
    readonly property alias toggleTarget: toggleTarget
    readonly property bool tileFocused: tileTarget.activeFocus
    readonly property bool toggleFocused: toggleTarget.activeFocus

    function showActionsSheet() {
        Sheets.open(tile, "features/detail/EpisodeActionsSheet.qml",
                    {episodeNumber: tile.episodeNumber, title: tile.title, watched: tile.watched, canDownload: tile.canDownload,
                     tile: tile})
    }

    implicitHeight: Math.max(thumbnail.height, texts.implicitHeight) + 2 * Theme.spacing.s
    activeFocusOnTab: false

    // The tile's own focus stop: the whole row.
    Item {
        id: tileTarget
        objectName: "episodeTileTarget"
        anchors.fill: parent
        focus: true
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: tile.title
        onActiveFocusChanged: if (activeFocus) TvFocus.centerTvFocusedElement()
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Right && tile.tvLayout) {
                toggleTarget.forceActiveFocus()
                event.accepted = true
            } else if (event.key === Qt.Key_Select || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                tile.playRequested()
                event.accepted = true
            }
        }

        Rectangle {
            objectName: "episodeTileFrame"
            anchors.fill: parent
            radius: Theme.radius.m
            color: "transparent"
            border.width: tile.tvLayout ? 2 : 1.5
            border.color: tile.tvLayout ? Qt.rgba(1, 1, 1, 0.6) : Theme.alpha(Theme.colors.primary, 0.4)
            opacity: tileTarget.activeFocus ? 1 : 0
            Behavior on opacity {
                NumberAnimation { duration: 200 }
            }
        }

        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: {
                if (Sheets.pressCovered(tile))
                    return
                tileTarget.forceActiveFocus()
                tile.playRequested()
            }
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: if (!Sheets.pressCovered(tile)) tile.showActionsSheet()
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.spacing.s
        spacing: Theme.spacing.m

        // The thumbnail, the card colour with the number while there is no image.
        Item {
            id: thumbnail
            Layout.alignment: Qt.AlignTop
            implicitWidth: 130
            implicitHeight: 73
            Rectangle {
                id: thumbnailGround
                anchors.fill: parent
                radius: 10
                color: Theme.colors.card
                clip: true
                StyledText {
                    objectName: "episodeNumberText"
                    anchors.centerIn: parent
                    visible: image.status !== Image.Ready
                    text: tile.thumbnailUrl !== "" ? String(tile.episodeNumber) : "E" + tile.episodeNumber
                    color: Theme.colors.onSurfaceVariant
                }
                NetImage {
                    id: image
                    objectName: "episodeThumbnail"
                    anchors.fill: parent
                    url: tile.thumbnailUrl
                    fillMode: Image.PreserveAspectCrop
                    decodeWidth: 260
                    visible: status === Image.Ready
                }
            }
            Rectangle {
                anchors.centerIn: parent
                width: 32
                height: 32
                radius: Theme.radius.l
                color: Qt.rgba(0, 0, 0, 0.5)
                Icon {
                    anchors.centerIn: parent
                    name: "play_arrow"
                    size: Theme.sizes.iconCompact
                    color: "white"
                }
            }
            Rectangle {
                objectName: "episodeWatchedBadge"
                visible: tile.watched
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: Theme.spacing.xs
                width: 18
                height: 18
                radius: 9
                color: Theme.alpha(Theme.colors.success, 0.8)
                Icon {
                    anchors.centerIn: parent
                    name: "check"
                    size: 12
                    color: "white"
                }
            }
        }

        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: Theme.spacing.xs
            StyledText {
                objectName: "episodeTitle"
                Layout.fillWidth: true
                text: tile.title
                font.pixelSize: 14
                weight: Font.Medium
                color: tile.watched ? Theme.colors.onSurfaceVariant : Theme.colors.onSurface
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            Row {
                spacing: 0
                visible: tile.duration !== "" || tile.rating > 0
                StyledText {
                    objectName: "episodeDuration"
                    visible: tile.duration !== ""
                    text: tile.duration
                    textStyle: Theme.type.bodySmall
                    color: Theme.colors.onSurfaceVariant
                    rightPadding: Theme.spacing.s
                }
                Icon {
                    visible: tile.rating > 0
                    name: "star"
                    size: 12
                    color: Theme.colors.rating
                    anchors.verticalCenter: parent.verticalCenter
                }
                StyledText {
                    objectName: "episodeRating"
                    visible: tile.rating > 0
                    text: tile.rating.toFixed(1)
                    textStyle: Theme.type.bodySmall
                    color: Theme.colors.onSurfaceVariant
                    leftPadding: Theme.spacing.xxs
                }
            }
            StyledText {
                objectName: "episodePlot"
                Layout.fillWidth: true
                visible: tile.plot !== ""
                text: tile.plot
                textStyle: Theme.type.bodySmall
                color: Theme.colors.onSurfaceVariant
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }

        // The toggle's focus stop, out of Tab's and the arrows' search.
        Item {
            id: toggleTarget
            objectName: "episodeWatchedToggle"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 40
            implicitHeight: 40
            activeFocusOnTab: false
            Accessible.role: Accessible.Button
            Accessible.name: toggleButton.tip
            onActiveFocusChanged: if (activeFocus) TvFocus.centerTvFocusedElement()
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Left && tile.tvLayout) {
                    tileTarget.forceActiveFocus()
                    event.accepted = true
                } else if (event.key === Qt.Key_Select || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    tile.toggleWatchedRequested()
                    event.accepted = true
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: "transparent"
                border.width: tile.tvLayout ? 2.5 : 2
                border.color: tile.tvLayout ? "white" : Theme.colors.primary
                opacity: toggleTarget.activeFocus ? 1 : 0
                Behavior on opacity {
                    NumberAnimation { duration: 200 }
                }
            }
            AppIconButton {
                id: toggleButton
                readonly property string tip: tile.watched ? L10n.detailEpisodeMarkUnwatched : L10n.detailEpisodeMarkWatched
                anchors.centerIn: parent
                focusPolicy: Qt.NoFocus
                iconName: tile.watched ? "check_circle" : "check_circle_outline"
                iconColor: tile.watched ? Theme.colors.success : Theme.colors.onSurfaceVariant
                iconSize: 20
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: tip
                onClicked: tile.toggleWatchedRequested()
            }
        }
    }
}
