// The icon buttons of a title's actions row: its favourite mark, which follows the profile's
// favourite set and toggles it, and its download, which follows the download list: "Download",
// then a ring while it runs (cancelled from its centre), then "Downloaded". The title is the
// page's own, never a quality variant. Neither shows a message when it fails.
#pragma once

#include "records/Channel.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velto {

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

    // The backend's answer sets the mark; a failure leaves it.
    Q_INVOKABLE void toggleFavorite();
    // Starts the transfer without waiting for it; the ring shows once the entry is listed. A start
    // that cannot begin (no download folder) shows nothing.
    Q_INVOKABLE void startDownload();
    Q_INVOKABLE void cancelDownload();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();

private:
    void subscribe();
    void update();

    std::optional<Channel> m_channel;
    QString m_languageCode = QStringLiteral("en");
    bool m_complete = false;
    QPointer<Container> m_container;
    Subscription m_favoritesSubscription;
    Subscription m_downloadsSubscription;

    bool m_favorite = false;
    Download m_download = NotDownloaded;
    double m_downloadProgress = 0;
};

}  // namespace velto
