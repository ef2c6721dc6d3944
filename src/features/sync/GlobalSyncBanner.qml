// The floating note over every ordinary page while a source of the profile is being imported:
// one pill for films and series, one for live channels. Clicks go through to the page below.
import QtQuick
import Velto

Item {
    id: root
    property alias router: host.router
    property alias offlineBannerShown: host.offlineBannerShown
    property alias hidden: host.hidden
    readonly property alias host: host

    // A pill: a turning arc and a label, in one colour.
    component SyncStatusChip: Rectangle {
        id: chip
        property string label
        property color tint
        implicitWidth: chipRow.implicitWidth + 2 * Theme.spacing.m
        implicitHeight: chipRow.implicitHeight + 2 * Theme.spacing.mNudge
        radius: height / 2
        color: Theme.alpha(tint, 0.12)
        border.width: Theme.sizes.outline
        border.color: Theme.alpha(tint, 0.28)

        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: Theme.spacing.s
            BusySpinner {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                lineWidth: 2
                color: chip.tint
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: Theme.type.bodySmall
                weight: Font.DemiBold
                color: Theme.colors.onSurface
                text: chip.label
            }
        }
    }

    GlobalSyncBannerController {
        id: host
        objectName: "globalSyncBannerController"
        windowWidth: root.width
    }

    Item {
        id: space
        x: host.bannerLeft
        y: host.bannerTop
        width: Math.max(0, root.width - host.bannerLeft - Theme.spacing.m)
        height: banner.height
        visible: host.shown

        Rectangle {
            id: banner
            objectName: "globalSyncBanner"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(pills.implicitWidth + 2 * pills.x, space.width, 760)
            height: pills.height + 2 * pills.y
            radius: 18
            clip: true
            color: Theme.alpha(Theme.colors.surface, 0.88)
            border.width: Theme.sizes.outline
            border.color: Qt.rgba(1, 1, 1, 0.08)

            Flow {
                id: pills
                x: Theme.spacing.m
                y: Theme.spacing.mNudge
                width: banner.width - 2 * x
                spacing: Theme.spacing.s
                // As wide as its pills in one line; the banner narrows it to wrap.
                readonly property real implicitWidth: (contentPill.visible ? contentPill.implicitWidth : 0)
                                                      + (livePill.visible ? livePill.implicitWidth : 0)
                                                      + (contentPill.visible && livePill.visible ? spacing : 0)

                SyncStatusChip {
                    id: contentPill
                    objectName: "syncContentPill"
                    visible: host.contentSyncing
                    label: L10n.syncBannerContent
                    tint: Theme.colors.primary
                }
                SyncStatusChip {
                    id: livePill
                    objectName: "syncLivePill"
                    visible: host.liveSyncing
                    label: L10n.syncBannerLive
                    tint: Theme.colors.tertiary !== undefined ? Theme.colors.tertiary : Theme.colors.secondary
                }
            }
        }
    }
}
