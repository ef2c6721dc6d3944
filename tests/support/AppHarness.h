// Runs the real application in a window (under the X server of scripts/test) with its own
// preference file and keyring service, and drives it: find items, click, press keys, wait for a
// route, take screenshots. restart() closes it and starts it again on the same storage.
#pragma once

#include "app/Application.h"
#include "nav/Router.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace velto::test {

class AppHarness {
public:
    explicit AppHarness(ApplicationOptions options = {});
    ~AppHarness();

    // Starts the application; false (with a test failure message) when it did not come up.
    bool start();
    // Starts the application and hands back its start without waiting for it (the window and its
    // first page show before it completes); start() waits for it, then shows and activates the
    // window.
    QCoro::Task<> launch();
    void stop();
    bool restart();
    // Starts signed in with that pair, the notice accepted: the application comes up once to set
    // the storage up, stores the tokens, starts again and shows "/profiles" first (an account
    // without sources goes on from there to "/onboarding" as soon as its sources are read).
    bool startSignedIn(const QString& accessToken, const QString& refreshToken);

    Application& app() { return *m_app; }
    Container& container() { return *m_app->container(); }
    QQuickWindow* window() const { return m_app ? m_app->window() : nullptr; }
    ApplicationOptions& options() { return m_options; }
    QString storageDir() const { return m_dir.path(); }

    QString routerPath() const;
    bool waitForPath(const QString& path, int timeoutMs = 5000) const;

    // The visible item with that objectName (the last one created when several match).
    QQuickItem* find(const QString& objectName) const;
    bool waitForItem(const QString& objectName, int timeoutMs = 5000) const;
    // Waits until the page stack that holds the item has ended its transition: while a page
    // slides in or out the stack takes no input.
    bool waitForPageSettled(const QString& objectName, int timeoutMs = 5000) const;
    QString textOf(const QString& objectName) const;
    bool click(const QString& objectName);
    // Scrolls the enclosing list so that the item shows, then clicks it.
    bool clickShown(const QString& objectName);
    // Clicks the centre of an item where it is drawn.
    bool clickItem(QQuickItem* item);
    // Drags a row from near its trailing edge (or from `fromX` in the row) to near its leading
    // edge (a swipe to delete).
    void swipeLeft(QQuickItem* row, std::optional<qreal> fromX = std::nullopt);
    // Clicks the field into view and replaces its text by typing.
    bool replaceText(const QString& objectName, const QString& text);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void typeText(const QString& text);
    void resize(int width, int height);

    // Waits for the scene to settle, saves <test output>/<name>.png and returns the image.
    QImage screenshot(const QString& name);

private:
    // Waits for a start begun by launch(), then shows and activates the window.
    bool settle(QCoro::Task<> starting);

    ApplicationOptions m_options;
    QTemporaryDir m_dir;
    std::unique_ptr<Application> m_app;
};

// The first visible item of that objectName under root, depth first.
QQuickItem* childNamed(QQuickItem* root, const QString& name);
// Every visible item of that objectName under root, depth first.
QList<QQuickItem*> visibleNamed(QQuickItem* root, const QString& name);

// One QML element of the module made in an engine of its own, whose container serves
// routerProvider with a router started on `start` (and the given overrides): controllers find
// their container (and the router) through the engine, as in the application. `prepare` gets the
// container before the element is made.
class ElementHarness {
public:
    explicit ElementHarness(const QByteArray& element, const QString& start = QStringLiteral("/home"),
                            std::vector<Override> overrides = {}, const std::function<void(Container&)>& prepare = {});
    ~ElementHarness();

    template <class T>
    T* as() const
    {
        return qobject_cast<T*>(m_object.get());
    }
    // Why the element was not made; empty when it was.
    const QString& error() const { return m_error; }
    // Deletes the element while its engine and container live on (a page that closes).
    void destroyElement() { m_object.reset(); }
    Router& router() { return *m_router; }
    Container& container() { return *m_container; }

private:
    std::shared_ptr<Router> m_router;
    std::unique_ptr<Container> m_container;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_object;
    QString m_error;
};

}  // namespace velto::test
