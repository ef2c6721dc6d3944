// What the cards of a row or grid show of the watch history: each title's watched share and
// whether it counts as watched, from the profile's history by title id. `revision` changes with
// the history, so bindings that read it follow it.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velto {

class WatchHistoryLookup : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit WatchHistoryLookup(QObject* parent = nullptr);

    int revision() const { return m_revision; }
    // Progress over duration (0 under a 1 s duration); undefined without an entry.
    Q_INVOKABLE QVariant progressOf(const QString& channelId) const;
    Q_INVOKABLE bool isWatched(const QString& channelId) const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void revisionChanged();

private:
    QPointer<Container> m_container;
    Subscription m_subscription;
    int m_revision = 0;
};

}  // namespace velto
