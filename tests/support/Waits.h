// Waits on events rather than on time, for a test that shows something did not happen: the work
// already queued when it asks has run, or a marker request sent after every request begun before
// it has been answered.
#pragma once

#include "net/BackendClient.h"
#include "net/HttpClient.h"
#include "state/Container.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"

#include <QAbstractAnimation>
#include <QJsonObject>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQuickTest/quicktest.h>
#include <algorithm>
#include <functional>
#include <memory>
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

// The window's items are laid out (none waits for its polish) and a frame of them has been drawn
// since.
inline bool waitForFrame(QQuickWindow* window, int timeoutMs = 10000)
{
    if (!window || !QQuickTest::qWaitForPolish(window, timeoutMs))
        return false;
    // The window tells of its frames from the thread that draws them: the news comes queued, to a
    // receiver of this call alone (its queued news goes with it).
    auto swapped = std::make_shared<bool>(false);
    QObject receiver;
    QObject::connect(window, &QQuickWindow::frameSwapped, &receiver, [swapped] { *swapped = true; }, Qt::QueuedConnection);
    window->update();
    return QTest::qWaitFor([&] { return *swapped; }, timeoutMs);
}

// The item shows whole: it and every item it lies in are visible, opaque and at their own scale
// (no entrance or fade is under way), so that what a test clicks or looks at is there to stay.
inline bool shownWhole(const QQuickItem* item)
{
    if (!item)
        return false;
    for (; item; item = item->parentItem())
        if (!item->isVisible() || item->opacity() < 1.0 || item->scale() != 1.0)
            return false;
    return true;
}

// Whether a glide of the focus's scrolling (a row of cards to its card, the list of rows to a
// row: TvFocus::scrollTo) runs under that item.
inline bool glideRunning(const QQuickItem* root)
{
    for (const QObject* child : root->children())
        if (const auto* a = qobject_cast<const QAbstractAnimation*>(child);
            a && a->state() == QAbstractAnimation::Running && a->objectName().startsWith(QLatin1String("tvScroll")))
            return true;
    const auto items = root->childItems();
    return std::any_of(items.begin(), items.end(), [](const QQuickItem* c) { return glideRunning(c); });
}

// The glides have ended: a frame is drawn (a row that the focus entered starts its glide once the
// frame after it is), what it queued has run, and no glide runs.
inline bool waitForGlides(QQuickWindow* window, int timeoutMs = 10000)
{
    return waitForFrame(window, timeoutMs) && waitForQueuedWork() &&
           QTest::qWaitFor([&] { return !glideRunning(window->contentItem()); }, timeoutMs);
}

// Whether an animation that ends by itself runs among the objects under `root`: a Qt Quick one
// (a NumberAnimation started by the code, a centring, a fade) or a C++ one, played once.
inline bool animationsRunning(const QObject* root)
{
    const auto all = root->findChildren<QObject*>();
    return std::any_of(all.begin(), all.end(), [](const QObject* o) {
        if (const auto* a = qobject_cast<const QAbstractAnimation*>(o))
            return a->state() == QAbstractAnimation::Running && a->loopCount() == 1;
        return o->inherits("QQuickAbstractAnimation") && o->property("running").toBool() && o->property("loops").toInt() == 1;
    });
}

// The window has come to rest: it is laid out and drawn, what it queued has run, and no
// animation that ends by itself runs under it any more (then a last frame is drawn).
inline bool waitForAnimations(QQuickWindow* window, int timeoutMs = 10000)
{
    return waitForFrame(window, timeoutMs) && waitForQueuedWork() &&
           QTest::qWaitFor([&] { return !animationsRunning(window); }, timeoutMs) && waitForFrame(window, timeoutMs);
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

// The requests the container's client began so far have reached the stand-in (a marker is
// answered after them) and each has its answer: nothing of them is left to come.
inline bool settleRequests(StandinBackend& backend, Container& container)
{
    return sendMarker(backend, container) && QTest::qWaitFor([&] {
        const auto all = backend.requests();
        return std::all_of(all.begin(), all.end(), [](const StandinBackend::Request& r) { return r.status != 0; });
    }, 10000);
}

// Calls `seen` with each request whose reply the client accepted, as the reply comes in (before
// the code that asked for it goes on): what a test checks there held until the answer.
class AnswerWatch : public HttpInterceptor {
public:
    explicit AnswerWatch(std::function<void(const HttpRequest&)> seen) : m_seen(std::move(seen)) {}
    QCoro::Task<> onResponse(const HttpRequest& request, HttpResponse&) override
    {
        m_seen(request);
        co_return;
    }

private:
    std::function<void(const HttpRequest&)> m_seen;
};

// The stand-in's requests without the markers.
inline std::vector<StandinBackend::Request> withoutMarkers(std::vector<StandinBackend::Request> requests)
{
    std::erase_if(requests, [](const StandinBackend::Request& r) { return r.path.startsWith(QLatin1String("/__marker/")); });
    return requests;
}

}  // namespace velto::test
