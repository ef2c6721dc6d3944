// The settings page's own logic: the way back to the page under it, the pages its feature rows
// open, the community link and the version line. Each section of the page has a controller of
// its own.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QUrl>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

class SettingsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Known once the page is in the tree (the router is reached through it).
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    // "Version 0.1.0 (1)": this build's version and build number.
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // Whether this build names a community chat to invite to.
    Q_PROPERTY(bool hasCommunity READ hasCommunity CONSTANT)

public:
    explicit SettingsController(QObject* parent = nullptr) : QObject(parent) {}

    bool canGoBack() const;
    Q_INVOKABLE void goBack();
    QString versionText() const;
    static QString versionText(const QString& version, const QString& buildNumber);

    // Pushed over the page, which Back returns to.
    Q_INVOKABLE void openStats();
    Q_INVOKABLE void openLists();
    // The community chat's invitation in the system browser (a failure is not reported).
    Q_INVOKABLE void openCommunity();
    // The environment's VELTO_COMMUNITY_URL when set, else the build's (empty: none).
    static QUrl communityUrl();
    bool hasCommunity() const { return communityUrl().isValid() && !communityUrl().isEmpty(); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void canGoBackChanged();

private:
    QPointer<Container> m_container;
};

}  // namespace velto
