// The name of a title's source, for the cards that show it: only while the profile has more
// than one active source, and only when the source is known.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velto {

class SourceNameLookup : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString sourceId READ sourceId WRITE setSourceId NOTIFY sourceIdChanged)
    // Empty when no name is shown.
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)

public:
    explicit SourceNameLookup(QObject* parent = nullptr);

    const QString& sourceId() const { return m_sourceId; }
    void setSourceId(const QString& id);
    const QString& name() const { return m_name; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sourceIdChanged();
    void nameChanged();

private:
    void update();

    QString m_sourceId;
    QString m_name;
    QPointer<Container> m_container;
    Subscription m_multiple;
    // Held only while several sources are active.
    Subscription m_names;
};

}  // namespace velto
