// A custom list read from JSON (its defaults, what fails it, what QML reads of it) and the icons
// of its keys: each names a ligature of the bundled "Material Icons" font, one glyph rather than
// the letters of the name.
#include "app/Application.h"
#include "base/JsonReader.h"
#include "records/CustomList.h"
#include "support/JsonPatch.h"
#include "support/TestMain.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QJsonArray>
#include <QQmlEngine>
#include <QSet>
#include <QTest>
#include <QTextLayout>

using namespace velto;
using velto::test::kRemove;
using velto::test::patched;

namespace {

// Holds just the three keys a list can't do without: the failure rows show that dropping id or
// created_at, or nulling name, throws. The optional keys stay out on purpose, since
// customListDefaults reads this object unpatched to see their defaults; a key added here would
// change what that test proves.
QJsonObject baseList()
{
    return QJsonObject{{"id", "l1"}, {"name", "Later"}, {"created_at", "2025-03-01T12:00:00Z"}};
}

// The glyphs the text shapes into in that font.
qsizetype glyphCount(const QString& text, const QFont& font)
{
    // glyphRuns reads from laid-out lines, so the begin, create, end sequence has to run first.
    // The line is given no width, so nothing here wraps an icon name onto a second line.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // Shaping can split one text into several runs, for example when part of it comes from a
    // fallback font, so the sizes are summed rather than read from the first run.
    qsizetype count = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        count += run.glyphIndexes().size();
    return count;
}

}  // namespace

class TestCustomList : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the icon font is registered by the time
    // everyKeyNamesAGlyphOfTheFont asks for it by family name.
    void initTestCase() { loadBundledFonts(); }

    void customListDefaults()
    {
        const CustomList list = CustomList::fromJson(baseList());
        QCOMPARE(list.id(), QStringLiteral("l1"));
        QCOMPARE(list.name(), QStringLiteral("Later"));
        QCOMPARE(list.description(), QString());
        QCOMPARE(list.icon(), QStringLiteral("list"));
        QCOMPARE(list.itemCount(), 0);
        QCOMPARE(list.previewImageUrl(), std::nullopt);
        // A key sent as null has to read like a missing one. display_order has no getter checked
        // here; its null only has to get through fromJson without a throw.
        const CustomList nulls = CustomList::fromJson(patched(baseList(), {{"description", QJsonValue::Null}, {"icon", QJsonValue::Null},
                                                                          {"item_count", QJsonValue::Null}, {"preview_image_url", QJsonValue::Null},
                                                                          {"display_order", QJsonValue::Null}}));
        QCOMPARE(nulls.icon(), QStringLiteral("list"));
        QCOMPARE(nulls.itemCount(), 0);
        QCOMPARE(nulls.previewImageUrl(), std::nullopt);
    }

    void customListValues()
    {
        const CustomList list = CustomList::fromJson(patched(baseList(), {{"description", "For the weekend"}, {"icon", "movie"},
                                                                         {"item_count", 120}, {"preview_image_url", "http://img/p.jpg"},
                                                                         {"display_order", 3}}));
        QCOMPARE(list.description(), QStringLiteral("For the weekend"));
        QCOMPARE(list.icon(), QStringLiteral("movie"));
        QCOMPARE(list.itemCount(), 120);
        QCOMPARE(list.previewImageUrl(), QStringLiteral("http://img/p.jpg"));
        const QMetaObject& meta = CustomList::staticMetaObject;
        // Reads a value by its property name, the way QML does, rather than through the C++
        // getter. A name that isn't registered gives index -1 and an invalid QVariant, so the 120
        // compared below would come out as 0.
        const auto property = [&meta](const CustomList& l, const char* name) { return meta.property(meta.indexOfProperty(name)).readOnGadget(&l); };
        QCOMPARE(property(list, "itemCount").toLongLong(), 120);
        QCOMPARE(property(list, "previewImageUrl").toString(), QStringLiteral("http://img/p.jpg"));
        // A missing URL is nullopt in C++ but an empty string here. An unregistered property would
        // give the same empty string; the URL check just above rules that out.
        QCOMPARE(property(CustomList::fromJson(baseList()), "previewImageUrl").toString(), QString());
    }

    void customListFailures_data()
    {
        // Each row changes a single key of baseList, so a throw can be put down to that key alone.
        // Optional keys may be absent or null, but a value of the wrong type still fails the whole
        // list.
        QTest::addColumn<QJsonObject>("patch");
        QTest::newRow("no id") << QJsonObject{{"id", kRemove}};
        QTest::newRow("name null") << QJsonObject{{"name", QJsonValue::Null}};
        QTest::newRow("no created_at") << QJsonObject{{"created_at", kRemove}};
        QTest::newRow("created_at not a date") << QJsonObject{{"created_at", "yesterday"}};
        QTest::newRow("display_order a text") << QJsonObject{{"display_order", "1"}};
        // An order must be a whole number: 1.5 throws instead of being cut to 1.
        QTest::newRow("display_order fractional") << QJsonObject{{"display_order", 1.5}};
        QTest::newRow("item_count a text") << QJsonObject{{"item_count", "3"}};
        QTest::newRow("icon a number") << QJsonObject{{"icon", 4}};
        QTest::newRow("description a list") << QJsonObject{{"description", QJsonArray{}}};
        QTest::newRow("preview_image_url a boolean") << QJsonObject{{"preview_image_url", false}};
    }
    void customListFailures()
    {
        QFETCH(QJsonObject, patch);
        QVERIFY_THROWS_EXCEPTION(FormatError, CustomList::fromJson(patched(baseList(), patch)));
    }

    void customListIconNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("list") << "list" << "list";
        QTest::newRow("kids") << "kids" << "child_care";
        QTest::newRow("comedy") << "comedy" << "sentiment_very_satisfied";
        QTest::newRow("documentary") << "documentary" << "camera_roll";
        QTest::newRow("watch_later") << "watch_later" << "watch_later";
        // The fallback is the icon of the "list" key, so a key the app doesn't know still draws
        // something. The next two rows show that matching is case-sensitive, "Kids" not being
        // "kids", and that an empty key falls back too.
        QTest::newRow("unknown") << "spaceships" << "list";
        QTest::newRow("another case") << "Kids" << "list";
        QTest::newRow("empty") << "" << "list";
    }
    void customListIconNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(customListIconName(key), name);
    }

    void everyKeyNamesAGlyphOfTheFont()
    {
        // Written out by hand, so a key added to customListIconName is checked here only once it
        // joins this list.
        const QStringList keys{"list",    "favorite", "bookmark", "star",   "movie",  "tv",    "music",
                               "sports",  "kids",     "news",     "science", "history", "comedy", "horror",
                               "action",  "drama",    "documentary", "animation", "download", "watch_later"};
        const QFont font(QStringLiteral("Material Icons"));
        // Qt quietly substitutes another font when a family is missing. QFontInfo reports the font
        // really matched, so this stops the glyph counts below from being taken on a substitute.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Material Icons"));
        QSet<QString> names;
        for (const QString& key : keys) {
            const QString name = customListIconName(key);
            names.insert(name);
            QVERIFY2(glyphCount(name, font) == 1, qPrintable(key + QStringLiteral(" -> ") + name));
        }
        // Equal sizes mean that no two keys share an icon. This also catches a key missing from
        // the mapping: it would fall back to "list", pass the one-glyph check, and collapse into
        // the name already in the set.
        QCOMPARE(names.size(), keys.size());
        // The check tells a ligature from plain letters.
        QVERIFY(glyphCount(QStringLiteral("no_such_icon_here"), font) > 1);
    }

    void qmlReadsTheList()
    {
        QQmlEngine engine;
        const auto list = CustomList::fromJson(patched(baseList(), {{"icon", "kids"}, {"item_count", 4}}));
        // The gadget is placed on the global object under the name that the evaluated snippets
        // use, so each snippet reads its properties through the QML engine as a binding would.
        engine.globalObject().setProperty(QStringLiteral("list"), engine.toScriptValue(QVariant::fromValue(list)));
        engine.globalObject().setProperty(QStringLiteral("plain"), engine.toScriptValue(QVariant::fromValue(CustomList::fromJson(
                                                                          patched(baseList(), {{"icon", "rockets"}})))));
        const auto eval = [&](const char* code) { return engine.evaluate(QString::fromUtf8(code)).toVariant(); };
        QCOMPARE(eval("list.name"), QVariant("Later"));
        QCOMPARE(eval("list.iconName"), QVariant("child_care"));
        // The comparison runs inside JavaScript with ===, which proves that the count arrives as a
        // JS number and keeps the C++ integer type out of the check.
        QCOMPARE(eval("list.itemCount === 4"), QVariant(true));
        QCOMPARE(eval("list.previewImageUrl"), QVariant(""));
        // An unknown key is kept as it came in icon; only iconName falls back to "list".
        QCOMPARE(eval("plain.icon"), QVariant("rockets"));
        QCOMPARE(eval("plain.iconName"), QVariant("list"));
    }
};

// The .moc include that follows carries the meta-object code of a Q_OBJECT class declared in a
// .cpp file; the build needs it after the class definition.
VELTO_TEST_MAIN(TestCustomList)
#include "tst_custom_list.moc"
