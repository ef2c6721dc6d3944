// The disclaimer page's one action: remember the acceptance, then go on to the sign-in.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace velto {

// True once the disclaimer has been accepted on this installation.
extern const FutureProvider<bool> disclaimerAcceptedProvider;

class DisclaimerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit DisclaimerController(QObject* parent = nullptr) : QObject(parent) {}
    bool busy() const { return m_busy; }
    Q_INVOKABLE void accept();

signals:
    void busyChanged();

private:
    QCoro::Task<> acceptAsync();
    bool m_busy = false;
};

}  // namespace velto
