// What a title's detail page shows of the title itself, in the page's language: its name and
// backdrop, its facts (year, certification, running time, rating, type, source), its genres and
// its synopsis; and whether the movie database knows it. Nothing before the page has the title's
// detail.
#pragma once

#include "records/Channel.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

class TitleFacts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The detail page makes its facts")

    Q_PROPERTY(QString type READ type NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString backdropUrl READ backdropUrl NOTIFY changed)
    Q_PROPERTY(QString year READ year NOTIFY changed)
    Q_PROPERTY(QString certification READ certification NOTIFY changed)
    Q_PROPERTY(QString runtime READ runtime NOTIFY changed)
    Q_PROPERTY(QString rating READ rating NOTIFY changed)
    Q_PROPERTY(QString sourceName READ sourceName NOTIFY changed)
    Q_PROPERTY(bool showSource READ showSource NOTIFY changed)
    Q_PROPERTY(QStringList genres READ genres NOTIFY changed)
    Q_PROPERTY(QString synopsis READ synopsis NOTIFY changed)
    // Long enough for "Show more" (outside the television layout).
    Q_PROPERTY(bool synopsisExpandable READ synopsisExpandable NOTIFY changed)
    // The movie database knows the title: its videos and cast can show.
    Q_PROPERTY(bool matched READ matched NOTIFY changed)

public:
    explicit TitleFacts(QObject* parent = nullptr);

    // The title, the name of its source, and whether the profile has several sources to tell.
    void show(const Channel& title, const QString& sourceName, bool showSource);
    void clear();
    void setLanguageCode(const QString& code);

    QString type() const;
    QString title() const;
    QString backdropUrl() const;
    QString year() const;
    QString certification() const;
    QString runtime() const;
    QString rating() const;
    const QString& sourceName() const { return m_sourceName; }
    bool showSource() const { return m_showSource; }
    QStringList genres() const;
    QString synopsis() const;
    bool synopsisExpandable() const { return synopsis().size() > kSynopsisShortLength; }
    bool matched() const;

    // Beyond this many characters the synopsis folds.
    static constexpr int kSynopsisShortLength = 150;

signals:
    void changed();

private:
    std::optional<Channel> m_title;
    QString m_languageCode = QStringLiteral("en");
    QString m_sourceName;
    bool m_showSource = false;
};

}  // namespace velto
