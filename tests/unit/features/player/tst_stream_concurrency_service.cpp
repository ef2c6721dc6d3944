// The stream registry's client against the stand-in backend, with a shortened heartbeat: what a
// start sends, how every reply reads, the heartbeat's timing and resilience, the stop, and the
// tokens that keep pages from ending each other's registrations.
#include "base/JsonReader.h"
#include "features/player/PlaybackTimings.h"
#include "features/player/StreamConcurrencyService.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::memoryStorage;
using velto::test::waitUntil;

namespace {

// Heartbeat period that init() passes to the service through playbackTimingsProvider. The timing
// tests check elapsed time against multiples of it less 20 ms of tolerance: five beats take at
// least 5 * 150 - 20 = 730 ms.
constexpr int kHeartbeatMs = 150;
// Longest time a start holds back for an earlier stop. The rows of aStartWaitsForTheStopBeforeIt
// are built around it: a stop of 200 ms has to end within it and one of 2000 ms has to outlast it,
// so a new value must stay between those two.
constexpr int kStopWaitMs = 400;

}  // namespace

// The result column of everyReplyReads stores this type in a QVariant, which needs it declared to
// the meta-type system. The macro specializes a Qt template, so it has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(StreamStartResult)

class TestStreamConcurrencyService : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    QTemporaryDir m_dir;
    std::unique_ptr<Container> m_container;
    QString m_profileId;
    QString m_access;
    QString m_deviceId;
    // Grows over the whole run, data rows included, because all tests share one backend: each
    // init() signs in under an address not used before.
    int m_users = 0;

    // Read from the container instead of being built here, so the service runs with the address,
    // timings and storage that init() overrides, and is disposed along with the container.
    std::shared_ptr<StreamConcurrencyService> service() { return m_container->read(streamConcurrencyProvider); }
    StreamStartResult start(StreamConcurrencyService& s, StreamConcurrencyService::Token token, std::optional<QString> channel = {},
                            std::optional<QString> source = {})
    {
        // Blocks until the start has finished, with its reply read. A test that has to act while a
        // start is still on its way calls startStream itself and keeps the task. "Desk" is the
        // device name that the start body test expects.
        return await(s.startStream(token, channel, QStringLiteral("Desk"), m_profileId, source));
    }
    std::vector<StandinBackend::Request> requestsTo(const QString& path) { return m_backend.requests(path); }
    // Asks the backend, not the service, so the tests compare what the registry holds with what
    // the client believes. A control reply without the list also counts as 0.
    int sessions() { return m_backend.control("GET", QStringLiteral("/__control/streams")).toObject().value(QStringLiteral("sessions")).toArray().size(); }
    // Makes the backend answer a path with a canned status and body. The method follows from the
    // path: DELETE for the stop, POST for the start and the heartbeat. Passing 1 for times limits
    // the fault to one request, as the heartbeat test does for its first beat.
    void reply(const QString& path, int status, const QByteArray& body, int times = -1)
    {
        QJsonObject fault{{"method", path == QLatin1String(api::kStreamStop) ? "DELETE" : "POST"}, {"path", path}, {"status", status}, {"times", times}};
        // An empty body is left out of the fault altogether. Anything else goes in as an object
        // or, failing that, as a list, which is how the "[1,2]" and "[]" rows get through. Text
        // that doesn't parse would arrive as an empty list.
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        if (!body.isEmpty())
            fault.insert(QStringLiteral("body"), doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
        m_backend.addFault(fault);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<StreamStartResult>();
        QVERIFY(m_backend.start());
    }
    void init()
    {
        const QString prefs = m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        const auto storage = memoryStorage(prefs);
        // The sign-in is handed the same storage that the container gets below, so the service
        // finds the account's tokens there and its requests carry a Bearer header.
        const auto account = m_backend.signInNewAccount(QStringLiteral("streams%1@example.com").arg(++m_users), *storage);
        m_access = account.access;
        m_profileId = account.profileId;
        QVERIFY(!m_profileId.isEmpty());
        // Created before the service exists. The storage then already holds the id, and the tests
        // can compare the start and heartbeat bodies with it.
        m_deviceId = await(storage->getOrCreateDeviceId());
        PlaybackTimings timings;
        timings.heartbeat = std::chrono::milliseconds(kHeartbeatMs);
        timings.stopWait = std::chrono::milliseconds(kStopWaitMs);
        m_container = std::make_unique<Container>(std::vector{Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())),
                                                              Override::value(playbackTimingsProvider, timings),
                                                              Override::value(tokenStorageProvider, storage)});
        // Sessions, faults and recorded requests outlive a test because the backend does. They are
        // cleared after the sign-in so that its requests don't show up in the counts, and a fault
        // the previous test left unused can't hit this one.
        m_backend.control("DELETE", QStringLiteral("/__control/streams"));
        m_backend.clearFaults();
        m_backend.clearRequests();
    }
    void cleanup()
    {
        // A registration left over ends here, not in the middle of the next test.
        if (m_container) {
            // The test's own token is out of reach here, so the service's current one is used. If
            // nothing is registered, this stop sends no request. It has to come before the reset,
            // which takes the service away, and is skipped when the test dropped the container
            // itself.
            auto s = service();
            await(s->stopStream(s->currentToken()));
        }
        m_container.reset();
    }

    void theStartBodyNamesOnlyWhatIsGiven_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("nothing") << QString() << QString() << QStringList{"device_id", "profile_id", "device_name"};
        QTest::newRow("content") << "m1" << QString() << QStringList{"device_id", "profile_id", "device_name", "channel_id"};
        QTest::newRow("content and source") << "m1" << "s1"
                                            << QStringList{"device_id", "profile_id", "device_name", "channel_id", "source_id"};
    }
    void theStartBodyNamesOnlyWhatIsGiven()
    {
        QFETCH(QString, channel);
        QFETCH(QString, source);
        QFETCH(QStringList, keys);
        auto s = service();
        // An empty column stands for an absent argument: the "nothing" row passes nullopt, not an
        // empty text, and expects neither channel_id nor source_id in the body.
        const auto opt = [](const QString& v) { return v.isEmpty() ? std::nullopt : std::optional<QString>(v); };
        QCOMPARE(start(*s, s->issueToken(), opt(channel), opt(source)), StreamStartResult::defaultResult());
        const auto starts = requestsTo(QString::fromLatin1(api::kStreamStart));
        QCOMPARE(starts.size(), size_t(1));
        // The members in their order, all texts.
        QStringList sent;
        // The raw bytes are searched because a parsed QJsonObject sorts its keys and would lose
        // the order they were sent in. The pattern includes the quote that opens the value, so a
        // member sent as null or as a number would be missing from the list and fail the
        // comparison.
        const QByteArray body = starts[0].body;
        for (const QString& key : QStringList{"device_id", "profile_id", "device_name", "channel_id", "source_id"})
            if (body.contains(("\"" + key + "\":\"").toUtf8()))
                sent << key;
        // Puts the keys found in the order of their place in the body. For the "content" row that
        // must give device_id, profile_id, device_name, channel_id.
        std::sort(sent.begin(), sent.end(), [&](const QString& a, const QString& b) { return body.indexOf(a.toUtf8()) < body.indexOf(b.toUtf8()); });
        QCOMPARE(sent, keys);
        QCOMPARE(starts[0].json().value(QStringLiteral("device_id")).toString(), m_deviceId);
        QCOMPARE(starts[0].json().value(QStringLiteral("device_name")).toString(), QStringLiteral("Desk"));
        QCOMPARE(starts[0].header(QStringLiteral("authorization")).left(7), QStringLiteral("Bearer "));
        QVERIFY(s->isRegistered());
    }

    void everyReplyReads_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<StreamStartResult>("result");
        QTest::addColumn<bool>("registered");
        StreamStartResult refused;
        refused.allowed = false;
        StreamStartResult named = refused;
        named.activeProfileName = QStringLiteral("Kids");
        named.activeDeviceName = QStringLiteral("Living room TV");
        StreamStartResult busy = refused;
        busy.noSourceFree = true;
        StreamStartResult switched;
        switched.switched = true;
        StreamStartResult alternative = switched;
        alternative.streamUrl = QStringLiteral("http://media/alt.mkv");
        alternative.channelId = QStringLiteral("m2");
        alternative.sourceId = QStringLiteral("s2");
        // Expected for a plain success and for the 500 and 404 rows alike: a registry that fails
        // doesn't refuse playback. Only the registered column tells these cases apart, since a
        // failed start leaves no registration and no heartbeat.
        const auto& plain = StreamStartResult::defaultResult();
        QTest::newRow("allowed, empty body") << 200 << QByteArray() << plain << true;
        QTest::newRow("switched without alternative") << 200 << QByteArray(R"({"switched":true})") << switched << true;
        QTest::newRow("switched with a null alternative") << 200 << QByteArray(R"({"switched":true,"alternative":null})") << switched << true;
        QTest::newRow("switched with alternative")
            << 200 << QByteArray("{\"switched\":true,\"alternative\":{\"stream_url\":\"http://media/alt.mkv\",\"channel_id\":\"m2\",\"source_id\":\"s2\"}}")
            << alternative << true;
        // Only a JSON true counts as a switch. A text in its place is read as no switch and raises
        // no error, unlike the wrong types in malformedRepliesFail.
        QTest::newRow("switched as a text is no switch") << 200 << QByteArray(R"({"switched":"true"})") << plain << true;
        QTest::newRow("refused with names")
            << 409 << QByteArray(R"({"active_profile_name":"Kids","active_device_name":"Living room TV"})") << named << false;
        QTest::newRow("refused, every source busy") << 409 << QByteArray(R"({"no_source_free":true})") << busy << false;
        QTest::newRow("refused, empty object") << 409 << QByteArray("{}") << refused << false;
        QTest::newRow("server error") << 500 << QByteArray(R"({"error":"down"})") << plain << false;
        QTest::newRow("not found") << 404 << QByteArray() << plain << false;
    }
    void everyReplyReads()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(StreamStartResult, result);
        QFETCH(bool, registered);
        if (status != 200 || !body.isEmpty())
            reply(QString::fromLatin1(api::kStreamStart), status, body);
        auto s = service();
        const auto token = s->issueToken();
        QCOMPARE(start(*s, token), result);
        QCOMPARE(s->isRegistered(), registered);
        QCOMPARE(s->heartbeatRunning(), registered);
        // Without a registration the stop sends nothing.
        await(s->stopStream(token));
        QCOMPARE(requestsTo(QString::fromLatin1(api::kStreamStop)).size(), size_t(registered ? 1 : 0));
    }

    void theRegistryRefusesBusyContentAndAFullAccount()
    {
        m_backend.control("POST", QStringLiteral("/__control/streams/busy"), {{"channel_id", "m9"}});
        auto s = service();
        auto result = start(*s, s->issueToken(), QStringLiteral("m9"));
        QVERIFY(!result.allowed);
        QVERIFY(result.noSourceFree);
        QVERIFY(!result.activeProfileName);

        // Another device of the account plays: the registry names it.
        const auto other = m_backend.send("POST", QString::fromLatin1(api::kStreamStart), m_access,
                                          {{"device_id", "tv-1"}, {"profile_id", m_profileId}, {"device_name", "Living room TV"}});
        // Sent past the service with the account's own access token, so the registry now holds a
        // session of a second device, "tv-1". The next start is refused because of that session
        // and not because of its content: noSourceFree stays false and the reply names the profile
        // "Main" and the device.
        QCOMPARE(other.status, 200);
        result = start(*s, s->issueToken(), QStringLiteral("m1"));
        QVERIFY(!result.allowed);
        QVERIFY(!result.noSourceFree);
        QCOMPARE(result.activeProfileName, std::optional<QString>(QStringLiteral("Main")));
        QCOMPARE(result.activeDeviceName, std::optional<QString>(QStringLiteral("Living room TV")));
        QVERIFY(!s->isRegistered());
    }

    void noNetworkGivesTheDefault()
    {
        m_backend.addFault({{"method", "POST"}, {"path", api::kStreamStart}, {"drop", true}});
        auto s = service();
        const auto token = s->issueToken();
        // The same result as for a plain success, so the caller may play. isRegistered() shows the
        // difference, and the stop that follows has nothing to end and sends no request.
        QCOMPARE(start(*s, token), StreamStartResult::defaultResult());
        QVERIFY(!s->isRegistered());
        await(s->stopStream(token));
        QVERIFY(requestsTo(QString::fromLatin1(api::kStreamStop)).empty());
    }

    void malformedRepliesFail_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("registered");
        // The status alone decides the registered column: true for the 200 rows, false for the 409
        // rows. In both groups a body of the wrong shape reaches the caller as a FormatError.
        QTest::newRow("success, a list") << 200 << QByteArray("[1,2]") << true;
        QTest::newRow("alternative not an object") << 200 << QByteArray(R"({"switched":true,"alternative":[]})") << true;
        QTest::newRow("stream url not a text") << 200 << QByteArray(R"({"switched":true,"alternative":{"stream_url":5}})") << true;
        QTest::newRow("refusal, a list") << 409 << QByteArray("[]") << false;
        QTest::newRow("profile name not a text") << 409 << QByteArray(R"({"active_profile_name":1})") << false;
    }
    void malformedRepliesFail()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, registered);
        reply(QString::fromLatin1(api::kStreamStart), status, body);
        auto s = service();
        QVERIFY_THROWS_EXCEPTION(FormatError, start(*s, s->issueToken()));
        // A success registers before its body is read.
        QCOMPARE(s->isRegistered(), registered);
    }

    void theHeartbeatKeepsItsPeriodThroughFailures()
    {
        auto s = service();
        const auto token = s->issueToken();
        // Fails the first beat only. beats[0] with 500 followed by beats[1] with 200 shows that a
        // failed beat does not end the timer.
        reply(QString::fromLatin1(api::kStreamHeartbeat), 500, R"({"error":"down"})", 1);
        QElapsedTimer clock;
        // Started before the start is sent, so a slow start can only lengthen the measured time
        // and can't break the lower bounds below.
        clock.start();
        start(*s, token);
        // Not at once: the first tick comes one period after the start.
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        // Either no beat has arrived or at least 130 ms have passed. The second half keeps a slow
        // machine from failing the test when the marker itself takes about a period.
        QVERIFY(requestsTo(QString::fromLatin1(api::kStreamHeartbeat)).empty() || clock.elapsed() >= kHeartbeatMs - 20);
        QVERIFY(waitUntil([&] { return requestsTo(QString::fromLatin1(api::kStreamHeartbeat)).size() >= 4; }, 3000));
        const auto beats = requestsTo(QString::fromLatin1(api::kStreamHeartbeat));
        QCOMPARE(beats[0].status, 500);
        QCOMPARE(beats[1].status, 200);
        QCOMPARE(beats[1].json().value(QStringLiteral("device_id")).toString(), m_deviceId);
        // Compares the whole body, so a further member in the heartbeat would fail here.
        QCOMPARE(beats[1].body, QByteArray(R"({"device_id":")") + m_deviceId.toUtf8() + "\"}");
        // About one period apart, never faster.
        QVERIFY(clock.elapsed() >= 4 * kHeartbeatMs - 20);
        QVERIFY(s->isRegistered());
    }

    void aSecondStartKeepsOneHeartbeat()
    {
        auto s = service();
        QElapsedTimer clock;
        clock.start();
        start(*s, s->issueToken());
        const auto token = s->issueToken();
        start(*s, token);
        // One heartbeat: the fifth beat comes no sooner than five periods after the first start.
        QVERIFY(waitUntil([&] { return requestsTo(QString::fromLatin1(api::kStreamHeartbeat)).size() >= 5; }, 10000));
        // Two timers side by side would beat at about 150, 150, 300, 300 and 450 ms, putting the
        // fifth beat well before the 730 ms asked for here.
        QVERIFY2(clock.elapsed() >= 5 * kHeartbeatMs - 20, qPrintable(QString::number(clock.elapsed())));
        // No stop for the replaced registration; the backend holds one.
        QVERIFY(requestsTo(QString::fromLatin1(api::kStreamStop)).empty());
        QCOMPARE(sessions(), 1);
        await(s->stopStream(token));
        // The first stop already ended the registration, so repeating it with the same token sends
        // nothing and the count below stays at 1.
        await(s->stopStream(token));
        QCOMPARE(requestsTo(QString::fromLatin1(api::kStreamStop)).size(), size_t(1));
        QCOMPARE(sessions(), 0);
        QVERIFY(!s->heartbeatRunning());
        // Taken after the stop and compared again two periods later: an equal count shows that the
        // timer has ended and not merely that no beat was due.
        const auto after = requestsTo(QString::fromLatin1(api::kStreamHeartbeat)).size();
        QVERIFY(velto::test::waitForTicks(kHeartbeatMs, 2));
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QCOMPARE(requestsTo(QString::fromLatin1(api::kStreamHeartbeat)).size(), after);
    }

    void aStopFailureStillEndsTheRegistration()
    {
        reply(QString::fromLatin1(api::kStreamStop), 500, R"({"error":"down"})");
        auto s = service();
        const auto token = s->issueToken();
        start(*s, token);
        // The 500 is not passed on as an exception. The service drops its registration whatever
        // the backend answers, and one request is sent.
        await(s->stopStream(token));
        QVERIFY(!s->isRegistered());
        QCOMPARE(requestsTo(QString::fromLatin1(api::kStreamStop)).size(), size_t(1));
    }

    void anEarlierTokenNeverEndsALaterRegistration()
    {
        auto s = service();
        const auto first = s->issueToken();
        start(*s, first);
        const auto second = s->issueToken();
        start(*s, second);
        // The second start took the registration over, so the first token no longer matches it.
        // The stop returns without a request and the session stays.
        await(s->stopStream(first));
        QVERIFY(requestsTo(QString::fromLatin1(api::kStreamStop)).empty());
        QVERIFY(s->isRegistered());
        QCOMPARE(sessions(), 1);
    }

    void aStartWhosePageWentEndsItself()
    {
        m_backend.addFault({{"method", "POST"}, {"path", api::kStreamStart}, {"delay_ms", 300}, {"times", 1}});
        auto s = service();
        const auto token = s->issueToken();
        // Not awaited, so the test can go on while the delayed reply is outstanding. The task must
        // outlive the stop below and is awaited after it.
        auto starting = s->startStream(token, std::nullopt, QString(), m_profileId);
        QVERIFY(waitUntil([&] { return !requestsTo(QString::fromLatin1(api::kStreamStart)).empty(); }));
        // Nothing is registered yet, so there is nothing to stop at this point. The service has to
        // remember that this token has ended, and the start sends the stop itself once its reply
        // is in.
        await(s->stopStream(token));
        await(std::move(starting));
        QVERIFY(!s->isRegistered());
        QVERIFY(waitUntil([&] { return requestsTo(QString::fromLatin1(api::kStreamStop)).size() == 1; }));
        QVERIFY(waitUntil([&] { return sessions() == 0; }));
        QVERIFY(!s->heartbeatRunning());
    }

    void aStartWaitsForTheStopBeforeIt_data()
    {
        QTest::addColumn<int>("stopDelayMs");
        QTest::addColumn<int>("minimumMs");
        QTest::addColumn<int>("maximumMs");
        // The start has to take as long as the stop before it, but no longer than the wait. A stop
        // of 200 ms gives 180 to 400 ms; one of 2000 ms makes the start go ahead at about 400 ms,
        // so between 380 and 1500.
        QTest::newRow("a quick stop") << 200 << 180 << kStopWaitMs;
        QTest::newRow("a stop slower than the wait") << 2000 << kStopWaitMs - 20 << 1500;
    }
    void aStartWaitsForTheStopBeforeIt()
    {
        QFETCH(int, stopDelayMs);
        QFETCH(int, minimumMs);
        QFETCH(int, maximumMs);
        auto s = service();
        const auto first = s->issueToken();
        start(*s, first);
        m_backend.addFault({{"method", "DELETE"}, {"path", api::kStreamStop}, {"delay_ms", stopDelayMs}, {"times", 1}});
        // Deliberately not awaited: the start below must meet a stop that is still running.
        // pendingStops() counts it as soon as the call returns.
        s->stopStream(first);
        QCOMPARE(s->pendingStops(), 1);
        QElapsedTimer clock;
        clock.start();
        const auto second = s->issueToken();
        start(*s, second);
        QVERIFY2(clock.elapsed() >= minimumMs && clock.elapsed() < maximumMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(s->isRegistered());
        // With a quick stop the backend saw the stop first and holds the new registration.
        if (stopDelayMs < kStopWaitMs) {
            const auto all = m_backend.requests();
            // Each index ends up at the last match. With the order start, stop, start this gives
            // stopAt < startAt, because the second start overwrites the index of the first.
            qsizetype stopAt = -1, startAt = -1;
            for (qsizetype i = 0; i < qsizetype(all.size()); ++i) {
                if (all[i].path == QLatin1String(api::kStreamStop))
                    stopAt = i;
                if (all[i].path == QLatin1String(api::kStreamStart))
                    startAt = i;
            }
            QVERIFY(stopAt >= 0 && stopAt < startAt);
            QCOMPARE(sessions(), 1);
        }
        // In the slow row the stop is still running when the start returns. The limit of 4000 ms
        // covers its delay of 2000, so it ends here and not during the next test.
        QVERIFY(waitUntil([&] { return s->pendingStops() == 0; }, 4000));
    }

    void disposalEndsTheRegistrationWithoutWaiting()
    {
        {
            // The inner scope releases the test's own pointer to the service before the container
            // is reset.
            auto s = service();
            start(*s, s->issueToken());
            QCOMPARE(sessions(), 1);
        }
        // The container goes: the provider's service is disposed.
        m_container.reset();
        // Polled because the reset does not wait for the stop request. cleanup() then finds no
        // container and skips its own stop.
        QVERIFY(waitUntil([&] { return sessions() == 0; }));
        QCOMPARE(requestsTo(QString::fromLatin1(api::kStreamStop)).size(), size_t(1));
    }
};

VELTO_CORE_TEST_MAIN(TestStreamConcurrencyService)
#include "tst_stream_concurrency_service.moc"
