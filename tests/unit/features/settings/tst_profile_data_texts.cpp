// What the data section makes of the export and import replies, as tables: the document indented
// by two spaces, the summary of its three lists, the counts an import reports (only whole
// numbers count), the message built of the counts there are, in both languages, and the pasted
// text decoded as the document to send.
#include "features/settings/ProfileDataTexts.h"

#include "base/JsonReader.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace velto;
using namespace velto::profile_data;

namespace {

// Both languages are built explicitly and handed to each call, so the expected texts do not depend
// on the language of the machine running the tests.
const AppLocalizations enTexts(Language::English);
const AppLocalizations frTexts(Language::French);

// Text that does not parse, or is no object, comes back as an empty object without complaint. A
// typing mistake in a table row would therefore look like a document with nothing in it.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

}  // namespace

// The functions under test take plain values and return plain values, so no backend, fixture or
// state shared between the tests is needed.
class TestProfileDataTexts : public QObject {
    Q_OBJECT

private slots:
    void indentsByTwoSpaces()
    {
        // The members are written in another order than they come out: QJsonObject keeps its keys
        // sorted, hence favorite_ids, lists, version, and items before name. In the raw string, \n
        // is JSON's own escape and must stay escaped in the output, not become a line break.
        const QJsonObject document = object(R"({"version": 1, "favorite_ids": ["a", "b"], "lists": [{"name": "x\ny", "items": ["m1"]}]})");
        const QString text = indentedText(document);
        QCOMPARE(text, QStringLiteral("{\n"
                                      "  \"favorite_ids\": [\n"
                                      "    \"a\",\n"
                                      "    \"b\"\n"
                                      "  ],\n"
                                      "  \"lists\": [\n"
                                      "    {\n"
                                      "      \"items\": [\n"
                                      "        \"m1\"\n"
                                      "      ],\n"
                                      "      \"name\": \"x\\ny\"\n"
                                      "    }\n"
                                      "  ],\n"
                                      "  \"version\": 1\n"
                                      "}"));
        // What the dialog shows reads back as the document.
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object(), document);
        // Spaces inside texts stay as they are.
        const QJsonObject spaced{{"note", "    four"}};
        // QJsonDocument indents by four spaces, so getting two means changing the text it wrote.
        // The four spaces at the start of this value must survive that change.
        QCOMPARE(QJsonDocument::fromJson(indentedText(spaced).toUtf8()).object(), spaced);
    }

    void summary_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("summary");
        // Only the length of each array matters, not what is in it: numbers serve as favourites
        // and empty objects as history entries.
        QTest::newRow("counts") << R"({"favorite_ids": [1, 2, 3], "history": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}], "lists": []})"
                                << "3 favorites, 10 history entries, 0 lists";
        QTest::newRow("missing lists count 0") << R"({"version": 1})" << "0 favorites, 0 history entries, 0 lists";
        // Only an array has a count. The object with one member gives 0, not 1, and the number 4
        // gives 0, not 4.
        QTest::newRow("not lists count 0") << R"({"favorite_ids": {"a": 1}, "history": 4, "lists": [{}]})"
                                           << "0 favorites, 0 history entries, 1 lists";
    }
    void summary()
    {
        QFETCH(QString, document);
        QFETCH(QString, summary);
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid while object() reads it.
        const QJsonObject doc = object(document.toUtf8().constData());
        QCOMPARE(exportSummary(doc, enTexts), summary);
        // English in both languages.
        QCOMPARE(exportSummary(doc, frTexts), summary);
    }

    void importCounts_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        QTest::newRow("all three") << R"({"imported": {"favorites": 2, "history": 3, "lists": 1}})"
                                   << "Imported: 2 favorites, 3 history, 1 lists" << "Importé : 2 favoris, 3 historique, 1 listes";
        // A count of 0 is still a count and is shown. Only a count that is absent or unusable is
        // left out, as the rows below show.
        QTest::newRow("zeros") << R"({"imported": {"favorites": 0, "history": 0, "lists": 0}})"
                               << "Imported: 0 favorites, 0 history, 0 lists" << "Importé : 0 favoris, 0 historique, 0 listes";
        QTest::newRow("one missing") << R"({"imported": {"favorites": 4, "lists": 2}})" << "Imported: 4 favorites, 2 lists"
                                     << "Importé : 4 favoris, 2 listes";
        // "4" is a string and 1.5 has a fraction, so neither is converted or rounded. Only the 7
        // is left, and the message is built from it alone.
        QTest::newRow("not whole numbers") << R"({"imported": {"favorites": "4", "history": 1.5, "lists": 7}})"
                                           << "Imported: 7 lists" << "Importé : 7 listes";
        QTest::newRow("none") << R"({"imported": {}})" << "Imported" << "Importé";
        QTest::newRow("no member") << R"({"ok": true})" << "Imported" << "Importé";
        QTest::newRow("not an object") << R"({"imported": [1, 2, 3]})" << "Imported" << "Importé";
        // 1e300 has no fraction, yet it is far beyond the range of an integer type, so it must be
        // dropped and not cast.
        QTest::newRow("past whole doubles") << R"({"imported": {"history": 1e300}})" << "Imported" << "Importé";
    }
    void importCounts()
    {
        QFETCH(QString, reply);
        QFETCH(QString, english);
        QFETCH(QString, french);
        // The reply is read once and the same counts go into both messages, so the choice of
        // counts cannot differ between the languages.
        const ImportCounts counts = readImportCounts(object(reply.toUtf8().constData()));
        QCOMPARE(importedMessage(counts, enTexts), english);
        QCOMPARE(importedMessage(counts, frTexts), french);
    }

    void notAnObjectReply()
    {
        // An array where the reply's object should be gives no counts at all and no error. Each
        // count tests false when it is absent.
        const ImportCounts counts = readImportCounts(QJsonValue(QJsonArray{1, 2}));
        QVERIFY(!counts.favorites && !counts.history && !counts.lists);
    }

    void importDocument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        // The members are given in sorted order, since that is how QJsonObject writes them back.
        QTest::newRow("object") << R"({"favorite_ids": ["m1"], "lists": []})" << R"({"favorite_ids":["m1"],"lists":[]})";
        // A top-level list is accepted as well; judging what the document holds is left to the
        // backend.
        QTest::newRow("list") << "[1, 2]" << "[1,2]";
        QTest::newRow("empty object") << "{}" << "{}";
        QTest::newRow("unicode") << QStringLiteral(R"({"name": "Série été"})") << QStringLiteral(R"({"name":"Série été"})");
    }
    void importDocument()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        const QJsonValue document = readImportDocument(text);
        // QJsonDocument is built from an object or an array, hence the two branches. Any other
        // value would turn into an empty array and fail the comparison. The compact form makes the
        // blanks in the pasted text irrelevant.
        const QJsonDocument written = document.isObject() ? QJsonDocument(document.toObject()) : QJsonDocument(document.toArray());
        QCOMPARE(QString::fromUtf8(written.toJson(QJsonDocument::Compact)), sent);
    }

    // No JSON: the decoder's message, so that nothing is sent.
    void importDocumentNoJson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("open brace") << "{";
        QTest::newRow("words") << "favorites: m1";
        QTest::newRow("trailing comma") << R"({"lists": [],})";
        // Each half is valid by itself, but anything left over after the first document makes the
        // whole text invalid.
        QTest::newRow("two documents") << "{} {}";
    }
    void importDocumentNoJson()
    {
        QFETCH(QString, text);
        // Only FormatError is expected, and QFAIL is reached when nothing was thrown. The message
        // need only be non-empty, since its wording belongs to the decoder.
        try {
            readImportDocument(text);
            QFAIL("decoded");
        } catch (const FormatError& error) {
            QVERIFY(!QString(error.message()).isEmpty());
        }
    }
};

VELTO_CORE_TEST_MAIN(TestProfileDataTexts)
#include "tst_profile_data_texts.moc"
