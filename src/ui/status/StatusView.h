// The base of the shared error and empty views, whose buttons are optional: the retry button of
// ErrorState shows only when the page handles `retry` (onRetry), the action button of EmptyState
// only when it handles `action`.
#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velto {

class StatusView : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(StatusViewBase)
    Q_PROPERTY(bool retryHandled READ retryHandled NOTIFY handlersChanged)
    Q_PROPERTY(bool actionHandled READ actionHandled NOTIFY handlersChanged)

public:
    explicit StatusView(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

    bool retryHandled() const { return m_retryHandled; }
    bool actionHandled() const { return m_actionHandled; }

signals:
    void retry();
    void action();
    void handlersChanged();

protected:
    void componentComplete() override;
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    void update();

    bool m_retryHandled = false;
    bool m_actionHandled = false;
};

}  // namespace velto
