// The application-wide Back key: Escape and the remote control's Go Back (key repeats included)
// that no focused view kept are consumed here and pop the router's top page when there is one
// to pop. A page refuses by declaring `property bool canPop: false` (it is told through its
// `popRefused()` signal when it has one, the root page too, which may answer Back itself); an
// open dialog or sheet is the top entry, so the page under it stays: dialogs that close on
// Escape do so themselves, the others refuse.
#pragma once

#include "nav/Router.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velto {

class TVBackHandler : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velto::Router* router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(QQuickItem* pageStack READ pageStack WRITE setPageStack NOTIFY pageStackChanged)

public:
    explicit TVBackHandler(QQuickItem* parent = nullptr);

    Router* router() const { return m_router; }
    void setRouter(Router* router);
    // The view that shows the router's pages (its `currentItem` is the top page).
    QQuickItem* pageStack() const { return m_pageStack; }
    void setPageStack(QQuickItem* stack);

    // One step back; true when a page was popped.
    Q_INVOKABLE bool back();

    static bool isBackKey(int key) { return key == Qt::Key_Escape || key == Qt::Key_Back; }

signals:
    void routerChanged();
    void pageStackChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool dialogOpen() const;

    QPointer<Router> m_router;
    QPointer<QQuickItem> m_pageStack;
};

}  // namespace velto
