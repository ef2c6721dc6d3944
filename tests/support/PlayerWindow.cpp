/*
 * Builds a small window from QML text, puts a player's video view into its content item and takes
 * the window down again. The constructor sets the window and the content item together and
 * destroy() clears both, so showVideo() and screenshot() may be called only in between.
 */
#include "support/PlayerWindow.h"

#include "support/TestSupport.h"

#include "features/player/engine/MediaKitPlayer.h"

#include <QQmlComponent>
#include <QTest>

#include <mpv/client.h>

namespace velto::test {

// The cast is unchecked: the player must really be a MediaKitPlayer. The string belongs to
// libmpv's allocator, so it is copied and then given back with mpv_free, which accepts null.
QString engineProperty(UnifiedPlayer& player, const char* name)
{
    char* value = mpv_get_property_string(static_cast<MediaKitPlayer&>(player).nativePlayer(), name);
    const QString text = value ? QString::fromUtf8(value) : QStringLiteral("<unavailable>");
    mpv_free(value);
    return text;
}

PlayerWindow::PlayerWindow(QSize size)
{
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&m_engine);
    component.setData(QByteArrayLiteral("import QtQuick\n"
                                        "Window { color: \"#202020\"\n"
                                        "  Item { objectName: \"content\"; anchors.fill: parent }\n"
                                        "}\n"),
                      QUrl());
    // Null if the text fails to compile or its root is not a window; both members then stay null.
    m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
    if (!m_window) {
        qWarning() << "the test window could not be made:" << component.errorString();
        return;
    }
    // value(0) yields null instead of failing when there is no child.
    m_content = m_window->contentItem()->childItems().value(0);
    m_window->resize(size);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning() << "the test window was not exposed";
}

PlayerWindow::~PlayerWindow()
{
    destroy();
}

QQuickItem* PlayerWindow::showVideo(UnifiedPlayer& player, const QString& key)
{
    QQuickItem* view = player.buildVideoWidget(m_content, key);
    view->setSize(m_content->size());
    // The size set above is a single copy; these connections keep it current. With the view as
    // context, they end when it is destroyed.
    QObject::connect(m_content, &QQuickItem::widthChanged, view, [view, this] { view->setWidth(m_content->width()); });
    QObject::connect(m_content, &QQuickItem::heightChanged, view, [view, this] { view->setHeight(m_content->height()); });
    return view;
}

QImage PlayerWindow::screenshot(const QString& name)
{
    // This wait keeps the event loop running, so the window can go on drawing before the grab.
    QTest::qWait(200);
    QImage image = m_window->grabWindow();
    image.save(outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

void PlayerWindow::destroy()
{
    if (!m_window)
        return;
    m_window->close();
    m_window.reset();
    // The item was deleted with its window, so the pointer must not outlive it.
    m_content = nullptr;
    QCoreApplication::processEvents();
}

}  // namespace velto::test
