// The settings page's own logic: the way back to the page under it. Each section of the page
// has a controller of its own.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

class SettingsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Known once the page is in the tree (the router is reached through it).
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)

public:
    explicit SettingsController(QObject* parent = nullptr) : QObject(parent) {}

    bool canGoBack() const;
    Q_INVOKABLE void goBack();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void canGoBackChanged();

private:
    QPointer<Container> m_container;
};

}  // namespace velto
