// Channels with guide data at fixed local times of one day, for the guide's tests.
#pragma once

#include "records/CategoryWithChannels.h"
#include "records/Channel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <utility>

namespace velto::test {

// A fixed day keeps the expected times and labels the same whenever the tests run.
inline const QDate kGuideDay(2026, 12, 17);

// Local time, because the tests compare ruler labels and half hours as wall-clock times: at(12,
// 30) has to read "12:30" in whatever zone the machine uses.
inline QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(kGuideDay, QTime(hour, minute, second), Qt::LocalTime);
}

struct Slot {
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
};

// The local times are written as UTC with milliseconds, so parsing them gives back the same
// instant in any zone. The description is built from the title, which lets a test tell whose
// description it got.
inline QJsonObject programmeJson(const Slot& s)
{
    return QJsonObject{{"id", s.id},
                       {"tvg_id", "t"},
                       {"title", s.title},
                       {"description", "About " + s.title},
                       {"start_time", s.start.toUTC().toString(Qt::ISODateWithMs)},
                       {"end_time", s.end.toUTC().toString(Qt::ISODateWithMs)},
                       {"source_id", "s"},
                       {"created_at", "2026-12-01T00:00:00Z"}};
}

// A live channel; the first slot is the current programme when `withCurrent`.
inline QJsonObject guideChannelJson(const QString& id, const QList<Slot>& programmes, bool withCurrent = true)
{
    QJsonObject json{{"id", id}, {"source_id", "s"}, {"name", id}, {"stream_url", "http://media.example/" + id},
                     {"type", "live"}, {"created_at", "2026-11-01T10:00:00Z"}};
    // A channel without programmes gets no "epg" key at all, which is a different input from an
    // empty guide.
    if (!programmes.isEmpty()) {
        QJsonArray future;
        // With a current programme the loop starts at 1, so the first slot is not listed twice.
        // Without one, each slot goes into future_programs and current_program is a JSON null.
        for (qsizetype i = withCurrent ? 1 : 0; i < programmes.size(); ++i)
            future.append(programmeJson(programmes.at(i)));
        json.insert("epg", QJsonObject{{"current_program", withCurrent ? QJsonValue(programmeJson(programmes.first())) : QJsonValue()},
                                       {"future_programs", future}});
    }
    return json;
}

// The channel is made by the real parser, so the tests work on what fromJson makes of the JSON and
// not on fields set by hand.
inline Channel guideChannel(const QString& id, const QList<Slot>& programmes, bool withCurrent = true)
{
    return Channel::fromJson(guideChannelJson(id, programmes, withCurrent));
}

inline CategoryWithChannels guideCategory(const QString& id, const QList<QJsonObject>& channels, std::optional<qint64> total = std::nullopt)
{
    QJsonArray list;
    for (const QJsonObject& c : channels)
        list.append(c);
    QJsonObject json{{"id", id}, {"name", id.toUpper()}, {"type", "live"}, {"display_order", 0}, {"channels", list}};
    // Without a total the key is left out, not written as 0.
    if (total)
        json.insert("total_count", *total);
    return CategoryWithChannels::fromJson(json);
}

}  // namespace velto::test

// Lets a QList of Slot be a column of a test table. The macro has to stand outside the namespace.
Q_DECLARE_METATYPE(velto::test::Slot)
