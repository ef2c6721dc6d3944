// The provider container's semantics: laziness, dependencies, async values, families (and the
// release of members nobody reads), notifiers, streams, tags, overrides and the QML adapter.
#include "state/Container.h"
#include "state/ProviderWatch.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using velto::test::Gate;

namespace {

// Drives a Container through providers defined once at file level, whose computations count or log
// their runs in globals, so that a test can tell a cached value from a computed one. The
// asynchronous computations that wait at the gate finish only when a test opens it, which lets the
// test look at the loading state first. Each test makes its own Container, so cached values do not
// pass from one to the next, while the counters, the gate and the stream source are shared and set
// up again by init().
int baseComputations = 0;
int base = 1;
const Provider<int> baseProvider("test.base", [](Ref) {
    ++baseComputations;
    return base;
});
// Watching ties this value to the base: once the base is invalidated, the next read computes it
// again. The provider below uses read() instead and so keeps its first result.
const Provider<int> doubledProvider("test.doubled", [](Ref ref) { return ref.watch(baseProvider) * 2; });
const Provider<int> readOnceProvider("test.readOnce", [](Ref ref) { return ref.read(baseProvider) + 100; });

// Made by init() and deleted by cleanup(). The computations look it up when they run, not when the
// providers are defined, so a null pointer here is fine until a test starts.
Gate* gate = nullptr;
int remote = 10;
int remoteFetches = 0;
const FutureProvider<int> remoteProvider("test.remote", [](Ref) -> QCoro::Task<int> {
    ++remoteFetches;
    // Taken before the wait, so the result belongs to the moment the computation started. A change
    // of remote while it waits at the gate shows only in a later computation, which lets a test
    // tell the two apart.
    const int snapshot = remote;
    co_await gate->wait();
    // A negative remote makes the computation fail after the gate, so the error arrives
    // asynchronously, as a value would.
    if (snapshot < 0)
        throw StateError(QStringLiteral("remote failed"));
    co_return snapshot;
});
const FutureProvider<int> remotePlusOneProvider("test.remotePlusOne", [](Ref ref) -> QCoro::Task<int> {
    // Awaits the value and depends on it at the same time. If the remote computation throws, the
    // exception comes out of this co_await and fails this provider too.
    const int r = co_await ref.watchFuture(remoteProvider);
    co_return r + 1;
});
const Provider<QString> remoteStatusProvider("test.remoteStatus", [](Ref ref) {
    auto v = ref.watch(remoteProvider);
    // Loading is asked about first because a reloading value can still hold data: with 10 kept the
    // text is "reloading 10", not "data 10". The error check precedes the last line for the same
    // reason, since a failed reload keeps its old value.
    if (v.isLoading())
        return v.hasValue() ? QStringLiteral("reloading %1").arg(v.value()) : QStringLiteral("loading");
    if (v.hasError())
        return QStringLiteral("error: ") + v.errorMessage();
    return QStringLiteral("data %1").arg(v.value());
});

QMap<QString, int> lengths;
const ProviderFamily<int, QString> lengthFamily("test.length", [](Ref, QString key) {
    lengths[key]++;
    return int(key.size());
});

// A synchronous notifier whose static count of builds is shared by every provider that makes one:
// the plain, the tagged and the per-key one. A test therefore relies on the reset in init() or
// compares the count before and after.
class CounterNotifier : public Notifier<int> {
public:
    static int builds;
    int build() override
    {
        ++builds;
        return 0;
    }
    // The change goes through setState(), which is what tells listeners and watchers of it.
    void increment() { setState(state() + 1); }
};
int CounterNotifier::builds = 0;
const NotifierProvider<CounterNotifier> counterProvider("test.counter");
const Provider<QString> counterLabelProvider("test.counterLabel",
                                             [](Ref ref) { return QStringLiteral("n=%1").arg(ref.watch(counterProvider)); });

class ListNotifier : public AsyncNotifier<QStringList> {
public:
    QCoro::Task<QStringList> build() override
    {
        co_await gate->wait();
        co_return QStringList{QStringLiteral("a")};
    }
    // Needs a state that holds data, so the build has to be finished first. It appends to a copy
    // and sets that as a whole new state.
    void add(const QString& s)
    {
        auto list = state().value();
        list.append(s);
        setState(AsyncValue<QStringList>::data(list));
    }
};
const AsyncNotifierProvider<ListNotifier> listProvider("test.list");

class Source : public QObject {
    Q_OBJECT
signals:
    void value(int v);
};
Source* source = nullptr;
bool streamDisposed = false;
const StreamProvider<int> streamProvider("test.stream", [](StreamRef<int> ref) {
    // The handler holds its own copy of ref and has no receiver object to end the connection with.
    // The connection therefore lasts until it is cut by the disposal below or the source is
    // deleted.
    auto conn = QObject::connect(source, &Source::value, [ref](int v) { ref.emitValue(v); });
    ref.onDispose([conn] {
        QObject::disconnect(conn);
        streamDisposed = true;
    });
});

// Tagged carriers, declared out of name order; each build is logged under its name.
QStringList taggedBuilds;
const Provider<int> taggedBProvider("test.tagged.b", Tag::Account, [](Ref) {
    taggedBuilds.append(QStringLiteral("b"));
    return 2;
});
const ProviderFamily<int, int> taggedFamily("test.tagged.family", Tag::Account, [](Ref, int n) {
    taggedBuilds.append(QStringLiteral("family %1").arg(n));
    return n;
});
// Carries two tags, so invalidating either one, or a set with either in it, reaches it.
const Provider<int> taggedAProvider("test.tagged.a", Tag::Account | Tag::Catalogue, [](Ref) {
    taggedBuilds.append(QStringLiteral("a"));
    return 1;
});
const Provider<int> untaggedProvider("test.tagged.none", [](Ref) {
    taggedBuilds.append(QStringLiteral("none"));
    return 0;
});
// Logs nothing in taggedBuilds; its rebuilds show in CounterNotifier::builds.
const NotifierProvider<CounterNotifier> taggedCounterProvider("test.tagged.counter", Tag::Feed);

// Members for the release of unread cells: a remote value per key, one that waits for the gate,
// a notifier per key, and a plain provider over one member.
QMap<QString, int> detailFetches;
int detailDisposals = 0;
// Finishes without the gate, so tests need not open it. Fetches are counted per key and disposals
// in total, which tells a member released from one merely read again.
const FutureFamily<QString, QString> detailFamily("test.detail", [](Ref ref, QString key) -> QCoro::Task<QString> {
    detailFetches[key]++;
    ref.onDispose([] { ++detailDisposals; });
    co_return QStringLiteral("detail of ") + key;
});
const FutureFamily<int, QString> gatedFamily("test.gated", [](Ref, QString key) -> QCoro::Task<int> {
    co_await gate->wait();
    co_return int(key.size());
});
const NotifierFamily<CounterNotifier, QString> counterFamily(
    "test.counterFamily", [](Ref, QString) { return std::make_unique<CounterNotifier>(); });
// Turns "has a value" into a number: 0 while the member is first loading, 1 once its data is
// there.
const Provider<int> watchesDetailProvider("test.watchesDetail",
                                          [](Ref ref) { return int(ref.watch(detailFamily(QStringLiteral("held"))).hasValue()); });

const FutureProvider<int> selfCycleProvider("test.cycleA", [](Ref ref) -> QCoro::Task<int> {
    co_return ref.read(doubledProvider) + 0;
});
// Declared ahead because the computation of cycleA names cycleB before its definition. The
// computations run only on a read, when both objects exist.
extern const Provider<int> cycleB;
const Provider<int> cycleA("test.cycleA2", [](Ref ref) { return ref.watch(cycleB); });
const Provider<int> cycleB("test.cycleB2", [](Ref ref) { return ref.watch(cycleA); });

// The viewer everything below is computed for; choosing another starts a new scope.
class ViewerNotifier : public Notifier<QString> {
public:
    QString build() override { return QStringLiteral("ann"); }
    void choose(const QString& viewer)
    {
        // Choosing the same viewer still sets the state, which makes dependants reload but keep
        // their data. Only a different viewer starts a new scope, in which data computed for the
        // old one is dropped.
        if (viewer == state())
            setState(viewer);
        else
            setScope(viewer);
    }
};
const NotifierProvider<ViewerNotifier> viewerProvider("test.scope.viewer");
// The viewer's rows: what the remote value says for the viewer, at the gate.
const FutureProvider<QString> rowsProvider("test.scope.rows", [](Ref ref) -> QCoro::Task<QString> {
    // Watched before the gate, so the link to the viewer already exists while the computation
    // waits. lateViewerProvider below does it the other way round.
    const QString viewer = ref.watch(viewerProvider);
    const int snapshot = remote;
    co_await gate->wait();
    co_return QStringLiteral("%1:%2").arg(viewer).arg(snapshot);
});
// Computed from the rows only, never from the viewer itself.
const FutureProvider<QString> rowTitleProvider("test.scope.title", [](Ref ref) -> QCoro::Task<QString> {
    co_return QStringLiteral("rows of ") + co_await ref.watchFuture(rowsProvider);
});
// Reaches the viewer only after the gate: a recomputation may not have reached it yet when the
// viewer changes.
const FutureProvider<QString> lateViewerProvider("test.scope.late", [](Ref ref) -> QCoro::Task<QString> {
    co_await gate->wait();
    co_return ref.watch(viewerProvider);
});
// Computed synchronously from the asynchronous value, so it shows what a dependant sees at once:
// the kept viewer during a refresh, "nobody" when nothing is kept.
const Provider<QString> lateViewerLabelProvider("test.scope.lateLabel", [](Ref ref) {
    const auto viewer = ref.watch(lateViewerProvider);
    return viewer.hasValue() ? viewer.value() : QStringLiteral("nobody");
});
const FutureProvider<int> accountValueProvider("test.scope.account", Tag::Account, [](Ref) -> QCoro::Task<int> {
    const int snapshot = remote;
    co_await gate->wait();
    co_return snapshot;
});
// Carries no tag itself: a tag's invalidation or reset reaches it only through the value it
// watches.
const FutureProvider<int> accountPlusOneProvider("test.scope.accountPlusOne", [](Ref ref) -> QCoro::Task<int> {
    co_return co_await ref.watchFuture(accountValueProvider) + 1;
});
// Does the same as accountValueProvider but as a notifier, so that the tag tests cover this kind
// of provider too. The snapshot is again taken before the gate.
class AccountListNotifier : public AsyncNotifier<QStringList> {
public:
    QCoro::Task<QStringList> build() override
    {
        const int snapshot = remote;
        co_await gate->wait();
        co_return QStringList{QString::number(snapshot)};
    }
};
const AsyncNotifierProvider<AccountListNotifier> accountListProvider("test.scope.accountList", Tag::Account);

}  // namespace

class TestContainer : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The new gate starts closed,
    // so a computation that waits stays loading until the test opens it. taggedBuilds is not reset
    // here; the test that uses it clears it.
    void init()
    {
        baseComputations = 0;
        base = 1;
        remote = 10;
        remoteFetches = 0;
        lengths.clear();
        detailFetches.clear();
        detailDisposals = 0;
        CounterNotifier::builds = 0;
        streamDisposed = false;
        gate = new Gate;
        source = new Source;
    }
    // Runs after each test, also after a failed check. The test's local containers are gone by
    // then, so the gate and the source outlive them.
    void cleanup()
    {
        delete gate;
        delete source;
    }

    // Making the container computes nothing. The first read runs the base once and the second is
    // served from the cache, so the count ends at 1.
    void plainValuesAreLazyAndCached()
    {
        Container c;
        QCOMPARE(baseComputations, 0);
        QCOMPARE(c.read(doubledProvider), 2);
        QCOMPARE(c.read(doubledProvider), 2);
        QCOMPARE(baseComputations, 1);
    }

    void invalidationReachesWatchersButNotReaders()
    {
        Container c;
        QCOMPARE(c.read(doubledProvider), 2);
        QCOMPARE(c.read(readOnceProvider), 101);
        base = 5;
        c.invalidate(baseProvider);
        QCOMPARE(c.read(doubledProvider), 10);  // watched: recomputed
        QCOMPARE(c.read(readOnceProvider), 101);  // read once: kept
        // One run for the first read of doubledProvider, which readOnceProvider then shares, and
        // one after the invalidation: 5 * 2 gives 10, while 1 + 100 stays 101.
        QCOMPARE(baseComputations, 2);
    }

    void asyncValueLoadsThenKeepsDataWhileReloading()
    {
        Container c;
        QVERIFY(c.read(remoteProvider).isLoading());
        QVERIFY(!c.read(remoteProvider).hasValue());
        gate->open();
        QCOMPARE(velto::test::await(c.future(remoteProvider)), 10);
        QCOMPARE(c.read(remoteProvider).value(), 10);

        gate->close();
        remote = 20;
        c.invalidate(remoteProvider);
        // With the gate closed again the new computation cannot finish, so this read must show
        // both sides at once: loading, and still holding the 10 from before.
        auto reloading = c.read(remoteProvider);
        QVERIFY(reloading.isLoading());
        QVERIFY(reloading.hasValue());
        QCOMPARE(reloading.value(), 10);
        QCOMPARE(c.read(remoteStatusProvider), QStringLiteral("reloading 10"));
        gate->open();
        QCOMPARE(velto::test::await(c.future(remoteProvider)), 20);
        QCOMPARE(c.read(remoteStatusProvider), QStringLiteral("data 20"));
    }

    void readAfterInvalidationAwaitsTheFreshValue()
    {
        Container c;
        gate->open();
        QCOMPARE(velto::test::await(c.future(remotePlusOneProvider)), 11);
        gate->close();
        remote = 30;
        c.invalidate(remoteProvider);
        auto pending = c.future(remotePlusOneProvider);
        // The gate opens only from the event loop, after the future has been asked for, so the
        // wait really starts while the remote value is loading. With the gate as context, the
        // timer does nothing if the gate is deleted first.
        QTimer::singleShot(10, gate, &Gate::open);
        QCOMPARE(velto::test::await(std::move(pending)), 31);  // never the stale 11
        // One fetch for the 11 and one for the 31: reading through the dependant adds none of its
        // own.
        QCOMPARE(remoteFetches, 2);
    }

    void failuresReachDependantsAndKeepPreviousData()
    {
        Container c;
        gate->open();
        QCOMPARE(velto::test::await(c.future(remotePlusOneProvider)), 11);
        // The next computation throws. The gate is still open, so the failure arrives without
        // further help.
        remote = -1;
        c.invalidate(remoteProvider);
        bool failed = false;
        // Caught by hand so that the message can be compared as well as the type: the dependant
        // has to pass on the original error, not one of its own.
        try {
            velto::test::await(c.future(remotePlusOneProvider));
        } catch (const StateError& e) {
            failed = e.message() == QStringLiteral("remote failed");
        }
        QVERIFY(failed);
        auto v = c.read(remoteProvider);
        QVERIFY(v.hasError());
        QCOMPARE(v.value(), 10);
        QCOMPARE(c.read(remoteStatusProvider), QStringLiteral("error: remote failed"));
    }

    // The first computation took 10 as its snapshot and the second takes 40. Both are held by the
    // same gate, and the 10 must not surface anywhere once the gate opens, not even for the reader
    // who asked before the invalidation.
    void supersededComputationIsDiscarded()
    {
        Container c;
        auto first = c.future(remoteProvider);  // starts with remote = 10, waits at the gate
        remote = 40;
        c.invalidate(remoteProvider);
        auto second = c.future(remoteProvider);
        gate->open();
        QCOMPARE(velto::test::await(std::move(second)), 40);
        QCOMPARE(velto::test::await(std::move(first)), 40);  // the earlier reader also gets the fresh value
        QCOMPARE(c.read(remoteProvider).value(), 40);
    }

    void listenedCellsRebuildEagerly()
    {
        Container c;
        int calls = 0;
        auto sub = c.listen(doubledProvider, [&] { ++calls; });
        // Listening alone computes the value; nothing has read it yet.
        QCOMPARE(baseComputations, 1);
        base = 3;
        c.invalidate(baseProvider);
        // No read here either: the rebuild and the call to the listener come through the event
        // loop, so the test has to wait for them.
        QVERIFY(velto::test::waitUntil([&] { return calls == 1; }));
        QCOMPARE(baseComputations, 2);
        sub.cancel();
        base = 4;
        c.invalidate(baseProvider);
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(calls, 1);
        QCOMPARE(baseComputations, 2);  // nobody listens: stays stale until read
    }

    void familiesAreKeyedByArgument()
    {
        Container c;
        QCOMPARE(c.read(lengthFamily(QStringLiteral("abc"))), 3);
        QCOMPARE(c.read(lengthFamily(QStringLiteral("abc"))), 3);
        QCOMPARE(c.read(lengthFamily(QStringLiteral("hello"))), 5);
        // Equal arguments give the very same provider object, so a member can be named again
        // wherever it is needed and its address identifies it.
        QCOMPARE(&lengthFamily(QStringLiteral("abc")), &lengthFamily(QStringLiteral("abc")));

        // Invalidating one member leaves its siblings alone: "abc" goes to 2 builds and "hello"
        // stays at 1. Invalidating the family below reaches both, for 3 and 2.
        c.invalidate(lengthFamily(QStringLiteral("abc")));
        c.read(lengthFamily(QStringLiteral("abc")));
        c.read(lengthFamily(QStringLiteral("hello")));
        QCOMPARE(lengths.value(QStringLiteral("abc")), 2);
        QCOMPARE(lengths.value(QStringLiteral("hello")), 1);

        c.invalidate(lengthFamily);
        c.read(lengthFamily(QStringLiteral("abc")));
        c.read(lengthFamily(QStringLiteral("hello")));
        QCOMPARE(lengths.value(QStringLiteral("abc")), 3);
        QCOMPARE(lengths.value(QStringLiteral("hello")), 2);
    }

    // A member nobody reads for a whole period goes with its resources, and comes back computed
    // anew when read again; one read within the period stays.
    void unreadFamilyMembersAreReleased()
    {
        Container c;
        QCOMPARE(test::await(c.future(detailFamily(QStringLiteral("a")))), QStringLiteral("detail of a"));
        QCOMPARE(test::await(c.future(detailFamily(QStringLiteral("b")))), QStringLiteral("detail of b"));
        const std::size_t held = c.cellCount();

        // Each call ends one period and starts the next. This one only notes the earlier reads;
        // then just "b" is read, so the second call releases "a" alone and returns 1.
        QCOMPARE(c.releaseUnread(), 0);  // both were read since the container last looked
        c.read(detailFamily(QStringLiteral("b")));
        QCOMPARE(c.releaseUnread(), 1);
        QCOMPARE(c.cellCount(), held - 1);
        QCOMPARE(detailDisposals, 1);

        // The released member is fetched a second time, while "b" was held throughout and stays at
        // one fetch.
        QCOMPARE(test::await(c.future(detailFamily(QStringLiteral("a")))), QStringLiteral("detail of a"));
        QCOMPARE(detailFetches.value(QStringLiteral("a")), 2);
        QCOMPARE(detailFetches.value(QStringLiteral("b")), 1);
        // A member computed again is followed as before: an invalidation reaches it.
        c.invalidate(detailFamily);
        QCOMPARE(test::await(c.future(detailFamily(QStringLiteral("a")))), QStringLiteral("detail of a"));
        QCOMPARE(detailFetches.value(QStringLiteral("a")), 3);
    }

    // What would notice a member gone keeps it, however long it is not read.
    void membersSomeoneHoldsStay_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::newRow("a listener") << QStringLiteral("listener");
        QTest::newRow("a dependant") << QStringLiteral("dependant");
        QTest::newRow("a computation under way") << QStringLiteral("loading");
        QTest::newRow("a notifier's state") << QStringLiteral("notifier");
    }
    void membersSomeoneHoldsStay()
    {
        QFETCH(QString, holder);
        Container c;
        Subscription subscription;
        if (holder == QLatin1String("listener")) {
            subscription = c.listen(detailFamily(QStringLiteral("held")), [] {});
        } else if (holder == QLatin1String("dependant")) {
            // Computed once the member has settled, so that it still depends on it.
            QVERIFY(test::waitUntil([&] { return c.read(watchesDetailProvider) == 1; }));
        } else if (holder == QLatin1String("loading")) {
            QVERIFY(c.read(gatedFamily(QStringLiteral("held"))).isLoading());
        } else {
            // Raises the state to 1. A member released and built anew would start from 0, so
            // reading 1 further down shows that the same notifier was kept.
            c.notifier(counterFamily(QStringLiteral("held"))).increment();
        }
        const std::size_t held = c.cellCount();
        // Two calls are enough to release an unread member, one to note the last read and one to
        // let go, so three without a release show that it is held.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(c.releaseUnread(), 0);
        QCOMPARE(c.cellCount(), held);
        if (holder == QLatin1String("notifier"))
            QCOMPARE(c.read(counterFamily(QStringLiteral("held"))), 1);
        // No fetch in the rows that do not use detailFamily, one in those that do; a second would
        // mean the member had been released and fetched again.
        QVERIFY(detailFetches.value(QStringLiteral("held")) <= 1);
        // A listener gone or a computation ended, the member goes like any other (a dependant
        // and a notifier stay with the container).
        if (holder == QLatin1String("listener")) {
            subscription.cancel();
        } else if (holder == QLatin1String("loading")) {
            gate->open();
            QVERIFY(test::waitUntil([&] { return !c.read(gatedFamily(QStringLiteral("held"))).isLoading(); }));
        } else {
            return;
        }
        // Once its hold ends the member still gets a full period: the first call releases nothing,
        // the second releases it, and the cell count drops by one.
        QCOMPARE(c.releaseUnread(), 0);
        QCOMPARE(c.releaseUnread(), 1);
        QCOMPARE(c.cellCount(), held - 1);
    }

    void tagsInvalidateTheirCarriersInNameOrder()
    {
        taggedBuilds.clear();
        Container c;
        std::vector<Subscription> subscriptions;
        // Listened to so that an invalidation rebuilds them without a read, and in an order unlike
        // that of their names, so that the order in the log cannot come from the subscriptions.
        for (const ProviderBase* p : std::initializer_list<const ProviderBase*>{
                 &untaggedProvider, &taggedFamily(2), &taggedBProvider, &taggedFamily(1), &taggedAProvider, &taggedCounterProvider})
            subscriptions.push_back(c.listen(*p, [] {}));
        // Listening has just built them all; only the rebuilds that follow are to be in the log.
        taggedBuilds.clear();
        // Other providers carry these tags as well, such as test.scope.account with Tag::Account,
        // so only names with this test's prefix are compared.
        const auto ours = [](QStringList names) {
            names.removeIf([](const QString& n) { return !n.startsWith(QLatin1String("test.tagged.")); });
            return names;
        };
        QCOMPARE(ours(taggedNames(Tag::Account)),
                 (QStringList{QStringLiteral("test.tagged.a"), QStringLiteral("test.tagged.b"), QStringLiteral("test.tagged.family")}));

        c.invalidate(Tag::Account);
        QVERIFY(velto::test::waitForQueuedWork());
        // The family's members follow their arguments, 1 before 2, although 2 was listened to
        // first.
        QCOMPARE(taggedBuilds, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("family 1"), QStringLiteral("family 2")}));

        taggedBuilds.clear();
        // The counter leaves no entry in the log, so its rebuild is measured as a difference.
        // Listening has already built it once.
        const int counterBuilds = CounterNotifier::builds;
        QCOMPARE(ours(taggedNames(Tag::Catalogue | Tag::Feed)), (QStringList{QStringLiteral("test.tagged.a"), QStringLiteral("test.tagged.counter")}));
        c.invalidate(Tag::Catalogue | Tag::Feed);
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(taggedBuilds, QStringList{QStringLiteral("a")});
        QCOMPARE(CounterNotifier::builds, counterBuilds + 1);
        // Never invalidated, so this read is answered from the cache and adds no "none" to the
        // log, which was cleared above.
        QCOMPARE(c.read(untaggedProvider), 0);
        QVERIFY(!taggedBuilds.contains(QStringLiteral("none")));
    }

    // A refresh keeps the last data on screen; another viewer does not: what was computed for the
    // one before is dropped, through every value computed from it, until the new one's arrives.
    void aNewScopeDropsWhatWasComputedInTheOld()
    {
        Container c;
        gate->open();
        QCOMPARE(velto::test::await(c.future(rowTitleProvider)), QStringLiteral("rows of ann:10"));

        // A refresh of the same viewer: the data stays while it reloads.
        gate->close();
        remote = 11;
        c.invalidate(rowsProvider);
        QCOMPARE(c.read(rowsProvider).valueOrNone(), std::optional<QString>(QStringLiteral("ann:10")));
        QCOMPARE(c.read(rowTitleProvider).valueOrNone(), std::optional<QString>(QStringLiteral("rows of ann:10")));
        gate->open();
        QCOMPARE(velto::test::await(c.future(rowTitleProvider)), QStringLiteral("rows of ann:11"));

        // The same viewer chosen again is a refresh too.
        gate->close();
        c.notifier(viewerProvider).choose(QStringLiteral("ann"));
        QVERIFY(c.read(rowsProvider).isLoading());
        QCOMPARE(c.read(rowsProvider).valueOrNone(), std::optional<QString>(QStringLiteral("ann:11")));
        gate->open();
        QCOMPARE(velto::test::await(c.future(rowTitleProvider)), QStringLiteral("rows of ann:11"));

        // Another viewer: loading with nothing kept, here and in what is computed from it.
        gate->close();
        // remote stays at 11, so "bob:11" can differ from the earlier rows only through the
        // viewer.
        c.notifier(viewerProvider).choose(QStringLiteral("bob"));
        for (const AsyncValue<QString>& v : {c.read(rowsProvider), c.read(rowTitleProvider)}) {
            QVERIFY(v.isLoading());
            QVERIFY(!v.hasValue());
        }
        gate->open();
        QCOMPARE(velto::test::await(c.future(rowTitleProvider)), QStringLiteral("rows of bob:11"));
        QCOMPARE(c.read(rowsProvider).value(), QStringLiteral("bob:11"));
    }

    // A value left stale by an earlier refresh (nobody read it since, so nothing links it to the
    // viewer any more) still knows the viewer it was computed for.
    void aValueLeftStaleRemembersItsScope()
    {
        Container c;
        gate->open();
        QCOMPARE(velto::test::await(c.future(rowTitleProvider)), QStringLiteral("rows of ann:10"));
        // Nobody listens and nobody reads before the viewer changes, so both values are merely
        // stale at that point and no recomputation has begun.
        c.invalidate(rowsProvider);
        gate->close();
        c.notifier(viewerProvider).choose(QStringLiteral("bob"));
        QVERIFY(!c.read(rowTitleProvider).hasValue());
        QVERIFY(!c.read(rowsProvider).hasValue());
        gate->open();
        QCOMPARE(velto::test::await(c.future(rowTitleProvider)), QStringLiteral("rows of bob:10"));
    }

    // A recomputation under way that has not reached the viewer yet drops its kept data at once
    // when the viewer changes, and its listeners hear of it.
    void aRecomputationUnderWayDropsAnOldScope()
    {
        Container c;
        gate->open();
        QCOMPARE(velto::test::await(c.future(lateViewerProvider)), QStringLiteral("ann"));
        gate->close();
        c.invalidate(lateViewerProvider);
        int heard = 0;
        // Listening starts the recomputation, which stops at the closed gate before it reaches its
        // watch of the viewer. The old data, "ann", is still shown.
        auto sub = c.listen(lateViewerProvider, [&] { ++heard; });
        QCOMPARE(c.read(lateViewerProvider).valueOrNone(), std::optional<QString>(QStringLiteral("ann")));
        QCOMPARE(c.read(lateViewerLabelProvider), QStringLiteral("ann"));
        c.notifier(viewerProvider).choose(QStringLiteral("bob"));
        // Checked without running the event loop: the listener has to hear of the drop during
        // choose() itself.
        QVERIFY(heard >= 1);
        QVERIFY(!c.read(lateViewerProvider).hasValue());
        // What is computed from it at once follows.
        QCOMPARE(c.read(lateViewerLabelProvider), QStringLiteral("nobody"));
        gate->open();
        QVERIFY(velto::test::waitUntil([&] { return c.read(lateViewerProvider).valueOrNone() == std::optional<QString>(QStringLiteral("bob")); }));
    }

    // Resetting a tag drops what its carriers and their dependants held, of every kind, where
    // invalidating it keeps the data while they reload.
    void resettingATagDropsItsValues_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("invalidated") << false;
        QTest::newRow("reset") << true;
    }
    void resettingATagDropsItsValues()
    {
        QFETCH(bool, reset);
        Container c;
        // The listeners make the reload start without a read. accountValueProvider has none of its
        // own and is computed because accountPlusOneProvider watches it.
        auto plusOne = c.listen(accountPlusOneProvider, [] {});
        auto list = c.listen(accountListProvider, [] {});
        gate->open();
        QCOMPARE(velto::test::await(c.future(accountPlusOneProvider)), 11);
        QCOMPARE(velto::test::await(c.future(accountListProvider)), QStringList{QStringLiteral("10")});
        gate->close();
        remote = 20;
        if (reset)
            c.reset(Tag::Account);
        else
            c.invalidate(Tag::Account);
        QVERIFY(velto::test::waitForQueuedWork());
        // One check serves both rows: the tagged value, its untagged dependant and the tagged
        // notifier keep their data after an invalidation and lose it after a reset.
        for (const bool kept : {c.read(accountValueProvider).hasValue(), c.read(accountPlusOneProvider).hasValue(), c.read(accountListProvider).hasValue()})
            QCOMPARE(kept, !reset);
        QVERIFY(c.read(accountPlusOneProvider).isLoading());
        QVERIFY(c.read(accountListProvider).isLoading());
        gate->open();
        // Both rows end alike, with the new snapshot of 20: 20 + 1 in the dependant and "20" in
        // the list.
        QCOMPARE(velto::test::await(c.future(accountPlusOneProvider)), 21);
        QCOMPARE(velto::test::await(c.future(accountListProvider)), QStringList{QStringLiteral("20")});
        // A later refresh keeps the data of the new scope.
        gate->close();
        c.invalidate(accountValueProvider);
        QCOMPARE(c.read(accountPlusOneProvider).valueOrNone(), std::optional<int>(21));
        gate->open();
        // The refresh ends before the container goes: a computation left at the gate would never resume.
        QCOMPARE(velto::test::await(c.future(accountPlusOneProvider)), 21);
    }

    void notifierStateReachesWatchers()
    {
        Container c;
        QCOMPARE(c.read(counterLabelProvider), QStringLiteral("n=0"));
        int heard = 0;
        auto sub = c.listen(counterProvider, [&] { ++heard; });
        c.notifier(counterProvider).increment();
        // The listener of a notifier is called during the change, so no wait is needed here.
        QCOMPARE(heard, 1);
        QCOMPARE(c.read(counterProvider), 1);
        QCOMPARE(c.read(counterLabelProvider), QStringLiteral("n=1"));

        // Invalidation makes a new notifier with its initial state.
        auto* before = &c.notifier(counterProvider);
        c.invalidate(counterProvider);
        QCOMPARE(c.read(counterProvider), 0);
        QVERIFY(&c.notifier(counterProvider) != before);
        // One build at the start and one after the invalidation; increment() changes the state
        // without building.
        QCOMPARE(CounterNotifier::builds, 2);
        QCOMPARE(c.read(counterLabelProvider), QStringLiteral("n=0"));
    }

    void asyncNotifierBuildsThenChanges()
    {
        Container c;
        QVERIFY(c.read(listProvider).isLoading());
        gate->open();
        // Awaited before add() is called, because add() extends the data that the build delivers.
        QCOMPARE(velto::test::await(c.future(listProvider)), QStringList{QStringLiteral("a")});
        c.notifier(listProvider).add(QStringLiteral("b"));
        QCOMPARE(c.read(listProvider).value(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    void streamsHoldTheLatestValue()
    {
        Container c;
        int heard = 0;
        // Listening runs the stream's function and so makes the connection to the source. A value
        // emitted before that would reach nobody.
        auto sub = c.listen(streamProvider, [&] { ++heard; });
        QVERIFY(c.read(streamProvider).isLoading());
        // Asked for while the stream has no value yet, so it completes with the first one emitted,
        // 7.
        auto first = c.future(streamProvider);
        emit source->value(7);
        QCOMPARE(velto::test::await(std::move(first)), 7);
        emit source->value(8);
        QCOMPARE(c.read(streamProvider).value(), 8);
        // One call for each emitted value; the loading state at the start does not count as a
        // change.
        QCOMPARE(heard, 2);
        c.invalidate(streamProvider);
        // Disposal happens within invalidate(), so the old connection is already cut when it
        // returns.
        QVERIFY(streamDisposed);
    }

    void overridesReplaceComputations()
    {
        // The dependants still run their own computations on the replaced values: 50 * 2 is 100
        // and 99 + 1 is 100, while "ab" gives 2 * 10 = 20. The gate stays closed throughout, so
        // the fixed remote value does not wait for it.
        Container c({Override::value(baseProvider, 50),
                     Override::withFamily(lengthFamily, [](Ref, QString key) { return int(key.size()) * 10; }),
                     Override::value(remoteProvider, 99)});
        QCOMPARE(c.read(doubledProvider), 100);
        QCOMPARE(c.read(lengthFamily(QStringLiteral("ab"))), 20);
        QCOMPARE(velto::test::await(c.future(remotePlusOneProvider)), 100);
        // Has to come before the plain container, which runs the real base computation.
        QCOMPARE(baseComputations, 0);
        Container plain;
        QCOMPARE(plain.read(doubledProvider), 2);  // overrides belong to one container
    }

    void cyclesAreReportedNotRecursed()
    {
        Container c;
        // Each of the two watches the other, so computing either leads back to itself; the
        // container has to throw instead of recursing until the stack runs out.
        QVERIFY_THROWS_EXCEPTION(StateError, c.read(cycleA));
    }

    // What awaits a cell when the container goes ends then, instead of waiting for ever (and
    // keeping the cell and itself alive); the computation it waited on resumes later without
    // a container, and without crashing.
    void pendingComputationsEndWithTheContainer()
    {
        // On the heap so that the test can destroy it while the future it handed out is still
        // alive.
        auto* c = new Container;
        auto pending = c->future(remotePlusOneProvider);
        QVERIFY(!pending.isReady());
        delete c;
        // Ready as soon as the delete returns, without a turn of the event loop.
        QVERIFY(pending.isReady());
        QVERIFY_THROWS_EXCEPTION(ContainerDisposed, velto::test::await(std::move(pending)));
        // Lets the computation still waiting at the gate resume now, before cleanup() deletes the
        // gate.
        gate->open();
        QVERIFY(velto::test::waitForQueuedWork());
    }

    void qmlAdapterFollowsTheProvider()
    {
        Container c;
        QQmlEngine engine;
        // Comes before any QML object is created, so that the Watch objects have a container to
        // take their providers from.
        c.attachTo(&engine);
        qmlRegisterType<ProviderWatch>("VeltoTest", 1, 0, "Watch");
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import VeltoTest
            QtObject {
                property Watch remote: Watch { provider: "test.remote" }
                property Watch length: Watch { provider: "test.length"; argument: "four" }
                property Watch counter: Watch { provider: "test.counter" }
            }
        )", QUrl());
        // Declared after the engine and the container, so it is destroyed before them and the
        // watches end while both still exist.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        // This local hides the file's own remote, which is why the number is reached as ::remote
        // further down.
        auto* remote = root->property("remote").value<ProviderWatch*>();
        auto* length = root->property("length").value<ProviderWatch*>();
        auto* counter = root->property("counter").value<ProviderWatch*>();
        QVERIFY(remote->loading());
        gate->open();
        QVERIFY(velto::test::waitUntil([&] { return remote->status() == ProviderWatch::Status::Data; }));
        QCOMPARE(remote->value().toInt(), 10);
        // The argument written in QML becomes the family's key: "four" has 4 characters.
        QCOMPARE(length->value().toInt(), 4);

        ::remote = 12;
        gate->close();
        remote->refresh();
        // Loading again, with the previous data kept.
        QVERIFY(velto::test::waitUntil([&] { return remote->loading(); }));
        QCOMPARE(remote->value().toInt(), 10);
        gate->open();
        QVERIFY(velto::test::waitUntil([&] { return remote->value().toInt() == 12 && !remote->loading(); }));

        QVERIFY(counter->notifier());
        c.notifier(counterProvider).increment();
        // The change made in C++ shows in the watch at once, without a wait.
        QCOMPARE(counter->value().toInt(), 1);
    }
};

VELTO_CORE_TEST_MAIN(TestContainer)
#include "tst_container.moc"
