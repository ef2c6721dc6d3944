// A plain window for tests of the player's video view: a QML window with one content item, in
// its own QML engine that sees the app's module. Under the X server of scripts/test it draws
// through OpenGL (Mesa), which the video view needs.
#pragma once

#include "features/player/engine/UnifiedPlayer.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

namespace velto::test {

// The engine's own value of a property, as libmpv writes it ("<unavailable>" when it has none).
QString engineProperty(UnifiedPlayer& player, const char* name);

class PlayerWindow {
public:
    explicit PlayerWindow(QSize size = {640, 360});
    ~PlayerWindow();

    QQuickWindow* window() const { return m_window.get(); }
    QQuickItem* content() const { return m_content; }
    QQmlEngine& engine() { return m_engine; }

    // The player's video view, filling the window.
    QQuickItem* showVideo(UnifiedPlayer& player, const QString& key = QStringLiteral("video"));
    // Waits for a frame, saves <test output>/<name>.png and returns the image.
    QImage screenshot(const QString& name);
    // Closes and destroys the window (its scene graph and renderers with it).
    void destroy();

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_content = nullptr;
};

}  // namespace velto::test
