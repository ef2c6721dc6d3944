// The state and the actions of a title's quick-actions card: its favourite mark, its progress and
// watched state (a series' from its episodes; from the profile's history until the title's own
// progress is read), whether it has history, and the favourite, watched
// and history-removal presses. Everything shown is derived from the library's providers on every
// change; the only state kept is which action is running, so that a second press of a running
// action does nothing. The lists panel is an AddToListController of its own.
#pragma once

#include "records/Channel.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace velto {

class ContentQuickActionsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // A Channel.
    Q_PROPERTY(QVariant channel READ channelValue WRITE setChannel NOTIFY inputsChanged)

    Q_PROPERTY(bool favorite READ favorite NOTIFY changed)
    // The favourite set is loading: the favourite button waits.
    Q_PROPERTY(bool favoriteLoading READ favoriteLoading NOTIFY changed)
    Q_PROPERTY(bool favoriteBusy READ favoriteBusy NOTIFY changed)
    // Progress over duration (0 without progress or below 1 s of duration).
    Q_PROPERTY(double progressRatio READ progressRatio NOTIFY changed)
    // The ratio as a whole percentage, halves away from zero.
    Q_PROPERTY(int progressPercent READ progressPercent NOTIFY changed)
    Q_PROPERTY(bool progressLoading READ progressLoading NOTIFY changed)
    Q_PROPERTY(bool watched READ watched NOTIFY changed)
    Q_PROPERTY(bool watchedBusy READ watchedBusy NOTIFY changed)
    // Watched, or more than 10 s of progress.
    Q_PROPERTY(bool hasHistory READ hasHistory NOTIFY changed)
    Q_PROPERTY(bool removingHistory READ removingHistory NOTIFY changed)

    // Which buttons the card offers.
    Q_PROPERTY(bool offersReplay READ offersReplay NOTIFY inputsChanged)
    Q_PROPERTY(bool offersWatched READ offersWatched NOTIFY inputsChanged)
    Q_PROPERTY(bool offersHistoryRemoval READ offersHistoryRemoval NOTIFY changed)

public:
    explicit ContentQuickActionsController(QObject* parent = nullptr);

    QVariant channelValue() const { return m_channel ? QVariant::fromValue(*m_channel) : QVariant(); }
    void setChannel(const QVariant& value);

    bool favorite() const { return m_favorite; }
    bool favoriteLoading() const { return m_favoriteLoading; }
    bool favoriteBusy() const { return m_favoriteBusy; }
    double progressRatio() const { return m_progressRatio; }
    int progressPercent() const;
    bool progressLoading() const { return m_progressLoading; }
    bool watched() const { return m_watched; }
    bool watchedBusy() const { return m_watchedBusy; }
    bool hasHistory() const { return m_hasHistory; }
    bool removingHistory() const { return m_removingHistory; }
    bool offersReplay() const;
    bool offersWatched() const;
    bool offersHistoryRemoval() const;

    // Each ignored while the same action runs; how it ended comes back as a signal, for the card
    // to tell in its own language.
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void toggleWatched();
    Q_INVOKABLE void removeFromHistory();

    // Columns of the action grid for the content width.
    Q_INVOKABLE static int gridColumns(qreal contentWidth);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();
    void favoriteFailed(const QString& error);
    // `wasWatched`: the state the press started from.
    void watchedEnded(bool wasWatched, bool ok);
    void historyRemovalEnded(bool ok);

private:
    enum class Kind { Title, XtreamSeries, PlaylistSeries };
    // The title's progress as far as it is known: its own read, else (while that first runs) the
    // profile's history; `loading` while neither has answered.
    struct KnownProgress {
        bool loading = false;
        qint64 progressSeconds = 0;
        qint64 durationSeconds = 0;
        bool completed = false;
    };
    Kind kind() const;
    void subscribe();
    void update();
    KnownProgress knownProgress() const;
    // `titleCompleted`: the title's own progress says it is finished.
    bool computeWatched(bool titleCompleted) const;
    QCoro::Task<> runToggleFavorite();
    QCoro::Task<> runToggleWatched(bool wasWatched);
    QCoro::Task<> runRemoveFromHistory();

    std::optional<Channel> m_channel;
    bool m_complete = false;
    QPointer<Container> m_container;
    std::vector<Subscription> m_subscriptions;
    // The playlist series' batch key follows its seasons.
    QString m_batchKey;
    Subscription m_batchSubscription;

    bool m_favorite = false;
    bool m_favoriteLoading = true;
    bool m_favoriteBusy = false;
    double m_progressRatio = 0;
    bool m_progressLoading = true;
    bool m_watched = false;
    bool m_watchedBusy = false;
    bool m_hasHistory = false;
    bool m_removingHistory = false;
};

}  // namespace velto
