// The source information sheet's logic: the counts of the source's content and, for an Xtream
// source, the provider account (its status, expiry, screens, trial and creation), both read
// through their providers while the sheet is open.
#pragma once

#include "records/Source.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

class SourceInfoController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QVariant source READ sourceValue WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString name READ name NOTIFY sourceChanged)
    Q_PROPERTY(bool isXtream READ isXtream NOTIFY sourceChanged)
    // The "Channels" value; empty while the counts are unknown or there is nothing to count.
    Q_PROPERTY(QString channels READ channels NOTIFY statsChanged)
    Q_PROPERTY(AccountState accountState READ accountState NOTIFY accountChanged)
    // The account rows: {key, label, value, tone}.
    Q_PROPERTY(QVariantList accountRows READ accountRows NOTIFY accountChanged)

public:
    enum AccountState { AccountLoading, AccountFailed, AccountLoaded };
    Q_ENUM(AccountState)

    explicit SourceInfoController(QObject* parent = nullptr);

    QVariant sourceValue() const;
    void setSource(const QVariant& source);
    QString name() const { return m_source ? m_source->name() : QString(); }
    bool isXtream() const { return m_source && m_source->isXtream(); }
    QString channels() const;
    AccountState accountState() const;
    QVariantList accountRows() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sourceChanged();
    void statsChanged();
    void accountChanged();

private:
    void subscribe();

    QPointer<Container> m_container;
    std::optional<Source> m_source;
    Subscription m_stats;
    Subscription m_account;
};

}  // namespace velto
