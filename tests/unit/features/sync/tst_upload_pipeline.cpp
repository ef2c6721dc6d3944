// The Xtream upload pipeline: the same document as the straightforward object-model pipeline,
// byte for byte, on generated catalogues (one item with ill-formed UTF-8) whatever the threads,
// blocks, index windows and pieces the lists are read in; the grouping rules; what it does with lists that are not lists, are
// not JSON or hold other things than objects; and the gzip member it writes.
#include "base/JsonReader.h"
#include "Catalogue.h"
#include "features/sync/UploadPipeline.h"
#include "support/ReferenceUpload.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace velto;
using standin::Catalogue;

namespace {

// Copies by explicit size, so a NUL inside the text would survive, and the result owns its bytes
// after a temporary string passed in is gone.
QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Fills all six bodies from one catalogue with a fixed seed, so a test's counts alone decide what
// it reads and a failing run can be repeated.
XtreamListBodies generated(int movies, int series, int live)
{
    standin::CatalogueOptions options;
    options.seed = 7;
    options.movies = movies;
    options.series = series;
    options.live = live;
    options.vodCategories = 9;
    const Catalogue catalogue(options);
    XtreamListBodies lists;
    lists.vodCategories = bytes(standin::canonicalJson(catalogue.categories(Catalogue::Kind::Movie)));
    lists.vodStreams = bytes(catalogue.listJson(Catalogue::Kind::Movie));
    lists.seriesCategories = bytes(standin::canonicalJson(catalogue.categories(Catalogue::Kind::Series)));
    lists.seriesList = bytes(catalogue.listJson(Catalogue::Kind::Series));
    lists.liveCategories = bytes(standin::canonicalJson(catalogue.categories(Catalogue::Kind::Live)));
    lists.liveStreams = bytes(catalogue.listJson(Catalogue::Kind::Live));
    // Differs from the default, so the flag seen in the document must have come from the lists.
    lists.supportsHls = true;
    return lists;
}

// A list of the stream lists only (empty category lists), to test grouping.
XtreamListBodies withFilms(const QByteArray& films)
{
    XtreamListBodies lists;
    lists.vodStreams = films;
    return lists;
}

// Builds the upload and inflates it, so what the tests compare is the JSON text. The lists are
// taken by value: a caller may change its own copy and build again, as supportsHlsEndsTheDocument
// does.
QByteArray documentOf(XtreamListBodies lists, UploadPipelineOptions options = {})
{
    return test::gunzip(buildXtreamUpload(std::move(lists), options));
}

// Returns only the vod_streams value, by cutting off the fixed text on either side of it. The
// films are the one body filled in, so everything else in the document is known beforehand.
QByteArray filmsOf(const QByteArray& films, UploadPipelineOptions options = {})
{
    const QByteArray document = documentOf(withFilms(films), options);
    const QByteArray lead = "{\"vod_categories\":[],\"vod_streams\":";
    // A body left empty still gets its key: a category list is written as [] and a stream list as
    // {}.
    const QByteArray tail = ",\"series_categories\":[],\"series_list\":{},\"live_categories\":[],\"live_streams\":{},\"supports_hls\":false}";
    // Returns the whole document under a label in place of the value; it equals no expected
    // grouping, so the caller's QCOMPARE fails and shows what was written.
    if (!document.startsWith(lead) || !document.endsWith(tail))
        return "unexpected document: " + document;
    return document.mid(lead.size(), document.size() - lead.size() - tail.size());
}

// Builds for the sake of the exception alone and returns its text. Only FormatError is caught; an
// exception of another type leaves the helper and fails the test.
QString failureOf(const QByteArray& films, UploadPipelineOptions options = {})
{
    try {
        buildXtreamUpload(withFilms(films), options);
    } catch (const FormatError& e) {
        return e.message();
    }
    // Reached when the build succeeds. The empty text contains no expected fragment, so a fault
    // that goes unnoticed fails the caller's check.
    return QString();
}

}  // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row.
// QFETCH looks a column up by name, so the names and types given to addColumn must match those
// fetched.
class TestUploadPipeline : public QObject {
    Q_OBJECT

private slots:
    void sameDocumentAsTheObjectModel_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<int>("indexWindow");
        QTest::addColumn<int>("pieceSize");
        // The shifts need their parentheses: without them, 1 << 20 would be streamed as two
        // separate column values. The products do not, as * binds tighter than <<.
        QTest::newRow("one thread, one block, one piece") << 1 << (1 << 20) << (256 * 1024) << (1 << 20);
        QTest::newRow("one thread, many pieces") << 1 << (1 << 20) << (256 * 1024) << 4096;
        QTest::newRow("two threads, small blocks") << 2 << 8 * 1024 << (256 * 1024) << 20 * 1024;
        QTest::newRow("three threads, tiny index windows") << 3 << 16 * 1024 << 300 << 2048;
        // A piece size of 1 is smaller than any item, and 5127 and 4099 are no powers of two, so
        // block, window and piece edges do not fall together at regular places.
        QTest::newRow("every core, odd sizes, a piece per item") << 0 << 5 * 1024 + 7 << 4099 << 1;
    }
    void sameDocumentAsTheObjectModel()
    {
        QFETCH(int, threads);
        QFETCH(int, blockSize);
        QFETCH(int, indexWindow);
        QFETCH(int, pieceSize);
        XtreamListBodies lists = generated(400, 60, 150);
        // One film whose name carries ill-formed UTF-8: a truncated sequence, a stray byte and an
        // encoded surrogate.
        const qsizetype at = lists.vodStreams.indexOf("\"name\":\"", lists.vodStreams.size() / 2) + 8;
        // The 8 added to the position is the length of "name":" with its quotes, so the bytes land
        // at the very start of a film's name. X and ! are no hex digits; a digit there would be
        // read as part of the escape before it.
        lists.vodStreams.insert(at, "\xE2\x82X\xFF\xED\xA0\x80!");
        // Guards the fixture: with a well-formed list the comparison below would still pass but
        // would no longer exercise the repair.
        QVERIFY(!isValidUtf8(lists.vodStreams));

        const std::string reference = test::referenceDocument(lists);
        const QByteArray compressed = buildXtreamUpload(lists, UploadPipelineOptions{threads, blockSize, indexWindow, pieceSize});
        const QByteArray document = test::gunzip(compressed);
        // Sizes are compared first because a mismatch then prints both numbers, while the QVERIFY
        // after it reports only that the bytes differ.
        QCOMPARE(document.size(), qsizetype(reference.size()));
        QVERIFY(document == QByteArray::fromStdString(reference));
        // One U+FFFD stands for the truncated E2 82, then comes X, then four more: one for FF and
        // one each for ED, A0 and 80, since ED cannot be followed by A0 and so each byte is
        // ill-formed by itself.
        QVERIFY(document.contains("\xEF\xBF\xBDX\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!"));
        QVERIFY(isValidUtf8(document));
        // The document as a backend reads it.
        const QJsonObject json = QJsonDocument::fromJson(document).object();
        // Three category lists, three stream lists and supports_hls make seven. A repeated key
        // would not show here, as a QJsonObject holds each key once.
        QCOMPARE(json.keys().size(), 7);
        QCOMPARE(json.value(QLatin1String("supports_hls")).toBool(), true);
    }

    void itemsPassThroughByteForByte()
    {
        // Blanks, escapes, key order and number forms that a re-encoder would change.
        const QByteArray first = "{ \"b\" : 1.50, \"category_id\": \"7\", \"name\": \"A\\/B \\u00e9\" }";
        const QByteArray second = "{\"category_id\":7,\"x\":[1e3, -0, true, null, {}]}";
        // Only the text between items changes: the blanks and line breaks around them go and a
        // single comma joins them. The text "7" and the number 7 give the same group key.
        QCOMPARE(filmsOf("[\n  " + first + " ,\n  " + second + "\n]\n"), "{\"7\":[" + first + "," + second + "]}");
    }

    void grouping_data()
    {
        QTest::addColumn<QByteArray>("films");
        QTest::addColumn<QByteArray>("grouped");
        // Group 2 is written before group 1 because its item comes first in the list, and inside
        // it n 1 stays ahead of n 3 although another group's item stood between them.
        QTest::newRow("first appearance order, provider order inside")
            << QByteArray(R"([{"category_id":"2","n":1},{"category_id":"1","n":2},{"category_id":"2","n":3}])")
            << QByteArray(R"({"2":[{"category_id":"2","n":1},{"category_id":"2","n":3}],"1":[{"category_id":"1","n":2}]})");
        QTest::newRow("12 as a number and as a text share a group")
            << QByteArray(R"([{"category_id":12},{"category_id":"12"}])") << QByteArray(R"({"12":[{"category_id":12},{"category_id":"12"}]})");
        QTest::newRow("no category, null, empty: left out")
            << QByteArray(R"([{"n":1},{"category_id":null},{"category_id":""},{"category_id":"3"}])")
            << QByteArray(R"({"3":[{"category_id":"3"}]})");
        // The group key is made from the value, while the item keeps its own spelling. An array's
        // text is taken with its blank, as "[1, 2]", but 1e2 is read as a number and written as
        // "100.0".
        QTest::newRow("other forms of the id")
            << QByteArray(R"([{"category_id":12.5},{"category_id":true},{"category_id":[1, 2]},{"category_id":1e2}])")
            << QByteArray(R"({"12.5":[{"category_id":12.5}],"true":[{"category_id":true}],"[1, 2]":[{"category_id":[1, 2]}],"100.0":[{"category_id":1e2}]})");
        QTest::newRow("an escaped key and an escaped id")
            << QByteArray("[{\"category\\u005fid\":\"a\\\"b\"}]") << QByteArray("{\"a\\\"b\":[{\"category\\u005fid\":\"a\\\"b\"}]}");
        QTest::newRow("the last of two ids counts")
            << QByteArray(R"([{"category_id":"1","category_id":"2"}])") << QByteArray(R"({"2":[{"category_id":"1","category_id":"2"}]})");
        // An id counts only at the item's top level; one inside a nested object does not place the
        // item in a group.
        QTest::newRow("only nested ids: left out")
            << QByteArray(R"([{"info":{"category_id":"9"}}])") << QByteArray("{}");
        // With the 256-byte windows of the second reading in grouping(), the 3000 letters alone
        // cover more than eleven windows, and the id comes after them.
        const QByteArray longName = "{\"name\":\"" + QByteArray(3000, 'x') + "\",\"category_id\":\"5\"}";
        QTest::newRow("a text longer than an index window") << "[" + longName + "]" << "{\"5\":[" + longName + "]}";
        // Written with single quotes: moc loses its way in some raw strings.
        const auto quoted = [](const char* text) { return QByteArray(text).replace('\'', '"'); };
        // The first and third items carry brackets and commas inside texts, the second has them in
        // real nesting. Taking either for the list's own structure would split an item in the
        // wrong place.
        const QByteArray nested = quoted("[{'n':'a,}]{[','category_id':'1','l':[{'x':[1,2]},{}]},{'category_id':'2','o':{'a':',','b':[[],[]]}},"
                                         "{'n':']},{','category_id':'1'}]");
        const QByteArray nestedGrouped = quoted("{'1':[{'n':'a,}]{[','category_id':'1','l':[{'x':[1,2]},{}]},{'n':']},{','category_id':'1'}],"
                                                "'2':[{'category_id':'2','o':{'a':',','b':[[],[]]}}]}");
        QTest::newRow("commas and brackets inside texts and nested values") << nested << nestedGrouped;
        // The id a FF becomes a and U+FFFD in the group key as well as in the item, so the two
        // still agree. The lone C3 before a quote is a truncated sequence and gives one U+FFFD;
        // the complete C3 A9 in the other item passes.
        QTest::newRow("ill-formed UTF-8 in an id and its item")
            << QByteArray("[{\"category_id\":\"a\xFF\",\"n\":\"\xC3\"},{\"category_id\":\"b\",\"n\":\"\xC3\xA9\"}]")
            << QByteArray("{\"a\xEF\xBF\xBD\":[{\"category_id\":\"a\xEF\xBF\xBD\",\"n\":\"\xEF\xBF\xBD\"}],"
                          "\"b\":[{\"category_id\":\"b\",\"n\":\"\xC3\xA9\"}]}");
        QTest::newRow("empty list") << QByteArray("[]") << QByteArray("{}");
        // A reply of blanks counts as an empty list, and so does valid JSON that is not a list.
        // Text that is not JSON is an error instead, as malformedStreamLists shows.
        QTest::newRow("blank reply") << QByteArray(" \n ") << QByteArray("{}");
        QTest::newRow("an object, not a list") << QByteArray(R"({"category_id":"1"})") << QByteArray("{}");
    }
    void grouping()
    {
        QFETCH(QByteArray, films);
        QFETCH(QByteArray, grouped);
        // The first reading uses the default options and sets the result that the second, with its
        // small settings, must repeat.
        QCOMPARE(filmsOf(films), grouped);
        // Small windows, and the list cut after every item.
        QCOMPARE(filmsOf(films, UploadPipelineOptions{2, 1024, 256, 1}), grouped);
    }

    // Each row gives a faulty list and a part of the message it must cause. Most faults sit beside
    // a complete item, so a good start must not let the list through.
    void malformedStreamLists_data()
    {
        QTest::addColumn<QByteArray>("films");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("not JSON") << QByteArray("<html>Server error</html>") << QStringLiteral("reply is not valid JSON");
        QTest::newRow("cut short") << QByteArray(R"([{"category_id":"1"},{"a":)") << QStringLiteral("reply is not valid JSON");
        QTest::newRow("bad literal") << QByteArray(R"([{"category_id":"1","a":tru}])") << QStringLiteral("reply is not valid JSON");
        QTest::newRow("bad number") << QByteArray(R"([{"category_id":"1","a":01}])") << QStringLiteral("reply is not valid JSON");
        QTest::newRow("bad escape") << QByteArray("[{\"category_id\":\"1\",\"a\":\"\\q\"}]") << QStringLiteral("reply is not valid JSON");
        QTest::newRow("control character") << QByteArray("[{\"category_id\":\"1\",\"a\":\"x\x01\"}]") << QStringLiteral("reply is not valid JSON");
        QTest::newRow("missing comma") << QByteArray(R"([{"category_id":"1"} {"category_id":"2"}])") << QStringLiteral("reply is not valid JSON");
        // With pieces of 21 bytes the list is cut on the second comma.
        QTest::newRow("two commas") << QByteArray(R"([{"category_id":"1"},,{"category_id":"2"}])") << QStringLiteral("reply is not valid JSON");
        QTest::newRow("a comma after the last item") << QByteArray(R"([{"category_id":"1"},])") << QStringLiteral("reply is not valid JSON");
        QTest::newRow("text after the list") << QByteArray(R"([{"category_id":"1"}] x)") << QStringLiteral("reply is not valid JSON");
        // Items are counted from 1, so the text after one object is item 2. The list is valid JSON
        // here, which is why the message differs from the rows above.
        QTest::newRow("an item that is a text") << QByteArray(R"([{"category_id":"1"},"corrupt entry"])")
                                                << QStringLiteral("get_vod_streams list holds an item that is not an object (item 2)");
        // Faults far down a list, in a later piece than the first.
        QByteArray items;
        // Each item is 38 bytes with its comma, 2280 in all, so pieces of 1 or 21 bytes are used
        // up long before the fault. The trailing comma lets a row append its own text as item 61.
        for (int i = 0; i < 60; ++i)
            items += "{\"category_id\":\"" + QByteArray::number(i % 4) + "\",\"n\":[1,{\"a\":\"x\"}]},";
        QTest::newRow("a text far down the list") << "[" + items + R"("corrupt entry",{"category_id":"1"}])"
                                                  << QStringLiteral("holds an item that is not an object (item 61)");
        QTest::newRow("a missing comma far down the list") << "[" + items + R"({"category_id":"1"} {"category_id":"2"}])"
                                                           << QStringLiteral("reply is not valid JSON");
        QTest::newRow("an unclosed bracket far down the list") << "[" + items + R"({"category_id":"1","a":[1,2},{"category_id":"2"}])"
                                                               << QStringLiteral("reply is not valid JSON");
        // The bracket after item 61 closes the list itself, so everything from the following brace
        // on is text after the list.
        QTest::newRow("a closing bracket too many") << "[" + items + R"({"category_id":"1"}]},{"category_id":"2"}])"
                                                    << QStringLiteral("reply is not valid JSON");
        QTest::newRow("a bad escape far down the list") << "[" + items + "{\"category_id\":\"1\",\"a\":\"\\x\"}]"
                                                        << QStringLiteral("reply is not valid JSON");
        // Item 61 is a number and item 62 holds a bad literal. The earlier fault must be the one
        // reported, even when a reading has the two in different pieces.
        QTest::newRow("the first of two faults counts") << "[" + items + R"(7,{"a":tru}])"
                                                        << QStringLiteral("holds an item that is not an object (item 61)");
    }
    void malformedStreamLists()
    {
        QFETCH(QByteArray, films);
        QFETCH(QString, fragment);
        // Read whole, cut after every item, cut every 21 bytes: the same verdict.
        for (const UploadPipelineOptions& options :
             {UploadPipelineOptions{}, UploadPipelineOptions{3, 1024, 256, 1}, UploadPipelineOptions{2, 1024, 256, 21}}) {
            const QString message = failureOf(films, options);
            QVERIFY2(message.contains(fragment), qPrintable(message));
            // Checked apart from the fragment because several fragments do not name the list, and
            // the message must tell which reply was at fault.
            QVERIFY(message.contains(QLatin1String("get_vod_streams")));
        }
    }

    // Whatever the threads, pieces and windows, and whichever list met its fault first: the
    // first faulty list in the document's order, in the same words.
    void theSameFailureWhateverTheReading_data()
    {
        // Unlike in malformedStreamLists, the third column is the complete message and must match
        // to the letter, byte offset included.
        QTest::addColumn<QByteArray>("films");
        QTest::addColumn<QByteArray>("series");
        QTest::addColumn<QString>("failure");
        // Written with single quotes: moc loses its way in some raw strings.
        const auto quoted = [](const char* text) { return QByteArray(text).replace('\'', '"'); };
        QByteArray items;
        for (int i = 0; i < 60; ++i)
            items += quoted("{'category_id':'") + QByteArray::number(i % 4) + quoted("','n':[1,{'a':'x'}]},");
        // The films text has five double quotes, so the last one opens a string that never ends,
        // and that is what the message names rather than the < at its start. The series list is no
        // JSON either but comes later in the document.
        QTest::newRow("two lists that are not JSON")
            << quoted("<html>Server erry_name':'Films \\u00e9'}, 3, 'x' ]") << QByteArray("<html>Server error</html>")
            << QStringLiteral("The provider's get_vod_streams reply is not valid JSON: A string is opened, but never closed.");
        // The offset counts from 0: the bracket and 60 items of 38 bytes take 2281, the object up
        // to [1,2 takes 27 more, so the brace that meets an open bracket is byte 2308. The series
        // list is at fault in its first item, yet the films' fault is told.
        QTest::newRow("the later list's fault met first")
            << "[" + items + quoted("{'category_id':'1','a':[1,2},{'category_id':'2'}]") << QByteArray("[7]")
            << QStringLiteral("The provider's get_vod_streams reply is not valid JSON: the text is malformed near byte 2308");
        // The last item starts at 2281 and is 19 bytes long, so the bracket at 2300 closes the
        // list and the brace at 2301 is the first byte that does not belong.
        QTest::newRow("a closing bracket too many")
            << "[" + items + quoted("{'category_id':'1'}]},{'category_id':'2'}]") << QByteArray("[]")
            << QStringLiteral("The provider's get_vod_streams reply is not valid JSON: the text is malformed near byte 2301");
        // With sound films the fault in the series list is reported, under the name get_series.
        QTest::newRow("an item far down that is no object")
            << QByteArray("[]") << "[" + items + quoted("'corrupt entry',{'category_id':'1'}]")
            << QStringLiteral("The provider's get_series list holds an item that is not an object (item 61)");
    }
    void theSameFailureWhateverTheReading()
    {
        QFETCH(QByteArray, films);
        QFETCH(QByteArray, series);
        QFETCH(QString, failure);
        XtreamListBodies lists;
        lists.vodStreams = films;
        lists.seriesList = series;
        QStringList messages;
        // The first set reads with one thread and a piece size of 1 GiB, so the list stays whole;
        // the others cut it after different byte counts. The same lists are passed each time.
        for (const UploadPipelineOptions& options :
             {UploadPipelineOptions{1, 1 << 20, 64 * 1024, 1 << 30}, UploadPipelineOptions{4, 1024, 256, 1},
              UploadPipelineOptions{2, 1024, 300, 7}, UploadPipelineOptions{0, 5 * 1024 + 7, 4099, 21}}) {
            // Declared inside the loop so that a reading without a fault adds an empty text, not
            // the message of the reading before.
            QString message;
            try {
                buildXtreamUpload(lists, options);
            } catch (const FormatError& e) {
                message = e.message();
            }
            messages += message;
        }
        // Every reading tells the same, and that is the expected text.
        QCOMPARE(messages, QStringList(messages.size(), failure));
    }

    void categoryListsGoInAsReceived_data()
    {
        QTest::addColumn<QByteArray>("categories");
        QTest::addColumn<QByteArray>("written");
        // Blanks inside the list, the escape and the elements that are no objects all stay:
        // category lists are not grouped or filtered by item as stream lists are.
        QTest::newRow("a list, blanks around it trimmed")
            << QByteArray(" [ {\"category_id\":\"1\", \"category_name\":\"Films \\u00e9\"}, 3, \"x\" ]\n")
            << QByteArray("[ {\"category_id\":\"1\", \"category_name\":\"Films \\u00e9\"}, 3, \"x\" ]");
        QTest::newRow("an object") << QByteArray(R"({"error":"no"})") << QByteArray("[]");
        // The same kind of reply that fails the build as a stream list is replaced by an empty
        // list here, so a provider without usable categories can still be uploaded.
        QTest::newRow("not JSON") << QByteArray("Access denied") << QByteArray("[]");
        QTest::newRow("empty") << QByteArray() << QByteArray("[]");
        // The size must be given, or the array would end at the first NUL. The list with its
        // leading blank is 11 bytes; 17 takes in three NULs, 07 and two FF bytes after it.
        QTest::newRow("control characters after the list")
            << QByteArray(" [ 3, \"x\" ]\0\0\0\x07\xff\xff\x01\0", 17) << QByteArray("[]");
        // Repair turns the stray FF into U+FFFD, which is still text after the list, so the whole
        // body is dropped rather than cut back to [3].
        QTest::newRow("a replaced character after the list") << QByteArray("[3]\xff") << QByteArray("[]");
        QTest::newRow("a NUL after the list") << QByteArray("[3]\0", 4) << QByteArray("[]");
    }
    void categoryListsGoInAsReceived()
    {
        QFETCH(QByteArray, categories);
        QFETCH(QByteArray, written);
        XtreamListBodies lists;
        lists.liveCategories = categories;
        const QByteArray document = documentOf(lists);
        // Matching from the key through to the next one pins the value at both ends, so bytes left
        // over after the list would be noticed.
        QVERIFY2(document.contains(",\"live_categories\":" + written + ",\"live_streams\":{}"), document.constData());
    }

    void oneGzipMemberAtTheStatedSettings()
    {
        XtreamListBodies lists = generated(600, 40, 80);
        // Three values are given, so the piece size keeps its default. Blocks of 64 KiB split the
        // document among the three threads.
        const QByteArray compressed = buildXtreamUpload(lists, UploadPipelineOptions{3, 64 * 1024, 1024});
        // gzip, deflate, no flags; XFL 0 is what zlib writes for level 6.
        QCOMPARE(quint8(compressed.at(0)), quint8(0x1F));
        // The cast matters: where char is signed, 0x8B would otherwise be compared as -117.
        QCOMPARE(quint8(compressed.at(1)), quint8(0x8B));
        QCOMPARE(quint8(compressed.at(2)), quint8(8));
        QCOMPARE(quint8(compressed.at(3)), quint8(0));
        // Index 8 follows the four bytes of the modification time, which are not checked.
        QCOMPARE(quint8(compressed.at(8)), quint8(0));
        // One member, whole (its CRC and length are checked while inflating), and about as
        // small as one stream at the same level.
        const QByteArray document = test::gunzip(compressed);
        const QByteArray single = test::gzipSingle(document.toStdString());
        // Allows 2 % and 64 bytes over the single stream, so a single stream of 100000 bytes
        // permits anything under 102064. Splitting has a price, as a block that is not the last
        // ends on a sync flush, and the margin limits it.
        QVERIFY2(compressed.size() < single.size() * 102 / 100 + 64,
                 qPrintable(QStringLiteral("%1 against %2").arg(compressed.size()).arg(single.size())));
    }

    // Building twice from lists that differ in the flag alone shows that both values are written,
    // and as the last key before the closing brace.
    void supportsHlsEndsTheDocument()
    {
        XtreamListBodies lists;
        QVERIFY(documentOf(lists).endsWith(",\"supports_hls\":false}"));
        lists.supportsHls = true;
        QVERIFY(documentOf(lists).endsWith(",\"supports_hls\":true}"));
    }
};

// The class has Q_OBJECT in a source file, so the moc output included below must come after its
// definition; without it the slots would have no meta-object and the program would not link.
VELTO_CORE_TEST_MAIN(TestUploadPipeline)
#include "tst_upload_pipeline.moc"
