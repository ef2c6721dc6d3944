// The Home tab's card while the first titles arrive: its messages take turns every 2 s, with a
// pill per synchronisation that runs. Its texts are French in both languages.
import QtQuick
import Velto

WaitingCard {
    id: card
    property bool catalogueSyncing
    property bool tmdbSyncing
    readonly property color tertiary: Theme.colors.tertiary !== undefined ? Theme.colors.tertiary : Theme.colors.secondary

    WaitingMessages {
        id: messages
        catalogueSyncing: card.catalogueSyncing
        tmdbSyncing: card.tmdbSyncing
    }

    topSpace: 120
    bottomSpace: 140
    innerX: 28
    innerY: 30
    shadowColor: Theme.alpha(Theme.colors.primary, 0.14)
    badgeFrom: Theme.alpha(Theme.colors.primary, 0.95)
    badgeTo: Theme.alpha(Theme.colors.secondary, 0.92)
    badgeGlow: Theme.alpha(Theme.colors.primary, 0.28)
    badgeIcon: "auto_awesome"
    badgeIconColor: Theme.colors.onPrimary
    title: L10n.syncWaitingTitle
    message: messages.message
    dotColors: [Theme.colors.primary, Theme.colors.secondary, tertiary]
    pills: {
        const out = []
        if (catalogueSyncing)
            out.push({icon: "video_library", label: L10n.syncPillCatalogue, color: Theme.colors.primary})
        if (tmdbSyncing)
            out.push({icon: "image_search", label: L10n.syncPillTmdb, color: Theme.colors.secondary})
        return out
    }

    // The badge grows once when the card first shows, then stays.
    NumberAnimation on badgeScale {
        from: 0.94
        to: 1.06
        duration: 1400
        easing.type: Easing.InOutQuad
    }
}
