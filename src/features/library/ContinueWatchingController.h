// What the continue-watching cards do and say: resuming an entry (a live channel plays alone, a
// series opens its detail page to choose the episode, anything else goes straight to the player
// at the saved position; an entry without a stream address opens its detail page instead), the
// share of the progress bar and the spoken label.
#pragma once

#include "records/WatchHistoryItem.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

class ContinueWatchingController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)

public:
    explicit ContinueWatchingController(QObject* parent = nullptr);

    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);

    Q_INVOKABLE void resume(const velto::WatchHistoryItem& item);
    // Progress over duration clamped to 0..1 (0 under a 1 s duration).
    Q_INVOKABLE static double progressOf(const velto::WatchHistoryItem& item);
    // "<heading>: <title>", then the episode tag and the time left when there are any.
    Q_INVOKABLE QString spokenLabel(const velto::WatchHistoryItem& item, const QString& heading) const;
    // A text as a part of a styled line, where it reads as written ("<1min left" is no tag).
    Q_INVOKABLE static QString styledPart(const QString& text);

    void classBegin() override {}
    void componentComplete() override { m_container = Container::of(this); }

signals:
    void languageCodeChanged();

private:
    QString m_languageCode = QStringLiteral("en");
    QPointer<Container> m_container;
};

}  // namespace velto
