// What the strip of streaming-platform cards shows and does: the platforms of the tab's content
// type in the country of the display language (nothing for live channels, nothing while they load
// or when they fail), and the choice of a card (the one that is on again clears the filter).
#pragma once

#include "features/browse/PlatformProviders.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

// The selection after a card is chosen: none when it is the one that is on, else its id.
std::optional<qint64> platformChoice(qint64 chosen, std::optional<qint64> selected);

class PlatformCardsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString channelType READ channelType WRITE setChannelType NOTIFY keyChanged)
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY keyChanged)
    Q_PROPERTY(QVariantList platforms READ platforms NOTIFY platformsChanged)
    Q_PROPERTY(int count READ count NOTIFY platformsChanged)

public:
    explicit PlatformCardsController(QObject* parent = nullptr);

    const QString& channelType() const { return m_channelType; }
    void setChannelType(const QString& type);
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);
    QVariantList platforms() const;
    int count() const { return int(m_platforms.size()); }

    // platformChoice for QML: the selected id or null, and what to hand to the host.
    Q_INVOKABLE QVariant choose(int id, const QVariant& selected) const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void keyChanged();
    void platformsChanged();

private:
    void follow();
    void update();

    QPointer<Container> m_container;
    QString m_channelType;
    QString m_languageCode = QStringLiteral("en");
    std::optional<PlatformProvidersKey> m_key;
    PlatformProviderList m_platforms;
    Subscription m_subscription;
    bool m_complete = false;
};

}  // namespace velto
