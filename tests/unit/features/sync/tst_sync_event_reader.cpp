// The synchronisation's event-stream reader and the labels of its phases: blocks, lines and
// their prefixes, the three events and the others, malformed data, characters cut between
// chunks, streams cut at every byte, the bound on one block, the blocks handed over unread (by
// event name, whatever their data), and the text a user reads for each phase.
#include "base/JsonReader.h"
#include "features/sync/SyncEventReader.h"
#include "support/TestMain.h"

#include <QTest>

using namespace velto;

namespace {

// The most one read of a streamed reply hands over.
constexpr qsizetype kStreamChunk = 512 << 10;

// JSON written with single quotes.
QByteArray js(const char* text)
{
    // Every single quote is replaced, so text passed through here cannot hold an apostrophe:
    // {'phase':'a'} becomes {"phase":"a"}. Rows with raw bytes next to hex escapes write their
    // double quotes out instead.
    return QByteArray(text).replace('\'', '"');
}

// Drains the reader after each chunk, as a caller on a live stream would. The reader belongs to
// the caller and keeps an unfinished block between chunks. A FormatError passes straight through
// and the items gathered so far are lost with it, which is why anIllFormedBlockFailsInItsPlace has
// a loop of its own.
std::vector<SyncProgress> readAll(SyncEventReader& reader, const QList<QByteArray>& chunks)
{
    std::vector<SyncProgress> items;
    for (const QByteArray& chunk : chunks) {
        reader.feed(chunk);
        // One chunk can end several blocks, so a single next() per feed would leave items behind:
        // in "blocks across chunks" the last chunk ends the storing block and brings a whole
        // result block, two items from one feed.
        while (auto item = reader.next())
            items.push_back(*item);
    }
    return items;
}

// A fresh reader for each call, so that a tail left unfinished by one stream cannot leak into the
// next reading it is compared with.
std::vector<SyncProgress> readAll(const QList<QByteArray>& chunks)
{
    SyncEventReader reader;
    return readAll(reader, chunks);
}

// The same loop over nextEvent(), which hands over name and data without parsing them. A block
// without a name shows as an empty text before the bar, "|{}".
QStringList readEvents(const QList<QByteArray>& chunks)
{
    SyncEventReader reader;
    QStringList seen;
    for (const QByteArray& chunk : chunks) {
        reader.feed(chunk);
        while (const std::optional<SyncEvent> event = reader.nextEvent())
            seen << event->name + QLatin1Char('|') + event->data;
    }
    return seen;
}

// One line of text for a list of items, so that a row can state what it expects:
// phase:current/total, then the result's summary or the error's text if there is one, as in
// "storing:0/0 | done:0/0 No changes". No items at all give an empty text, which is what the rows
// expecting "" check.
QString describe(const std::vector<SyncProgress>& items)
{
    QStringList parts;
    for (const auto& i : items) {
        // The arg() calls are chained, so a phase holding a place marker such as %2 would be
        // filled in by the next call; no row uses one.
        QString part = QStringLiteral("%1:%2/%3").arg(i.phase()).arg(i.current()).arg(i.total());
        if (i.result())
            part += QLatin1Char(' ') + i.result()->summaryMessage();
        if (i.error())
            part += QLatin1Char(' ') + *i.error();
        parts << part;
    }
    return parts.join(QLatin1String(" | "));
}

}  // namespace

// The reader gives the same stream in two forms: next() makes typed items and throws FormatError
// on bad data, nextEvent() gives the raw blocks. The rows for the two often mirror each other, so
// a change in how blocks are split should hold for both. Each test builds its own readers, and no
// state is shared between them.
class TestSyncEventReader : public QObject {
    Q_OBJECT

private slots:
    void blocks_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QString>("items");
        QTest::newRow("progress with counts")
            << QList<QByteArray>{js("event: progress\ndata: {'phase':'parsing','current':500,'total':1000}\n\n")}
            << "parsing:500/1000";
        // A missing phase reads as empty, and a count reads as 0 whether it is null or missing.
        QTest::newRow("missing and null members")
            << QList<QByteArray>{js("event: progress\ndata: {'current':null}\n\n")} << ":0/0";
        // A result item takes the phase "done" and leaves its counts at 0/0; the numbers sent by
        // the server appear only in the summary, 3 inserted and 2 deleted giving "3 new, 2
        // removed".
        QTest::newRow("result")
            << QList<QByteArray>{js("event: result\ndata: {'inserted':3,'deleted':2,'source_id':'s'}\n\n")} << "done:0/0 3 new, 2 removed";
        QTest::newRow("result from an empty object") << QList<QByteArray>{js("event: result\ndata: {}\n\n")} << "done:0/0 No changes";
        // A missing message is no failure of the reading: the item still comes, with "Unknown
        // error" as its details.
        QTest::newRow("error without a message")
            << QList<QByteArray>{js("event: error\ndata: {}\n\n")}
            << "error:0/0 The Velto server failed while processing the sync. Please try again in a moment. If it keeps happening, "
               "inspect the server logs. Details: Unknown error";
        // The leading "Exception: " is dropped from the server's message before it goes into the
        // text for the user.
        QTest::newRow("error with an exception prefix")
            << QList<QByteArray>{js("event: error\ndata: {'message':'Exception: Import failed'}\n\n")}
            << "error:0/0 The Velto server failed while processing the sync. Please try again in a moment. If it keeps happening, "
               "inspect the server logs. Details: Import failed";
        // Three complete blocks and no item: next() passes over an unknown name, a missing name
        // and missing data without throwing.
        QTest::newRow("other events, data without an event, an event without data")
            << QList<QByteArray>{js("event: ping\ndata: {}\n\ndata: {'phase':'x'}\n\nevent: progress\n\n")} << "";
        QTest::newRow("the last line of a kind counts, other lines are ignored")
            << QList<QByteArray>{js("id: 7\nevent: result\nevent: progress\ndata: {'phase':'a'}\ndata: {'phase':'b'}\n: comment\n\n")}
            << "b:0/0";
        // The first cut falls inside the word "progress", the second between the two line ends
        // that close the block.
        QTest::newRow("blocks across chunks")
            << QList<QByteArray>{"event: prog", js("ress\ndata: {'phase':'storing'}\n"), js("\nevent: result\ndata: {}\n\n")}
            << "storing:0/0 | done:0/0 No changes";
        QTest::newRow("events after the result go on")
            << QList<QByteArray>{js("event: result\ndata: {}\n\nevent: progress\ndata: {'phase':'matching'}\n\n")}
            << "done:0/0 No changes | matching:0/0";
        // A block ends at two line feeds in a row. Here a carriage return stands between them, so
        // the block stays open.
        QTest::newRow("carriage returns make no block") << QList<QByteArray>{js("event: progress\r\ndata: {'phase':'a'}\r\n\r\n")} << "";
        QTest::newRow("a last block without its empty line is not read")
            << QList<QByteArray>{js("event: progress\ndata: {'phase':'a'}\n")} << "";
        QTest::newRow("a character cut between chunks")
            << QList<QByteArray>{"event: progress\ndata: {\"phase\":\"cat\xC3", "\xA9gories\"}\n\n"} << QString::fromUtf8("catégories:0/0");
        // The character is F0 9F 8E AD. The middle chunk is the single byte 8E, so the unfinished
        // character has to be carried over twice.
        QTest::newRow("a four-byte character cut twice")
            << QList<QByteArray>{"event: progress\ndata: {\"phase\":\"\xF0\x9F", "\x8E", "\xAD\"}\n\n"} << QString::fromUtf8("🎭:0/0");
    }
    void blocks()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QString, items);
        QCOMPARE(describe(readAll(chunks)), items);
    }

    // Each chunk ends with an empty line, so the block is complete and the failure comes from its
    // content, not from waiting for more.
    void malformedEventsFail_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::newRow("data that is not JSON") << js("event: progress\ndata: {'phase':\n\n");
        // A ping makes no item, yet its data must still be a JSON object when read through next().
        // The events rows show nextEvent() passing the same block on as it came.
        QTest::newRow("data that is a list, whatever the event") << js("event: ping\ndata: [1]\n\n");
        QTest::newRow("a phase that is a number") << js("event: progress\ndata: {'phase':3}\n\n");
        // Types are not converted: the text "3" is refused as a count, whereas null is accepted
        // and reads as 0.
        QTest::newRow("a count that is a text") << js("event: progress\ndata: {'current':'3'}\n\n");
        QTest::newRow("a result count of another type") << js("event: result\ndata: {'inserted':'many'}\n\n");
        QTest::newRow("an error message that is a number") << js("event: error\ndata: {'message':5}\n\n");
        QTest::newRow("ill-formed UTF-8") << QByteArray("event: progress\ndata: {\"phase\":\"\xFF\"}\n\n");
        // C3 opens a two-byte character, and the line end that follows cannot complete it. The
        // JSON before it is whole, so only the stray byte spoils the block.
        QTest::newRow("a character cut short at the block's end") << QByteArray("event: progress\ndata: {\"phase\":\"a\"}\xC3\n\n");
    }
    void malformedEventsFail()
    {
        QFETCH(QByteArray, chunk);
        SyncEventReader reader;
        // The items before a malformed block are taken first.
        reader.feed(js("event: progress\ndata: {'phase':'connecting'}\n\n"));
        QCOMPARE(reader.next()->phase(), QStringLiteral("connecting"));
        // Both the feeding and the draining are inside the check, so it does not matter which of
        // the two throws.
        QVERIFY_THROWS_EXCEPTION(FormatError, {
            reader.feed(chunk);
            while (reader.next()) {
            }
        });
    }

    // nextEvent: every block with data, its name and data as they came.
    void events_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("events");  // name|data
        QTest::newRow("one block") << QList<QByteArray>{"event: result\ndata: {}\n\n"} << QStringList{"result|{}"};
        QTest::newRow("two blocks in one chunk") << QList<QByteArray>{"event: progress\ndata: {}\n\nevent: error\ndata: {}\n\n"}
                                                 << QStringList{"progress|{}", "error|{}"};
        QTest::newRow("a block over three chunks") << QList<QByteArray>{"eve", "nt: result\nda", "ta: {}\n", "\n"} << QStringList{"result|{}"};
        // The block without data gives nothing, and it does not block the way for the one after
        // it.
        QTest::newRow("no data: skipped") << QList<QByteArray>{"event: result\n\n", "event: error\ndata: x\n\n"} << QStringList{"error|x"};
        QTest::newRow("data without a name") << QList<QByteArray>{"data: {}\n\n"} << QStringList{"|{}"};
        QTest::newRow("the last line of a kind counts")
            << QList<QByteArray>{"event: progress\nevent: result\ndata: a\ndata: b\n\n"} << QStringList{"result|b"};
        QTest::newRow("carriage returns are not an end") << QList<QByteArray>{"event: result\r\ndata: {}\r\n\r\n"} << QStringList{};
        QTest::newRow("an unfinished block waits") << QList<QByteArray>{"event: result\ndata: {}\n"} << QStringList{};
        // "é" is C3 A9; the decoder keeps the half it got for the next chunk.
        QTest::newRow("a character split between chunks") << QList<QByteArray>{"event: r\xC3", "\xA9sult\ndata: {}\n\n"}
                                                          << QStringList{QStringLiteral("r\u00e9sult|{}")};
        // These three blocks each make next() throw in malformedEventsFail. Through nextEvent()
        // they come out unchanged, because the data is not looked at.
        QTest::newRow("data no item is made of")
            << QList<QByteArray>{js("event: progress\ndata: {'phase':\n\nevent: ping\ndata: [1]\n\n"),
                                 js("event: result\ndata: {'inserted':'many'}\n\n")}
            << QStringList{"progress|{\"phase\":", "ping|[1]", "result|{\"inserted\":\"many\"}"};
        // Where next() throws, nextEvent() puts U+FFFD in place of the bad byte and goes on to the
        // following block.
        QTest::newRow("ill-formed UTF-8 reads as a replacement character")
            << QList<QByteArray>{"event: progress\ndata: \xFF\n\n", "event: result\ndata: {}\n\n"}
            << QStringList{QStringLiteral("progress|\ufffd"), "result|{}"};
        // A decoder carried across chunks drops characters after such a cut (Qt 6.4): here the
        // "s", or the line end that would have ended the block.
        QTest::newRow("ill-formed UTF-8 cut between chunks")
            << QList<QByteArray>{"event: re\xD6\xD6", "sult\ndata: {}\n\n"} << QStringList{QStringLiteral("re\ufffd\ufffdsult|{}")};
        // D6 opens a two-byte character that the line end cannot complete. Both line feeds must
        // survive the cut, or the progress block would run on into the result block.
        QTest::newRow("ill-formed UTF-8 cut before a block end")
            << QList<QByteArray>{"event: progress\ndata: \xD6", "\n\nevent: result\ndata: {}\n\n"}
            << QStringList{QStringLiteral("progress|\ufffd"), "result|{}"};
    }
    void events()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, events);
        QCOMPARE(readEvents(chunks), events);
    }

    // Wherever the stream is cut (in a block end, a prefix, a character of two to four bytes),
    // both readers see what the whole stream gives.
    void cutAtEveryByte_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("blocks");  // with data
        // Counts what nextEvent() gives. The ping is one of these four blocks but makes no item,
        // so the items number three.
        QTest::newRow("characters of two, three and four bytes")
            << QByteArray("event: progress\ndata: {\"phase\":\"cat\xC3\xA9gories\",\"current\":1}\n\n"
                          "event: ping\ndata: {\"x\":\"\xE2\x82\xAC\"}\n\nevent: progress\ndata: {\"phase\":\"\xF0\x9F\x8E\xAD\"}\n\n"
                          "event: result\ndata: {\"inserted\":2}\n\n")
            << 4;
        // The two blocks with data are the nameless one and the result; the nameless one makes no
        // item, and the tail lacks its empty line. The third line feed in a row falls at the head
        // of the result block and must not hide its event line.
        QTest::newRow("empty lines in a row, a block without data, a tail")
            << QByteArray("\n\nevent: progress\n\n\n\ndata: {\"phase\":\"a\"}\n\n\nevent: result\ndata: {}\n\nevent: progress\ndata: {}\n")
            << 2;
    }
    void cutAtEveryByte()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, blocks);
        const QString items = describe(readAll({stream}));
        const QStringList events = readEvents({stream});
        // The uncut reading is the yardstick for all the others, so it is checked against a known
        // number first; otherwise readings that were all empty would agree with each other.
        QCOMPARE(events.size(), blocks);
        // From 1 to size - 1, so that neither half is empty.
        for (qsizetype cut = 1; cut < stream.size(); ++cut) {
            const QList<QByteArray> halves{stream.first(cut), stream.sliced(cut)};
            QCOMPARE(describe(readAll(halves)), items);
            QCOMPARE(readEvents(halves), events);
        }
        // One byte per chunk cuts every character and every block end at once, which no single cut
        // does.
        QList<QByteArray> bytes;
        for (const char c : stream)
            bytes << QByteArray(1, c);
        QCOMPARE(describe(readAll(bytes)), items);
        QCOMPARE(readEvents(bytes), events);
    }

    // The items of the blocks before one with ill-formed UTF-8, then its failure, wherever the
    // stream is cut.
    void anIllFormedBlockFailsInItsPlace()
    {
        // The bad bytes sit in a ping, which would make no item anyway: the block fails all the
        // same, and the result after it is never reached.
        const QByteArray stream = js("event: progress\ndata: {'phase':'a'}\n\nevent: ping\ndata: {'x':'") + "\xD6\xD6" +
                                  js("'}\n\nevent: result\ndata: {}\n\n");
        for (qsizetype cut = 1; cut < stream.size(); ++cut) {
            SyncEventReader reader;
            // Declared outside the try, so that the items taken before the failure can still be
            // examined after it.
            std::vector<SyncProgress> items;
            QString failure;
            try {
                // When both blocks arrive in one chunk, the item "a" must still come out first. A
                // feed() that threw on the bad bytes would lose it.
                for (const QByteArray& chunk : {stream.first(cut), stream.sliced(cut)}) {
                    reader.feed(chunk);
                    while (auto item = reader.next())
                        items.push_back(*item);
                }
            } catch (const FormatError& e) {
                failure = e.message();
            }
            QCOMPARE(failure, QStringLiteral("The synchronisation events are not valid UTF-8"));
            QCOMPARE(describe(items), QStringLiteral("a:0/0"));
        }
    }

    // A block that never ends fails once it passes the bound, however it is read and whatever it
    // holds, long before the stream would end.
    void anEndlessBlockFails_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<bool>("items");
        // None of the three patterns ever holds two line feeds in a row, even where copies join,
        // so no block end turns up in either way of reading.
        for (const bool items : {true, false}) {
            const char* reading = items ? "items" : "events";
            QTest::addRow("one long line, %s", reading) << QByteArray("x") << items;
            QTest::addRow("lines without an empty one, %s", reading) << QByteArray("data: {}\n") << items;
            QTest::addRow("carriage returns, %s", reading) << QByteArray("data: {}\r\n\r\n") << items;
        }
    }
    void anEndlessBlockFails()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(bool, items);
        QByteArray chunk;
        // Whole copies only, so a chunk may run slightly over 512 KiB: the nine bytes of "data:
        // {}\n" fill it to 524295.
        while (chunk.size() < kStreamChunk)
            chunk += pattern;
        SyncEventReader reader;
        // A finished block comes first and is not counted in fed: the bound applies to the open
        // block, not to the whole stream.
        reader.feed("event: progress\ndata: {}\n\n");
        qsizetype fed = 0;
        QString failure;
        try {
            // Stops at 64 MiB if nothing throws; failure then stays empty and the comparison below
            // reports it.
            while (fed < (qsizetype(64) << 20)) {
                reader.feed(chunk);
                // Counted before the draining, so that fed includes the chunk whose reading fails.
                fed += chunk.size();
                while (items ? bool(reader.next()) : bool(reader.nextEvent())) {
                }
            }
        } catch (const FormatError& e) {
            failure = e.message();
        }
        QCOMPARE(failure, QStringLiteral("A synchronisation event runs past 4194304 bytes without its end"));
        // The failure must come with the first chunk that passes the bound. With "x" and the
        // 4194304 bytes of the message, eight chunks of 524288 just reach it, and the ninth fails
        // with fed at 4718592.
        QVERIFY2(fed > SyncEventReader::kMaxBlockLength && fed <= SyncEventReader::kMaxBlockLength + chunk.size(),
                 qPrintable(QString::number(fed)));
    }

    void aLongBlockWithinTheBoundIsRead()
    {
        SyncEventReader reader;
        reader.feed("event: ping\ndata: ");
        // The 64 bytes leave room for the rest of the block: 18 for the event line and the data
        // prefix, 2 for the block end.
        const qsizetype length = SyncEventReader::kMaxBlockLength - 64;
        for (qsizetype fed = 0; fed < length; fed += kStreamChunk) {
            reader.feed(QByteArray(std::min(kStreamChunk, length - fed), 'd'));
            // Asked after every chunk, since a long block must neither come out early nor fail
            // while it is still within the bound.
            QVERIFY(!reader.nextEvent());
        }
        reader.feed("\n\n");
        const std::optional<SyncEvent> event = reader.nextEvent();
        QVERIFY(event);
        QCOMPARE(event->name, QStringLiteral("ping"));
        // The full length shows that nothing was lost or added where the chunks join.
        QCOMPARE(event->data.size(), length);
    }

    void phaseLabels_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("label");
        QTest::newRow("fetching") << "fetching" << 0 << 0 << "Downloading from provider...";
        QTest::newRow("server_processing") << "server_processing" << 0 << 0 << "Processing on server — you can leave the app";
        QTest::newRow("connecting") << "connecting" << 0 << 0 << "Connecting...";
        QTest::newRow("downloading") << "downloading" << 0 << 0 << "Downloading...";
        // The count is shown only when there is a total: 500 of 0 reads "Parsing...", 500 of 1000
        // reads "Parsed 500 channels".
        QTest::newRow("parsing without a total") << "parsing" << 500 << 0 << "Parsing...";
        QTest::newRow("parsing with a total") << "parsing" << 500 << 1000 << "Parsed 500 channels";
        QTest::newRow("storing without a total") << "storing" << 0 << 0 << "Storing...";
        // A total changes the wording here too, but the numbers themselves are not shown.
        QTest::newRow("storing with a total") << "storing" << 5 << 10 << "Storing channels...";
        QTest::newRow("storing_live") << "storing_live" << 0 << 0 << "Storing live channels...";
        QTest::newRow("matching without a total") << "matching" << 3 << 0 << "Matching...";
        QTest::newRow("matching with a total") << "matching" << 3 << 40 << "TMDB matching (3/40)";
        QTest::newRow("cleanup") << "cleanup" << 0 << 0 << "Cleaning up old channels...";
        QTest::newRow("categories") << "categories" << 0 << 0 << "Building categories...";
        QTest::newRow("epg_sync") << "epg_sync" << 0 << 0 << "Syncing TV guide...";
        QTest::newRow("done") << "done" << 0 << 0 << "done";
        QTest::newRow("error") << "error" << 0 << 0 << "error";
        // A phase without a label of its own is shown as the server sent it, so a new one still
        // gives the user some text.
        QTest::newRow("any other") << "indexing" << 1 << 2 << "indexing";
    }
    void phaseLabels()
    {
        QFETCH(QString, phase);
        QFETCH(int, current);
        QFETCH(int, total);
        QFETCH(QString, label);
        QCOMPARE(SyncProgress(phase, current, total).phaseLabel(), label);
    }
};

VELTO_CORE_TEST_MAIN(TestSyncEventReader)
#include "tst_sync_event_reader.moc"
