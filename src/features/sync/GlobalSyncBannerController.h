// The logic of the global synchronisation banner: which location it follows, whether one of the
// profile's active sources is being imported (content, live), the 2 s poll of the sources while
// one is, and the reload of the catalogue and feeds once the imports are over. GlobalSyncBanner.qml
// lays it out in the root's banner layer.
#pragma once

#include "features/sources/SourcesPoll.h"
#include "nav/Router.h"
#include "records/Source.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

struct SyncFlags {
    bool content = false;
    bool live = false;
    bool syncing() const { return content || live; }
};

// What the active sources of the list are importing (their TMDB matching does not count).
SyncFlags syncFlagsOf(const QList<Source>& sources);

class GlobalSyncBannerController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(velto::Router* router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(bool offlineBannerShown READ offlineBannerShown WRITE setOfflineBannerShown NOTIFY layoutChanged)
    Q_PROPERTY(bool hidden READ hidden WRITE setHidden NOTIFY hiddenChanged)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal topInset READ topInset WRITE setTopInset NOTIFY layoutChanged)
    Q_PROPERTY(int pollInterval READ pollInterval WRITE setPollInterval NOTIFY pollIntervalChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY stateChanged)
    Q_PROPERTY(bool contentSyncing READ contentSyncing NOTIFY stateChanged)
    Q_PROPERTY(bool liveSyncing READ liveSyncing NOTIFY stateChanged)
    Q_PROPERTY(bool polling READ polling NOTIFY stateChanged)
    Q_PROPERTY(qreal bannerLeft READ bannerLeft NOTIFY layoutChanged)
    Q_PROPERTY(qreal bannerTop READ bannerTop NOTIFY layoutChanged)

public:
    // Where the banner never shows (a prefix of the path).
    static const QStringList& hiddenLocations();

    explicit GlobalSyncBannerController(QObject* parent = nullptr);
    ~GlobalSyncBannerController() override;

    Router* router() const { return m_router; }
    void setRouter(Router* router);
    bool offlineBannerShown() const { return m_offlineBannerShown; }
    void setOfflineBannerShown(bool shown);
    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden);
    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    qreal topInset() const { return m_topInset; }
    void setTopInset(qreal inset);
    int pollInterval() const { return m_poll.interval(); }
    void setPollInterval(int ms);

    bool shown() const { return m_shown; }
    bool contentSyncing() const { return m_flags.content; }
    bool liveSyncing() const { return m_flags.live; }
    bool polling() const { return m_poll.isActive(); }
    qreal bannerLeft() const;
    qreal bannerTop() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void routerChanged();
    void hiddenChanged();
    void layoutChanged();
    void pollIntervalChanged();
    void stateChanged();
    // The catalogue and feeds were told to reload.
    void syncCompleted();

private:
    void onRouteChanged();
    bool shouldShowForRoute() const;
    void update();
    void updatePolling(bool poll);
    void onSyncCompleted();

    QPointer<Container> m_container;
    QPointer<Router> m_router;
    QMetaObject::Connection m_routeConnection;
    QString m_currentPath;
    bool m_offlineBannerShown = false;
    bool m_hidden = false;
    qreal m_windowWidth = 0;
    qreal m_topInset = 0;
    Subscription m_sources;
    SourcesPoll m_poll;
    bool m_wasSyncing = false;
    bool m_shown = false;
    SyncFlags m_flags;
    bool m_completionQueued = false;
};

}  // namespace velto
