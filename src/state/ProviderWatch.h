// The QML face of a provider: `Watch { provider: "authProvider" }` (and `argument` for a family
// member) exposes value, status, error and refresh(). One adapter per use, released with its item;
// the cell itself lives on in the container.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velto {

class ProviderWatch : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(Watch)

    Q_PROPERTY(QString provider READ provider WRITE setProvider NOTIFY providerChanged)
    Q_PROPERTY(QVariant argument READ argument WRITE setArgument NOTIFY argumentChanged)
    Q_PROPERTY(QVariant value READ value NOTIFY updated)
    Q_PROPERTY(Status status READ status NOTIFY updated)
    Q_PROPERTY(bool loading READ loading NOTIFY updated)
    Q_PROPERTY(bool hasError READ hasError NOTIFY updated)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY updated)
    Q_PROPERTY(QString error READ error NOTIFY updated)
    Q_PROPERTY(QObject* notifier READ notifier NOTIFY updated)

public:
    enum class Status { Loading, Error, Data };
    Q_ENUM(Status)

    explicit ProviderWatch(QObject* parent = nullptr);

    QString provider() const { return m_provider; }
    void setProvider(const QString& name);
    QVariant argument() const { return m_argument; }
    void setArgument(const QVariant& argument);

    QVariant value() const;
    Status status() const;
    bool loading() const { return status() == Status::Loading; }
    bool hasError() const { return status() == Status::Error; }
    bool hasValue() const;
    QString error() const;
    QObject* notifier() const;

    // Invalidates the provider; its next value arrives through `updated`.
    Q_INVOKABLE void refresh();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void providerChanged();
    void argumentChanged();
    void updated();

private:
    void resubscribe();
    const ProviderBase* descriptor() const;

    QString m_provider;
    QVariant m_argument;
    bool m_complete = false;
    QPointer<Container> m_container;
    std::shared_ptr<Cell> m_cell;
    Subscription m_subscription;
};

}  // namespace velto
