// The data section over the stand-in backend: the export of the profile in use (the document's
// text as it came, its summary), an import of another profile's document with its counts and the
// library read again before they show, the profile's own export imported again (its list joined,
// not doubled), and every failure's message: a refused export, text that
// is no JSON (nothing sent), a refused document, a reply without counts.
#include "features/library/CustomListsProvider.h"
#include "features/library/FavoritesProvider.h"
#include "features/library/WatchHistoryProvider.h"
#include "features/settings/ProfileDataController.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::waitUntil;

// The backend is started once for the whole class, while init() and cleanup() set up and tear down
// the fixture around each test. Bars, recorded requests and faults are read through m_fx, so a
// test must not count on what an earlier one left behind.
class TestProfileDataController : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;
    // Fetched again in init() after each set-up and not deleted here. A pointer kept from an
    // earlier test must not be used after tearDown().
    ProfileDataController* m_data = nullptr;

    // The rest brings its own leading slash: a profile "p1" and "/export" give
    // "/profiles/p1/export". Both values go into one arg() call, so a percent sign in the first is
    // not taken for a place marker.
    QString path(const QString& profile, const QString& rest) { return QStringLiteral("/profiles/%1%2").arg(profile, rest); }
    // Two favourites, one history entry and a list of one title in that profile.
    void fill(const QString& profile)
    {
        // Three titles are seeded because the ids m1, m2 and m3 are all used below. Seeding fewer
        // would leave the history entry without its title.
        const QString source = m_fx.backend.seedMovies(m_fx.tokens.access, profile, 3);
        QVERIFY(!source.isEmpty());
        // Each reply is checked, so a favourite that was not stored shows up here and not later as
        // a wrong count in a summary.
        for (const char* id : {"m1", "m2"})
            QVERIFY(m_fx.backend.call("POST", path(profile, QStringLiteral("/favorites/") + id), m_fx.tokens.access)
                        .toObject()
                        .value(QLatin1String("is_favorited"))
                        .toBool());
        // m3 is not one of the favourites, so the history entry and the favourites can be told
        // apart in the exported document. The position is 120 seconds into 3600.
        m_fx.backend.call("POST", path(profile, QStringLiteral("/history/m3")), m_fx.tokens.access,
                          QJsonObject{{"progress_seconds", 120}, {"duration_seconds", 3600}});
        // The new list's id sits in the reply under "list", then "id". The chained toObject()
        // calls give an empty string when either is absent, and the item request below needs the
        // real id in its path.
        const QString list = m_fx.backend.call("POST", path(profile, QStringLiteral("/lists/")), m_fx.tokens.access, QJsonObject{{"name", "Weekend"}})
                                 .toObject()
                                 .value(QLatin1String("list"))
                                 .toObject()
                                 .value(QLatin1String("id"))
                                 .toString();
        m_fx.backend.call("POST", path(profile, QStringLiteral("/lists/%1/items/m1").arg(list)), m_fx.tokens.access);
    }
    // Asks the backend directly, past the controller, so it can serve as the expected value. Only
    // the inner "export" member is returned; a reply without it gives an empty object.
    QJsonObject exported(const QString& profile)
    {
        return m_fx.backend.call("GET", path(profile, QStringLiteral("/export")), m_fx.tokens.access).toObject().value(QLatin1String("export")).toObject();
    }
    // Searches all the bars shown so far, not just the newest, and gives false when the wait runs
    // out. A test that waits twice needs two different prefixes, or the first bar would satisfy
    // the second wait. The prefix is escaped because it is plain text, not a pattern.
    bool barStarting(const QString& prefix)
    {
        return waitUntil([&] { return !m_fx.bars().filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix))).isEmpty(); });
    }
    // Counts the import requests that reached the backend for the profile in use, which is how the
    // tests tell a text refused before sending (0) from one refused by the backend (1).
    int imports() { return int(m_fx.requests(QStringLiteral("POST"), path(m_fx.profile, QStringLiteral("/import"))).size()); }

private slots:
    void initTestCase() { QVERIFY(m_fx.backend.start()); }
    void init()
    {
        // The fixture has to be set up before the controller is asked for, since element() takes
        // it from there.
        QVERIFY(m_fx.setUp("ProfileDataController"));
        m_data = m_fx.element<ProfileDataController>();
        QVERIFY(m_data);
    }
    void cleanup() { m_fx.tearDown(); }

    void exportsTheDocument()
    {
        fill(m_fx.profile);
        // The spy must exist before the export starts, or a signal could be missed.
        QSignalSpy ready(m_data, &ProfileDataController::exportReady);
        m_data->exportProfile();
        // The flag is up as soon as exportProfile() returns, before the event loop has run, so a
        // page can show the work at once.
        QVERIFY(m_data->exporting());
        QVERIFY(ready.wait());
        QVERIFY(!m_data->exporting());
        // The signal carries the document's text first and its summary second.
        const QString text = ready.at(0).at(0).toString();
        // The numbers follow from fill(): m1 and m2, the entry for m3, and the list "Weekend". The
        // nouns stay plural even for 1.
        QCOMPARE(ready.at(0).at(1).toString(), QStringLiteral("2 favorites, 1 history entries, 1 lists"));
        // Indented by two, and the backend's document.
        QVERIFY(text.startsWith(QStringLiteral("{\n  \"")));
        // Two exports made at different moments differ in exported_at, so that member is taken out
        // of both before comparing. Parsed objects are compared, which leaves the indentation out
        // of it.
        QJsonObject shown = QJsonDocument::fromJson(text.toUtf8()).object();
        QJsonObject stored = exported(m_fx.profile);
        shown.remove(QStringLiteral("exported_at"));
        stored.remove(QStringLiteral("exported_at"));
        QCOMPARE(shown, stored);
        // A successful export is told by the signal alone; no bar appears.
        QVERIFY(m_fx.bars().isEmpty());
    }

    void exportFailures_data()
    {
        // Each row holds only the answer to give. The test adds the method and path, because the
        // profile's id is not known until init() has run.
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("server error") << QJsonObject{{"status", 500}};
        // A status of 200 is not enough: a reply without the "export" member has to count as a
        // failure too.
        QTest::newRow("no document") << QJsonObject{{"status", 200}, {"body", QJsonObject{{"ok", true}}}};
        QTest::newRow("dropped") << QJsonObject{{"drop", true}};
    }
    void exportFailures()
    {
        QFETCH(QJsonObject, fault);
        fault.insert(QStringLiteral("method"), QStringLiteral("GET"));
        fault.insert(QStringLiteral("path"), path(m_fx.profile, QStringLiteral("/export")));
        m_fx.backend.addFault(fault);
        QSignalSpy ready(m_data, &ProfileDataController::exportReady);
        m_data->exportProfile();
        // The bar and the flag are waited for separately, so the test does not depend on which
        // changes first. Only then is the count of signals worth checking: a failed export must
        // hand over no document.
        QVERIFY(barStarting(QStringLiteral("Export failed: ")));
        QVERIFY(waitUntil([&] { return !m_data->exporting(); }));
        QCOMPARE(ready.count(), 0);
    }

    void importsAnotherProfilesDocument()
    {
        // The other profile belongs to the same account, as the same access token creates and
        // fills it. The profile in use stays empty, so whatever it holds later came through the
        // import.
        const QString other = m_fx.backend.createProfile(m_fx.tokens.access, QStringLiteral("Other"));
        fill(other);
        const QString document = QString::fromUtf8(QJsonDocument(exported(other)).toJson());

        // What the library shows, kept on screen as a page would.
        Container& app = m_fx.container();
        auto favorites = app.listen(favoriteIdsProvider, [] {});
        auto history = app.listen(watchHistoryProvider, [] {});
        auto lists = app.listen(customListsProvider, [] {});
        // All three providers must have loaded before the import starts. Otherwise a first load
        // finishing late could pass for the reading again that this test is after.
        QVERIFY(waitUntil([&] { return app.read(favoriteIdsProvider).hasValue() && app.read(customListsProvider).hasValue() &&
                                       app.read(watchHistoryProvider).hasValue(); }));
        QVERIFY(app.read(favoriteIdsProvider).value().isEmpty());

        // Blank space and line breaks around the document stand for a careless paste, and must not
        // stop it from being decoded.
        m_data->importText(QStringLiteral("  \n") + document + QStringLiteral("\n "));
        QVERIFY(m_data->importing());
        QVERIFY(barStarting(QStringLiteral("Imported: 2 favorites, 1 history, 1 lists")));
        // Checked without waiting, so the flag has to be down by the time the bar can be seen.
        QVERIFY(!m_data->importing());
        // back() takes the latest import request. Its body wraps the document in an "export"
        // member, the same shape in which the backend hands one out.
        const QJsonObject body = QJsonDocument::fromJson(m_fx.requests(QStringLiteral("POST"), path(m_fx.profile, QStringLiteral("/import"))).back().body).object();
        // The pasted document itself (a new export would bear another time).
        QCOMPARE(body.value(QLatin1String("export")).toObject(), QJsonDocument::fromJson(document.toUtf8()).object());
        // The library follows without anything else asking.
        QVERIFY(waitUntil([&] { return app.read(favoriteIdsProvider).hasValue() && app.read(favoriteIdsProvider).value() == QSet<QString>({"m1", "m2"}); }));
        QVERIFY(waitUntil([&] { return app.read(watchHistoryProvider).hasValue() && app.read(watchHistoryProvider).value().size() == 1; }));
        QVERIFY(waitUntil([&] { return app.read(customListsProvider).hasValue() && app.read(customListsProvider).value().size() == 1; }));
        QCOMPARE(app.read(customListsProvider).value().at(0).name(), QStringLiteral("Weekend"));

        // The same again: the favourites and the list are there already.
        m_data->importText(document);
        // The history entry is counted again although it was there before, while favourites and
        // lists count only what was added. This text differs from the first bar's, so the older
        // bar cannot satisfy the wait.
        QVERIFY(barStarting(QStringLiteral("Imported: 0 favorites, 1 history, 0 lists")));
        app.invalidate(customListsProvider);
        // Both conditions are needed: a value still held from before, while the new reading runs,
        // must not pass for the result.
        QVERIFY(waitUntil([&] { return app.read(customListsProvider).hasValue() && !app.read(customListsProvider).isLoading(); }));
        QCOMPARE(app.read(customListsProvider).value().size(), 1);
    }

    // The profile's own export, imported twice: its list of that name gets back the item it had
    // lost, at its end, and nothing twice; nothing is made anew.
    void importingItsOwnExportKeepsOneList()
    {
        // The export is taken while the list holds m1. The list is then changed to hold only m2,
        // so the import meets a list of the same name with other contents.
        fill(m_fx.profile);
        const QString document = QString::fromUtf8(QJsonDocument(exported(m_fx.profile)).toJson());
        Container& app = m_fx.container();
        const QString list = await(app.future(customListsProvider)).at(0).id();
        m_fx.backend.send("DELETE", path(m_fx.profile, QStringLiteral("/lists/%1/items/m1").arg(list)), m_fx.tokens.access);
        m_fx.backend.call("POST", path(m_fx.profile, QStringLiteral("/lists/%1/items/m2").arg(list)), m_fx.tokens.access);

        // The provider is invalidated on every call, so the ids come from a new reading and not
        // from a value held since the previous pass. The order of the ids is kept, because the
        // test compares it.
        const auto items = [&] {
            app.invalidate(customListItemsProvider(list));
            QStringList ids;
            for (const Channel& c : await(app.future(customListItemsProvider(list))))
                ids << c.id();
            return ids;
        };
        // The first import puts m1 back, so one list counts as changed: [m2] becomes [m2, m1]. The
        // second finds m1 there already and counts 0 lists. The two texts differ, so each pass
        // waits for its own bar.
        const QStringList counts{QStringLiteral("Imported: 0 favorites, 1 history, 1 lists"), QStringLiteral("Imported: 0 favorites, 1 history, 0 lists")};
        for (const QString& bar : counts) {
            m_data->importText(document);
            QVERIFY(barStarting(bar));
            app.invalidate(customListsProvider);
            const CustomListList lists = await(app.future(customListsProvider));
            QCOMPARE(lists.size(), 1);
            // The same id shows that the existing list was filled up, not replaced by a new one of
            // the same name.
            QCOMPARE(lists.at(0).id(), list);
            QCOMPARE(lists.at(0).name(), QStringLiteral("Weekend"));
            QCOMPARE(lists.at(0).itemCount(), 2);
            QCOMPARE(items(), (QStringList{"m2", "m1"}));
        }
    }

    void nothingToImport()
    {
        // A null string and one of blanks only are both ignored without a message, unlike text
        // that fails to decode.
        m_data->importText(QString());
        m_data->importText(QStringLiteral(" \n\t "));
        QVERIFY(!m_data->importing());
        // The marker goes out before the requests are counted, so that a count of 0 does not
        // merely mean that nothing had time to arrive.
        QVERIFY(velto::test::sendMarker(m_fx.backend, m_fx.container()));
        QCOMPARE(imports(), 0);
        QVERIFY(m_fx.bars().isEmpty());
    }

    void importFailures_data()
    {
        // The columns are the pasted text, the answer to force (an empty object leaves the backend
        // to answer by itself), the start of the bar, and the number of import requests expected.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("sent");
        QTest::newRow("a lone brace") << "{" << QJsonObject() << "Import failed: " << 0;
        QTest::newRow("not JSON") << "version: 1" << QJsonObject() << "Import failed: " << 0;
        // This is valid JSON, so it is sent. The refusal is the backend's own, for a history that
        // is a number, and no fault is set.
        QTest::newRow("refused document") << R"({"version": 1, "history": 3})" << QJsonObject() << "Import failed: " << 1;
        QTest::newRow("server error") << R"({"version": 1})" << QJsonObject{{"status", 500}} << "Import failed: " << 1;
        // A reply with only some of the counts names just those: no zeros are made up for
        // favourites and lists.
        QTest::newRow("some counts") << R"({"version": 1})"
                                     << QJsonObject{{"status", 200}, {"body", QJsonObject{{"imported", QJsonObject{{"history", 4}}}}}}
                                     << "Imported: 4 history" << 1;
        QTest::newRow("no counts") << R"({"version": 1})" << QJsonObject{{"status", 200}, {"body", QJsonObject{{"ok", true}}}} << "Imported" << 1;
    }
    void importFailures()
    {
        QFETCH(QString, text);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, message);
        QFETCH(int, sent);
        if (!fault.isEmpty()) {
            fault.insert(QStringLiteral("method"), QStringLiteral("POST"));
            fault.insert(QStringLiteral("path"), path(m_fx.profile, QStringLiteral("/import")));
            m_fx.backend.addFault(fault);
        }
        m_data->importText(text);
        // The message is only a prefix here, as the wording after "Import failed: " depends on the
        // cause.
        QVERIFY(barStarting(message));
        QVERIFY(waitUntil([&] { return !m_data->importing(); }));
        QCOMPARE(imports(), sent);
        // "Imported" is also how "Imported: 4 history" begins, so for the row without counts the
        // whole bar is compared.
        if (message == QLatin1String("Imported"))
            QCOMPARE(m_fx.bars().last(), QStringLiteral("Imported"));
    }

    void jsonErrorCarriesTheDecodersMessage()
    {
        m_data->importText(QStringLiteral("{"));
        QVERIFY(barStarting(QStringLiteral("Import failed: ")));
        // The same text is decoded here to get the expected wording from Qt itself, so the test
        // does not hang on one Qt version's phrasing.
        QJsonParseError error;
        QJsonDocument::fromJson("{", &error);
        QCOMPARE(m_fx.bars().last(), QStringLiteral("Import failed: ") + error.errorString());
    }
};

VELTO_TEST_MAIN(TestProfileDataController)
#include "tst_profile_data_controller.moc"
