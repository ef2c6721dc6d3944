// Waits on events rather than on time, for a test that shows something did not happen: the work
// already queued when it asks has run, or a marker request sent after every request begun before
// it has been answered.
#pragma once

#include "net/BackendClient.h"
#include "net/HttpClient.h"
#include "state/Container.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"

#include <QJsonObject>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <vector>

namespace velto::test {

// Runs the event loop until what was queued before the call has run: queued calls and zero
// timers alike (each goes after those of its kind queued before it), `rounds` times over, so that
// work queued by that work has run too.
inline bool waitForQueuedWork(int rounds = 3, int timeoutMs = 10000)
{
    for (int i = 0; i < rounds; ++i) {
        QObject context;
        bool timerRan = false;
        bool callRan = false;
        QTimer::singleShot(0, &context, [&] { timerRan = true; });
        QMetaObject::invokeMethod(&context, [&] { callRan = true; }, Qt::QueuedConnection);
        if (!QTest::qWaitFor([&] { return timerRan && callRan; }, timeoutMs))
            return false;
    }
    return true;
}

// Waits for `ticks` ticks of a timer of that interval started now. A timer of that interval
// running since before has ticked at least `ticks` - 1 times meanwhile: a test that shows a
// (shortened) poll did not run waits for this, then for a marker, rather than for a pause.
inline bool waitForTicks(int intervalMs, int ticks, int timeoutMs = 20000)
{
    QTimer timer;
    int count = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++count; });
    timer.start(intervalMs);
    return QTest::qWaitFor([&] { return count >= ticks; }, timeoutMs);
}

// Once the queued work has run, a request through the container's backend client to a path the
// stand-in logs and (by a fault switch for it) answers with an empty object: it goes through the
// same steps as the requests the client began before it, and its answer comes after they reached
// the stand-in. False when no answer came.
inline bool sendMarker(StandinBackend& backend, Container& container, const QString& name = QStringLiteral("marker"))
{
    if (!waitForQueuedWork())
        return false;
    const QString path = QStringLiteral("/__marker/") + name;
    backend.addFault({{QStringLiteral("method"), QStringLiteral("GET")}, {QStringLiteral("path"), path}, {QStringLiteral("status"), 200},
                      {QStringLiteral("body"), QJsonObject()}, {QStringLiteral("times"), 1}});
    HttpRequest marker;
    marker.path = path;
    marker.responseType = ResponseType::Bytes;
    try {
        return await(container.read(dioProvider)->fetch(marker)).status == 200;
    } catch (...) {
        return false;
    }
}

// The stand-in's requests without the markers.
inline std::vector<StandinBackend::Request> withoutMarkers(std::vector<StandinBackend::Request> requests)
{
    std::erase_if(requests, [](const StandinBackend::Request& r) { return r.path.startsWith(QLatin1String("/__marker/")); });
    return requests;
}

}  // namespace velto::test
