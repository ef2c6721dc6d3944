// The app-wide snack-bar host (scaffoldMessengerKey): services without a page (download and
// player notices) raise snack bars through it; it does nothing while no host view is attached.
#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace velto {

// A snack bar with more than a line of text: an icon before it and a title above it.
struct SnackBar {
    QString text;
    // One line above the text, semi-bold; none when empty.
    QString title;
    // A Material icon name, and its colour (the bar's text colour when invalid).
    QString icon;
    QColor iconColor;
    int durationMs = 4000;
    // Space between the bar and the window's sides and bottom.
    int margin = 12;
    QString actionLabel;
    std::function<void()> action;
};

class ScaffoldMessenger : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Messenger)
    QML_SINGLETON
    Q_PROPERTY(bool hasMessenger READ hasMessenger NOTIFY hostChanged)

public:
    static ScaffoldMessenger& key();
    static ScaffoldMessenger* create(QQmlEngine*, QJSEngine*);

    bool hasMessenger() const { return !m_host.isNull(); }
    // The view that shows the snack bars registers itself here.
    Q_INVOKABLE void attachHost(QObject* host);
    Q_INVOKABLE void detachHost(QObject* host);

    // Shows a snack bar; the action, when given, runs once if the user presses it.
    void showSnackBar(const QString& text, int durationMs = 4000, const QString& actionLabel = {},
                      std::function<void()> action = {});
    void showSnackBar(SnackBar bar);
    Q_INVOKABLE void show(const QString& text, int durationMs = 4000) { showSnackBar(text, durationMs); }
    Q_INVOKABLE void hideCurrentSnackBar();
    // Called by the host when the user pressed a snack bar's action.
    Q_INVOKABLE void triggerAction(int id);

signals:
    void hostChanged();
    void snackBarRequested(int id, const QString& text, int durationMs, const QString& actionLabel);
    // A bar with a title or an icon: text, title, icon, iconColor, duration, action.
    void styledSnackBarRequested(int id, const QVariantMap& bar);
    void hideRequested();

private:
    ScaffoldMessenger() = default;
    QPointer<QObject> m_host;
    QHash<int, std::function<void()>> m_actions;
    int m_nextId = 1;
};

}  // namespace velto
