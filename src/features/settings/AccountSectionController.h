// The settings' account actions: linking a television by its code, logging out here, and logging
// out every device. When the backend could not end the other sessions this device is signed out
// all the same, and the login page then says that the others may still be signed in.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

class AccountSectionController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

public:
    explicit AccountSectionController(QObject* parent = nullptr) : QObject(parent) {}

    // "/link-device", without a code.
    Q_INVOKABLE void linkDevice();
    // At once, without confirmation.
    Q_INVOKABLE void logout();
    // Once confirmed.
    Q_INVOKABLE void logoutAllDevices();

    void classBegin() override {}
    void componentComplete() override { m_container = Container::of(this); }

private:
    QPointer<Container> m_container;
};

}  // namespace velto
