// The device-link page's logic, on the signed-in device: checks the code the user typed and
// confirms it with the backend for the waiting television.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

class DeviceLinkController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)

public:
    static constexpr int kMaxCodeLength = 6;

    explicit DeviceLinkController(QObject* parent = nullptr) : QObject(parent) {}

    QString code() const { return m_code; }
    void setCode(const QString& code);
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }

    Q_INVOKABLE void confirmCode();
    // Back to the page that opened this one (the profiles when none did).
    Q_INVOKABLE void back();

    void classBegin() override {}
    void componentComplete() override { m_container = Container::of(this); }

signals:
    void codeChanged();
    void stateChanged();

private:
    QCoro::Task<> confirmAsync(QString code);

    QPointer<Container> m_container;
    QString m_code;
    QString m_error;
    bool m_loading = false;
};

}  // namespace velto
