// What a poster card shows of its title at a fixed time: the effective progress (a live
// channel's programme first), the rating and NEW badges, the programme line and the spoken label,
// for films, watched titles, live channels with and without a guide and announced titles; the
// poster's decode width; the shared programme clock; and the Select hold, on a shortened timer: a short press activates on
// release, a hold opens the quick actions and activates nothing, repeats and other keys change
// nothing.
#include "base/Clock.h"
#include "features/catalogue/ChannelCardController.h"
#include "features/catalogue/ProgrammeClock.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace velto;

namespace {

// Each test feeds JSON records with dates set relative to one fixed instant through
// Channel::fromJson into a ChannelCardController, then reads its getters and counts its signals.
// The table-driven tests keep inputs and expected values in a _data method, and the method of the
// same name runs once per row. Two pieces of state outlive a card: the clock override, set before
// and removed after each test, and the ProgrammeClock singleton, whose interval is put back by the
// test that shortens it. Timers run for real, on short intervals, so those tests wait on a signal
// and never on a fixed delay.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-03-10T20:00:00Z"), Qt::ISODate);

// Negative offsets lie in the past: at(-1800) gives 2026-03-10T19:30:00Z. kNow is in UTC, so the
// text ends in Z and doesn't depend on the machine's time zone.
QString at(qint64 secondsFromNow)
{
    return kNow.addSecs(secondsFromNow).toString(Qt::ISODate);
}

// Start and end are offsets in seconds from kNow, so programme("News", -1800, 1800) is on air at
// the fixed time and exactly half over.
QJsonObject programme(const QString& title, qint64 start, qint64 end)
{
    return {{"tvg_id", "ch"}, {"title", title}, {"start_time", at(start)}, {"end_time", at(end)}, {"created_at", at(-86400)}};
}

// Added an hour before kNow, so the film counts as new unless a row says otherwise. Entries of
// extra win over the defaults, because insert() replaces the value of a key that is already there;
// that is how one row moves created_at.
QJsonObject film(QJsonObject extra = {})
{
    QJsonObject json{{"id", "film1"}, {"source_id", "s1"}, {"name", "Film"}, {"type", "movie"}, {"created_at", at(-3600)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

// Created 30 days before kNow, which keeps the NEW badge out of the live rows.
QJsonObject live(const QJsonValue& epg)
{
    QJsonObject json{{"id", "ch1"}, {"source_id", "s1"}, {"name", "Channel"}, {"type", "live"}, {"created_at", at(-30 * 86400)}};
    // A null argument leaves the key out altogether, so QJsonValue() stands for a channel without
    // a guide, not for one whose guide is null.
    if (!epg.isNull())
        json.insert("epg", epg);
    return json;
}

}  // namespace

class TestChannelCardController : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        clock::setForTesting([] { return kNow; });
    }
    // Runs after a failed check too, so a clock moved on by a test doesn't outlast it.
    void cleanup() { clock::setForTesting({}); }

    void whatTheCardShows_data()
    {
        QTest::addColumn<QJsonObject>("channel");
        // A QVariant and not a double, so that an invalid value can stand for a title without any
        // progress.
        QTest::addColumn<QVariant>("progress");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<bool>("showsProgress");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("showsRating");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("programme");
        QTest::addColumn<QString>("label");

        const QJsonObject rated = film({{"tmdb_rating", 7.3}});
        // The spoken percentage is rounded, 42.6 to 43, while the fraction for the bar keeps its
        // 0.426.
        QTest::newRow("a new rated film half seen") << rated << QVariant(0.426) << false << true << 0.426 << true << true << QString()
                                                    << "Film, movie, Rating 7.3, 43% watched";
        // Being watched hides the bar and both badges of the same film, yet the fraction stays
        // readable and the label still speaks the rating, with "Watched" in place of the
        // percentage.
        QTest::newRow("a watched film") << rated << QVariant(0.95) << true << false << 0.95 << false << false << QString()
                                        << "Film, movie, Rating 7.3, Watched";
        // The badge and the label differ here: a rating of 0 shows no badge but is still spoken as
        // 0.0.
        QTest::newRow("a rating of nothing") << film({{"tmdb_rating", 0}}) << QVariant() << false << false << 0.0 << false << true
                                             << QString() << "Film, movie, Rating 0.0";
        // 172800 seconds are exactly 48 hours, so the limit itself already counts as no longer
        // new.
        QTest::newRow("added two days ago") << film({{"created_at", at(-172800)}}) << QVariant() << false << false << 0.0 << false << false
                                            << QString() << "Film, movie";
        // Only the fraction is capped at 1.0; the label speaks the value as it was set, 140%.
        QTest::newRow("a progress beyond the end") << film() << QVariant(1.4) << false << true << 1.0 << false << true << QString()
                                                   << "Film, movie, 140% watched";
        // The programme runs from 19:30 to 20:30 and it is 20:00, so 1800 of 3600 seconds give
        // 0.5, which wins over the stored 0.1.
        QTest::newRow("a live programme half way")
            << live(QJsonObject{{"current_program", programme("News", -1800, 1800)}, {"future_programs", QJsonArray()}}) << QVariant(0.1)
            << false << true << 0.5 << false << false << "News" << "Channel, live, News, 50% watched";
        // Start and end are equal, so there is no length to divide by and the card falls back to
        // the stored 0.2. The programme's title is still shown.
        QTest::newRow("a live programme without length")
            << live(QJsonObject{{"current_program", programme("Loop", -60, -60)}, {"future_programs", QJsonArray()}}) << QVariant(0.2)
            << false << true << 0.2 << false << false << "Loop" << "Channel, live, Loop, 20% watched";
        // A programme that has yet to start lends the card neither title nor progress, though the
        // card does follow the clock, as liveCardsFollowTheSharedClock() checks.
        QTest::newRow("a live guide of later programmes only")
            << live(QJsonObject{{"current_program", QJsonValue()}, {"future_programs", QJsonArray{programme("Later", 600, 1200)}}})
            << QVariant() << false << false << 0.0 << false << false << QString() << "Channel, live";
        QTest::newRow("a live channel without guide") << live(QJsonValue()) << QVariant() << false << false << 0.0 << false << false
                                                      << QString() << "Channel, live";
    }
    void whatTheCardShows()
    {
        QFETCH(QJsonObject, channel);
        QFETCH(QVariant, progress);
        QFETCH(bool, watched);
        ChannelCardController card;
        card.setChannel(Channel::fromJson(channel));
        card.setProgress(progress);
        card.setWatched(watched);
        // QTEST compares with the column of that name in the current row, so the names here must
        // match those added in the _data method.
        QTEST(card.showsProgress(), "showsProgress");
        QTEST(card.progressFraction(), "fraction");
        QTEST(card.showsRating(), "showsRating");
        QTEST(card.isNew(), "isNew");
        QTEST(card.programmeTitle(), "programme");
        QTEST(card.accessibleLabel(), "label");
    }

    void theTitleAndTheBadgesFollowTheLanguageAndTheClock()
    {
        ChannelCardController card;
        // The spy is attached before the first setChannel(), so that call is part of the count
        // checked below.
        QSignalSpy changed(&card, &ChannelCardController::changed);
        card.setChannel(Channel::fromJson(film({{"tmdb_title", "The Film"}, {"tmdb_title_fr", "Le Film"}, {"tmdb_rating", 6.0}})));
        QCOMPARE(card.title(), QStringLiteral("The Film"));
        QCOMPARE(card.ratingText(), QStringLiteral("6.0"));
        card.setLanguageCode(QStringLiteral("fr"));
        QCOMPARE(card.title(), QStringLiteral("Le Film"));
        QVERIFY(card.isNew());
        // The film is now two days and one hour old. The card asks the clock at each call of
        // isNew(), so the answer changes without a setter being called.
        clock::setForTesting([] { return kNow.addSecs(172800); });
        QVERIFY(!card.isNew());
        // One signal from setChannel() and one from setLanguageCode(); moving the clock sends
        // none.
        QCOMPARE(changed.count(), 2);
        QVERIFY(!card.isComingSoon());
        // The id alone makes the title an announced one: its type, name and date are those of an
        // ordinary film.
        card.setChannel(Channel::fromJson(film({{"id", "coming_soon_3"}})));
        QVERIFY(card.isComingSoon());
    }

    // One clock for every card: only live channels with a programme now or later follow it, a
    // tick redraws each of them, and the clock stops with the last of them.
    void liveCardsFollowTheSharedClock()
    {
        auto& clock = ProgrammeClock::instance();
        // The singleton is shared with whatever runs later in this process, hence the return to
        // kIntervalMs at the end.
        clock.setInterval(20);
        const QJsonObject guide{{"current_program", programme("News", -1800, 1800)}, {"future_programs", QJsonArray()}};
        const QJsonObject laterOnly{{"current_program", QJsonValue()}, {"future_programs", QJsonArray{programme("Later", 600, 1200)}}};
        {
            // The cards live in an inner scope so that their destruction, which gives back the
            // watches, comes before the last two checks.
            ChannelCardController now, later, bare, filmCard;
            now.setChannel(Channel::fromJson(live(guide)));
            later.setChannel(Channel::fromJson(live(laterOnly)));
            bare.setChannel(Channel::fromJson(live(QJsonValue())));
            filmCard.setChannel(Channel::fromJson(film()));
            QVERIFY(now.followsClock() && later.followsClock());
            QVERIFY(!bare.followsClock() && !filmCard.followsClock());
            QCOMPARE(clock.watchCount(), 2);
            QSignalSpy nowChanged(&now, &ChannelCardController::changed);
            QSignalSpy laterChanged(&later, &ChannelCardController::changed);
            QSignalSpy bareChanged(&bare, &ChannelCardController::changed);
            // Waits for a real tick. The equal counts that follow show that one tick reaches both
            // followers, and the zero that a card without a guide is left alone.
            QVERIFY(nowChanged.wait(2000));
            QCOMPARE(laterChanged.count(), nowChanged.count());
            QCOMPARE(bareChanged.count(), 0);
            // A new channel of the same card keeps one watch; a film drops it.
            now.setChannel(Channel::fromJson(live(guide)));
            QCOMPARE(clock.watchCount(), 2);
            // The count falls from 2 to 1, and the clock has to keep running for the card that
            // still shows a live programme.
            later.setChannel(Channel::fromJson(film()));
            QVERIFY(!later.followsClock());
            QCOMPARE(clock.watchCount(), 1);
            QVERIFY(clock.isRunning());
        }
        QCOMPARE(clock.watchCount(), 0);
        QVERIFY(!clock.isRunning());
        clock.setInterval(ProgrammeClock::kIntervalMs);
    }

    void thePosterIsDecodedAtTwiceTheWidth_data()
    {
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<int>("decoded");
        // Doubling comes before rounding: 285.4 becomes 285, whereas rounding the width first
        // would give 286 and cutting it off 284.
        QTest::newRow("a row's width") << QVariant(142.7) << 285;
        QTest::newRow("a whole width") << QVariant(120) << 240;
        // An invalid width gets a fixed decode width instead of 0.
        QTest::newRow("no width") << QVariant() << 260;
    }
    void thePosterIsDecodedAtTwiceTheWidth()
    {
        QFETCH(QVariant, width);
        QTEST(ChannelCardController::posterDecodeWidth(width), "decoded");
    }

    void selectTellsAPressFromAHold_data()
    {
        // Events: key, down (1) or up (0), repeat, and whether the hold is awaited after it. Nothing
        // else turns the event loop, so the timer fires only where it is awaited.
        QTest::addColumn<QList<QList<int>>>("events");
        QTest::addColumn<int>("activations");
        QTest::addColumn<int>("holds");
        QTest::newRow("a short press") << QList<QList<int>>{{Qt::Key_Select, 1, 0, 0}, {Qt::Key_Select, 0, 0, 0}} << 1 << 0;
        // The timer fires between press and release, and the release that follows must then
        // activate nothing.
        QTest::newRow("a hold") << QList<QList<int>>{{Qt::Key_Return, 1, 0, 1}, {Qt::Key_Return, 0, 0, 0}} << 0 << 1;
        QTest::newRow("repeats while held")
            << QList<QList<int>>{{Qt::Key_Enter, 1, 0, 0}, {Qt::Key_Enter, 1, 1, 0}, {Qt::Key_Enter, 0, 0, 0}} << 1 << 0;
        // The hold is awaited after Return has been released, which proves that this release
        // neither ends the hold of Select nor counts as a press.
        QTest::newRow("another key released while held")
            << QList<QList<int>>{{Qt::Key_Select, 1, 0, 0}, {Qt::Key_Return, 1, 0, 0}, {Qt::Key_Return, 0, 0, 1}, {Qt::Key_Select, 0, 0, 0}}
            << 0 << 1;
        QTest::newRow("two presses") << QList<QList<int>>{{Qt::Key_Select, 1, 0, 0}, {Qt::Key_Select, 0, 0, 0}, {Qt::Key_Select, 1, 0, 0},
                                                          {Qt::Key_Select, 0, 0, 0}}
                                     << 2 << 0;
    }
    void selectTellsAPressFromAHold()
    {
        QFETCH(QList<QList<int>>, events);
        ChannelCardController card;
        // Far below the 2000 ms allowed for the signal, so a slow machine doesn't fail the wait.
        card.setHoldInterval(40);
        QSignalSpy activated(&card, &ChannelCardController::activated);
        QSignalSpy held(&card, &ChannelCardController::held);
        for (const auto& e : events) {
            // True means the card took the event; repeats, releases and a second select key are
            // taken as well, even when they have no effect.
            QVERIFY(card.selectKey(e[0], e[1] == 1, e[2] == 1));
            if (e[3] == 1)
                QVERIFY(held.wait(2000));
        }
        QTEST(int(activated.count()), "activations");
        QTEST(int(held.count()), "holds");
    }

    void otherKeysAreDeclined()
    {
        ChannelCardController card;
        QSignalSpy activated(&card, &ChannelCardController::activated);
        for (int key : {Qt::Key_Left, Qt::Key_Space, Qt::Key_Menu})
            QVERIFY(!card.selectKey(key, true, false));
        // A release is declined like a press, without any press having been taken before it.
        QVERIFY(!card.selectKey(Qt::Key_Space, false, false));
        QCOMPARE(activated.count(), 0);
    }
};

VELTO_CORE_TEST_MAIN(TestChannelCardController)
#include "tst_channel_card_controller.moc"
