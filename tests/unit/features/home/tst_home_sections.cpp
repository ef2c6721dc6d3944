// The home section order: what a stored text yields (unknown, misspelt and repeated names), the
// moves of the order sheet and what each writes, quick moves that build on each other, and a
// save that fails.
#include "features/home/HomeSections.h"
#include "storage/TokenStorage.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::memoryStorage;

namespace {

using S = HomeSection;

// Gives the names in list order. Joined with commas, the result has the form in which the order is
// stored, so one helper serves both the screen and the storage checks.
QStringList namesOf(const HomeSectionList& sections)
{
    QStringList names;
    for (HomeSection s : sections)
        names << homeSectionName(s);
    return names;
}

// The default order with the given sections first.
QStringList defaultWith(const QStringList& first)
{
    // The given names lead and the remaining defaults keep their relative order behind them. The
    // contains check stops a leading name from appearing again at its default place.
    QStringList names = first;
    for (const QString& name : namesOf(defaultHomeSections()))
        if (!names.contains(name))
            names << name;
    return names;
}

}  // namespace

// The tests put text into the storage, wait in loaded() for the provider to turn it into an order,
// move sections through notifier(), then compare shown(), the published order, with stored(), the
// saved text. Each run has its own container and preferences file.
class TestHomeSections : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before use, so each run and each data row gets a new file: prefs1.ini, prefs2.ini and
    // so on. With a shared file an order saved by one row would be loaded by the next.
    int m_runs = 0;
    QString m_prefs;
    std::unique_ptr<Container> m_container;

    // A container whose storage keeps its preferences in the file of usePreferences.
    std::unique_ptr<Container> newContainer()
    {
        // The lambda captures this, not the path, so m_prefs is looked up when the storage is
        // built. That is what lets usePreferences redirect a container that already exists.
        return std::make_unique<Container>(std::vector{Override::with(tokenStorageProvider, [this](Ref) { return memoryStorage(m_prefs); })});
    }
    // The container's storage is made anew over that file when next read.
    void usePreferences(const QString& file)
    {
        // The path changes before the invalidation, so a rebuild finds the new file. In init there
        // is no container yet, hence the check below.
        m_prefs = file;
        if (m_container)
            m_container->invalidate(tokenStorageProvider);
    }
    // Asked of the container at each call; a pointer kept by a test would still use the old file
    // after usePreferences.
    std::shared_ptr<TokenStorage> storage() { return m_container->read(tokenStorageProvider); }
    std::optional<QString> stored() { return await(storage()->getHomeSections()); }
    HomeSectionList loaded()
    {
        // Tests that move sections call this first, so that their moves start from a loaded order.
        return await(m_container->future(homeSectionsProvider));
    }
    HomeSectionsNotifier& notifier() { return m_container->notifier(homeSectionsProvider); }
    // Does not wait, so a test can look at the published order while a save is still under way.
    QStringList shown() { return namesOf(m_container->read(homeSectionsProvider).value()); }

private slots:
    void init()
    {
        usePreferences(m_dir.filePath(QStringLiteral("prefs%1.ini").arg(++m_runs)));
        m_container = newContainer();
    }
    void cleanup()
    {
        m_container.reset();
    }

    void theStoredTextGivesTheOrder_data()
    {
        QTest::addColumn<QVariant>("text");  // null: nothing stored
        QTest::addColumn<QStringList>("order");
        const QStringList defaults = namesOf(defaultHomeSections());
        QTest::newRow("nothing stored") << QVariant() << defaults;
        QTest::newRow("empty") << QVariant(QString()) << defaults;
        QTest::newRow("two names") << QVariant("recentSeries,popularMovies") << defaultWith({"recentSeries", "popularMovies"});
        // Only comingSoon matches exactly. RecentSeries differs in case and myLists has a blank
        // before it, so both stay at their default places.
        QTest::newRow("wrong case, unknown, empty and spaced pieces")
            << QVariant("RecentSeries,,noSuchRow, myLists,comingSoon,") << defaultWith({"comingSoon"});
        QTest::newRow("a number is no name") << QVariant("3,recentlyWatched") << defaultWith({"recentlyWatched"});
        QTest::newRow("a name twice keeps its first place")
            << QVariant("comingSoon,myLists,comingSoon") << defaultWith({"comingSoon", "myLists"});
        QTest::newRow("the default order written out") << QVariant(defaults.join(',')) << defaults;
    }
    void theStoredTextGivesTheOrder()
    {
        QFETCH(QVariant, text);
        QFETCH(QStringList, order);
        if (!text.isNull())
            await(storage()->saveHomeSections(text.toString()));
        QCOMPARE(namesOf(loaded()), order);
        // Thirteen is the number of sections: whatever the text held, none is lost and none is
        // doubled.
        QCOMPARE(loaded().size(), 13);
        // Reading writes nothing back.
        QCOMPARE(stored(), text.isNull() ? std::nullopt : std::optional<QString>(text.toString()));
    }

    void theSheetsMovesPublishAndSave_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QStringList>("first");  // the order's beginning afterwards; empty: unchanged, nothing written
        // The target 3 is favoriteMovies' place while continueWatching still stands at 0. Taking
        // it out shifts the others up by one, so it lands at 2, just before favoriteMovies.
        QTest::newRow("drag down counts places before the removal")
            << "reorder" << 0 << 3 << QStringList{"myLists", "popularMovies", "continueWatching", "favoriteMovies"};
        QTest::newRow("drag up") << "reorder" << 3 << 0 << QStringList{"favoriteMovies", "continueWatching", "myLists", "popularMovies"};
        // With 13 sections, 13 is the place after the last one and still valid, while 14 in the
        // next row is refused.
        QTest::newRow("drop after the last row") << "reorder" << 0 << 13 << QStringList{"myLists"};
        QTest::newRow("drop outside the list") << "reorder" << 0 << 14 << QStringList{};
        QTest::newRow("up") << "moveUp" << 2 << 0 << QStringList{"continueWatching", "popularMovies", "myLists"};
        QTest::newRow("up at the top") << "moveUp" << 0 << 0 << QStringList{};
        QTest::newRow("down") << "moveDown" << 0 << 0 << QStringList{"myLists", "continueWatching"};
        QTest::newRow("down at the end") << "moveDown" << 12 << 0 << QStringList{};
        QTest::newRow("reset writes the default") << "reset" << 0 << 0 << QStringList{"continueWatching", "myLists"};
    }
    void theSheetsMovesPublishAndSave()
    {
        QFETCH(QString, move);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QStringList, first);
        const QStringList before = namesOf(loaded());
        // A QCoro task starts running when it is called, so the move is already under way here and
        // the order can be read before the save is awaited.
        QCoro::Task<> done = move == "reorder" ? notifier().reorder(a, b)
                             : move == "moveUp" ? notifier().moveUp(a)
                             : move == "moveDown" ? notifier().moveDown(a)
                                                  : notifier().reset();
        // Published before the save completes.
        const QStringList now = shown();
        await(std::move(done));
        if (first.isEmpty()) {
            QCOMPARE(now, before);
            QCOMPARE(stored(), std::nullopt);
            return;
        }
        QCOMPARE(now.mid(0, first.size()), first);
        QCOMPARE(now.size(), 13);
        QCOMPARE(stored(), std::optional<QString>(now.join(',')));
        if (move == "reorder" && b == 13)
            QCOMPARE(now.last(), QStringLiteral("continueWatching"));
    }

    void quickMovesBuildOnEachOther()
    {
        loaded();
        // Both moves start before either is awaited. The first gives myLists, continueWatching,
        // popularMovies; the second then moves continueWatching from 1 to 2. Had it started from
        // the default order, it would have moved myLists instead.
        QCoro::Task<> one = notifier().moveDown(0);
        QCoro::Task<> two = notifier().moveDown(1);
        await(std::move(one));
        await(std::move(two));
        const QStringList expected = defaultWith({"myLists", "popularMovies", "continueWatching"});
        QCOMPARE(shown(), expected);
        QCOMPARE(stored(), std::optional<QString>(expected.join(',')));
        // A new start reads what was saved.
        m_container = newContainer();
        QCOMPARE(namesOf(loaded()), expected);
    }

    void aFailedSaveKeepsTheOrderOnScreenAndFails()
    {
        await(storage()->saveHomeSections(QStringLiteral("recentSeries")));
        loaded();
        // Preferences under a path whose folder is a file: every write fails.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Redirected after the order has loaded, so the load succeeds and the failure comes from
        // the save.
        usePreferences(blocker.fileName() + QStringLiteral("/prefs.ini"));
        bool failed = false;
        try {
            await(notifier().moveDown(0));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        // The stored text put recentSeries first and continueWatching second; the move swapped
        // them, and the failed save did not swap them back.
        QCOMPARE(shown().mid(0, 2), (QStringList{"continueWatching", "recentSeries"}));
    }
};

VELTO_CORE_TEST_MAIN(TestHomeSections)
#include "tst_home_sections.moc"
