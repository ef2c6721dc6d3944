// The Home tab of a kids profile (age 8) in the real application over the stand-in backend and
// picture service, with a catalogue of 60 films, 12 series and 3 live channels whose TMDB data
// gives them every certification and genre: the hero and every row show only titles for that age
// (a certification of G, PG, TV-Y, TV-Y7, TV-G or TV-PG, none of Horror, Crime, Thriller, War,
// War & Politics), and a screenshot.
#include "features/catalogue/CatalogueProviders.h"
#include "features/home/HeroSliderController.h"
#include "features/home/HomeFeeds.h"
#include "features/home/HomeTabController.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::childNamed;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::visibleNamed;
using velto::test::waitUntil;

namespace {

// Both counts feed the seeding loops, the seeded total of 60 + 12 + 3 = 75 and the upper bound on
// how many titles may survive the age filter, so changing one moves all three.
constexpr int kKidsFilms = 60;
constexpr int kKidsSeries = 12;

// The day is padded to two digits, so 3 gives "2026-11-03T10:00:00Z"; callers must pass 1 to 30 to
// get a real November date.
QJsonObject kidsTitle(const QString& id, const QString& name, int day)
{
    return {{"id", id},
            {"name", name},
            {"stream_url", "http://127.0.0.1:9/" + id + ".ts"},
            {"created_at", QStringLiteral("2026-11-%1T10:00:00Z").arg(day, 2, 10, QLatin1Char('0'))}};
}

// Why a title does not suit an age of 8; empty when it does.
QString unsuitable(const Channel& channel)
{
    static const QStringList allowed{"G", "PG", "TV-Y", "TV-Y7", "TV-G", "TV-PG"};
    static const QList<qint64> banned{27, 80, 53, 10752, 10768};
    // A title without a certification becomes an empty string, which is not in the allowed list,
    // so it counts as unsuitable rather than passing unnoticed.
    const QString certification = channel.tmdbCertification().value_or(QString());
    if (!allowed.contains(certification))
        return channel.id() + " is certified '" + certification + "'";
    // Missing genres count as none, so such a title passes on its certification alone. The first
    // banned genre found ends the search and is the one reported.
    for (const qint64 genre : channel.tmdbGenres().value_or(QList<qint64>()))
        if (banned.contains(genre))
            return channel.id() + " has the genre " + QString::number(genre);
    return {};
}

}  // namespace

class TestHomeTabKids : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    std::unique_ptr<AppHarness> m_app;

    Router& router() { return *m_app->container().read(routerProvider); }
    QQuickItem* tab() { return m_app->find(QStringLiteral("homeTab")); }
    // Dereferences tab() without a check, as list() does, so both may be called only once the Home
    // tab exists; initTestCase waits for it.
    HomeTabController* controller() { return tab()->property("controller").value<HomeTabController*>(); }
    QQuickItem* list() { return tab()->property("list").value<QQuickItem*>(); }
    QStringList entryKinds()
    {
        // The role number is looked up by its name, so the test does not depend on the order of
        // the model's roles.
        QAbstractItemModel* model = controller()->entries();
        const int role = model->roleNames().key("kind");
        QStringList values;
        for (int row = 0; row < model->rowCount(); ++row)
            values << model->index(row, 0).data(role).toString();
        return values;
    }
    bool settled()
    {
        const QStringList kinds = entryKinds();
        // value(0) yields an empty string for an empty model, so no entries means not settled. The
        // filter matches part of a kind, so one entry with "Skeleton" anywhere in its kind keeps
        // the tab unsettled.
        return kinds.value(0) == QLatin1String("hero") && kinds.filter(QStringLiteral("Skeleton")).isEmpty();
    }
    QQuickItem* hero() { return childNamed(list(), QStringLiteral("heroSlider")); }
    QList<Channel> heroItems()
    {
        QList<Channel> items;
        for (const QVariant& v : hero()->property("items").toList())
            items << v.value<Channel>();
        return items;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_images.start());
        m_backend.setImagesUrl(m_images.url());
        const auto tokens = m_backend.registerUser(QStringLiteral("kidshome@example.com"), QStringLiteral("password1"));
        const QString profile = m_backend.call("POST", QStringLiteral("/profiles"), tokens.access, {{"name", "Kid"}, {"is_kids", true}, {"kids_age", 8}})
                                    .toObject()
                                    .value("profile")
                                    .toObject()
                                    .value("id")
                                    .toString();
        QVERIFY(!profile.isEmpty());
        const QString source = m_backend
                                   .call("POST", QStringLiteral("/profiles/%1/sources").arg(profile), tokens.access,
                                         {{"name", "Den"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                                   .toObject()
                                   .value("source")
                                   .toObject()
                                   .value("id")
                                   .toString();
        QVERIFY(!source.isEmpty());
        // Set before the application starts, so its first read of the source already finds it
        // synchronised and matched.
        m_backend.setSourceState(source, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});

        QJsonArray films, series, live;
        // The remainder keeps the day within 1 to 28: film 27 gets day 28, film 28 gets day 1 and
        // film 60 gets day 5.
        for (int i = 1; i <= kKidsFilms; ++i)
            films.append(kidsTitle(QStringLiteral("m%1").arg(i), QStringLiteral("Film %1").arg(i), 1 + i % 28));
        // Steps of seven give only four dates: series 1 to 4 fall on days 8, 15, 22 and 1, and
        // then the pattern repeats.
        for (int i = 1; i <= kKidsSeries; ++i)
            series.append(kidsTitle(QStringLiteral("s%1").arg(i), QStringLiteral("Series %1").arg(i), 1 + (i * 7) % 28));
        for (int i = 1; i <= 3; ++i)
            live.append(kidsTitle(QStringLiteral("l%1").arg(i), QStringLiteral("Channel %1").arg(i), 1));
        const QJsonValue seeded = m_backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories", QJsonArray{QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", films}},
                                      QJsonObject{{"id", "shows"}, {"type", "series"}, {"name", "Shows"}, {"items", series}},
                                      QJsonObject{{"id", "tv"}, {"type", "live"}, {"name", "TV"}, {"items", live}}}}});
        // Guards the later checks: with fewer titles stored, a short or empty row would say
        // nothing about the age filter.
        QCOMPARE(seeded.toObject().value("items").toInt(), kKidsFilms + kKidsSeries + 3);

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        QVERIFY(m_app->waitForItem(QStringLiteral("homeTab")));
        m_app->resize(1000, 1100);
        // Waits for the hero item as well as the model, since the entry can exist before its item
        // does. On failure the message lists the entry kinds reached.
        QVERIFY2(waitUntil([&] { return settled() && hero(); }, 10000), qPrintable(entryKinds().join(' ')));
    }

    void theHeroAndTheRowsShowOnlyTitlesForItsAge()
    {
        const QList<Channel> slides = heroItems();
        // Without this an empty hero would pass, as the loop below would have nothing to check.
        QVERIFY(!slides.isEmpty());
        for (const Channel& slide : slides)
            QVERIFY2(unsuitable(slide).isEmpty(), qPrintable(unsuitable(slide)));

        Container& c = m_app->container();
        QList<Channel> shown = await(c.future(popularMoviesProvider)) + await(c.future(popularSeriesProvider)) +
                               await(c.future(recommendationsProvider));
        int inCatalogue = 0;
        // Counts a title once for each category holding it. The bound is (60 + 12) / 2 = 36, so 6
        // to 35 pass: too few would make the check hollow, too many would suggest that nothing was
        // filtered.
        for (const auto& category : await(c.future(catalogueProvider))) {
            shown += category.channels();
            inCatalogue += int(category.channels().size());
        }
        // Some titles suit the age, far from all.
        QVERIFY2(inCatalogue > 5 && inCatalogue < (kKidsFilms + kKidsSeries) / 2, qPrintable(QString::number(inCatalogue)));
        for (const Channel& channel : shown)
            QVERIFY2(unsuitable(channel).isEmpty(), qPrintable(unsuitable(channel)));
        // Three live channels were seeded, so an empty result here is not for want of data.
        QVERIFY(await(c.future(liveCatalogueProvider)).isEmpty());
    }

    void screenshot()
    {
        // Pictures arrive after the entries settle, so the capture waits for a backdrop and at
        // least three posters.
        QVERIFY(waitUntil([&] {
            return !visibleNamed(hero(), QStringLiteral("heroBackdrop")).isEmpty() && visibleNamed(list(), QStringLiteral("poster")).size() >= 3;
        }, 8000));
        QVERIFY(velto::test::waitForGlides(m_app->window()));
        m_app->screenshot(QStringLiteral("home-kids-1000"));
        // Called by name because the list is known here only as a QQuickItem. Index 2 is the third
        // entry, the hero being at 0.
        QMetaObject::invokeMethod(list(), "positionViewAtIndex", Q_ARG(int, 2), Q_ARG(int, 1));
        QVERIFY(velto::test::waitForGlides(m_app->window()));
        m_app->screenshot(QStringLiteral("home-kids-rows-1000"));
    }
};

VELTO_TEST_MAIN(TestHomeTabKids)
#include "tst_home_tab_kids.moc"
