// The strip at the bottom of the live-TV player for the channel shown: its number, picture and
// name, the live mark, the badges, the programme on now with its progress, and the next one.
import QtQuick
import Velto

FrostedContainer {
    id: banner
    objectName: "liveTvChannelBanner"
    // LiveChannelFacts of the channel shown.
    property var facts
    property int channelNumber: 0
    property var mediaInfo: []

    // The banner's own geometry: its widest, its boxes and their icon, the live mark's dot and
    // inner height, the progress bar.
    readonly property real widest: 700
    readonly property real boxSize: 56
    readonly property real boxIconSize: 28
    readonly property real dotSize: 6
    readonly property real markPadding: 3
    readonly property real barHeight: 3
    readonly property string badgeLine: (mediaInfo || []).join(" • ")

    width: Math.min(widest, parent.width - 2 * Theme.spacing.page)
    height: implicitHeight
    radius: Theme.radius.l
    sigmaX: 24
    sigmaY: 24
    padding: Theme.spacing.l
    borderWidth: Theme.sizes.outline
    borderColor: Qt.rgba(1, 1, 1, 0.12)
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.75) }
        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.60) }
    }

    Row {
        width: banner.width - 2 * banner.padding
        spacing: Theme.spacing.lNudge

        Rectangle {
            width: banner.boxSize
            height: banner.boxSize
            radius: Theme.radius.m
            color: Theme.alpha(Theme.colors.primary, 0.2)
            StyledText {
                objectName: "liveTvBannerNumber"
                anchors.centerIn: parent
                textStyle: Theme.type.headlineChannelNumber
                color: "white"
                text: banner.channelNumber
            }
        }

        LiveTvChannelLogo {
            objectName: "liveTvBannerLogo"
            size: banner.boxSize
            radius: Theme.radius.m
            url: banner.facts ? banner.facts.imageUrl : ""
            iconSize: banner.boxIconSize
        }

        Column {
            width: parent.width - 2 * (banner.boxSize + parent.spacing)
            anchors.verticalCenter: parent.verticalCenter

            Row {
                width: parent.width
                spacing: Theme.spacing.s
                StyledText {
                    objectName: "liveTvBannerTitle"
                    width: Math.min(implicitWidth, parent.width - liveMark.width - parent.spacing)
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: Theme.type.titleChannel
                    color: "white"
                    text: banner.facts ? banner.facts.title : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Rectangle {
                    id: liveMark
                    anchors.verticalCenter: parent.verticalCenter
                    width: liveRow.implicitWidth + 2 * Theme.spacing.s
                    height: liveRow.implicitHeight + 2 * banner.markPadding
                    radius: Theme.radius.sNudge
                    color: Theme.alpha(Theme.colors.danger, 0.8)
                    Row {
                        id: liveRow
                        anchors.centerIn: parent
                        spacing: Theme.spacing.xs
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: banner.dotSize
                            height: banner.dotSize
                            radius: banner.dotSize / 2
                            color: "white"
                        }
                        StyledText {
                            textStyle: Theme.type.labelProgress
                            letterSpacing: 0
                            color: "white"
                            text: L10n.liveModeLive
                            font.capitalization: Font.AllUppercase
                        }
                    }
                }
            }

            Item {
                width: 1
                height: Theme.spacing.xs
                visible: badges.visible
            }
            StyledText {
                id: badges
                objectName: "liveTvBannerBadges"
                width: parent.width
                visible: banner.badgeLine !== ""
                textStyle: Theme.type.bodySmall
                weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.62)
                text: banner.badgeLine
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Item {
                width: 1
                height: Theme.spacing.sNudge
            }
            StyledText {
                objectName: "liveTvBannerProgramme"
                width: parent.width
                textStyle: Theme.type.bodyMedium
                color: Qt.rgba(1, 1, 1, 0.85)
                text: banner.facts && banner.facts.hasProgramme ? banner.facts.programmeTitle : L10n.controlsLiveBroadcast
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Item {
                width: 1
                height: Theme.spacing.sNudge
                visible: progress.visible
            }
            Rectangle {
                id: progress
                objectName: "liveTvBannerProgress"
                width: parent.width
                height: banner.barHeight
                radius: Theme.radius.xs / 2
                visible: banner.facts ? banner.facts.hasProgress : false
                color: Qt.rgba(1, 1, 1, 0.12)
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, banner.facts ? banner.facts.progress : 0))
                    height: parent.height
                    radius: parent.radius
                    color: Theme.colors.primary
                }
            }

            Item {
                width: 1
                height: Theme.spacing.xs
                visible: next.visible
            }
            StyledText {
                id: next
                objectName: "liveTvBannerNext"
                width: parent.width
                visible: banner.facts ? banner.facts.hasNext : false
                textStyle: Theme.type.bodySmall
                color: Qt.rgba(1, 1, 1, 0.5)
                text: banner.facts && banner.facts.hasNext ? L10n.liveTvNext(banner.facts.nextTitle) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
