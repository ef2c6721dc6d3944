// The app-wide snack-bar host (scaffoldMessengerKey): services without a page (download and
// player notices) raise snack bars through it; it does nothing while no host view is attached.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace velto {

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
    Q_INVOKABLE void show(const QString& text, int durationMs = 4000) { showSnackBar(text, durationMs); }
    Q_INVOKABLE void hideCurrentSnackBar();
    // Called by the host when the user pressed a snack bar's action.
    Q_INVOKABLE void triggerAction(int id);

signals:
    void hostChanged();
    void snackBarRequested(int id, const QString& text, int durationMs, const QString& actionLabel);
    void hideRequested();

private:
    ScaffoldMessenger() = default;
    QPointer<QObject> m_host;
    QHash<int, std::function<void()>> m_actions;
    int m_nextId = 1;
};

}  // namespace velto
