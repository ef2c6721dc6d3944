// Network images for every view: `image://net/<encoded address>` (the NetImage widget builds it).
// One process-wide cache: decoded images in memory (which logout empties), downloaded files on
// disk in the cache folder. Images are fetched on the UI thread's network manager and decoded on
// worker threads, at the size the view asks for (SVG is rendered at that size).
#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QSize>

class QNetworkAccessManager;

namespace velto {

class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    static NetworkImageCache& instance();

    // Drops every decoded image (the disk copies stay).
    void clearMemory();
    int memoryCount() const { return m_memory.count(); }

    // Calls done(image, error) on the UI thread; an empty error means success.
    void load(const QString& url, QSize requested, std::function<void(QImage, QString)> done);

private:
    NetworkImageCache();
    QNetworkAccessManager* network();
    static QString key(const QString& url, QSize size);

    QCache<QString, QImage> m_memory;
    QNetworkAccessManager* m_network = nullptr;
};

class NetworkImageProvider : public QQuickAsyncImageProvider {
public:
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

}  // namespace velto
