// The disk copies of pictures: how long the server's headers let a copy serve, copies read back
// whole by a later store over the same folder, the budget dropping the least recently used, an
// older cache's files cleared, and a damaged file read as no copy.
#include "base/Clock.h"
#include "support/TestSupport.h"
#include "ui/images/PictureStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;

namespace {

// Puts PictureStore through its calls over temporary folders, and checks its static freshUntil
// against literal headers. The application's clock is replaced by one that reads m_now, so age and
// recency are whatever a test sets. The store answers through futures: found blocks on a lookup,
// and flushed().waitForFinished() comes before a test moves the clock, reopens the folder or looks
// at its files. Tests of what survives a restart close one store in an inner scope and open a
// second on the same path.
constexpr qint64 kNow = 1'700'000'000'000;  // 2023-11-14T22:13:20Z
constexpr qint64 kSecond = 1000;
constexpr qint64 kDay = 24 * 3600 * kSecond;

// Blocks until the lookup has finished, so a test can use the answer, and whatever the lookup did
// to the folder, on its next line.
std::optional<StoredPicture> found(PictureStore& store, const QString& url)
{
    QFuture<std::optional<StoredPicture>> future = store.find(url);
    return future.result();
}

// A body of one repeated byte, fresh for a day from kNow. The etag and lastModified stay empty
// unless the test sets them.
StoredPicture picture(qsizetype bytes, char fill = 'p')
{
    StoredPicture p;
    p.body = QByteArray(bytes, fill);
    p.freshUntilMs = kNow + kDay;
    return p;
}

// Sums the sizes of whole files, not only the bodies put in, so anything a store writes beside a
// body counts against the budget too.
qint64 folderBytes(const QString& folder)
{
    qint64 total = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        total += it.nextFileInfo().size();
    return total;
}

}  // namespace

class TestPictureStore : public QObject {
    Q_OBJECT

    qint64 m_now = kNow;

    // Moved only while no store works, so its thread reads it as set.
    void advance(qint64 ms) { m_now += ms; }

private slots:
    void init()
    {
        // QTest runs this before each test function and each data row; without it the seconds
        // added by advance would carry over into the next one.
        m_now = kNow;
        // The lambda holds this, so the clock reads m_now anew at each call, and cleanup has to
        // take it out before the object goes.
        clock::setForTesting([this] { return QDateTime::fromMSecsSinceEpoch(m_now, Qt::UTC); });
    }
    void cleanup() { clock::setForTesting({}); }

    void freshnessFollowsTheHeaders_data()
    {
        QTest::addColumn<QByteArray>("cacheControl");
        QTest::addColumn<QByteArray>("expires");
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QByteArray>("lastModified");
        QTest::addColumn<qint64>("until");  // -1: not to be stored
        const QByteArray date = "Tue, 14 Nov 2023 22:13:20 GMT";  // kNow
        QTest::newRow("no-store") << QByteArray("public, no-store") << QByteArray() << QByteArray() << QByteArray() << qint64(-1);
        // 0 is an answer of its own: the picture may be stored but is stale from the start, while
        // -1 stands for one that may not be stored.
        QTest::newRow("no-cache") << QByteArray("no-cache") << QByteArray() << QByteArray() << QByteArray() << qint64(0);
        QTest::newRow("max-age") << QByteArray("public, max-age=3600") << QByteArray() << QByteArray() << QByteArray() << kNow + 3600 * kSecond;
        // Expires would allow a whole day here; the expected 60 seconds show that max-age wins.
        QTest::newRow("max-age before Expires") << QByteArray("max-age=60") << QByteArray("Wed, 15 Nov 2023 22:13:20 GMT") << date << QByteArray()
                                                << kNow + 60 * kSecond;
        QTest::newRow("max-age=0") << QByteArray("max-age=0") << QByteArray() << QByteArray() << QByteArray() << qint64(0);
        // kSecond is 64 bits wide, so the product, 31,536,000,000 ms, does not overflow an int.
        QTest::newRow("a year") << QByteArray("public, max-age=31536000, immutable") << QByteArray() << QByteArray() << QByteArray()
                                << kNow + 31536000 * kSecond;
        // The server's clock is an hour behind kNow. Expires less Date is 25 hours, and that span
        // is counted from kNow, giving a day and 3600 seconds; Expires taken alone would give just
        // the day.
        QTest::newRow("Expires against the server's Date") << QByteArray() << QByteArray("Wed, 15 Nov 2023 22:13:20 GMT")
                                                           << QByteArray("Tue, 14 Nov 2023 21:13:20 GMT") << QByteArray() << kNow + kDay + 3600 * kSecond;
        QTest::newRow("Expires passed") << QByteArray() << QByteArray("Mon, 13 Nov 2023 22:13:20 GMT") << date << QByteArray() << qint64(0);
        QTest::newRow("Expires that is no date") << QByteArray() << QByteArray("0") << date << QByteArray() << qint64(0);
        // Last changed on 4 November and sent on the 14th, so ten days old: a tenth is one day.
        QTest::newRow("a tenth of its age") << QByteArray() << QByteArray() << date << QByteArray("Sat, 04 Nov 2023 22:13:20 GMT")
                                            << kNow + kDay;
        // From 1 January to 14 November is nearly 318 days. A tenth would be almost 32 days, so
        // the limit of seven decides.
        QTest::newRow("a tenth of its age, a week at most") << QByteArray() << QByteArray() << date << QByteArray("Sun, 01 Jan 2023 00:00:00 GMT")
                                                            << kNow + 7 * kDay;
        QTest::newRow("nothing said") << QByteArray() << QByteArray() << QByteArray() << QByteArray() << kNow + kDay;
    }
    void freshnessFollowsTheHeaders()
    {
        QFETCH(QByteArray, cacheControl);
        QFETCH(QByteArray, expires);
        QFETCH(QByteArray, date);
        QFETCH(QByteArray, lastModified);
        QFETCH(qint64, until);
        QHash<QByteArray, QByteArray> headers;
        // An empty column means the header was not sent, so it is left out of the hash instead of
        // going in with an empty value. The keys are in lower case.
        for (const auto& [name, value] : {std::pair{"cache-control", cacheControl}, {"expires", expires}, {"date", date}, {"last-modified", lastModified}})
            if (!value.isEmpty())
                headers.insert(name, value);
        // No value becomes -1, the mark the rows use for a picture that must not be stored.
        QCOMPARE(PictureStore::freshUntil(headers, kNow).value_or(-1), until);
    }

    // What a store wrote, a later one over the same folder reads back (a new start of the
    // application); what it removed, it does not.
    void copiesOutliveTheStore()
    {
        QTemporaryDir dir;
        StoredPicture kept = picture(5000, 'k');
        kept.etag = "\"v1\"";
        kept.lastModified = "Tue, 14 Nov 2023 22:13:20 GMT";
        {
            // A budget of 1 MiB, far above the few thousand bytes put in, so nothing can go
            // missing for lack of room.
            PictureStore store(dir.path(), 1 << 20);
            store.put(QStringLiteral("http://h/kept.png"), kept);
            store.put(QStringLiteral("http://h/gone.png"), picture(10));
            store.remove(QStringLiteral("http://h/gone.png"));
            // Moves the end of freshness from one day to two without handing over the body again.
            // kept itself still says one day, which is why the check below spells out the new
            // time.
            store.refresh(QStringLiteral("http://h/kept.png"), kNow + 2 * kDay);
            // Waits for the queued work, so the second store opens a folder that already holds all
            // of it.
            store.flushed().waitForFinished();
        }
        PictureStore again(dir.path(), 1 << 20);
        const std::optional<StoredPicture> read = found(again, QStringLiteral("http://h/kept.png"));
        QVERIFY(read);
        QCOMPARE(read->body, kept.body);
        QCOMPARE(read->etag, kept.etag);
        QCOMPARE(read->lastModified, kept.lastModified);
        QCOMPARE(read->freshUntilMs, kNow + 2 * kDay);
        QVERIFY(!found(again, QStringLiteral("http://h/gone.png")));
        QVERIFY(!found(again, QStringLiteral("http://h/never.png")));
    }

    // Past the budget the least recently used copies go, the ones read lately stay, and the
    // folder holds no more than the budget.
    void theBudgetDropsTheLeastRecentlyUsed()
    {
        QTemporaryDir dir;
        constexpr qint64 kBudget = 100'000;
        PictureStore store(dir.path(), kBudget);
        for (int i = 0; i < 6; ++i) {
            // Six bodies of 15,000 bytes make 90,000, which is within the budget of 100,000.
            store.put(QStringLiteral("http://h/%1.png").arg(i), picture(15'000));
            // The write has to end before the clock moves: the store's thread reads m_now, and
            // each copy needs a time of its own for the order of use to be certain.
            store.flushed().waitForFinished();
            advance(kSecond);
        }
        QVERIFY(found(store, QStringLiteral("http://h/0.png")));  // used again: the newest now
        advance(kSecond);
        // Three more bring the bodies to 135,000 bytes, so at least three must go. With 0 just
        // read, the oldest are 1, 2 and 3. Only 1 and 2 are checked as gone.
        for (int i = 6; i < 9; ++i) {
            store.put(QStringLiteral("http://h/%1.png").arg(i), picture(15'000));
            store.flushed().waitForFinished();
            advance(kSecond);
        }
        QVERIFY(folderBytes(dir.path()) <= kBudget);
        QVERIFY(found(store, QStringLiteral("http://h/0.png")));
        QVERIFY(found(store, QStringLiteral("http://h/8.png")));
        QVERIFY(!found(store, QStringLiteral("http://h/1.png")));
        QVERIFY(!found(store, QStringLiteral("http://h/2.png")));
    }

    // Files that are not the store's own (an older cache's folders, a write cut short) go when it
    // opens; its own stay.
    void anOlderCachesFilesAreCleared()
    {
        QTemporaryDir dir;
        {
            PictureStore store(dir.path(), 1 << 20);
            store.put(QStringLiteral("http://h/mine.png"), picture(100));
            store.flushed().waitForFinished();
        }
        // Made after the first store has closed, so it is the opening of the second one that has
        // to clear them.
        QDir(dir.path()).mkpath(QStringLiteral("data8/f"));
        QDir(dir.path()).mkpath(QStringLiteral("prepared"));
        for (const QString& name : {QStringLiteral("data8/f/abc.d"), QStringLiteral("stray.tmp")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(1000, 'x'));
        }
        PictureStore store(dir.path(), 1 << 20);
        QVERIFY(found(store, QStringLiteral("http://h/mine.png")));
        // Folders are listed as well as files, so the empty "prepared" must be gone too. The one
        // entry left is the file of mine.png.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    }

    // A damaged or cut file reads as no copy, and is gone after.
    void aDamagedFileIsNoCopy()
    {
        QTemporaryDir dir;
        {
            PictureStore store(dir.path(), 1 << 20);
            store.put(QStringLiteral("http://h/cut.png"), picture(4000));
            store.flushed().waitForFinished();
        }
        // The test does not know how the store names its files, so it takes the only one there.
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile file(dir.filePath(files.front()));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The name and the first half stay as they were, so the damage can be noticed only from
        // what the file holds.
        QVERIFY(file.resize(file.size() / 2));
        file.close();
        PictureStore store(dir.path(), 1 << 20);
        QVERIFY(!found(store, QStringLiteral("http://h/cut.png")));
        // Nothing is flushed in between: the file has to be gone by the time the lookup answers.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
};

VELTO_CORE_TEST_MAIN(TestPictureStore)
#include "tst_picture_store.moc"
