// What the profile's sources are synchronising: over a list, the sources in use, whether a new one
// never synchronised, and what runs; and for QML, SourceSyncStatus, what the profile's active
// sources are synchronising now (nothing while they are unknown). The home page and the Live tab
// wait on it.
#pragma once

#include "features/sources/SourceProviders.h"
#include "state/Container.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

// The sources in use, in list order.
SourceList activeSources(const SourceList& sources);

// Some source of the list never completed a synchronisation and was made less than 60 s before
// now (one made "in the future" counts as recent).
bool hasRecentUnsyncedSource(const SourceList& sources, const QDateTime& now);

// What the active sources are doing.
struct SyncActivity {
    bool catalogueSyncing = false;  // some active source's content synchronisation runs
    bool liveSyncing = false;
    bool tmdbSyncing = false;
    bool recentUnsynced = false;  // hasRecentUnsyncedSource over the active ones
    friend bool operator==(const SyncActivity&, const SyncActivity&) = default;
};
SyncActivity syncActivityOf(const SourceList& sources, const QDateTime& now);

class SourceSyncStatus : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool catalogueSyncing READ catalogueSyncing NOTIFY changed)
    Q_PROPERTY(bool liveSyncing READ liveSyncing NOTIFY changed)
    Q_PROPERTY(bool tmdbSyncing READ tmdbSyncing NOTIFY changed)
    Q_PROPERTY(bool recentUnsynced READ recentUnsynced NOTIFY changed)

public:
    explicit SourceSyncStatus(QObject* parent = nullptr) : QObject(parent) {}

    bool catalogueSyncing() const { return m_activity.catalogueSyncing; }
    bool liveSyncing() const { return m_activity.liveSyncing; }
    bool tmdbSyncing() const { return m_activity.tmdbSyncing; }
    bool recentUnsynced() const { return m_activity.recentUnsynced; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    void update();

    QPointer<Container> m_container;
    Subscription m_sources;
    SyncActivity m_activity;
};

}  // namespace velto
