// The guide's banner: the focused channel's logo and title with a live badge (or the start time
// of a later programme), the programme's title and times, its description and, live, its progress.
import QtQuick
import Velto

Rectangle {
    id: banner
    objectName: "epgPreviewBanner"
    property TvEpgGuideController controller
    property color accent
    property color panel
    color: panel

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(1, 1, 1, 0.08)
    }

    StyledText {
        objectName: "epgPreviewEmpty"
        anchors.centerIn: parent
        visible: !banner.controller.hasPreview
        text: L10n.guideSelectChannel
        color: Qt.rgba(1, 1, 1, 0.6)
        size: 15
    }

    Row {
        visible: banner.controller.hasPreview
        x: 24
        y: 12
        width: parent.width - 48
        height: parent.height - 24
        spacing: logo.visible ? Theme.spacing.l : 0

        NetImage {
            id: logo
            objectName: "epgPreviewLogo"
            anchors.verticalCenter: parent.verticalCenter
            visible: banner.controller.previewLogoUrl !== "" && status !== Image.Error
            width: visible ? 72 : 0
            height: 72
            url: banner.controller.previewLogoUrl
            fillMode: Image.PreserveAspectFit
            decodeWidth: 144
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - logo.width - parent.spacing
            spacing: Theme.spacing.xs

            Row {
                spacing: Theme.spacing.mNudge
                width: parent.width
                StyledText {
                    id: title
                    objectName: "epgPreviewTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - badge.width - parent.spacing)
                    text: banner.controller.previewTitle
                    color: "white"
                    size: 18
                    weight: Font.Bold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Rectangle {
                    id: badge
                    objectName: "epgPreviewBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    radius: Theme.radius.xs
                    color: banner.controller.previewLive ? Theme.colors.live : banner.accent
                    width: badgeRow.width + 16
                    height: badgeRow.height + 4
                    Row {
                        id: badgeRow
                        anchors.centerIn: parent
                        spacing: Theme.spacing.xs
                        Item {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 6
                            height: 6
                            Rectangle {
                                visible: banner.controller.previewLive
                                anchors.fill: parent
                                radius: 3
                                color: "white"
                            }
                            Icon {
                                visible: !banner.controller.previewLive
                                anchors.centerIn: parent
                                name: "schedule"
                                size: 8
                                color: "white"
                            }
                        }
                        StyledText {
                            objectName: "epgPreviewBadgeText"
                            text: banner.controller.previewLive ? L10n.guideLive.toUpperCase() : banner.controller.previewStartTime
                            color: "white"
                            size: 10
                            weight: Font.Bold
                        }
                    }
                }
            }
            StyledText {
                objectName: "epgPreviewBroadcast"
                visible: !banner.controller.previewHasProgram
                text: L10n.guideLiveBroadcast
                color: Qt.rgba(1, 1, 1, 0.6)
                size: 13
            }
            StyledText {
                objectName: "epgPreviewProgram"
                visible: banner.controller.previewHasProgram
                width: parent.width
                text: banner.controller.previewProgramLine
                color: Qt.rgba(1, 1, 1, 0.75)
                size: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            StyledText {
                objectName: "epgPreviewDescription"
                visible: banner.controller.previewHasProgram && text !== ""
                width: parent.width
                text: banner.controller.previewDescription
                color: Qt.rgba(1, 1, 1, 0.5)
                size: 12
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                objectName: "epgPreviewProgress"
                visible: banner.controller.previewProgress >= 0
                width: Math.min(parent.width, 360)
                height: 3
                radius: 2
                color: Qt.rgba(1, 1, 1, 0.12)
                Rectangle {
                    width: parent.width * Math.max(0, banner.controller.previewProgress)
                    height: parent.height
                    radius: 2
                    color: banner.accent
                }
            }
        }
    }
}
