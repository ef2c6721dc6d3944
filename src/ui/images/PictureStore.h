// The disk copies of downloaded pictures: one file per address in a folder of their own, with
// what the server's cache headers allow (how long the copy is fresh, its validators), within a
// budget of bytes that drops the least recently used first. Every read and write runs in order on
// a thread of the store's own, never the UI thread's and never the pool the decodes use.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QString>
#include <QThreadPool>
#include <memory>
#include <optional>

namespace velto {

struct StoredPicture {
    QByteArray body;
    // Milliseconds since the epoch until which the copy serves without asking the server; 0 when
    // it must be asked every time (it still answers when the server cannot).
    qint64 freshUntilMs = 0;
    QByteArray etag;
    QByteArray lastModified;

    bool isFresh(qint64 nowMs) const { return nowMs < freshUntilMs; }
};

class PictureStore {
public:
    // How long a reply may be kept by its headers (lower-case names): none when it may not be
    // stored at all ("no-store"); else until when it is fresh (max-age, Expires against Date,
    // or a tenth of its age since Last-Modified up to a week; a day when it says nothing).
    static std::optional<qint64> freshUntil(const QHash<QByteArray, QByteArray>& headers, qint64 nowMs);

    // Files of `folder` that are not the store's (an older cache's) are removed when it opens.
    PictureStore(QString folder, qint64 budgetBytes);
    ~PictureStore();
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    QFuture<std::optional<StoredPicture>> find(const QString& url);
    void put(const QString& url, StoredPicture picture);
    // A revalidated copy (304) is fresh again.
    void refresh(const QString& url, qint64 freshUntilMs);
    void remove(const QString& url);
    // Done once everything asked before it is on disk.
    QFuture<void> flushed();

    const QString& folder() const { return m_folder; }
    qint64 budget() const { return m_budget; }

private:
    struct Index;
    // Runs on the store's thread after everything asked before it.
    template <class F>
    auto queue(F work) -> QFuture<decltype(work())>;

    QString m_folder;
    qint64 m_budget;
    std::shared_ptr<Index> m_index;
    QThreadPool m_thread;
};

}  // namespace velto
