// What the actor page shows: the person of actorProfileProvider for the page's person and
// language (loading, failure with its text, or the person), the photo at its large size, the fact
// chips in their order and the filmography split into films and series (other kinds are not
// shown). Retry and the pull-down load the person again.
#pragma once

#include "features/search/ActorProfile.h"
#include "nav/Router.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

// The chips of the facts that are there and not empty: known for, born, place of birth, died.
QStringList actorFactChips(const ActorProfile& person, const QString& languageCode);
// The photo address at 780 px: every "/w185/" becomes "/w780/".
QString largeActorPhoto(const QString& url);

class ActorProfileController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    // The page's route, whose person it shows.
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY personIdChanged)
    Q_PROPERTY(qint64 personId READ personId WRITE setPersonId NOTIFY personIdChanged)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // Empty without a photo.
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY changed)
    Q_PROPERTY(QStringList facts READ facts NOTIFY changed)
    Q_PROPERTY(QVariantList movies READ movies NOTIFY changed)
    Q_PROPERTY(QVariantList series READ series NOTIFY changed)

public:
    enum Status { Loading, Failed, Ready };
    Q_ENUM(Status)

    explicit ActorProfileController(QObject* parent = nullptr);

    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);
    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);
    qint64 personId() const { return m_personId; }
    void setPersonId(qint64 id);

    Status status() const { return m_status; }
    const QString& errorText() const { return m_errorText; }
    QString name() const { return m_person ? m_person->name() : QString(); }
    QString photoUrl() const;
    QStringList facts() const { return m_person ? actorFactChips(*m_person, m_languageCode) : QStringList(); }
    const QVariantList& movies() const { return m_movies; }
    const QVariantList& series() const { return m_series; }

    // The page under this one.
    Q_INVOKABLE void goBack();
    // Loads the shown person again.
    Q_INVOKABLE void refresh();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void languageCodeChanged();
    void personIdChanged();
    void changed();

private:
    void follow();
    void update();

    QString m_languageCode = QStringLiteral("en");
    QPointer<RouteEntry> m_route;
    qint64 m_personId = 0;
    QPointer<Container> m_container;
    std::optional<Subscription> m_subscription;
    Status m_status = Loading;
    QString m_errorText;
    std::optional<ActorProfile> m_person;
    QVariantList m_movies;
    QVariantList m_series;
};

}  // namespace velto
