// The download state a poster card shows over its picture: whether the title is downloading and
// how far (0 to 1, none while the size is unknown). A layer of its own, so download progress
// redraws only the layer and not the card.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velto {

class DownloadOverlayController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY channelIdChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    // Downloaded over total bytes; 0 while the total is under 1 (the ring then spins).
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)

public:
    explicit DownloadOverlayController(QObject* parent = nullptr);

    const QString& channelId() const { return m_channelId; }
    void setChannelId(const QString& id);
    bool downloading() const { return m_downloading; }
    double fraction() const { return m_fraction; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void channelIdChanged();
    void changed();

private:
    void subscribe();
    void update();

    QString m_channelId;
    bool m_complete = false;
    bool m_downloading = false;
    double m_fraction = 0;
    QPointer<Container> m_container;
    Subscription m_subscription;
};

}  // namespace velto
