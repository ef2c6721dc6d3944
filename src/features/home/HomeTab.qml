// The first tab of the main shell. While it has nothing to show it says why: the waiting card
// while a synchronisation runs or a new source has not synchronised yet, else an empty state.
// Over its rows, one pill says which synchronisation still runs.
import QtQuick
import Velto

Item {
    id: tab
    objectName: "homeTab"
    // Left at the content's left edge (television layout); null elsewhere.
    property var moveLeftToMenu: null
    property bool active: true
    // The rows of the home sections; none are built yet.
    readonly property int entryCount: 0
    readonly property bool syncing: sync.catalogueSyncing || sync.tmdbSyncing

    HomeSyncStatus {
        id: sync
    }

    Loader {
        anchors.fill: parent
        active: tab.entryCount === 0
        sourceComponent: tab.syncing || sync.recentUnsynced ? waiting : empty
    }
    Component {
        id: waiting
        InitialSyncWaitingState {
            objectName: "initialSyncWaiting"
            catalogueSyncing: sync.catalogueSyncing
            tmdbSyncing: sync.tmdbSyncing
        }
    }
    Component {
        id: empty
        EmptyState {
            objectName: "homeEmpty"
            icon: "home"
            title: L10n.homeEmptyTitle
            subtitle: L10n.homeEmptySubtitle
        }
    }

    FloatingSyncPill {
        visible: tab.entryCount > 0 && tab.syncing
        label: sync.tmdbSyncing ? L10n.floatingPillTmdb : L10n.floatingPillCatalogue
        accent: sync.tmdbSyncing ? Theme.colors.secondary : Theme.colors.primary
    }
}
