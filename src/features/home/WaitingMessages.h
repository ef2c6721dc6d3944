// The messages of the home page's synchronisation waiting card for what runs now, taking turns
// every period; the turn goes back to the first when the list no longer reaches it.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace velto {

QStringList initialSyncMessages(bool catalogueSyncing, bool tmdbSyncing);

class WaitingMessages : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool catalogueSyncing READ catalogueSyncing WRITE setCatalogueSyncing NOTIFY messageChanged)
    Q_PROPERTY(bool tmdbSyncing READ tmdbSyncing WRITE setTmdbSyncing NOTIFY messageChanged)
    Q_PROPERTY(QStringList messages READ messages NOTIFY messageChanged)
    Q_PROPERTY(int index READ index NOTIFY messageChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    explicit WaitingMessages(QObject* parent = nullptr);

    bool catalogueSyncing() const { return m_catalogue; }
    void setCatalogueSyncing(bool syncing);
    bool tmdbSyncing() const { return m_tmdb; }
    void setTmdbSyncing(bool syncing);
    QStringList messages() const { return initialSyncMessages(m_catalogue, m_tmdb); }
    int index() const { return m_index; }
    QString message() const { return messages().value(m_index); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void messageChanged();

private:
    void flagsChanged();

    QTimer m_turn;
    bool m_catalogue = false;
    bool m_tmdb = false;
    int m_index = 0;
};

}  // namespace velto
