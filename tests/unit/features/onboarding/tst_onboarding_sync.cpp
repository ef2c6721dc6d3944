// The first synchronisation of onboarding after its upload started, against a real HTTP server
// standing in for the backend: "result" refreshes the sources, "error" deletes the source and
// refreshes them, a "progress", a stream that ends silently or breaks changes nothing; blocks
// without data are skipped, blocks and characters split between chunks are read whole, data the
// onboarding does not read (not JSON, not an object, ill-formed UTF-8) ends nothing, nothing is read
// after the deciding event; and the tags each outcome refreshes.
#include "features/onboarding/OnboardingSync.h"
#include "features/profiles/AccountSources.h"
#include "features/sources/SourceProviders.h"
#include "net/HttpClient.h"
#include "records/Source.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"

#include <QTest>
#include <atomic>

using namespace velto;
using velto::test::await;
using velto::test::TestHttpServer;
using velto::test::waitUntil;

namespace {

QCoro::Task<SourceList> countedSources(std::shared_ptr<int> count)
{
    ++*count;
    co_return SourceList();
}

QCoro::Task<bool> countedHas(std::shared_ptr<int> count)
{
    ++*count;
    co_return true;
}

// A chunk the stand-in sends as given, among the names of the blocks it makes.
QString raw(const QByteArray& chunk)
{
    return QStringLiteral("raw:") + QString::fromLatin1(chunk.toHex());
}

}  // namespace

class TestOnboardingSync : public QObject {
    Q_OBJECT
    TestHttpServer m_server;
    std::atomic<int> m_chunksSent{0};
    std::atomic<int> m_streamsEnded{0};

private slots:
    void initTestCase()
    {
        auto& s = m_server.server();
        // /events: the body is the blocks given in the query "blocks" (names separated by commas),
        // sent one chunk each; "cut" drops the connection, "raw:" + hex sends those bytes instead.
        s.Get("/api/events", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string blocks = req.get_param_value("blocks");
            auto names = std::make_shared<std::vector<std::string>>();
            for (std::size_t start = 0; start <= blocks.size();) {
                const auto comma = blocks.find(',', start);
                names->push_back(blocks.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            res.set_header("Content-Type", "text/event-stream");
            res.set_chunked_content_provider("text/event-stream", [this, names](size_t, httplib::DataSink& sink) {
                const auto send = [&] {
                    for (const std::string& name : *names) {
                        if (name == "cut")
                            return false;
                        const std::string block = name.rfind("raw:", 0) == 0
                                                      ? QByteArray::fromHex(QByteArray::fromStdString(name.substr(4))).toStdString()
                                                      : "event: " + name + "\ndata: {\"phase\":\"parsing\"}\n\n";
                        if (!sink.write(block.data(), block.size()))
                            return false;
                        ++m_chunksSent;
                        std::this_thread::sleep_for(std::chrono::milliseconds(30));
                    }
                    sink.done();
                    return true;
                };
                const bool sent = send();
                ++m_streamsEnded;
                return sent;
            });
        });
        s.Delete(R"(/api/users/me/sources/([^/]+))", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"ok\":true}", "application/json");
        });
        m_server.start();
    }

    void whatTheEventsDo_data()
    {
        QTest::addColumn<QString>("blocks");
        QTest::addColumn<bool>("refreshed");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("result") << "progress,progress,result" << true << false;
        QTest::newRow("error") << "progress,error" << true << true;
        QTest::newRow("progress only, then the end") << "progress,progress" << false << false;
        QTest::newRow("other events") << "hello,done" << false << false;
        QTest::newRow("a cut stream") << "progress,cut" << false << false;
        QTest::newRow("a result without data is skipped") << raw("event: result\n\n") + ",progress" << false << false;
        QTest::newRow("an error without data is skipped") << raw("event: error\n\n") + ",result" << true << false;
        QTest::newRow("a result split between chunks")
            << raw("event: res") + QLatin1Char(',') + raw("ult\ndata: {}\n") + QLatin1Char(',') + raw("\n") << true << false;
        // "é" is C3 A9; the decoder keeps the half it got for the next chunk.
        QTest::newRow("a character split between chunks")
            << raw("event: progress\ndata: {\"phase\":\"cat\xC3") + QLatin1Char(',') + raw("\xA9gories\"}\n\n") + ",error" << true << true;
        QTest::newRow("data the onboarding does not read")
            << raw("event: progress\ndata: {'phase':\n\n") + QLatin1Char(',') + raw("event: ping\ndata: [1]\n\n") + QLatin1Char(',') +
                   raw("event: progress\ndata: {\"phase\":\"\xFF\"}\n\n") + ",result"
            << true << false;
    }
    void whatTheEventsDo()
    {
        QFETCH(QString, blocks);
        QFETCH(bool, refreshed);
        QFETCH(bool, deleted);
        auto sourcesBuilt = std::make_shared<int>(0);
        auto hasBuilt = std::make_shared<int>(0);
        Container container({Override::with(sourcesProvider, [sourcesBuilt](Ref) { return countedSources(sourcesBuilt); }),
                             Override::with(hasSourcesProvider, [hasBuilt](Ref) { return countedHas(hasBuilt); })});
        await(container.future(sourcesProvider));
        await(container.future(hasSourcesProvider));
        m_server.clearLog();

        HttpClientOptions options;
        options.baseUrl = QUrl(m_server.url(QStringLiteral("/api")));
        auto client = std::make_shared<HttpClient>(options);
        HttpRequest request;
        request.path = QStringLiteral("/events");
        request.query = {{QStringLiteral("blocks"), blocks}};
        request.responseType = ResponseType::Stream;
        const HttpResponse reply = await(client->fetch(request));
        await(followFirstSync(client, QStringLiteral("src 1"), QPointer<Container>(&container), reply));

        await(container.future(sourcesProvider));
        await(container.future(hasSourcesProvider));
        QCOMPARE(*sourcesBuilt, refreshed ? 2 : 1);
        QCOMPARE(*hasBuilt, refreshed ? 2 : 1);
        bool sawDelete = false;
        for (const auto& entry : m_server.log()) {
            if (entry.method == "DELETE") {
                QCOMPARE(entry.path, std::string("/api/users/me/sources/src 1"));  // the id as one segment
                sawDelete = true;
            }
        }
        QCOMPARE(sawDelete, deleted);
    }

    // The providers a result and a failure refreshed when they were listed by name: every one of
    // them that is built carries one of the tags they refresh now.
    void theTagsCoverTheProvidersRefreshedBefore_data()
    {
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("result") << true
                                << QStringList{"sourcesProvider", "userSourcesProvider", "hasSourcesProvider", "favoritesListProvider",
                                               "watchHistoryProvider", "continueWatchingProvider", "recentlyAddedMoviesProvider",
                                               "recentlyAddedSeriesProvider", "popularMoviesProvider", "popularSeriesProvider",
                                               "recommendationsProvider", "catalogueProvider", "moviesCatalogueProvider",
                                               "seriesCatalogueProvider", "liveCatalogueProvider"};
        QTest::newRow("failure") << false << QStringList{"userSourcesProvider", "hasSourcesProvider", "sourcesProvider"};
    }
    void theTagsCoverTheProvidersRefreshedBefore()
    {
        QFETCH(bool, result);
        QFETCH(QStringList, names);
        const QStringList tagged = taggedNames(result ? onboardingResultInvalidations() : onboardingFailureInvalidations());
        int built = 0;
        for (const QString& name : names) {
            if (!ProviderBase::find(name) && !FamilyBase::find(name))
                continue;  // not built yet
            ++built;
            QVERIFY2(tagged.contains(name), qPrintable(name));
        }
        QVERIFY(built > 0);
    }

    void nothingIsReadAfterTheResult()
    {
        Container container;
        HttpClientOptions options;
        options.baseUrl = QUrl(m_server.url(QStringLiteral("/api")));
        auto client = std::make_shared<HttpClient>(options);
        HttpRequest request;
        request.path = QStringLiteral("/events");
        QString many = QStringLiteral("result");
        for (int i = 0; i < 100; ++i)
            many += QStringLiteral(",progress");
        request.query = {{QStringLiteral("blocks"), many}};
        request.responseType = ResponseType::Stream;
        m_chunksSent = 0;
        const int ended = m_streamsEnded;
        const HttpResponse reply = await(client->fetch(request));
        await(followFirstSync(client, QStringLiteral("s"), QPointer<Container>(&container), reply));
        // The server stops once its writes find the connection gone.
        QVERIFY(velto::test::waitUntil([&] { return m_streamsEnded > ended; }, 20000));
        // The reader closed the stream at once: the server could not send the hundred blocks.
        QVERIFY2(m_chunksSent < 50, qPrintable(QString::number(m_chunksSent)));
    }
};

VELTO_CORE_TEST_MAIN(TestOnboardingSync)
#include "tst_onboarding_sync.moc"
