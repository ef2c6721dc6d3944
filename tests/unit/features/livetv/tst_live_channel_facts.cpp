// What the live-TV player's banner and channel list say of a channel: the picture's order of
// choice, the programme line as the guide gives it (and trimmed for the list), its progress at a
// given time, and the next programme.
#include "features/livetv/LiveChannelFacts.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace velto;

namespace {

// 10:00 to 11:00 on 1 January 2024, UTC.
constexpr qint64 kTenThirty = 1704105000000;

// The default times put kTenThirty exactly halfway through: 30 of 60 minutes gone, hence the
// progress of 0.5 wherever a row gives no times of its own.
QJsonObject programme(const QString& title, const QString& start = QStringLiteral("2024-01-01T10:00:00Z"),
                      const QString& end = QStringLiteral("2024-01-01T11:00:00Z"))
{
    return QJsonObject{{"title", title}, {"start_time", start}, {"end_time", end}, {"created_at", "2024-01-01T00:00:00Z"}};
}

// Starts from a complete live channel and lays the patch over it, so a row of test data names only
// the fields it is about. The name stays "News 24" unless patched, which theProgrammes() relies on
// for the title.
Channel channelWith(const QJsonObject& patch)
{
    QJsonObject o{{"id", "c1"}, {"source_id", "s1"}, {"name", "News 24"}, {"type", "live"}, {"created_at", "2024-01-01T00:00:00Z"}};
    // insert() replaces the value of a key that is already there, so on a clash the patch wins
    // over the defaults above.
    for (auto it = patch.begin(); it != patch.end(); ++it)
        o.insert(it.key(), it.value());
    return Channel::fromJson(o);
}

}  // namespace

class TestLiveChannelFacts : public QObject {
    Q_OBJECT

private slots:
    void thePicture_data()
    {
        QTest::addColumn<QJsonObject>("patch");
        QTest::addColumn<QString>("image");
        QTest::newRow("the logo first") << QJsonObject{{"logo_url", "http://i/logo.png"}, {"cover_url", "http://i/cover.png"},
                                                       {"tmdb_poster_url", "http://i/poster.png"}}
                                        << "http://i/logo.png";
        QTest::newRow("then the cover") << QJsonObject{{"cover_url", "http://i/cover.png"}, {"tmdb_poster_url", "http://i/poster.png"}}
                                        << "http://i/cover.png";
        // The logo is present but empty here: an empty address counts as no picture, and the
        // choice moves on to the poster.
        QTest::newRow("then the poster") << QJsonObject{{"logo_url", ""}, {"tmdb_poster_url", "http://i/poster.png"}} << "http://i/poster.png";
        QTest::newRow("none") << QJsonObject{} << "";
    }
    void thePicture()
    {
        QFETCH(QJsonObject, patch);
        QFETCH(QString, image);
        QCOMPARE(LiveChannelFacts::of(channelWith(patch), QStringLiteral("en"), kTenThirty).imageUrl, image);
    }

    void theProgrammes_data()
    {
        QTest::addColumn<QJsonValue>("epg");
        QTest::addColumn<QVariant>("programme");  // text, or nothing
        QTest::addColumn<QVariant>("trimmed");
        QTest::addColumn<QVariant>("progress");
        QTest::addColumn<QVariant>("next");
        // A default QJsonValue is null, not undefined, so this row gives the channel an "epg" key
        // holding null rather than leaving the key out.
        QTest::newRow("no guide") << QJsonValue() << QVariant() << QVariant() << QVariant() << QVariant();
        // The title keeps its outer spaces as the guide gave them and only the trimmed form loses
        // them. Of two future programmes the first in the array is the next one.
        QTest::newRow("halfway through, with a next one")
            << QJsonValue(QJsonObject{{"current_program", programme(" Evening news ")},
                                      {"future_programs", QJsonArray{programme("Weather", "2024-01-01T11:00:00Z", "2024-01-01T11:10:00Z"),
                                                                     programme("Sport", "2024-01-01T11:10:00Z", "2024-01-01T12:00:00Z")}}})
            << QVariant(" Evening news ") << QVariant("Evening news") << QVariant(0.5) << QVariant("Weather");
        // A title of spaces alone is still a title, but its trimmed form is absent, not an empty
        // text. Progress depends only on the times, so it stays 0.5.
        QTest::newRow("an empty title") << QJsonValue(QJsonObject{{"current_program", programme("  ")}}) << QVariant("  ") << QVariant()
                                        << QVariant(0.5) << QVariant();
        // From 11:00 back to 10:00 the length is negative, so there is no share to compute:
        // progress is absent while both titles remain.
        QTest::newRow("an end before the start")
            << QJsonValue(QJsonObject{{"current_program", programme("Loop", "2024-01-01T11:00:00Z", "2024-01-01T10:00:00Z")}})
            << QVariant("Loop") << QVariant("Loop") << QVariant() << QVariant();
        // At 10:30 a programme from 12:00 to 13:00 would be at -90 / 60 = -1.5; the expected value
        // is held at 0.0, which differs from having no progress.
        QTest::newRow("not begun yet") << QJsonValue(QJsonObject{{"current_program", programme("Late", "2024-01-01T12:00:00Z", "2024-01-01T13:00:00Z")}})
                                       << QVariant("Late") << QVariant("Late") << QVariant(0.0) << QVariant();
        // The film has the default start of 10:00, already past at 10:30, and is still expected as
        // next: the entry is taken by its place in the array, not by its start.
        QTest::newRow("only a next one") << QJsonValue(QJsonObject{{"future_programs", QJsonArray{programme("Film")}}}) << QVariant()
                                         << QVariant() << QVariant() << QVariant("Film");
    }
    void theProgrammes()
    {
        QFETCH(QJsonValue, epg);
        QFETCH(QVariant, programme);
        QFETCH(QVariant, trimmed);
        QFETCH(QVariant, progress);
        QFETCH(QVariant, next);
        // An invalid QVariant stands for nothing and becomes nullopt, so the comparisons below
        // tell a missing text from an empty one.
        const auto optText = [](const QVariant& v) { return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt; };
        const LiveChannelFacts facts =
            LiveChannelFacts::of(channelWith(epg.isUndefined() ? QJsonObject{} : QJsonObject{{"epg", epg}}), QStringLiteral("en"), kTenThirty);
        QCOMPARE(facts.title, QStringLiteral("News 24"));
        QCOMPARE(facts.programmeTitle, optText(programme));
        QCOMPARE(facts.trimmedProgrammeTitle, optText(trimmed));
        // Compared as optionals, so a progress of 0.0 and no progress at all cannot pass for each
        // other.
        QCOMPARE(facts.progress, progress.isValid() ? std::optional<double>(progress.toDouble()) : std::nullopt);
        QCOMPARE(facts.nextTitle, optText(next));
    }
};

VELTO_CORE_TEST_MAIN(TestLiveChannelFacts)
#include "tst_live_channel_facts.moc"
