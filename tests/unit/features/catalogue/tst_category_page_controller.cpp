// The category page's local sorts: the backend's order by name, the best rated and the latest
// first, titles without a rating or a year after every title with one, equal keys in order.
#include "features/catalogue/CategoryPageController.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTest>

using namespace velto;

namespace {

// A null rating or year leaves its key out of the JSON altogether, so the channel is read as one
// that has no such value, not as one with zero.
Channel title(const QString& id, const QJsonValue& rating, const QJsonValue& year)
{
    QJsonObject json{{"id", id},         {"source_id", "s"}, {"name", id}, {"stream_url", "http://media.example/" + id},
                     {"type", "movie"}, {"created_at", "2026-11-01T10:00:00Z"}};
    if (!rating.isNull())
        json.insert("tmdb_rating", rating);
    if (!year.isNull())
        json.insert("tmdb_year", year);
    return Channel::fromJson(json);
}

QStringList pageIds(const QList<Channel>& channels)
{
    QStringList ids;
    for (const Channel& c : channels)
        ids << c.id();
    return ids;
}

}  // namespace

class TestCategoryPageController : public QObject {
    Q_OBJECT

private slots:
    void sorts_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("name keeps the backend's order") << int(CategorySort::Name) << QStringList{"a", "b", "c", "d", "e"};
        // c leads with 8.9. a and e both have 7.5 and keep their loaded order, and b and d, which
        // have no rating, follow in theirs.
        QTest::newRow("rating, the unrated last") << int(CategorySort::Rating) << QStringList{"c", "a", "e", "b", "d"};
        // d is from 2024, b from 2019 and a from 2001; c and e have no year and come last in
        // loaded order.
        QTest::newRow("year, those without one last") << int(CategorySort::Year) << QStringList{"d", "b", "a", "c", "e"};
    }
    void sorts()
    {
        // The sort travels through the data table as an int and is cast back to the enum for the
        // call.
        QFETCH(int, sort);
        QFETCH(QStringList, order);
        const QList<Channel> loaded{title("a", 7.5, 2001), title("b", QJsonValue(), 2019), title("c", 8.9, QJsonValue()),
                                    title("d", QJsonValue(), 2024), title("e", 7.5, QJsonValue())};
        QCOMPARE(pageIds(sortCategoryChannels(loaded, CategorySort(sort))), order);
    }
};

VELTO_CORE_TEST_MAIN(TestCategoryPageController)
#include "tst_category_page_controller.moc"
