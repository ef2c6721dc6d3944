// What the library's pages share: the container they find once complete, the way back, and the
// opening of a title the way its grid or list means it (a live entry zaps through the live
// entries it is given, any other opens its detail page).
#pragma once

#include "nav/Router.h"
#include "records/Channel.h"
#include "state/Container.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

class LibraryPage : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY containerChanged)
    // "en" or "fr": the language of a live entry's title for the player.
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)

public:
    explicit LibraryPage(QObject* parent = nullptr) : QObject(parent) {}

    bool canGoBack() const;
    Q_INVOKABLE void goBack();
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void containerChanged();
    void languageCodeChanged();

protected:
    // Called once the container is known.
    virtual void start() {}
    void openEntry(const Channel& channel, const QList<Channel>& zapList);
    void push(const RouteTarget& target);

    QPointer<Container> m_container;
    QString m_languageCode = QStringLiteral("en");
};

}  // namespace velto
