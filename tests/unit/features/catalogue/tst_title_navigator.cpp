// What the hosts of cards open: a live channel in the live player over the live titles of its
// row (the plain player when it is the only one), any other title on its detail page with its id
// as one path segment; the category page with its name and type; the list pages.
#include "features/catalogue/TitleNavigator.h"
#include "nav/LiveTvState.h"
#include "nav/Router.h"
#include "support/AppHarness.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTest>

using namespace velto;

namespace {

// Calls a TitleNavigator and reads from the router which page each call opened and with which
// arguments. Each test gets its own harness, which owns the router, the container and the
// navigator; the plain pointers kept beside it are valid only until cleanup() resets it. Live
// titles are also checked through liveTvStateProvider, where the player finds its channels.
Channel title(const QString& id, const QString& type)
{
    return Channel::fromJson(QJsonObject{{"id", id}, {"source_id", "s1"}, {"name", "Title " + id}, {"type", type},
                                         {"stream_url", "http://tv.example/" + id}, {"created_at", "2024-03-09T21:00:00Z"}});
}

// Wraps each Channel in a QVariant, the list form in which openTitle() takes a row.
QVariant row(const QList<Channel>& channels)
{
    QVariantList list;
    for (const Channel& c : channels)
        list << QVariant::fromValue(c);
    return list;
}

}  // namespace

class TestTitleNavigator : public QObject {
    Q_OBJECT

    std::unique_ptr<velto::test::ElementHarness> m_harness;
    Router* m_router = nullptr;
    Container* m_container = nullptr;
    TitleNavigator* m_navigator = nullptr;

    // The path as requested, with its percent escapes; the arguments carry the same id unescaped.
    QString location() const { return m_router->current()->request().path; }

private slots:
    void init()
    {
        m_harness = std::make_unique<velto::test::ElementHarness>("TitleNavigator");
        m_router = &m_harness->router();
        m_container = &m_harness->container();
        m_navigator = m_harness->as<TitleNavigator>();
        // Null when the element couldn't be created as a TitleNavigator; the harness's error text
        // then explains why.
        QVERIFY2(m_navigator, qPrintable(m_harness->error()));
    }
    void cleanup() { m_harness.reset(); }

    void aLiveChannelZapsThroughTheRowsLiveTitles()
    {
        const QList<Channel> mixed{title("m1", "movie"), title("l1", "live"), title("l2", "live"), title("m2", "movie"), title("l3", "live")};
        m_navigator->openTitle(mixed[2], row(mixed));
        QCOMPARE(m_router->path(), QStringLiteral("/live-tv"));
        const LiveTvState state = m_container->read(liveTvStateProvider);
        QCOMPARE(state.channels().size(), 3);
        QCOMPARE(state.channels()[2].id(), QStringLiteral("l3"));
        // The index counts live titles only: l2 is at 2 in the mixed row but at 1 among l1, l2 and
        // l3.
        QCOMPARE(state.currentIndex(), 1);
    }
    void aLoneLiveChannelPlaysInThePlainPlayer()
    {
        // The row has two titles, but one live one, so there is nothing to zap to.
        const QList<Channel> mixed{title("m1", "movie"), title("l1", "live")};
        m_navigator->openTitle(mixed[1], row(mixed));
        QCOMPARE(m_router->path(), QStringLiteral("/player"));
        QCOMPARE(m_router->current()->args().value(QStringLiteral("isLive")).toBool(), true);
        QCOMPARE(m_router->current()->args().value(QStringLiteral("title")).toString(), QStringLiteral("Title l1"));
    }
    void otherTitlesOpenTheirPage()
    {
        // Left unescaped, the slash would split the id into two segments and the question mark
        // would begin a query. No row is needed for a title that isn't live.
        m_navigator->openTitle(title("a/b?c", "series"), QVariant());
        QCOMPARE(location(), QStringLiteral("/channel/a%2Fb%3Fc"));
        QCOMPARE(m_router->current()->args().value(QStringLiteral("id")).toString(), QStringLiteral("a/b?c"));
    }
    void seeAllPages()
    {
        m_navigator->openCategory(QStringLiteral("c 1"), QStringLiteral("Action"), QStringLiteral("movie"));
        QCOMPARE(location(), QStringLiteral("/category/c%201"));
        QCOMPARE(m_router->current()->args().value(QStringLiteral("name")).toString(), QStringLiteral("Action"));
        QCOMPARE(m_router->current()->args().value(QStringLiteral("type")).toString(), QStringLiteral("movie"));
        m_navigator->openList(QStringLiteral("l/1"));
        QCOMPARE(m_router->current()->args().value(QStringLiteral("listId")).toString(), QStringLiteral("l/1"));
        // openList() is given just the id, so the page starts with a general title.
        QCOMPARE(m_router->current()->args().value(QStringLiteral("title")).toString(), QStringLiteral("List"));
        m_navigator->openLists();
        QCOMPARE(m_router->path(), QStringLiteral("/lists"));
    }
};

VELTO_TEST_MAIN(TestTitleNavigator)
#include "tst_title_navigator.moc"
