// The live-TV state and the entry into live playback: which player a tapped channel opens, and
// with which list and position.
#include "app/AppRouter.h"
#include "nav/LiveTvNavigation.h"
#include "nav/LiveTvState.h"
#include "nav/Router.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTest>

using namespace velto;

namespace {

// Sends a tapped channel through navigateToLiveTv with a Router and a Container and checks where
// it lands. In the table it opens either /live-tv, which gets no route arguments and finds its
// list and index in liveTvStateProvider, or /player, which gets the stream as route arguments
// while that state keeps its earlier value. The data rows vary only the list handed over. Lists
// are compared by data pointer, so a deep copy with equal contents would fail.
Channel navigationChannel(const QString& id)
{
    return Channel::fromJson(QJsonObject{{QStringLiteral("id"), id},
                                         {QStringLiteral("source_id"), QStringLiteral("s1")},
                                         {QStringLiteral("name"), QStringLiteral("Channel ") + id},
                                         {QStringLiteral("type"), QStringLiteral("live")},
                                         {QStringLiteral("stream_url"), QStringLiteral("http://tv.example/live/u/p/%1.ts").arg(id)},
                                         {QStringLiteral("created_at"), QStringLiteral("2024-03-09T21:00:00Z")}});
}

// Keeps the order of the ids and builds a separate channel for each one, so a repeated id gives
// two entries with the same id.
QList<Channel> navigationChannels(const QStringList& ids)
{
    QList<Channel> list;
    for (const QString& id : ids)
        list << navigationChannel(id);
    return list;
}

}  // namespace

class TestLiveTvNavigation : public QObject {
    Q_OBJECT

private slots:
    void theStateStartsEmptyAndKeepsAnyIndex()
    {
        Container container;
        const LiveTvState initial = container.read(liveTvStateProvider);
        QVERIFY(initial.channels().isEmpty());
        QCOMPARE(initial.currentIndex(), 0);

        const QList<Channel> three = navigationChannels({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        auto& notifier = container.notifier(liveTvStateProvider);
        notifier.setState(LiveTvState(three, 1));
        int changes = 0;
        // Listening starts after setState, so the count covers the index change alone.
        const Subscription watch = container.listen(liveTvStateProvider, [&] { ++changes; });
        // Index 5 lies outside the three channels and is still stored as given: the notifier
        // neither clamps nor rejects it, so readers of the state must check the range themselves.
        const LiveTvState moved = notifier.updateIndex(5);
        QCOMPARE(moved.currentIndex(), 5);
        QCOMPARE(container.read(liveTvStateProvider).currentIndex(), 5);
        // The list is the one handed in, not a copy.
        QCOMPARE(container.read(liveTvStateProvider).channels().constData(), three.constData());
        QCOMPARE(changes, 1);
    }

    void theEntryPicksThePlayer_data()
    {
        QTest::addColumn<QString>("tapped");
        // A QVariant can tell "no list" from "an empty list": the invalid one leaves the optional
        // unset, the other gives a list of size 0.
        QTest::addColumn<QVariant>("list");  // QStringList of ids, or nothing
        QTest::addColumn<QString>("path");
        // The expected position in the list; -1 marks the rows where the plain player opens and
        // the live-TV state must not change.
        QTest::addColumn<int>("index");
        QTest::newRow("no list") << "b" << QVariant() << "/player" << -1;
        QTest::newRow("an empty list") << "b" << QVariant(QStringList()) << "/player" << -1;
        QTest::newRow("one channel, another one") << "b" << QVariant(QStringList{"z"}) << "/player" << -1;
        // Containing the tapped channel is not enough: a list of one still leads to the plain
        // player.
        QTest::newRow("one channel, the tapped one") << "b" << QVariant(QStringList{"b"}) << "/player" << -1;
        QTest::newRow("a list with the channel") << "b" << QVariant(QStringList{"a", "b", "c"}) << "/live-tv" << 1;
        // The id stands at positions 1 and 3, and the first match wins.
        QTest::newRow("the channel twice") << "b" << QVariant(QStringList{"a", "b", "c", "b"}) << "/live-tv" << 1;
        QTest::newRow("a list without the channel") << "b" << QVariant(QStringList{"a", "c"}) << "/player" << -1;
    }
    void theEntryPicksThePlayer()
    {
        QFETCH(QString, tapped);
        QFETCH(QVariant, list);
        QFETCH(QString, path);
        QFETCH(int, index);
        Container container;
        auto before = navigationChannels({QStringLiteral("x"), QStringLiteral("y")});
        // A recognisable earlier state, so that the plain-player rows can prove it was not
        // overwritten.
        container.notifier(liveTvStateProvider).setState(LiveTvState(before, 1));
        Router router(appRoutes(), QStringLiteral("/home"));
        router.start();
        std::optional<QList<Channel>> given;
        if (list.isValid())
            given = navigationChannels(list.toStringList());

        navigateToLiveTv(router, container, navigationChannel(tapped), given, QStringLiteral("Title ") + tapped);

        // Home plus one pushed page: the entry adds a page and does not replace the caller's.
        QCOMPARE(router.depth(), 2);
        QCOMPARE(router.path(), path);
        const LiveTvState state = container.read(liveTvStateProvider);
        if (index >= 0) {
            QCOMPARE(state.currentIndex(), index);
            // QList shares its storage between copies until one is changed, so equal pointers show
            // that the list went into the state unmodified.
            QCOMPARE(state.channels().constData(), given->constData());
            QVERIFY(router.current()->args().isEmpty());
            return;
        }
        // The plain player plays the tapped channel; the live-TV state is left alone.
        QCOMPARE(state.channels().constData(), before.constData());
        const QVariantMap args = router.current()->args();
        QCOMPARE(args.value(QStringLiteral("streamUrl")).toString(), navigationChannel(tapped).streamUrl());
        QCOMPARE(args.value(QStringLiteral("title")).toString(), QStringLiteral("Title ") + tapped);
        QCOMPARE(args.value(QStringLiteral("isLive")).toBool(), true);
        // The plain player is not told the channel's id or a duration. isNull holds both for a key
        // that is absent and for one with a null value.
        QVERIFY(args.value(QStringLiteral("channelId")).isNull());
        QVERIFY(args.value(QStringLiteral("expectedDurationSeconds")).isNull());
        // The args also carry the argument map itself, stored as a QObject pointer; the cast gives
        // null if it is some other object.
        auto* map = qobject_cast<ArgumentMap*>(args.value(QStringLiteral("arguments")).value<QObject*>());
        QVERIFY(map);
        // The exact key list shows that unset values were not written at all, which the isNull
        // checks above cannot tell.
        QCOMPARE(map->keys(), (QStringList{QStringLiteral("isLive"), QStringLiteral("streamUrl"), QStringLiteral("title")}));
        // Going back returns to the calling page.
        QVERIFY(router.pop());
        QCOMPARE(router.path(), QStringLiteral("/home"));
    }
};

VELTO_CORE_TEST_MAIN(TestLiveTvNavigation)
#include "tst_live_tv_navigation.moc"
