// The hidden-categories picker over the stand-in backend: the kinds of a source's categories
// (playlist groups with the films, unknown kinds left out), tabs only for more than one active
// source, a failed load and its retry, a switch shown at once and put back with a message when
// the backend refuses, and Show all / Hide all over every source or one.
#include "features/catalogue/HiddenCategoryProviders.h"
#include "features/settings/CategoryPickerController.h"
#include "features/sources/SourceProviders.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTest>

using namespace velto;
using velto::test::waitUntil;

// Works the picker the way a view would: it reads sections, tabs, switches and counts, calls
// toggle() and toggleAll(), and compares them with what the backend stores or was asked.
// seedSource() writes to the backend directly, so reload() must follow before the container sees
// the new data. Sources and categories arrive separately, which is why the results are polled. A
// planted fault replaces the backend's reply until clearFaults() lets its own answers through
// again. The picker is made again for each test.
class TestCategoryPickerController : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;
    CategoryPickerController* m_picker = nullptr;

    // A source of the profile with one category per (type, name); the category ids in order.
    QStringList seedSource(const QString& name, const QList<std::pair<QString, QString>>& categories, QString* sourceId = nullptr)
    {
        const QString id = m_fx.addSource(QJsonObject{{"name", name}, {"url", "http://m3u.example/" + name + ".m3u"}})
                               .value(QLatin1String("id"))
                               .toString();
        QJsonArray list;
        // The display order follows the position in the list given, so a test can tell from its
        // own list where a category will appear.
        int order = 0;
        for (const auto& [type, title] : categories)
            list.append(QJsonObject{{"type", type}, {"name", title}, {"display_order", order++}, {"items", QJsonArray{}}});
        // The id at index i belongs to the i-th pair passed in; the tests index into the list on
        // that ground.
        QStringList ids;
        for (const QJsonValue& v : m_fx.backend.seedCatalogue(QJsonObject{{"source_id", id}, {"categories", list}})
                                       .toObject()
                                       .value(QLatin1String("categories"))
                                       .toArray())
            ids << v.toString();
        // The source's id is handed back only to callers that ask for it, as a null pointer is the
        // default.
        if (sourceId)
            *sourceId = id;
        return ids;
    }
    // Only makes the container read again; the new values arrive later through the event loop, so
    // callers wait for what they expect. Both lists are dropped because a seeded source changes
    // each of them.
    void reload()
    {
        m_fx.container().invalidate(sourcesProvider);
        m_fx.container().invalidate(allCategoriesProvider);
    }
    bool loaded() { return waitUntil([&] { return m_picker->state() == CategoryPickerController::Loaded; }); }
    // An index past the end gives an empty map, so a poll made before the sections are in reads
    // empty values and simply tries again.
    QVariantMap section(const QString& sourceId, int i) { return m_picker->sections(sourceId).value(i).toMap(); }
    // Reads the stored set from the backend itself, past the container and the picker, so a switch
    // that only looks right is found out. Sorted, because the order of hiding does not matter to
    // the tests.
    QStringList backendHidden()
    {
        QStringList ids;
        for (const QJsonValue& h : m_fx.backend.call("GET", QStringLiteral("/profiles/%1/hidden-categories").arg(m_fx.profile), m_fx.tokens.access)
                                       .toObject()
                                       .value(QLatin1String("hidden"))
                                       .toArray())
            ids << h.toObject().value(QLatin1String("category_id")).toString();
        ids.sort();
        return ids;
    }
    // The prefix is escaped and tied to the start of the message. Earlier messages match as well,
    // so a second wait for the same prefix would pass at once.
    bool barStarting(const QString& prefix)
    {
        return waitUntil([&] { return !m_fx.bars().filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix))).isEmpty(); });
    }
    // Keeps only the batch requests, so single switches do not show up here, and cuts each path
    // after the first /hidden-categories/. Hiding all films of every source thus reads
    // batch/hide-all/movie.
    QStringList postedPaths()
    {
        QStringList paths;
        for (const auto& r : m_fx.backend.requests())
            if (r.method == QLatin1String("POST") && r.path.contains(QLatin1String("/hidden-categories/batch/")))
                paths << r.path.section(QLatin1String("/hidden-categories/"), 1);
        return paths;
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.backend.start()); }
    void init()
    {
        QVERIFY(m_fx.setUp("CategoryPickerController"));
        m_picker = m_fx.element<CategoryPickerController>();
        QVERIFY(m_picker);
    }
    void cleanup() { m_fx.tearDown(); }

    void kindsAndTabs()
    {
        // Before anything is seeded the picker loads without error and reports itself empty, which
        // is a different state from failed.
        QVERIFY(loaded());
        QVERIFY(m_picker->empty());
        QVERIFY(m_picker->tabs().isEmpty());

        QString first;
        // Two films lie apart with a series between them, so Action and Comedy must be gathered
        // into one section as ids 0 and 2. Four categories thus give three sections.
        const QStringList ids = seedSource(QStringLiteral("One"),
                                           {{"movie", "Action"}, {"series", "Drama"}, {"movie", "Comedy"}, {"live", "News"}}, &first);
        QCOMPARE(ids.size(), 4);
        reload();
        // The old, empty lists remain visible until the new ones arrive, so the test waits for the
        // sections and not merely for a loaded state.
        QVERIFY(waitUntil([&] { return !m_picker->empty() && m_picker->sections({}).size() == 3; }));
        QCOMPARE(section({}, 0).value("title").toString(), QStringLiteral("Movies"));
        QCOMPARE(section({}, 0).value("type").toString(), QStringLiteral("movie"));
        QCOMPARE(section({}, 0).value("ids").toStringList(), QStringList({ids[0], ids[2]}));
        QCOMPARE(section({}, 1).value("title").toString(), QStringLiteral("Series"));
        QCOMPARE(section({}, 2).value("title").toString(), QStringLiteral("Live TV"));
        QCOMPARE(section({}, 2).value("type").toString(), QStringLiteral("live"));
        // One active source: no tabs.
        QVERIFY(m_picker->tabs().isEmpty());

        QString second;
        const QStringList more = seedSource(QStringLiteral("Two"), {{"live", "Sport"}}, &second);
        // An inactive third source gets no tab.
        QString third;
        seedSource(QStringLiteral("Three"), {{"movie", "Old"}}, &third);
        // The source is switched off before reload() makes the container read it, so the picker
        // gets to know it only as inactive.
        m_fx.backend.call("PUT", m_fx.sourcesPath(QLatin1Char('/') + third), m_fx.tokens.access,
                          QJsonObject{{"name", "Three"}, {"url", "http://m3u.example/Three.m3u"}, {"is_active", false}});
        reload();
        // Three sources are stored by now, but only One and Two are active.
        QVERIFY(waitUntil([&] { return m_picker->tabs().size() == 2; }));
        QCOMPARE(m_picker->tabs().at(0).toMap().value("name").toString(), QStringLiteral("One"));
        QCOMPARE(m_picker->tabs().at(1).toMap().value("id").toString(), second);
        // A tab lists its own source's categories only (once the categories, read apart from the
        // sources, are in).
        QVERIFY(waitUntil([&] { return m_picker->sections(second).size() == 1; }));
        QCOMPARE(section(second, 0).value("ids").toStringList(), more);
        QCOMPARE(m_picker->sections(first).size(), 3);
    }

    void playlistGroupsGoWithTheFilms()
    {
        // The reply names a source the profile does not have. Without a chosen source the sections
        // are built from the categories alone, so this does not matter here.
        m_fx.backend.addFault(QJsonObject{
            {"method", "GET"},
            {"path", QStringLiteral("/profiles/%1/categories").arg(m_fx.profile)},
            {"status", 200},
            {"body", QJsonObject{{"categories", QJsonArray{QJsonObject{{"id", "g1"}, {"source_id", "s"}, {"name", "Group"}, {"type", "m3u_group"}},
                                                           QJsonObject{{"id", "o1"}, {"source_id", "s"}, {"name", "Odd"}, {"type", "radio"}},
                                                           QJsonObject{{"id", "m1"}, {"source_id", "s"}, {"name", "Films"}, {"type", "movie"}}}}}}});
        m_fx.container().invalidate(allCategoriesProvider);
        QVERIFY(waitUntil([&] { return m_picker->sections({}).size() == 1; }));
        // The group stands before the film as in the reply, and the section they share has the
        // type movie although the group's own type differs. The radio entry is gone.
        QCOMPARE(section({}, 0).value("ids").toStringList(), QStringList({"g1", "m1"}));
        QCOMPARE(section({}, 0).value("type").toString(), QStringLiteral("movie"));

        // Only kinds that are not listed: nothing to show, though not empty.
        m_fx.backend.clearFaults();
        // The earlier reply has no count and would go on answering, so it had to be cleared before
        // this one was planted.
        m_fx.backend.addFault(QJsonObject{
            {"method", "GET"},
            {"path", QStringLiteral("/profiles/%1/categories").arg(m_fx.profile)},
            {"status", 200},
            {"body", QJsonObject{{"categories", QJsonArray{QJsonObject{{"id", "o1"}, {"source_id", "s"}, {"name", "Odd"}, {"type", "radio"}}}}}}});
        m_fx.container().invalidate(allCategoriesProvider);
        // empty() speaks of the categories received and sections() of those that can be listed, so
        // one radio category gives no section while empty() stays false. The state is checked too,
        // to rule out a load still running.
        QVERIFY(waitUntil([&] { return m_picker->sections({}).isEmpty() && !m_picker->empty() && m_picker->state() == CategoryPickerController::Loaded; }));
    }

    void failedLoadAndRetry()
    {
        m_fx.backend.addFault(QJsonObject{{"method", "GET"}, {"path", QStringLiteral("/profiles/%1/categories").arg(m_fx.profile)}, {"status", 500}});
        m_fx.container().invalidate(allCategoriesProvider);
        QVERIFY(waitUntil([&] { return m_picker->state() == CategoryPickerController::Failed; }));
        QVERIFY(m_picker->errorText().startsWith(QStringLiteral("Failed to load: ")));
        m_fx.backend.clearFaults();
        // The fault was removed first, since it answers every request and the retry would fail
        // like the load before it.
        m_picker->retry();
        QVERIFY(loaded());
        QVERIFY(m_picker->errorText().isEmpty());
    }

    void switchesAreOptimistic()
    {
        const QStringList ids = seedSource(QStringLiteral("One"), {{"movie", "A"}, {"movie", "B"}});
        reload();
        QVERIFY(waitUntil([&] { return m_picker->sections({}).size() == 1; }));
        QVERIFY(!m_picker->isHidden(ids[0]));

        // The second argument is the value wanted, true for hidden, and not a request to flip the
        // present one.
        m_picker->toggle(ids[0], true);
        // Shown at once, busy until the backend answers.
        QVERIFY(m_picker->isHidden(ids[0]));
        QVERIFY(m_picker->isBusy(ids[0]));
        QVERIFY(waitUntil([&] { return !m_picker->isBusy(ids[0]); }));
        QCOMPARE(backendHidden(), QStringList({ids[0]}));
        // The count may follow a little after the switch stops being busy, so it has a wait of its
        // own.
        QVERIFY(waitUntil([&] { return m_picker->hiddenCount(ids) == 1; }));
        QVERIFY(m_picker->isHidden(ids[0]));

        // Refused: back to the set's value, with the message.
        m_fx.backend.addFault(QJsonObject{{"method", "POST"}, {"path", QStringLiteral("/profiles/%1/hidden-categories/*").arg(m_fx.profile)},
                                          {"status", 500}, {"body", QJsonObject{{"error", "Nope"}}}});
        // The first category is still hidden at this point, so the refusal has to undo the second
        // switch alone.
        m_picker->toggle(ids[1], true);
        QVERIFY(m_picker->isHidden(ids[1]));
        QVERIFY(waitUntil([&] { return !m_picker->isBusy(ids[1]); }));
        QVERIFY(!m_picker->isHidden(ids[1]));
        QVERIFY(barStarting(QStringLiteral("Failed: ")));
        // The planted 500 stood in for the backend's own handling, so the stored set still holds
        // just the first category.
        QCOMPARE(backendHidden(), QStringList({ids[0]}));

        // Showing one again.
        m_fx.backend.clearFaults();
        // The false asks for the category to be shown. As with hiding, the switch answers at once
        // and the stored set is compared after the reply.
        m_picker->toggle(ids[0], false);
        QVERIFY(!m_picker->isHidden(ids[0]));
        QVERIFY(waitUntil([&] { return !m_picker->isBusy(ids[0]); }));
        QVERIFY(backendHidden().isEmpty());
        QVERIFY(waitUntil([&] { return m_picker->hiddenCount(ids) == 0; }));
    }

    void batchOperations()
    {
        QString one;
        QString two;
        // Index 0 and 1 are films and index 2 is the live category, which the last steps use by
        // these positions.
        const QStringList first = seedSource(QStringLiteral("One"), {{"movie", "A"}, {"movie", "B"}, {"live", "L"}}, &one);
        const QStringList second = seedSource(QStringLiteral("Two"), {{"movie", "C"}}, &two);
        reload();
        // The tabs come with the sources, the sections with the categories, which may come later.
        QVERIFY(waitUntil([&] { return m_picker->tabs().size() == 2 && section(one, 0).value("ids").toStringList().size() == 2; }));
        const QStringList oneMovies = section(one, 0).value("ids").toStringList();

        // One source's films: hide all, then (all hidden) show all.
        m_picker->toggleAll(QStringLiteral("movie"), one, 0, 2);
        // Busy headers are told apart by kind and source together, so the same kind under the
        // other source stays usable.
        QVERIFY(m_picker->isHeaderBusy(QStringLiteral("movie"), one));
        QVERIFY(!m_picker->isHeaderBusy(QStringLiteral("movie"), two));
        QVERIFY(waitUntil([&] { return !m_picker->isHeaderBusy(QStringLiteral("movie"), one); }));
        QVERIFY(waitUntil([&] { return m_picker->hiddenCount(oneMovies) == 2; }));
        QVERIFY(m_picker->isHidden(first[0]) && m_picker->isHidden(first[1]));
        QVERIFY(!m_picker->isHidden(second[0]));
        // The last two numbers are how many are hidden and how many there are. Only when they are
        // equal does the call show all: 0 of 2 asked for hide-all, and 2 of 2 asks for unhide-all.
        m_picker->toggleAll(QStringLiteral("movie"), one, 2, 2);
        QVERIFY(waitUntil([&] { return m_picker->hiddenCount(oneMovies) == 0; }));
        QCOMPARE(postedPaths(), QStringList({"batch/hide-all/movie/source/" + one, "batch/unhide-all/movie/source/" + one}));

        // Without a source: the kind across every source.
        m_fx.backend.clearRequests();
        // The choice follows the numbers passed in and not the picker's own count: nothing is
        // hidden at this moment, yet 1 of 3 is given, and as that is less than all the call hides.
        m_picker->toggleAll(QStringLiteral("movie"), QString(), 1, 3);
        // Two films of the first source and one of the second make the three hidden ones.
        QVERIFY(waitUntil([&] { return m_picker->hiddenCount(oneMovies + second) == 3; }));
        QCOMPARE(postedPaths(), QStringList({"batch/hide-all/movie"}));

        // A switch set by hand follows the set again after a batch operation.
        m_picker->toggle(first[2], true);
        QVERIFY(waitUntil([&] { return !m_picker->isBusy(first[2]); }));
        m_picker->toggleAll(QStringLiteral("live"), QString(), 1, 1);
        QVERIFY(waitUntil([&] { return !m_picker->isHeaderBusy(QStringLiteral("live"), QString()); }));
        // If the value set by hand outlived the batch call, this switch would go on reading hidden
        // although the set no longer has the category.
        QVERIFY(waitUntil([&] { return !m_picker->isHidden(first[2]); }));

        // A failure tells, and leaves the counts.
        m_fx.backend.addFault(QJsonObject{{"method", "POST"}, {"path", QStringLiteral("/profiles/%1/hidden-categories/batch/*").arg(m_fx.profile)},
                                          {"status", 503}, {"body", QJsonObject{{"error", "Busy"}}}});
        // 3 of 3 asks to show all films, and the planted 503 refuses it.
        m_picker->toggleAll(QStringLiteral("movie"), QString(), 3, 3);
        QVERIFY(barStarting(QStringLiteral("Failed: ")));
        // Read without a wait: by the time the message is out, the header must be free again.
        QVERIFY(!m_picker->isHeaderBusy(QStringLiteral("movie"), QString()));
        // The refused call has shown nothing again, so all three films still count as hidden.
        QCOMPARE(m_picker->hiddenCount(oneMovies + second), 3);
    }
};

VELTO_TEST_MAIN(TestCategoryPickerController)
#include "tst_category_picker_controller.moc"
