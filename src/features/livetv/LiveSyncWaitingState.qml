// The Live tab's card while its channels arrive: what the catalogue and the live synchronisation
// are doing. Its texts are French in both languages.
import QtQuick
import Velto

WaitingCard {
    id: card
    property bool catalogueSyncing
    property bool liveSyncing
    readonly property color tertiary: Theme.colors.tertiary !== undefined ? Theme.colors.tertiary : Theme.colors.secondary

    topSpace: 96
    bottomSpace: 120
    innerX: 28
    innerY: 28
    badgeFrom: Theme.alpha(tertiary, 0.95)
    badgeTo: Theme.alpha(Theme.colors.primary, 0.92)
    badgeIcon: "live_tv"
    badgeIconColor: "white"
    title: liveSyncing ? L10n.liveWaitingTitleLive : L10n.liveWaitingTitleCatalogue
    message: liveSyncing ? L10n.liveWaitingTextLive : L10n.liveWaitingTextCatalogue
    dotColors: [Theme.colors.primary, tertiary, Theme.colors.secondary]
    pills: {
        const out = []
        if (catalogueSyncing)
            out.push({icon: "video_library", label: L10n.livePillCatalogue, color: Theme.colors.primary})
        if (liveSyncing)
            out.push({icon: "live_tv", label: L10n.livePillLive, color: tertiary})
        return out
    }
}
