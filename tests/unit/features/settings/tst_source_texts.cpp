// How the settings write a source, as tables: the dates of the tile and of the account section,
// the period and counts lines, the "Channels" value, the removal wording by the number of
// profiles, and the provider account rows with their colours.
#include "features/settings/SourceTexts.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTest>

using namespace velto;
using namespace velto::source_texts;

// Table cells are stored by metatype, so the optional has to be known to it before tileLines_data
// can add its "days" column and QFETCH can read it back.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

const AppLocalizations en(Language::English);
const AppLocalizations fr(Language::French);

// Starts from one complete source and lays the overrides on top, so a row names only what matters
// to it. An override with a new key is added, one with an existing key replaces the base value:
// {{"profile_count", 2}} keeps the name "Den", which the removal messages quote.
Source sourceWith(const QJsonObject& overrides)
{
    QJsonObject json{{"id", "s"}, {"user_id", "u"}, {"name", "Den"}, {"url", "http://x/list.m3u"}, {"is_active", true},
                     {"created_at", "2024-01-01T00:00:00Z"}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        json.insert(it.key(), it.value());
    return Source::fromJson(json);
}

// Four plain ints in the order total, movies, series, live: swapped arguments would still compile.
// The total is passed as given and not added up here, so stats(17, 10, 4, 3) is consistent only
// because 10 + 4 + 3 is 17.
SourceStats stats(int total, int movies, int series, int live)
{
    return SourceStats::fromJson(QJsonObject{{"total", total}, {"movies", movies}, {"series", series}, {"live", live}});
}

// Built in the zone of the machine that runs the test. The texts print local time, so the expected
// digits hold wherever it runs.
QDateTime local(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

// Flattens the rows into one text, so a single comparison covers their order, labels, values and
// tones. The tone is added only when there is one: "Status=Active (success)" but "Simultaneous
// screens=2".
QString rowsText(const QList<InfoRow>& rows)
{
    QStringList out;
    // The three texts go into one arg call, which fills all the places in a single pass; a percent
    // sign inside a label or a value is therefore not taken for another place.
    for (const InfoRow& r : rows)
        out << QStringLiteral("%1=%2%3").arg(r.label, r.value, r.tone.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(r.tone));
    return out.join(QStringLiteral("; "));
}

}  // namespace

class TestSourceTexts : public QObject {
    Q_OBJECT

private slots:
    void dates_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QString>("longText");
        // The short form puts the day first: 5 March is 5/3, and a swap of day and month would
        // give 3/5. Day, month and hour stay unpadded, only the 7 becomes 07.
        QTest::newRow("only the minute padded") << local(2025, 3, 5, 9, 7) << "5/3/2025 9:07" << "Mar 5, 2025";
        QTest::newRow("two-digit parts") << local(2024, 12, 31, 23, 59) << "31/12/2024 23:59" << "Dec 31, 2024";
        // Hour 0 is written as 0, not as 12: together with 23:59 above, this row fixes the 24-hour
        // clock.
        QTest::newRow("midnight") << local(2025, 1, 1, 0, 0) << "1/1/2025 0:00" << "Jan 1, 2025";
    }
    void dates()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, shortText);
        QFETCH(QString, longText);
        QCOMPARE(shortDateTime(time), shortText);
        // The tile shows local time whatever zone the backend wrote.
        QCOMPARE(shortDateTime(time.toUTC()), shortText);
        QCOMPARE(longDate(time), longText);
    }

    void tileLines_data()
    {
        QTest::addColumn<std::optional<qint64>>("days");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        QTest::newRow("no period") << std::optional<qint64>() << "Auto-sync disabled" << "Auto-sync désactivée";
        QTest::newRow("0 days is no period") << std::optional<qint64>(0) << "Auto-sync disabled" << "Auto-sync désactivée";
        // One day has a sentence of its own without a number. The 3 below takes the counted
        // sentence, which keeps its "(s)" in both languages.
        QTest::newRow("1 day") << std::optional<qint64>(1) << "Auto-sync every day" << "Auto-sync tous les jours";
        QTest::newRow("3 days") << std::optional<qint64>(3) << "Auto-sync every 3 day(s)" << "Auto-sync tous les 3 jour(s)";
    }
    void tileLines()
    {
        QFETCH(std::optional<qint64>, days);
        QFETCH(QString, english);
        QFETCH(QString, french);
        QCOMPARE(periodLine(days, en), english);
        QCOMPARE(periodLine(days, fr), french);
    }

    void lastSynchronisation()
    {
        QCOMPARE(lastSyncedLine(std::nullopt, en), QStringLiteral("Never synced"));
        QCOMPARE(lastSyncedLine(std::nullopt, fr), QStringLiteral("Jamais synchronisé"));
        // Only the words around the date are translated. The date itself is the text of
        // shortDateTime, the same in both languages.
        QCOMPARE(lastSyncedLine(local(2025, 3, 5, 9, 7), en), QStringLiteral("Last synced: 5/3/2025 9:07"));
        QCOMPARE(lastSyncedLine(local(2025, 3, 5, 9, 7), fr), QStringLiteral("Dernière sync : 5/3/2025 9:07"));
    }

    void counts()
    {
        // With nothing counted both texts are empty, rather than a row of zeros.
        QCOMPARE(countsLine(stats(0, 0, 0, 0), en), QString());
        QCOMPARE(channelsValue(stats(0, 0, 0, 0)), QString());
        // Three different figures, so two swapped kinds would show. The total of 17 appears in
        // neither text.
        QCOMPARE(countsLine(stats(17, 10, 4, 3), en), QStringLiteral("10 movies, 4 series, 3 live"));
        QCOMPARE(countsLine(stats(17, 10, 4, 3), fr), QStringLiteral("10 films, 4 séries, 3 en direct"));
        // Live first in the information sheet.
        QCOMPARE(channelsValue(stats(17, 10, 4, 3)), QStringLiteral("3 - 10 - 4"));
    }

    void removalWording_data()
    {
        QTest::addColumn<int>("profiles");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const QString account = QStringLiteral("Remove from account");
        const QString accountText = QStringLiteral("Delete \"Den\" from your account? All synced channels will be permanently removed.");
        // The wording turns at two profiles: 0 and 1 give the account text, 2 and 5 the profile
        // text.
        QTest::newRow("no profile count") << 0 << account << accountText;
        QTest::newRow("this profile alone") << 1 << account << accountText;
        const QString profile = QStringLiteral("Remove from profile");
        const QString profileText = QStringLiteral("Remove \"Den\" from this profile? The source will remain available on other profiles.");
        QTest::newRow("two profiles") << 2 << profile << profileText;
        QTest::newRow("five profiles") << 5 << profile << profileText;
    }
    void removalWording()
    {
        QFETCH(int, profiles);
        QFETCH(QString, title);
        QFETCH(QString, message);
        const RemovalPrompt prompt = removalPrompt(sourceWith({{"profile_count", profiles}}), en);
        QCOMPARE(prompt.title, title);
        QCOMPARE(prompt.message, message);
    }

    void accountRows_data()
    {
        QTest::addColumn<QJsonObject>("userInfo");
        QTest::addColumn<QString>("rows");
        // A day after and a day before 2025-06-01 12:00 UTC: the same dates in any time zone.
        const qint64 later = 1748779200 + 86400;
        // One day is 86400 seconds. These two lie on either side of the 1748779200 that
        // accountRows passes as the present, so the later date is still to come and the earlier
        // one has passed; the number must stay the same in both places.
        const qint64 earlier = 1748779200 - 86400;
        // The expiration date comes as text and the creation date as a number, and both are read.
        // The expected text also fixes the order of the rows.
        QTest::newRow("an active account, every row")
            << QJsonObject{{"status", "Active"}, {"exp_date", QString::number(later)}, {"max_connections", "2"}, {"is_trial", "1"},
                           {"created_at", earlier}}
            << "Status=Active (success); Expiration date=Jun 2, 2025; Simultaneous screens=2; Trial account=Yes (warning); "
               "Account created=May 31, 2025";
        // The lower-case status still counts as active. The passed date changes only the tone of
        // its own row; the status row stays on success.
        QTest::newRow("active, but expired: the date in red")
            << QJsonObject{{"status", "active"}, {"exp_date", earlier}} << "Status=Active (success); Expiration date=May 31, 2025 (danger)";
        // An unrecognised status is shown as Unknown, not as the word received. Zero screens and a
        // trial flag of "0" give no row at all, rather than "0" or "No".
        QTest::newRow("another status, no screens, no dates")
            << QJsonObject{{"status", "Pending"}, {"max_connections", 0}, {"is_trial", "0"}} << "Status=Unknown (danger)";
        QTest::newRow("no status at all") << QJsonObject{} << "Status=Unknown (danger)";
    }
    void accountRows()
    {
        QFETCH(QJsonObject, userInfo);
        QFETCH(QString, rows);
        // The reader expects the whole reply, with the account under "user_info"; the table holds
        // only that inner object.
        const XtreamAccountInfo info = XtreamAccountInfo::fromJson(QJsonObject{{"user_info", userInfo}});
        // A fixed present instead of the clock, otherwise the June date would count as expired
        // once it had passed.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1748779200);
        QCOMPARE(rowsText(source_texts::accountRows(info, now, en)), rows);
    }

    void accountRowsInFrench()
    {
        // No expiration date is given here, so the real clock passed below has nothing to be
        // compared with.
        const XtreamAccountInfo info = XtreamAccountInfo::fromJson(QJsonObject{{"user_info", QJsonObject{{"status", "Active"}, {"is_trial", "1"}}}});
        QCOMPARE(rowsText(source_texts::accountRows(info, QDateTime::currentDateTime(), fr)),
                 QStringLiteral("Statut=Actif (success); Compte d'essai=Oui (warning)"));
    }
};

// The test class is declared in a .cpp, so its generated .moc has to be included after the class,
// or its meta-object would be missing at link time.
VELTO_CORE_TEST_MAIN(TestSourceTexts)
#include "tst_source_texts.moc"
