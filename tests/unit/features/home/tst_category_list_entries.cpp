// What the category view of a Movies or Series tab lists for given inputs: each feed row only
// with titles, in the order Popular, favourites, continue watching, Recommended, then the
// categories that hold titles; favourites and titles to continue of the tab's type only; nothing
// at all when no category holds titles, whatever the feeds hold.
#include "features/home/CategoryListEntries.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace velto;

namespace {

Channel entryTitle(const QString& id, const QString& type)
{
    return Channel::fromJson(QJsonObject{{"id", id}, {"source_id", "s1"}, {"name", id}, {"type", type}, {"created_at", "2024-03-09T21:00:00Z"}});
}

QList<Channel> entryTitles(const QString& prefix, const QString& type, int count)
{
    QList<Channel> out;
    for (int i = 1; i <= count; ++i)
        out << entryTitle(prefix + QString::number(i), type);
    return out;
}

CategoryWithChannels category(const QString& id, int count)
{
    QJsonArray channels;
    for (int i = 1; i <= count; ++i)
        channels.append(QJsonObject{{"id", id + QString::number(i)}, {"source_id", "s1"}, {"name", "T"}, {"type", "movie"},
                                    {"created_at", "2024-03-09T21:00:00Z"}});
    return CategoryWithChannels::fromJson(QJsonObject{{"id", id}, {"name", id.toUpper()}, {"type", "movie"}, {"display_order", 0}, {"channels", channels}});
}

WatchHistoryItem started(const QString& id, const QString& type)
{
    return WatchHistoryItem::fromJson(QJsonObject{{"channel", QJsonObject{{"id", id}, {"source_id", "s1"}, {"name", id}, {"type", type},
                                                                           {"created_at", "2024-03-09T21:00:00Z"}}},
                                                  {"progress_seconds", 600}, {"duration_seconds", 5400}, {"watched_at", "2024-03-10T21:00:00Z"}});
}

QStringList keys(const QList<CategoryListEntry>& entries)
{
    QStringList out;
    for (const CategoryListEntry& e : entries)
        out << e.key;
    return out;
}

}  // namespace

class TestCategoryListEntries : public QObject {
    Q_OBJECT

private slots:
    void theRowsAndTheirOrder_data()
    {
        QTest::addColumn<bool>("popular");
        QTest::addColumn<bool>("favorites");
        QTest::addColumn<bool>("toContinue");
        QTest::addColumn<bool>("recommended");
        QTest::addColumn<QStringList>("expected");
        const QStringList categories{"category:a", "category:c"};
        QTest::newRow("every row") << true << true << true << true
                                   << (QStringList{"popular", "favorites", "continueWatching", "recommended"} + categories);
        QTest::newRow("continue watching first") << false << false << true << true
                                                 << (QStringList{"continueWatching", "recommended"} + categories);
        QTest::newRow("then the categories") << false << false << true << false << (QStringList{"continueWatching"} + categories);
        QTest::newRow("categories alone") << false << false << false << false << categories;
    }
    void theRowsAndTheirOrder()
    {
        QFETCH(bool, popular);
        QFETCH(bool, favorites);
        QFETCH(bool, toContinue);
        QFETCH(bool, recommended);
        QFETCH(QStringList, expected);
        CategoryListInputs in;
        in.channelType = "movie";
        in.categories = {category("a", 3), category("b", 0), category("c", 1)};
        // Of another type only when "off": those never make a row of the Movies tab.
        in.popular = popular ? entryTitles("p", "movie", 3) : QList<Channel>();
        in.favorites = entryTitles("f", favorites ? "movie" : "series", 2);
        in.continueWatching = {started("w", toContinue ? "movie" : "series")};
        in.recommendations = recommended ? entryTitles("r", "movie", 2) : QList<Channel>();
        QCOMPARE(keys(categoryListEntries(in)), expected);
    }

    // The favourites and titles to continue of the tab's type only, in their order.
    void onlyTheTabsType()
    {
        CategoryListInputs in;
        in.channelType = "series";
        in.categories = {category("a", 1)};
        in.favorites = {entryTitle("f1", "movie"), entryTitle("f2", "series"), entryTitle("f3", "live"), entryTitle("f4", "series")};
        in.continueWatching = {started("w1", "series"), started("w2", "movie")};
        const QList<CategoryListEntry> entries = categoryListEntries(in);
        QCOMPARE(keys(entries), (QStringList{"favorites", "continueWatching", "category:a"}));
        QCOMPARE(entries[0].channels.size(), 2);
        QCOMPARE(entries[0].channels[1].id(), QStringLiteral("f4"));
        QCOMPARE(entries[1].items.size(), 1);
        QCOMPARE(entries[1].items[0].channel().id(), QStringLiteral("w1"));
        QVERIFY(entries[2].category.has_value());
    }

    // No category with titles: nothing, although popular titles and favourites exist.
    // A catalogue of a hundred thousand titles is held once: the rows, and what they hand to the
    // view, are handles to the catalogue's own records, never copies of them.
    void theCatalogueIsHeldOnce()
    {
        CategoryListInputs in;
        in.channelType = QStringLiteral("movie");
        in.categories = {category(QStringLiteral("a"), 3), category(QStringLiteral("b"), 2)};
        const QList<CategoryListEntry> entries = categoryListEntries(in);
        QCOMPARE(entries.size(), 2);
        for (int c = 0; c < 2; ++c) {
            const QList<Channel>& held = in.categories[c].channels();
            QVERIFY(entries[c].category);
            // As QML reads the row's titles.
            const QMetaObject& meta = CategoryWithChannels::staticMetaObject;
            const QVariantList shown = meta.property(meta.indexOfProperty("channels")).readOnGadget(&*entries[c].category).toList();
            QCOMPARE(shown.size(), held.size());
            for (int i = 0; i < held.size(); ++i) {
                QVERIFY(entries[c].category->channels()[i].sharesRecordWith(held[i]));
                QVERIFY(shown[i].value<Channel>().sharesRecordWith(held[i]));
            }
        }
    }

    void emptyCategoriesListNothing()
    {
        CategoryListInputs in;
        in.channelType = "movie";
        in.categories = {category("a", 0), category("b", 0)};
        in.popular = entryTitles("p", "movie", 3);
        in.favorites = entryTitles("f", "movie", 3);
        QVERIFY(categoryListEntries(in).isEmpty());
        in.categories.clear();
        QVERIFY(categoryListEntries(in).isEmpty());
    }
};

VELTO_CORE_TEST_MAIN(TestCategoryListEntries)
#include "tst_category_list_entries.moc"
