// The download banner's logic: the first running download (its title, progress and sizes), how
// many others run, and its two actions (cancel it, open the downloads page).
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

class DownloadBannerController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QString channelId READ channelId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // downloaded ÷ total, 0 while the total is unknown; the ring is determinate above 0.
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(int percent READ percent NOTIFY changed)
    Q_PROPERTY(bool sizeKnown READ sizeKnown NOTIFY changed)
    Q_PROPERTY(QString downloadedText READ downloadedText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    // Running downloads besides the one shown.
    Q_PROPERTY(int others READ others NOTIFY changed)

public:
    explicit DownloadBannerController(QObject* parent = nullptr) : QObject(parent) {}

    bool active() const { return m_count > 0; }
    QString channelId() const { return m_channelId; }
    QString title() const { return m_title; }
    double fraction() const { return m_total < 1 ? 0.0 : double(m_downloaded) / double(m_total); }
    int percent() const { return qRound(fraction() * 100); }
    bool sizeKnown() const { return m_total >= 1; }
    QString downloadedText() const;
    QString totalText() const;
    int others() const { return m_count > 0 ? m_count - 1 : 0; }

    Q_INVOKABLE void cancel();
    Q_INVOKABLE void openDownloads();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    void update();

    QPointer<Container> m_container;
    Subscription m_subscription;
    int m_count = 0;
    QString m_channelId;
    QString m_title;
    qint64 m_downloaded = 0;
    qint64 m_total = 0;
};

}  // namespace velto
