// The HTTP client against a server that misbehaves on purpose (support/HostileServer): bodies past
// their limit or without end, an endless stream, chunked replies cut short, damaged and bomb gzip
// bodies, a body and headers that drip, and a large JSON body. Each failure is the one named, the
// server sees the connection go, the process holds little more than the body's limit, and the
// event loop never stalls.
#include "base/JsonElements.h"
#include "net/BodyDecoding.h"
#include "net/HttpClient.h"
#include "support/HostileServer.h"
#include "support/HttpMetaTypes.h"
#include "support/LoopProbes.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::HostileServer;

namespace {

constexpr qint64 kMiB = 1 << 20;
// The client's limit on a body held whole: small, so a body past it is quickly past it.
constexpr qint64 kLimit = 16 * kMiB;
// What may sit in socket buffers and the transport's read-ahead besides the limit.
constexpr qint64 kSlack = 16 * kMiB;
// What a JSON reply's values may hold besides its text, in times its text: Qt's values of small
// objects take four to five times their text.
constexpr qint64 kJsonValuesBound = 7;
// How long the server may take to see a failed request's connection go.
constexpr int kGoneWithinMs = 3000;

// Runs the event loop until `done` holds or `bound` passes. Not QTest::qWaitFor, which sleeps
// between its passes and so reads a fast body slower than an application would.
bool waitUntil(const std::function<bool()>& done, Milliseconds bound)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(1ms);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= bound.count())
            loop.quit();
    });
    check.start();
    loop.exec();
    return done();
}

QString typeName(HttpException::Type type)
{
    switch (type) {
    case HttpException::Type::ConnectionTimeout:
        return QStringLiteral("ConnectionTimeout");
    case HttpException::Type::SendTimeout:
        return QStringLiteral("SendTimeout");
    case HttpException::Type::ReceiveTimeout:
        return QStringLiteral("ReceiveTimeout");
    case HttpException::Type::BadCertificate:
        return QStringLiteral("BadCertificate");
    case HttpException::Type::BadResponse:
        return QStringLiteral("BadResponse");
    case HttpException::Type::Cancel:
        return QStringLiteral("Cancel");
    case HttpException::Type::ConnectionError:
        return QStringLiteral("ConnectionError");
    case HttpException::Type::Unknown:
        return QStringLiteral("Unknown");
    }
    return QString();
}

QString describe(const HttpException& e)
{
    return QStringLiteral("%1 (cause %2): %3").arg(typeName(e.type())).arg(int(e.cause())).arg(e.transportMessage());
}

// What became of a request within its bound.
struct Outcome {
    std::optional<HttpResponse> response;
    std::optional<HttpException> failure;
    QString otherFailure;
    bool done = false;
    bool inTime = false;
    qint64 elapsedMs = 0;

    QString describe() const
    {
        if (!inTime)
            return QStringLiteral("did not end within its bound (%1 ms)").arg(elapsedMs);
        if (failure)
            return ::describe(*failure);
        if (response)
            return QStringLiteral("a reply with status %1 and %2 body bytes").arg(response->status).arg(response->body.size());
        return otherFailure;
    }
};

QCoro::Task<> fetchInto(HttpClient* client, HttpRequest request, std::shared_ptr<Outcome> outcome)
{
    try {
        outcome->response = co_await client->fetch(std::move(request));
    } catch (const HttpException& e) {
        outcome->failure = e;
    } catch (const std::exception& e) {
        outcome->otherFailure = QString::fromUtf8(e.what());
    }
    outcome->done = true;
}

// The request, given `bound` to end; past it, it is cancelled (and reported as not in time).
Outcome settle(HttpClient& client, HttpRequest request, Milliseconds bound)
{
    auto token = CancelToken::create();
    request.cancelToken = token;
    auto outcome = std::make_shared<Outcome>();
    QElapsedTimer clock;
    clock.start();
    auto running = fetchInto(&client, std::move(request), outcome);
    outcome->inTime = waitUntil([&] { return outcome->done; }, bound);
    outcome->elapsedMs = clock.elapsed();
    if (!outcome->inTime) {
        token->cancel();
        waitUntil([&] { return outcome->done; }, 5s);
    }
    return *outcome;
}

// A streamed body read as it comes.
struct Drained {
    qint64 bytes = 0;
    QByteArray head;  // the first bytes, for a look at what came
    std::optional<HttpException> failure;
    QString otherFailure;
    bool cleanEnd = false;
    bool done = false;
    qint64 elapsedMs = 0;

    QString describe() const
    {
        if (!done)
            return QStringLiteral("still open after %1 bytes and %2 ms").arg(bytes).arg(elapsedMs);
        if (failure)
            return QStringLiteral("%1 after %2 bytes").arg(::describe(*failure)).arg(bytes);
        if (cleanEnd)
            return QStringLiteral("a clean end after %1 bytes").arg(bytes);
        return otherFailure.isEmpty() ? QStringLiteral("stopped after %1 bytes").arg(bytes) : otherFailure;
    }
};

QCoro::Task<> drainInto(std::shared_ptr<HttpStream> stream, qint64 stopAfter, std::shared_ptr<Drained> drained)
{
    constexpr qsizetype kHeadBytes = 4096;
    try {
        while (auto chunk = co_await stream->next()) {
            drained->bytes += chunk->size();
            if (drained->head.size() < kHeadBytes)
                drained->head += chunk->left(kHeadBytes - drained->head.size());
            if (stopAfter > 0 && drained->bytes >= stopAfter) {
                drained->done = true;
                co_return;
            }
        }
        drained->cleanEnd = true;
    } catch (const HttpException& e) {
        drained->failure = e;
    } catch (const std::exception& e) {
        drained->otherFailure = QString::fromUtf8(e.what());
    }
    drained->done = true;
}

// Reads a stream to its end (or `stopAfter` bytes) within `bound`.
Drained drain(const std::shared_ptr<HttpStream>& stream, Milliseconds bound, qint64 stopAfter = 0)
{
    auto drained = std::make_shared<Drained>();
    QElapsedTimer clock;
    clock.start();
    auto running = drainInto(stream, stopAfter, drained);
    waitUntil([&] { return drained->done; }, bound);
    drained->elapsedMs = clock.elapsed();
    return *drained;
}

// The process's memory and the event loop while a request runs.
using Watch = velto::test::RequestWatch;

// The least rate of a body held whole, shortened so a drip fails in well under a second while a
// byte every 20 ms keeps the idle limit from firing. A client without the option holds no rate,
// and its drip runs into the case's bound.
template <class Options>
void shortenBodyRate(Options& options)
{
    if constexpr (requires(Options& o) { o.minimumBodyRate; }) {
        options.minimumBodyRate.bytes = 1024;
        options.minimumBodyRate.window = 300ms;
    }
}

// The sequence numbers of the whole events in `bytes` ("data: {"seq":N,...}" and a blank line).
QList<qint64> eventNumbers(const QByteArray& bytes)
{
    QList<qint64> numbers;
    qsizetype from = 0;
    for (qsizetype end; (end = bytes.indexOf("\n\n", from)) >= 0; from = end + 2) {
        const QByteArray event = bytes.mid(from, end - from);
        if (!event.startsWith("data: "))
            break;
        numbers << QJsonDocument::fromJson(event.mid(6)).object().value(QStringLiteral("seq")).toInteger(-1);
    }
    return numbers;
}

QList<qint64> upTo(qint64 count)
{
    QList<qint64> numbers;
    for (qint64 i = 0; i < count; ++i)
        numbers << i;
    return numbers;
}

QString cutText(qint64 bytes)
{
    return QStringLiteral("the connection closed before the reply ended, after %1 bytes").arg(bytes);
}

}  // namespace

class TestHttpHostile : public QObject {
    Q_OBJECT

    HostileServer m_server;
    int m_serial = 0;

    // As the backend makes its client, with a small body limit and short time-outs.
    HttpClientOptions options() const
    {
        HttpClientOptions o;
        o.baseUrl = QUrl(m_server.url());
        o.connectTimeout = 5s;
        o.receiveTimeout = 2s;
        o.bodyLimit = kLimit;
        o.headers.insert("Content-Type", "application/json");
        return o;
    }

    // A request the server knows again by its tag.
    HttpRequest request(const QString& path, std::vector<std::pair<QString, QString>> query, std::string& tag)
    {
        tag = "r" + std::to_string(++m_serial);
        HttpRequest r;
        r.path = path;
        r.query = std::move(query);
        r.query.emplace_back(QStringLiteral("tag"), QString::fromStdString(tag));
        return r;
    }

    bool serverSawTheConnectionGo(const std::string& tag, int withinMs = kGoneWithinMs)
    {
        return waitUntil(
            [&] {
                const auto e = m_server.exchange(tag);
                return e && e->clientGone;
            },
            Milliseconds(withinMs));
    }

    QString exchangeText(const std::string& tag) const
    {
        const auto e = m_server.exchange(tag);
        if (!e)
            return QStringLiteral("the server never saw the request");
        return QStringLiteral("the server wrote %1 body bytes, %2, %3")
            .arg(e->bodyBytesWritten)
            .arg(e->replyEnded ? QStringLiteral("the whole reply") : QStringLiteral("not the whole reply"))
            .arg(e->clientGone ? QStringLiteral("and saw the connection go") : QStringLiteral("and the connection is still open"));
    }

    // What is wrong with the outcome of a cut reply: none when it failed as a cut with the bytes
    // that came, and the server saw the connection go.
    QString cutProblem(const Outcome& outcome, ResponseType type, const std::string& tag, bool& cleanEnd)
    {
        if (!outcome.inTime)
            return outcome.describe();
        std::optional<HttpException> failure = outcome.failure;
        qint64 received = -1;
        if (type == ResponseType::Stream) {
            if (!outcome.response || !outcome.response->stream)
                return outcome.describe();
            const Drained drained = drain(outcome.response->stream, 5s);
            cleanEnd = drained.cleanEnd;
            if (!drained.failure)
                return drained.describe();
            failure = drained.failure;
            received = drained.bytes;
        } else if (!failure) {
            cleanEnd = true;
            return outcome.describe();
        }
        const auto sent = m_server.exchange(tag);
        if (!sent)
            return exchangeText(tag);
        if (received >= 0 && received != sent->bodyBytesWritten)
            return QStringLiteral("%1 bytes read of the %2 sent").arg(received).arg(sent->bodyBytesWritten);
        if (failure->type() != HttpException::Type::ConnectionError || failure->cause() != HttpException::Cause::Socket ||
            failure->transportMessage() != cutText(sent->bodyBytesWritten))
            return QStringLiteral("%1, after %2 bytes were sent").arg(describe(*failure)).arg(sent->bodyBytesWritten);
        if (!serverSawTheConnectionGo(tag))
            return exchangeText(tag);
        return {};
    }

private slots:
    void initTestCase()
    {
        // The transport's first request (its threads, its plugins) is no part of any case's figures.
        HttpClient client(options());
        std::string tag;
        const Outcome outcome = settle(client, request(QStringLiteral("/json"), {{QStringLiteral("bytes"), QStringLiteral("1000")}}, tag), 5s);
        QVERIFY2(outcome.inTime && outcome.response, qPrintable(outcome.describe()));
    }

    // A body held whole fails the moment it passes its limit: the server finds the connection gone
    // having written little more than the limit, and the process never held much more.
    void bodiesPastTheirLimitFailAsTheyPassIt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("framing");
        QTest::newRow("chunked") << "/flood" << "chunked";
        QTest::newRow("close-delimited") << "/flood" << "close";
        QTest::newRow("endless chunked") << "/endless" << "";
    }
    void bodiesPastTheirLimitFailAsTheyPassIt()
    {
        QFETCH(QString, path);
        QFETCH(QString, framing);
        HttpClient client(options());
        std::string tag;
        HttpRequest r = request(path, {{QStringLiteral("framing"), framing}}, tag);
        Watch watch;
        const Outcome outcome = settle(client, r, 15s);
        watch.stop();
        QVERIFY2(outcome.inTime && outcome.failure, qPrintable(outcome.describe()));
        QVERIFY(!outcome.failure->hasResponse());
        QCOMPARE(outcome.failure->transportMessage(), http::overLimitText(kLimit));
        QVERIFY2(serverSawTheConnectionGo(tag), qPrintable(exchangeText(tag)));
        QVERIFY2(m_server.exchange(tag)->bodyBytesWritten <= kLimit + kSlack, qPrintable(exchangeText(tag)));
        const QString broken = watch.brokenBounds(kLimit + kSlack);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // A reader that keeps up with an endless stream holds no more than the stream's buffer, and
    // closing the stream ends the transfer.
    void anEndlessStreamReadAsItComesStaysSmall()
    {
        constexpr qint64 kRead = 512 * kMiB;
        HttpClient client(options());
        std::string tag;
        HttpRequest r = request(QStringLiteral("/events"), {}, tag);
        r.responseType = ResponseType::Stream;
        Watch watch;
        const Outcome outcome = settle(client, r, 5s);
        QVERIFY2(outcome.inTime && outcome.response && outcome.response->stream, qPrintable(outcome.describe()));
        const Drained drained = drain(outcome.response->stream, 19s, kRead);
        outcome.response->stream->close();
        watch.stop();
        QVERIFY2(drained.done && drained.bytes >= kRead, qPrintable(drained.describe()));
        const QList<qint64> first = eventNumbers(drained.head);
        QVERIFY2(first.size() > 10 && first == upTo(first.size()), qPrintable(QString::fromLatin1(drained.head.left(200))));
        QVERIFY2(serverSawTheConnectionGo(tag), qPrintable(exchangeText(tag)));
        const QString broken = watch.brokenBounds(32 * kMiB);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // A chunked reply cut before its last chunk is never a clean end, whether the cut falls
    // between chunks or inside one: every try fails with the bytes that came, and a request's
    // body reaches the server once.
    void aCutChunkedReplyAlwaysFails_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<ResponseType>("type");
        QTest::addColumn<bool>("midChunk");
        QTest::newRow("GET, cut between chunks") << QByteArray("GET") << ResponseType::Bytes << false;
        QTest::newRow("GET, cut inside a chunk") << QByteArray("GET") << ResponseType::Bytes << true;
        QTest::newRow("POST, cut between chunks") << QByteArray("POST") << ResponseType::Json << false;
        QTest::newRow("POST, cut inside a chunk") << QByteArray("POST") << ResponseType::Json << true;
        QTest::newRow("stream, cut between events") << QByteArray("GET") << ResponseType::Stream << false;
        QTest::newRow("stream, cut inside an event") << QByteArray("GET") << ResponseType::Stream << true;
    }
    void aCutChunkedReplyAlwaysFails()
    {
        QFETCH(QByteArray, method);
        QFETCH(ResponseType, type);
        QFETCH(bool, midChunk);
        constexpr int kCuts = 40;
        HttpClient client(options());
        std::vector<std::pair<std::string, qint64>> uploads;  // each request's tag and its body's size
        QStringList problems;
        int cleanEnds = 0;
        Watch watch;
        for (int i = 0; i < kCuts; ++i) {
            std::string tag;
            HttpRequest r = request(QStringLiteral("/cut"),
                                    {{QStringLiteral("chunks"), QString::number(1 + i % 4)},
                                     {QStringLiteral("mid"), midChunk ? QStringLiteral("1") : QStringLiteral("0")},
                                     {QStringLiteral("type"), type == ResponseType::Stream ? QStringLiteral("events") : QString()}},
                                    tag);
            r.method = method;
            r.responseType = type;
            qint64 uploaded = 0;
            if (method == "POST") {
                const QJsonObject upload{{QStringLiteral("upload"), QString::fromStdString(tag)}};
                r.json = upload;
                uploaded = QJsonDocument(upload).toJson(QJsonDocument::Compact).size();
            }
            uploads.emplace_back(tag, uploaded);
            bool cleanEnd = false;
            const QString problem = cutProblem(settle(client, r, 5s), type, tag, cleanEnd);
            cleanEnds += cleanEnd ? 1 : 0;
            if (!problem.isEmpty())
                problems << QStringLiteral("cut %1: %2").arg(i + 1).arg(problem);
        }
        watch.stop();
        QVERIFY(waitUntil([&] { return m_server.idle(); }, 5s));
        QStringList resent;
        for (const auto& [tag, uploaded] : uploads) {
            const auto sent = m_server.tagged(tag);
            if (sent.size() != 1 || sent.front().requestBodyBytes != uploaded)
                resent << QStringLiteral("%1 went out %2 times").arg(QString::fromStdString(tag)).arg(sent.size());
        }
        // Every cut is looked at before any is reported, so the report tells how many went wrong.
        QVERIFY2(problems.isEmpty() && resent.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 cuts went wrong, %3 of them with a clean end, %4 sent again or not whole; %5")
                                .arg(problems.size())
                                .arg(kCuts)
                                .arg(cleanEnds)
                                .arg(resent.size())
                                .arg((problems.mid(0, 3) + resent.mid(0, 3)).join(QStringLiteral("; ")))));
        const QString broken = watch.brokenBounds(kLimit + kSlack);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // A 200 reply whose gzip body is damaged, cut short or inflates past the limit fails (never
    // a success with an empty body), inflated by the transport or on a worker.
    void damagedCompressedBodiesFail_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("framing");
        QTest::addColumn<bool>("offThread");
        QTest::addColumn<QString>("message");  // what the failure's message holds
        QTest::addColumn<bool>("whole");       // the message is all of it
        for (const bool offThread : {false, true}) {
            for (const QString framing : {QStringLiteral("length"), QStringLiteral("chunked")}) {
                const QString at = QStringLiteral(", %1%2").arg(framing, offThread ? QStringLiteral(", on a worker") : QString());
                QTest::addRow("damaged%s", qPrintable(at)) << "damaged" << framing << offThread << "compressed body is damaged" << false;
                QTest::addRow("truncated%s", qPrintable(at)) << "truncated" << framing << offThread << "ends early" << false;
                QTest::addRow("bomb%s", qPrintable(at)) << "bomb" << framing << offThread << http::overLimitText(kLimit) << true;
            }
        }
    }
    void damagedCompressedBodiesFail()
    {
        QFETCH(QString, kind);
        QFETCH(QString, framing);
        QFETCH(bool, offThread);
        QFETCH(QString, message);
        QFETCH(bool, whole);
        HttpClient client(options());
        std::string tag;
        HttpRequest r = request(QStringLiteral("/gzip"), {{QStringLiteral("kind"), kind}, {QStringLiteral("framing"), framing}}, tag);
        r.decodeOffThread = offThread;
        Watch watch;
        const Outcome outcome = settle(client, r, 10s);
        watch.stop();
        QVERIFY2(outcome.inTime && outcome.failure, qPrintable(outcome.describe()));
        if (whole)
            QCOMPARE(outcome.failure->transportMessage(), message);
        else
            QVERIFY2(outcome.failure->transportMessage().contains(message), qPrintable(describe(*outcome.failure)));
        QVERIFY2(serverSawTheConnectionGo(tag), qPrintable(exchangeText(tag)));
        const QString broken = watch.brokenBounds(kLimit + kSlack);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // A body that drips (a byte every 20 ms, so the idle limit never fires) fails on the least
    // rate a body must keep.
    void aDrippingBodyFailsOnItsRate()
    {
        HttpClientOptions o = options();
        shortenBodyRate(o);
        HttpClient client(o);
        std::string tag;
        HttpRequest r = request(QStringLiteral("/drip"), {{QStringLiteral("every"), QStringLiteral("20")}}, tag);
        r.responseType = ResponseType::Bytes;
        Watch watch;
        const Outcome outcome = settle(client, r, 4s);
        watch.stop();
        QVERIFY2(outcome.inTime && outcome.failure, qPrintable(outcome.describe()));
        QCOMPARE(outcome.failure->type(), HttpException::Type::ReceiveTimeout);
        // The figures are the floor's own, and the texts shown and logged say it was the rate.
        const QString slow = QStringLiteral("the reply's body came slower than 1 KiB in 300 ms");
        QCOMPARE(outcome.failure->transportMessage(), slow);
        QVERIFY2(outcome.failure->message().endsWith(QStringLiteral(" timed out: ") + slow), qPrintable(outcome.failure->message()));
        QCOMPARE(outcome.failure->shownMessage(), QStringLiteral("The reply timed out: ") + slow);
        QVERIFY2(serverSawTheConnectionGo(tag), qPrintable(exchangeText(tag)));
        const QString broken = watch.brokenBounds(kLimit + kSlack);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // A body that keeps above the rate (200 bytes every 20 ms) but would take minutes to end
    // fails at its receive limit, counted from the request's going out, whatever its framing.
    void aFastDripEndsAtTheReceiveLimit_data()
    {
        QTest::addColumn<ResponseType>("type");
        QTest::newRow("bytes") << ResponseType::Bytes;
        QTest::newRow("JSON") << ResponseType::Json;
    }
    void aFastDripEndsAtTheReceiveLimit()
    {
        QFETCH(ResponseType, type);
        constexpr auto kReceiveLimit = 1500ms;
        HttpClientOptions o = options();
        shortenBodyRate(o);
        HttpClient client(o);
        std::string tag;
        HttpRequest r = request(QStringLiteral("/drip"),
                                {{QStringLiteral("every"), QStringLiteral("20")},
                                 {QStringLiteral("piece"), QStringLiteral("200")},
                                 {QStringLiteral("bytes"), QString::number(10 * kMiB)}},
                                tag);
        r.responseType = type;
        r.receiveTimeout = kReceiveLimit;
        Watch watch;
        const Outcome outcome = settle(client, r, 6s);
        watch.stop();
        QVERIFY2(outcome.inTime && outcome.failure, qPrintable(outcome.describe()));
        QCOMPARE(outcome.failure->type(), HttpException::Type::ReceiveTimeout);
        QCOMPARE(outcome.failure->transportMessage(), QStringLiteral("the reply did not end within 1500 ms"));
        QCOMPARE(outcome.failure->shownMessage(), QStringLiteral("The reply timed out: the reply did not end within 1500 ms"));
        QVERIFY2(outcome.elapsedMs >= kReceiveLimit.count(), qPrintable(QStringLiteral("failed after %1 ms").arg(outcome.elapsedMs)));
        // It came on steadily up to the end: neither the idle limit nor the rate stopped it.
        const qint64 sent = m_server.exchange(tag)->bodyBytesWritten;
        QVERIFY2(sent >= 10 * 1024, qPrintable(exchangeText(tag)));
        QVERIFY2(serverSawTheConnectionGo(tag), qPrintable(exchangeText(tag)));
        const QString broken = watch.brokenBounds(kSlack);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // A stream is held to its idle limit only: events that come slower than a body's least rate,
    // for longer than its receive limit, keep it open, and each one arrives.
    void aSlowStreamIsNotHeldToTheBodyRate()
    {
        constexpr int kEvents = 15;
        HttpClientOptions o = options();
        shortenBodyRate(o);
        HttpClient client(o);
        std::string tag;
        HttpRequest r = request(QStringLiteral("/drip-events"),
                                {{QStringLiteral("every"), QStringLiteral("100")}, {QStringLiteral("count"), QString::number(kEvents)}}, tag);
        r.responseType = ResponseType::Stream;
        r.receiveTimeout = 1s;
        Watch watch;
        const Outcome outcome = settle(client, r, 5s);
        QVERIFY2(outcome.inTime && outcome.response && outcome.response->stream, qPrintable(outcome.describe()));
        const Drained drained = drain(outcome.response->stream, 5s);
        watch.stop();
        QVERIFY2(drained.cleanEnd, qPrintable(drained.describe()));
        QCOMPARE(eventNumbers(drained.head), upTo(kEvents));
        QVERIFY2(drained.elapsedMs >= (kEvents - 1) * 100, qPrintable(QString::number(drained.elapsedMs)));
        const QString broken = watch.brokenBounds(kLimit + kSlack);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // Headers that never end are held to the request's receive limit.
    void headersThatNeverEndTimeOut()
    {
        HttpClient client(options());
        std::string tag;
        HttpRequest r = request(QStringLiteral("/slow-headers"), {{QStringLiteral("every"), QStringLiteral("20")}}, tag);
        r.receiveTimeout = 1s;
        Watch watch;
        const Outcome outcome = settle(client, r, 6s);
        watch.stop();
        QVERIFY2(outcome.inTime && outcome.failure, qPrintable(outcome.describe()));
        QVERIFY2(outcome.failure->type() == HttpException::Type::ReceiveTimeout, qPrintable(describe(*outcome.failure)));
        QVERIFY2(outcome.elapsedMs <= 3000, qPrintable(QStringLiteral("failed after %1 ms").arg(outcome.elapsedMs)));
        QVERIFY2(serverSawTheConnectionGo(tag), qPrintable(exchangeText(tag)));
        const QString broken = watch.brokenBounds(kLimit + kSlack);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // A JSON reply of 64 MiB whose request asks nothing of where it is read is parsed on a worker:
    // the event loop never stalls, and the process holds the body and the values read of it.
    void aLargeJsonReplyIsParsedOffTheEventLoop_data()
    {
        QTest::addColumn<QString>("framing");
        QTest::addColumn<QString>("wrap");
        QTest::newRow("a list, with a length") << "length" << "";
        QTest::newRow("a list, chunked") << "chunked" << "";
        QTest::newRow("an object holding the list") << "length" << "items";
    }
    void aLargeJsonReplyIsParsedOffTheEventLoop()
    {
        QFETCH(QString, framing);
        QFETCH(QString, wrap);
        constexpr qint64 kBody = 64 * kMiB;
        HttpClient client(options());
        std::string tag;
        HttpRequest r = request(QStringLiteral("/json"),
                                {{QStringLiteral("bytes"), QString::number(kBody)}, {QStringLiteral("framing"), framing}, {QStringLiteral("wrap"), wrap}}, tag);
        r.bodyLimit = 128 * kMiB;
        QVERIFY(!r.decodeOffThread && r.responseType == ResponseType::Json);
        Watch watch;
        Outcome outcome = settle(client, r, 60s);
        watch.stop();
        QVERIFY2(outcome.inTime && outcome.response, qPrintable(outcome.describe()));
        const QJsonArray items = wrap.isEmpty() ? outcome.response->json.toArray() : outcome.response->json.toObject().value(wrap).toArray();
        QCOMPARE(qint64(items.size()), HostileServer::jsonItemCount(kBody));
        QCOMPARE(items.first().toObject().value(QStringLiteral("id")).toInteger(), 0);
        QCOMPARE(items.last().toObject().value(QStringLiteral("id")).toInteger(), HostileServer::jsonItemCount(kBody) - 1);
        const QString broken = watch.brokenBounds(kJsonValuesBound * kBody);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // Bytes that a caller reads as JSON itself (a provider's reply, a stored reply served again)
    // keep the same rule: the large ones are parsed on a worker; what is not JSON says so.
    void aLargeBodyReadAsJsonByItsCallerIsParsedOffTheEventLoop()
    {
        constexpr qint64 kBody = 64 * kMiB;
        HttpClient client(options());
        std::string tag;
        HttpRequest r = request(QStringLiteral("/json"), {{QStringLiteral("bytes"), QString::number(kBody)}}, tag);
        r.bodyLimit = 128 * kMiB;
        r.responseType = ResponseType::Bytes;
        Outcome outcome = settle(client, r, 60s);
        QVERIFY2(outcome.inTime && outcome.response, qPrintable(outcome.describe()));
        QByteArray body = std::move(outcome.response->body);
        outcome = Outcome();
        QByteArray damaged = body;
        damaged.truncate(damaged.size() / 2);

        Watch watch;
        std::optional<http::DecodedBody> read;
        std::optional<http::DecodedBody> readDamaged;
        auto reading = [](QByteArray bytes, std::optional<http::DecodedBody>& into) -> QCoro::Task<> {
            into = co_await readJsonBody(std::move(bytes), http::JsonReading::Strict);
        };
        auto whole = reading(std::move(body), read);
        auto broken = reading(std::move(damaged), readDamaged);
        QVERIFY(waitUntil([&] { return read && readDamaged; }, 60s));
        watch.stop();
        QVERIFY2(read->error.isEmpty(), qPrintable(read->error));
        QCOMPARE(qint64(read->json.toArray().size()), HostileServer::jsonItemCount(kBody));
        QCOMPARE(read->body.size(), kBody);
        QVERIFY2(readDamaged->error.startsWith(QLatin1String("the reply is not valid JSON")), qPrintable(readDamaged->error));
        const QString bounds = watch.brokenBounds(2 * kJsonValuesBound * kBody);
        QVERIFY2(bounds.isEmpty(), qPrintable(bounds));
    }

    // A large JSON body within its limit arrives and is read, holding at most three times its
    // size, without stalling the event loop.
    void aLargeJsonBodyArrives_data()
    {
        QTest::addColumn<QString>("framing");
        QTest::newRow("with a length") << "length";
        QTest::newRow("chunked") << "chunked";
    }
    // A large reply is read element by element from its bytes, on a worker: the body once, and
    // never a Qt document of it (four to five times its text for such small objects).
    void aLargeJsonBodyArrives()
    {
        QFETCH(QString, framing);
        constexpr qint64 kBody = 100 * kMiB;
        HttpClient client(options());
        std::string tag;
        HttpRequest r = request(QStringLiteral("/json"), {{QStringLiteral("bytes"), QString::number(kBody)}, {QStringLiteral("framing"), framing}}, tag);
        r.bodyLimit = 128 * kMiB;
        r.responseType = ResponseType::Bytes;
        Watch watch;
        Outcome outcome = settle(client, r, 30s);
        QVERIFY2(outcome.inTime && outcome.response, qPrintable(outcome.describe()));
        QCOMPARE(outcome.response->status, 200);
        QList<qint64> ids;
        QFuture<void> read = QtConcurrent::run([&ids, body = std::move(outcome.response->body)]() mutable {
            json_elements::forEachElement(body, nullptr, "item", [&](const QJsonObject& item) { ids.append(JsonReader(item, "item").requiredInt("id")); });
        });
        QVERIFY(QTest::qWaitFor([&] { return read.isFinished(); }, 30000));
        watch.stop();
        read.waitForFinished();
        QCOMPARE(qint64(ids.size()), HostileServer::jsonItemCount(kBody));
        QCOMPARE(ids.last(), HostileServer::jsonItemCount(kBody) - 1);
        const QString broken = watch.brokenBounds(3 * kBody);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }
};

VELTO_CORE_TEST_MAIN(TestHttpHostile)
#include "tst_http_hostile.moc"
