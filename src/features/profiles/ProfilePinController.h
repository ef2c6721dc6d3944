// The PIN dialog's logic: the four digits of a locked profile checked by the backend
// (POST "/profiles/{id}/unlock"). A wrong PIN (a 401) and any other failure become the error text
// under the field, and the digits stay; the PIN itself is never kept. Leaving the dialog cancels
// the request under way.
#pragma once

#include "net/CancelToken.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

class ProfilePinController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString profileId READ profileId WRITE setProfileId NOTIFY profileIdChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY stateChanged)

public:
    explicit ProfilePinController(QObject* parent = nullptr) : QObject(parent) {}
    ~ProfilePinController() override
    {
        if (m_request)
            m_request->cancel();
    }

    const QString& profileId() const { return m_profileId; }
    void setProfileId(const QString& id);
    const QString& errorText() const { return m_errorText; }
    bool isSubmitting() const { return m_isSubmitting; }

    // Checks the typed text (trimmed) and, when it is four digits, asks the backend.
    Q_INVOKABLE void submit(const QString& pin);
    // Back to the start, as the dialog opens or leaves: no error, and the request under way
    // cancelled (its answer, if any, is ignored).
    Q_INVOKABLE void reset();

    void classBegin() override {}
    void componentComplete() override { m_container = Container::of(this); }

signals:
    void profileIdChanged();
    void stateChanged();
    // The backend accepted the PIN.
    void unlocked();

private:
    QCoro::Task<> unlock(QString pin);
    void setState(bool submitting, QString error);

    QPointer<Container> m_container;
    std::shared_ptr<CancelToken> m_request;
    QString m_profileId;
    QString m_errorText;
    bool m_isSubmitting = false;
};

}  // namespace velto
