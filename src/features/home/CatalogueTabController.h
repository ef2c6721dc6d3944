// The selection of a Movies or Series tab: the Categories/Browse mode, the genre chip and the
// platform card that are on, and what each choice does to the type's browse filter (a genre or a
// platform opens the grid; a platform replaces the genre; back to Categories clears the genre, the
// platform and its country). Also the genre names of the chips and the sort order the television
// layout's header shows. The tab lives as long as the shell, so the selection survives a change
// of tab.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

class CatalogueTabController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString channelType READ channelType WRITE setChannelType NOTIFY channelTypeChanged)
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    Q_PROPERTY(bool browseMode READ browseMode NOTIFY selectionChanged)
    Q_PROPERTY(QVariant selectedGenre READ selectedGenre NOTIFY selectionChanged)
    Q_PROPERTY(QVariant selectedProviderId READ selectedProviderId NOTIFY selectionChanged)
    Q_PROPERTY(QStringList genres READ genres NOTIFY genresChanged)
    Q_PROPERTY(QString sort READ sort NOTIFY sortChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY sortChanged)

public:
    explicit CatalogueTabController(QObject* parent = nullptr);

    // "movie" or "series".
    const QString& channelType() const { return m_channelType; }
    void setChannelType(const QString& type);
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);

    bool browseMode() const { return m_browseMode; }
    QVariant selectedGenre() const;
    QVariant selectedProviderId() const;
    // The genres of the type in the page's language; empty while they load or when they fail.
    const QStringList& genres() const { return m_genres; }
    // The browse filter's sort order and its label.
    QString sort() const { return m_sort; }
    QString sortLabel() const;

    // The Categories (false) or Browse (true) segment.
    Q_INVOKABLE void chooseMode(bool browse);
    // A genre chip switched on (a text) or "All" and a chip switched off (null).
    Q_INVOKABLE void selectGenre(const QVariant& genre);
    // A platform card chosen (its id) or the one that was on chosen again (null).
    Q_INVOKABLE void selectProvider(const QVariant& providerId);
    Q_INVOKABLE void chooseSort(const QString& key);
    // The grid's toolbar removed the genre from the filter: the genre chip goes off.
    Q_INVOKABLE void genreClearedInGrid();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void channelTypeChanged();
    void languageCodeChanged();
    void selectionChanged();
    void genresChanged();
    void sortChanged();

private:
    void followGenres();
    void updateGenres();
    void followBrowse();
    void updateSort();

    QPointer<Container> m_container;
    QString m_channelType;
    QString m_languageCode = QStringLiteral("en");
    bool m_complete = false;
    bool m_browseMode = false;
    std::optional<QString> m_selectedGenre;
    std::optional<qint64> m_selectedProviderId;
    QStringList m_genres;
    QString m_sort;
    Subscription m_genresSubscription;
    Subscription m_browseSubscription;
};

}  // namespace velto
