// The programme sheet's logic: the channel's programmes (read again each time the sheet opens,
// the last list shown meanwhile and kept, with a snack bar, when that read fails), their days in
// the interface language (local dates, in order of first appearance), the day shown, its
// programmes as rows, and the opening of one in the player with its length and the programme that
// follows it that day.
#pragma once

#include "features/catchup/CatchupProviders.h"
#include "nav/PlayerArguments.h"
#include "nav/Router.h"
#include "ui/models/KeyedListModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace velto {

struct CatchupDay {
    QString label;  // "Monday 05/01" as the pattern writes it (French weekdays in lower case)
    QList<CatchupProgram> programs;  // in list order
};

// The programmes by the local date of their start, labelled "EEEE dd/MM" in the language; days
// in order of first appearance, programmes in list order within a day.
std::vector<CatchupDay> groupProgramsByDay(const QList<CatchupProgram>& programs, const QString& languageCode);
// The label with its first character in upper case.
QString dayChipText(const QString& label);
// Whole seconds from start to end; below 1, the programme's minutes times 60.
qint64 expectedDurationSeconds(const CatchupProgram& program);
// The programme of the same day with the earliest start after this one's, whatever the order.
std::optional<CatchupProgram> nextProgramOf(const QList<CatchupProgram>& day, int index);
// What the player gets for a programme: its stream and title, not live, and its length.
PlayerArguments programArguments(const CatchupProgram& program);
// The player over a programme, with the next one (when there is one) after it.
RouteTarget programRoute(const CatchupProgram& program, const std::optional<CatchupProgram>& next);
// "21:05" in local time.
QString programTimeText(const QDateTime& time);

// The rows of the shown day.
struct CatchupProgramRow {
    QString key;
    CatchupProgram program;
    QString startText;
    QString endText;
    QString accessibleLabel;
    bool operator==(const CatchupProgramRow& other) const
    {
        return key == other.key && startText == other.startText && endText == other.endText && accessibleLabel == other.accessibleLabel &&
               program.title() == other.program.title() && program.description() == other.program.description() &&
               program.streamUrl() == other.program.streamUrl();
    }
};

class CatchupProgramListModel : public KeyedListModelOf<CatchupProgramRow> {
    Q_OBJECT

public:
    enum Role { TitleRole = Qt::UserRole + 1, DescriptionRole, StartTextRole, EndTextRole, AccessibleLabelRole };
    using KeyedListModelOf::KeyedListModelOf;
    QHash<int, QByteArray> roleNames() const override;
    void setPrograms(const QList<CatchupProgram>& programs);

protected:
    QString keyOf(const CatchupProgramRow& row) const override { return row.key; }
    QVariant dataOf(const CatchupProgramRow& row, int role) const override;
};

class CatchupProgramsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(velto::Channel channel READ channel WRITE setChannel NOTIFY channelChanged)
    // The item that opened the sheet: a programme opens only while it is still shown.
    Q_PROPERTY(QObject* opener READ opener WRITE setOpener NOTIFY openerChanged)
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString archiveText READ archiveText NOTIFY changed)
    // "loading", "error", "empty" or "data".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QStringList dayChips READ dayChips NOTIFY changed)
    Q_PROPERTY(int selectedDay READ selectedDay NOTIFY changed)
    // The selected day when there is one at that index, else the first.
    Q_PROPERTY(int shownDay READ shownDay NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* programs READ programs CONSTANT)

public:
    // The least speed of a fling that switches the day, in px/s.
    static constexpr qreal kFlingSpeed = 300;

    explicit CatchupProgramsController(QObject* parent = nullptr);

    const Channel& channel() const { return m_channel; }
    void setChannel(const Channel& channel);
    QObject* opener() const { return m_opener; }
    void setOpener(QObject* opener);
    const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);
    QString title() const { return m_channel.localizedTitle(m_languageCode); }
    QString archiveText() const;
    const QString& status() const { return m_status; }
    QStringList dayChips() const;
    int selectedDay() const { return m_selectedDay; }
    int shownDay() const;
    QAbstractItemModel* programs() { return &m_programs; }

    Q_INVOKABLE void selectDay(int index);
    // One day on (true) or back; nothing past either end.
    Q_INVOKABLE void switchDay(bool forward);
    // A horizontal fling at that speed (px/s, negative to the left: the next day).
    Q_INVOKABLE void fling(qreal velocityX);
    Q_INVOKABLE void retry();
    // Opens that programme in the player on the next turn of the event loop, when the opener is
    // still shown; the sheet closes itself first.
    Q_INVOKABLE void open(int row);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void channelChanged();
    void openerChanged();
    void languageCodeChanged();
    void changed();

private:
    void follow();
    void update();
    // The player over the shown day's programme at that row; none past the rows.
    std::optional<RouteTarget> playerRouteAt(int row) const;

    QPointer<Container> m_container;
    Subscription m_subscription;
    Channel m_channel;
    QPointer<QObject> m_opener;
    QString m_languageCode = QStringLiteral("en");
    bool m_complete = false;
    QString m_status = QStringLiteral("loading");
    std::vector<CatchupDay> m_days;
    int m_selectedDay = 0;
    // The failed re-read under a kept list has been told.
    bool m_failureTold = false;
    CatchupProgramListModel m_programs;
};

}  // namespace velto
