// The bridge to a platform's row of titles to continue or to watch next. The desktop has no such
// row: its platform does nothing, so every call completes at once and changes nothing. Another
// platform (or a test) puts its own in with setPlatform.
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velto {

struct WatchNextEntry {
    QString kind;  // "movie" or "series"
    QString id;
    QString title;
    std::optional<QString> description;
    std::optional<QString> posterUrl;
    qint64 durationMs = 0;
    qint64 positionMs = 0;
    QString watchNextType;  // "continue" or "next"
    std::optional<QString> seasonNumber;
    std::optional<QString> episodeNumber;
    std::optional<QString> episodeTitle;
};

class WatchNextPlatform {
public:
    virtual ~WatchNextPlatform() = default;
    virtual void upsert(const WatchNextEntry& entry) = 0;
    virtual void remove(const QString& id) = 0;
    // Brings the row in line with the watch history.
    virtual void synchronise() = 0;
};

class WatchNextService {
public:
    WatchNextService() = delete;

    static QCoro::Task<> upsert(WatchNextEntry entry);
    static QCoro::Task<> remove(QString id);
    static QCoro::Task<> requestSync();

    // Null puts the desktop's back (no row).
    static void setPlatform(std::shared_ptr<WatchNextPlatform> platform);
    static WatchNextPlatform& platform();
};

}  // namespace velto
