/*
 * Brings the application up on storage of its own, then drives its window with mouse and key
 * events and reads the result from the item tree. A start has two halves: launch() makes the
 * application and hands back its pending start, and settle() waits for that and for the window.
 * startSignedIn() uses the gap between them to listen to the router. Lookups by object name go
 * through visible items and give null while there is no window, whereas keys, resizing and
 * screenshots need a started application. The element harness needs no application: it makes one
 * QML object on a container attached to its own engine.
 */
#include "support/AppHarness.h"

#include "app/AppRouter.h"
#include "nav/Routes.h"
#include "platform/AppLifecycleTracker.h"
#include "storage/TokenStorage.h"
#include "support/TestSupport.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <QUuid>
#include <QtQuickTest/quicktest.h>

namespace velto::test {

namespace {

// Later siblings overwrite earlier matches, and within one child a deeper match wins over the
// child itself. With two pages that both hold the name, the item of the later page is returned. A
// hidden child is skipped with its whole subtree, and the item passed in is not tested itself.
QQuickItem* findIn(QQuickItem* item, const QString& name)
{
    QQuickItem* found = nullptr;
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        if (!child->isVisible())
            continue;
        if (auto* deeper = findIn(child, name))
            found = deeper;
        else if (child->objectName() == name)
            found = child;
    }
    return found;
}

}  // namespace

AppHarness::AppHarness(ApplicationOptions options) : m_options(std::move(options))
{
    // Replaces whatever preference file the caller gave, while a given cache folder is kept, so
    // several harnesses can share one cache.
    m_options.preferencesFile = m_dir.filePath(QStringLiteral("preferences.ini"));
    if (m_options.cacheFolder.isEmpty())
        m_options.cacheFolder = m_dir.filePath(QStringLiteral("cache"));
    // One keyring service per harness keeps tests apart in the session's keyring.
    if (m_options.keychainService == QLatin1String("Velto Player"))
        m_options.keychainService = QStringLiteral("Velto Player test ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

AppHarness::~AppHarness()
{
    stop();
}

// Not a coroutine itself: the application exists once this returns, so its container can be polled
// while the start is pending. Stop an earlier application first, because the assignment makes the
// new one before it deletes the old.
QCoro::Task<> AppHarness::launch()
{
    // The tracker is one shared instance that outlives an application, so what the previous run
    // left in it is cleared first.
    AppLifecycleTracker::instance().reset();
    m_app = std::make_unique<Application>(m_options);
    return m_app->start();
}

bool AppHarness::start()
{
    return settle(launch());
}

bool AppHarness::settle(QCoro::Task<> starting)
{
    try {
        await(std::move(starting));
    } catch (const std::exception& e) {
        // A start that throws becomes a warning and false, so the test fails on its own check.
        qWarning() << "the application did not start:" << e.what();
        return false;
    }
    auto* w = window();
    if (!w)
        return false;
    w->resize(1280, 800);
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    // Keys need an active window to reach the focused item.
    w->requestActivate();
    // A window still inactive after 10 s costs a warning only, and the start counts as done.
    if (!QTest::qWaitForWindowActive(w, 10000))
        qWarning() << "the application window did not become active: keys will not reach it";
    return true;
}

void AppHarness::stop()
{
    m_app.reset();
    // Runs the events that the teardown left posted before another application is made.
    QCoreApplication::processEvents();
}

bool AppHarness::restart()
{
    stop();
    return start();
}

bool AppHarness::startSignedIn(const QString& accessToken, const QString& refreshToken)
{
    {
        QSettings prefs(m_options.preferencesFile, QSettings::IniFormat);
        // A name before :: is looked up among namespaces and types only, so prefs:: still means
        // the constants although the local settings object is also called prefs.
        prefs.setValue(QString::fromLatin1(prefs::kDisclaimerAccepted), QStringLiteral("true"));
        // A fresh installation has nothing to move out of the keyring; the keyring's answers
        // would only slow the first preference read down.
        prefs.setValue(QString::fromLatin1(prefs::kMigratedMarker), QStringLiteral("true"));
        // Both values must be in the file before start() reads it.
        prefs.sync();
    }
    if (!start())
        return false;
    // Saving needs a running container, hence the first start; waiting here lets the save end
    // before stop() takes the container away.
    await(container().read(tokenStorageProvider)->saveTokens(accessToken, refreshToken));
    stop();
    QCoro::Task<> starting = launch();
    // The container comes before the window and its first page: every page shown is noted.
    if (!QTest::qWaitFor([&] { return m_app->container() != nullptr; }, 10000))
        return false;
    const std::shared_ptr<Router> router = container().read(routerProvider);
    // Begins with the current path, since the signal tells later changes only.
    QStringList shown{router->path()};
    // Declared after the list and the router, so it is destroyed first and takes the connection
    // with it before the lambda's references go stale.
    QObject scope;
    QObject::connect(router.get(), &Router::locationChanged, &scope, [&] { shown << router->path(); });
    if (!settle(std::move(starting)))
        return false;
    // Looks through all the noted paths, not just the current one: "/profiles" followed by
    // "/onboarding" passes.
    if (QTest::qWaitFor([&] { return shown.contains(QStringLiteral("/profiles")); }, 5000))
        return true;
    qWarning().noquote() << "expected the location /profiles first, but the pages were" << shown.join(QStringLiteral(", "));
    return false;
}

QString AppHarness::routerPath() const
{
    return m_app && m_app->container() ? m_app->container()->read(routerProvider)->path() : QString();
}

bool AppHarness::waitForPath(const QString& path, int timeoutMs) const
{
    // Polls the current path, so a location left again between two polls can be missed;
    // startSignedIn() listens to the signal instead.
    const bool ok = QTest::qWaitFor([&] { return routerPath() == path; }, timeoutMs);
    if (!ok)
        qWarning().noquote() << "expected the location" << path << "but it is" << routerPath();
    return ok;
}

QQuickItem* AppHarness::find(const QString& objectName) const
{
    auto* w = window();
    return w ? findIn(w->contentItem(), objectName) : nullptr;
}

bool AppHarness::waitForItem(const QString& objectName, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return find(objectName) != nullptr; }, timeoutMs);
}

bool AppHarness::waitForPageSettled(const QString& objectName, int timeoutMs) const
{
    return QTest::qWaitFor(
        [&] {
            // Climbs from the item to the nearest one that has a "busy" property, which answers
            // for the page. The item is looked up afresh on each poll; while it is missing, or
            // nothing above it has the property, the page counts as not settled.
            for (QQuickItem* p = find(objectName); p; p = p->parentItem())
                if (const QVariant busy = p->property("busy"); busy.isValid())
                    return !busy.toBool();
            return false;
        },
        timeoutMs);
}

// An absent item and an empty text both give an empty string; wait for the item first where the
// difference matters.
QString AppHarness::textOf(const QString& objectName) const
{
    auto* item = find(objectName);
    return item ? item->property("text").toString() : QString();
}

bool AppHarness::click(const QString& objectName)
{
    // Where the item is drawn: a layout still pending (items just shown) moves it first.
    return clickItem(find(objectName));
}

// True means that the click was sent, not that anything reacted to it.
bool AppHarness::clickItem(QQuickItem* item)
{
    if (!item)
        return false;
    QQuickTest::qWaitForPolish(window());
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

void AppHarness::swipeLeft(QQuickItem* row, std::optional<qreal> fromX)
{
    if (!row)
        return;
    const qreal startX = fromX.value_or(row->width() - 40);
    const QPoint from = row->mapToScene(QPointF(startX, row->height() / 2)).toPoint();
    // In a row 400 wide the drag starts at x 360 and covers 320, so it ends at x 40. The moves go
    // to 10, 30 and so on up to 310 left of the start, and the release makes up the rest.
    const int distance = int(startX) - 40;
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
    for (int dx = 10; dx <= distance; dx += 20) {
        QTest::mouseMove(window(), from - QPoint(dx, 0));
        QTest::qWait(5);
    }
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, from - QPoint(distance, 0));
}

bool AppHarness::clickShown(const QString& objectName)
{
    QQuickItem* item = find(objectName);
    if (!item)
        return false;
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        // Passes over flickables whose content already fits, and stops at the first one that can
        // scroll; those further out stay as they are.
        if (!p->inherits("QQuickFlickable") || p->property("contentHeight").toReal() <= p->height())
            continue;
        auto* content = p->property("contentItem").value<QQuickItem*>();
        const QRectF r = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const qreal y = p->property("contentY").toReal();
        // A partly hidden item scrolls too. Its centre is brought to the middle, within the
        // content's ends: for a view 600 high over 2000 of content, a centre at 900 gives 600, one
        // at 50 gives 0 and one at 1950 gives 1400.
        if (r.top() < y || r.bottom() > y + p->height())
            p->setProperty("contentY", qBound(0.0, r.center().y() - p->height() / 2, p->property("contentHeight").toReal() - p->height()));
        break;
    }
    QTest::qWait(30);
    // Looks the item up again by name, since a list may make and drop its delegates as it scrolls.
    return click(objectName);
}

bool AppHarness::replaceText(const QString& objectName, const QString& text)
{
    if (!clickShown(objectName))
        return false;
    // The keys go to whatever has the focus, so this relies on the click having focused the field.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    typeText(text);
    return true;
}

void AppHarness::key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window(), Qt::Key(key), modifiers);
}

void AppHarness::typeText(const QString& text)
{
    // Straight to the window, one key after the other: QTest would run the event loop after each
    // key, and on a loaded machine a timer (a search's pause after typing) could fire between two
    // keys of one word.
    for (QChar c : text) {
        // The character travels as the event's text with no key code: text fields insert it, but
        // handlers that look for a certain key do not see it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window(), &release);
    }
    QCoreApplication::processEvents();
}

void AppHarness::resize(int width, int height)
{
    window()->resize(width, height);
    // The window system applies the size later: the pages lay out once the content has it.
    QQuickItem* content = window()->contentItem();
    waitUntil([&] { return content->width() == width && content->height() == height; }, 3000);
    QTest::qWait(50);
}

QImage AppHarness::screenshot(const QString& name)
{
    // Let transitions finish and a frame be drawn.
    QTest::qWait(450);
    QImage image = window()->grabWindow();
    image.save(outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// Unlike the lookup behind find(), a child is tested before its descendants and the search ends at
// the first match. The root itself is not tested.
QQuickItem* childNamed(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    const auto children = root->childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (auto* deeper = childNamed(child, name))
            return deeper;
    }
    return nullptr;
}

// A matching item is listed before the matches inside it. A null or hidden root gives an empty
// list.
QList<QQuickItem*> visibleNamed(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> out;
    if (!root || !root->isVisible())
        return out;
    const auto children = root->childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == name && child->isVisible())
            out.append(child);
        out.append(visibleNamed(child, name));
    }
    return out;
}

ElementHarness::ElementHarness(const QByteArray& element, const QString& start, std::vector<Override> overrides,
                               const std::function<void(Container&)>& prepare)
    : m_router(std::make_shared<Router>(appRoutes(), start))
{
    m_router->start();
    overrides.push_back(Override::value(routerProvider, m_router));
    m_container = std::make_unique<Container>(std::move(overrides));
    // Runs before the element exists, so the element finds the prepared state already while it is
    // being made.
    if (prepare)
        prepare(*m_container);
    // Must come before create(), as the element finds its container through the engine.
    m_container->attachTo(&m_engine);
    QQmlComponent component(&m_engine);
    component.setData("import Velto\n" + element + " {}", QUrl());
    m_object.reset(component.create());
    if (!m_object)
        m_error = component.errorString();
}

ElementHarness::~ElementHarness()
{
    // The element goes first, as it may still use the container. Member order alone would then
    // destroy the engine before the container; the explicit reset ends the container while its
    // engine is alive.
    m_object.reset();
    m_container.reset();
}

}  // namespace velto::test
