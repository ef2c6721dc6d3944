// The icon buttons of a title's actions row: its favourite mark, which follows the profile's
// favourite set and toggles it; its download, which follows the download list: "Download",
// then a ring while it runs (cancelled from its centre), then "Downloaded"; and its watched mark.
// The title is the page's own, never a quality variant. The favourite and the download show no
// message when they fail; the watched mark tells how its press ended (watchedDone, watchedFailed).
//
// The watched mark of a movie or a live channel follows the title's progress; that of an Xtream
// series its watched episode keys against its seasons; that of a playlist series the batch
// progress of its episodes. A series' press runs as one sequence of the history service, and
// further presses are ignored until it ends.
#pragma once

#include "records/Channel.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace velto {

// Starts a download that nobody waits for: a start that cannot begin (no download folder) ends
// here, told to nobody but the log.
void startDownloadQuietly(Container& container, QString channelId, QString title, QString streamUrl, std::optional<QString> posterUrl,
                          QString type);

class DetailActionsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // A Channel, or nothing while the page has none.
    Q_PROPERTY(QVariant channel READ channelValue WRITE setChannel NOTIFY inputsChanged)
    // The language of the poster and the title a download keeps.
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY inputsChanged)

    // In the favourite set (not until the set has loaded).
    Q_PROPERTY(bool favorite READ favorite NOTIFY changed)
    Q_PROPERTY(Download download READ download NOTIFY changed)
    // Of the first running download of the title: downloaded over total bytes, 0 while the total
    // is unknown.
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY changed)
    // The ids of the title's own playlist episodes, season by season (none for anything else).
    Q_PROPERTY(QStringList episodeIds READ episodeIds WRITE setEpisodeIds NOTIFY inputsChanged)
    Q_PROPERTY(bool watched READ watched NOTIFY changed)
    // A series' sequence of marks is running.
    Q_PROPERTY(bool watchBusy READ watchBusy NOTIFY changed)

public:
    // What the download button shows: "Download" (also after a failure), the ring, or the
    // disabled "Downloaded".
    enum Download { NotDownloaded, Downloading, Downloaded };
    Q_ENUM(Download)

    explicit DetailActionsController(QObject* parent = nullptr);

    QVariant channelValue() const { return m_channel ? QVariant::fromValue(*m_channel) : QVariant(); }
    void setChannel(const QVariant& value);
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);

    bool favorite() const { return m_favorite; }
    Download download() const { return m_download; }
    double downloadProgress() const { return m_downloadProgress; }
    const QStringList& episodeIds() const { return m_episodeIds; }
    void setEpisodeIds(const QStringList& ids);
    bool watched() const { return m_watched; }
    bool watchBusy() const { return m_watchBusy; }

    // The backend's answer sets the mark; a failure leaves it.
    Q_INVOKABLE void toggleFavorite();
    // Starts the transfer without waiting for it; the ring shows once the entry is listed. A start
    // that cannot begin (no download folder) shows nothing.
    Q_INVOKABLE void startDownload();
    Q_INVOKABLE void cancelDownload();
    // Marks the title (every episode of a series) watched, or unwatched when it shows as watched.
    Q_INVOKABLE void toggleWatched();

    // What the watched mark is about.
    enum class WatchBranch { Title, XtreamSeries, PlaylistSeries };
    WatchBranch watchBranch() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();
    // A press ended: `wasWatched` is the state it started from. A series press that had nothing
    // to write ends so too.
    void watchedDone(bool wasWatched);
    void watchedFailed(bool wasWatched);

private:
    void subscribe();
    void update();
    bool computeWatched() const;
    QCoro::Task<> runToggleWatched();

    std::optional<Channel> m_channel;
    QString m_languageCode = QStringLiteral("en");
    bool m_complete = false;
    QPointer<Container> m_container;
    Subscription m_favoritesSubscription;
    Subscription m_downloadsSubscription;
    std::vector<Subscription> m_watchSubscriptions;
    QStringList m_episodeIds;

    bool m_favorite = false;
    Download m_download = NotDownloaded;
    double m_downloadProgress = 0;
    bool m_watched = false;
    bool m_watchBusy = false;
};

}  // namespace velto
