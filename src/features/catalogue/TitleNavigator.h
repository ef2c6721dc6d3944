// How the cards' hosts open what a card shows (cards never navigate by themselves): a live
// channel plays through navigateToLiveTv with the live titles of the host's row or grid to zap
// through, any other title opens its detail page; the see-all actions open the category and list
// pages. Also the QML entry to navigateToLiveTv.
#pragma once

#include "nav/Router.h"
#include "records/Channel.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velto {

class TitleNavigator : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)

public:
    explicit TitleNavigator(QObject* parent = nullptr);

    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);

    // A live channel: the live-TV player over the live titles of `rowChannels` (a list of
    // Channel), else the plain player; anything else: its detail page.
    Q_INVOKABLE void openTitle(const velto::Channel& channel, const QVariant& rowChannels);
    // navigateToLiveTv; `channels` undefined or null plays the channel alone.
    Q_INVOKABLE void openLive(const velto::Channel& channel, const QVariant& channels, const QString& title);
    // The title's detail page.
    Q_INVOKABLE void openDetail(const QString& channelId);
    // The category's page, with its title and the row's content type.
    Q_INVOKABLE void openCategory(const QString& categoryId, const QString& name, const QString& type);
    // The lists, and one list's page (no title: the page shows its own).
    Q_INVOKABLE void openLists();
    Q_INVOKABLE void openList(const QString& listId);

    // The live titles of a list of Channel values, in their order.
    static QList<Channel> liveChannelsOf(const QVariant& channels);

    void classBegin() override {}
    void componentComplete() override { m_container = Container::of(this); }

signals:
    void languageCodeChanged();

private:
    void push(const RouteTarget& target);

    QString m_languageCode = QStringLiteral("en");
    QPointer<Container> m_container;
};

}  // namespace velto
