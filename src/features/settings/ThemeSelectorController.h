// The settings' theme choice: the current mode ("dark", "light" or "system") as the theme-mode
// notifier holds it, followed live, and the choice of another, which the notifier stores and
// applies to the whole application at once.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

class ThemeSelectorController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString mode READ mode NOTIFY changed)

public:
    explicit ThemeSelectorController(QObject* parent = nullptr) : QObject(parent) {}

    QString mode() const;
    Q_INVOKABLE void choose(const QString& mode);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    QPointer<Container> m_container;
    Subscription m_mode;
};

}  // namespace velto
