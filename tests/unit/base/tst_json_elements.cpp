// The element-by-element reader of large replies: the records it gives are those of the whole
// document read by Qt, element by element and in order, nested lists included; what is not JSON,
// cut short or of the wrong shape fails as a FormatError.
#include "base/JsonElements.h"
#include "records/CategoryWithChannels.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velto;

namespace {

// extra is spliced in after the last member, so it must bring its own leading comma. The day is 1
// + i % 9, which keeps it one digit behind the fixed 0: i = 21 gives 1 + 3, hence 2024-01-04.
QByteArray title(int i, const QString& extra = {})
{
    return QStringLiteral("{\"id\":\"m%1\",\"source_id\":\"s1\",\"name\":\"Film %1\",\"type\":\"movie\",\"created_at\":\"2024-01-0%2T10:00:00Z\","
                          "\"tmdb_title\":\"Le \\\"film\\\" n°%1 — été\",\"tmdb_genres\":[18,35],\"tmdb_rating\":7.5%3}")
        .arg(i)
        .arg(1 + i % 9)
        .arg(extra)
        .toUtf8();
}

QByteArray catalogue()
{
    // The bracket inside the string "]" comes before the list is reached, so a reader that counted
    // brackets without regard to strings would lose its place here.
    QByteArray body = "{\"note\":{\"deep\":[1,{\"x\":\"]\"}]},\"categories\":[";
    for (int c = 0; c < 3; ++c) {
        if (c)
            body += ',';
        body += QStringLiteral("{\"id\":\"c%1\",\"na\\\"me\":\"x\",\"name\":\"Catégorie %1\",\"type\":\"movie\",\"display_order\":%1,\"channels\":[").arg(c).toUtf8();
        // The categories get 0, 2 and 4 channels. Ids run from c * 10, so category 2 holds m20 to
        // m23 and no id occurs twice.
        for (int i = 0; i < c * 2; ++i)
            body += (i ? "," : "") + title(c * 10 + i);
        // This member follows the nested list, so a category is complete only after its channels
        // have been read.
        body += "],\"total_count\":42}";
    }
    body += "],\"after\":true}";
    return body;
}

// The result relies on a category's channels being handed over before the category itself. They
// gather in items, and std::exchange moves them out and leaves the list empty; without that,
// category 2 would end with 6 channels instead of 4.
QList<CategoryWithChannels> streamed(QByteArray body)
{
    QList<CategoryWithChannels> out;
    QList<Channel> items;
    json_elements::forEachElement(
        body, "categories", "CategoryWithChannels",
        [&](const QJsonObject& category) { out.append(CategoryWithChannels::fromJson(category, std::exchange(items, {}))); },
        {"channels", "Channel", [&](const QJsonObject& item) { items.append(Channel::fromJson(item)); }});
    return out;
}

// The reference result. Qt turns a missing or mistyped list into an empty one here, so this helper
// suits only well-formed bodies.
QList<CategoryWithChannels> whole(const QByteArray& body)
{
    QList<CategoryWithChannels> out;
    for (const QJsonValue& c : QJsonDocument::fromJson(body).object().value(QStringLiteral("categories")).toArray())
        out.append(CategoryWithChannels::fromJson(c.toObject()));
    return out;
}

}  // namespace

class TestJsonElements : public QObject {
    Q_OBJECT

private slots:
    void theRecordsAreThoseOfTheWholeDocument()
    {
        const QByteArray body = catalogue();
        const QList<CategoryWithChannels> expected = whole(body);
        // The two sizes are pinned first, so that two empty results cannot pass as equal below.
        QCOMPARE(expected.size(), 3);
        QCOMPARE(expected[2].channels().size(), 4);
        QCOMPARE(streamed(body), expected);
        // Category 2, channel 1 is title(2 * 10 + 1), hence the 21; the text also checks escaped
        // quotes and letters beyond ASCII.
        QCOMPARE(streamed(body)[2].channels()[1].tmdbTitle(), QStringLiteral("Le \"film\" n°21 — été"));
        QCOMPARE(streamed(body)[1].totalCount(), std::optional<qint64>(42));
    }

    void aListAtTheTopAndAWideReply()
    {
        QByteArray body = "[" + title(1) + "," + title(2) + "]";
        QStringList ids;
        json_elements::forEachElement(body, nullptr, "Channel", [&](const QJsonObject& o) { ids << Channel::fromJson(o).id(); });
        QCOMPARE(ids, QStringList({QStringLiteral("m1"), QStringLiteral("m2")}));

        // A shared body is read where it lies when it has the room, and is never changed.
        QByteArray shared = "{\"channels\":[" + title(3) + "]}";
        // The room is reserved before the copy is made, so that both share one block which already
        // has the padding.
        shared.reserve(shared.size() + json_elements::kReadPadding);
        const QByteArray copy = shared;
        int seen = 0;
        json_elements::forEachElement(shared, "channels", "Channel", [&](const QJsonObject&) { ++seen; });
        QCOMPARE(seen, 1);
        QCOMPARE(shared, copy);
        // Equal pointers mean that neither array detached from the shared block.
        QCOMPARE(shared.constData(), copy.constData());
    }

    void badRepliesFail_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QByteArray one = title(1);
        QTest::newRow("not JSON") << QByteArray("<html>") << "not valid JSON";
        QTest::newRow("empty") << QByteArray() << "not valid JSON";
        // The first 40 bytes of the title end just after "Film ", inside an open string; the next
        // row breaks off between two elements instead.
        QTest::newRow("cut inside the list") << "{\"categories\":[{\"id\":\"c\",\"name\":\"n\",\"type\":\"movie\",\"display_order\":1,\"channels\":[" + one.left(40)
                                             << "not valid JSON";
        QTest::newRow("cut after an element") << "{\"categories\":[{\"id\":\"c\",\"name\":\"n\",\"type\":\"movie\",\"display_order\":1,\"channels\":[" + one + ","
                                              << "not valid JSON";
        QTest::newRow("no list") << QByteArray("{\"other\":[]}") << "no list \"categories\"";
        QTest::newRow("not a list") << QByteArray("{\"categories\":{}}") << "no list \"categories\"";
        QTest::newRow("a list at the top") << QByteArray("[]") << "no list \"categories\"";
        QTest::newRow("an element not an object") << QByteArray("{\"categories\":[3]}") << "CategoryWithChannels: expected an object";
        QTest::newRow("a nested element not an object")
            << QByteArray("{\"categories\":[{\"id\":\"c\",\"name\":\"n\",\"type\":\"movie\",\"display_order\":1,\"channels\":[\"x\"]}]}")
            << "Channel: expected an object";
        QTest::newRow("nested member not a list")
            << QByteArray("{\"categories\":[{\"id\":\"c\",\"name\":\"n\",\"type\":\"movie\",\"display_order\":1,\"channels\":7}]}")
            << "channels";
        // This body is valid JSON. The text where a year belongs is refused while the callback
        // makes the Channel, and that failure has to come out through the reader.
        QTest::newRow("a bad title") << "{\"categories\":[{\"id\":\"c\",\"name\":\"n\",\"type\":\"movie\",\"display_order\":1,\"channels\":[" +
                                            title(1, QStringLiteral(",\"tmdb_year\":\"soon\"")) + "]}]}"
                                     << "tmdb_year";
        // The list is empty and well formed, so this fails only if the reader goes on to the end
        // of the document.
        QTest::newRow("damaged after the list") << QByteArray("{\"categories\":[],\"after\":[1,}") << "not valid JSON";
    }
    void badRepliesFail()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // Only a FormatError is caught. Any other exception leaves the test function and fails the
        // row.
        try {
            streamed(body);
            QFAIL("no failure");
        } catch (const FormatError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }
};

VELTO_CORE_TEST_MAIN(TestJsonElements)
#include "tst_json_elements.moc"
