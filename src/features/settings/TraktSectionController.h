// The settings' Trakt section: what it shows for the link's status (nothing while it loads,
// after a failure or when the backend offers no Trakt; the connect row; the linked row with the
// auto-sync switch), the connect dialog's address and code, and the outcomes of connecting and
// synchronising as snack bars, told only while the page is open. The switch and the rows move
// only once the status has been read again.
#pragma once

#include "nav/Router.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

class TraktSectionController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(Mode mode READ mode NOTIFY changed)
    // "Connected · " and the username (nothing after the dot when none).
    Q_PROPERTY(QString connectedText READ connectedText NOTIFY changed)
    Q_PROPERTY(bool autoSync READ autoSync NOTIFY changed)
    // The Trakt authorisation address with the status's client id (empty when none).
    Q_PROPERTY(QString authorizationUrl READ authorizationUrl NOTIFY changed)

public:
    enum Mode { Hidden, NotConnected, Connected };
    Q_ENUM(Mode)

    explicit TraktSectionController(QObject* parent = nullptr) : QObject(parent) {}

    Mode mode() const;
    QString connectedText() const;
    bool autoSync() const;
    QString authorizationUrl() const;

    // The connect dialog's confirmation: a code of blanks only does nothing (false, the dialog
    // stays); otherwise the dialog is told to close first (dialogDone), then the code is sent.
    Q_INVOKABLE bool submitCode(const QString& text);
    Q_INVOKABLE void setAutoSync(bool value);
    Q_INVOKABLE void syncHistory();
    // Once the user confirmed.
    Q_INVOKABLE void disconnect();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();
    void dialogDone();

private:
    QCoro::Task<> connectWith(QString code);
    QCoro::Task<> sync();
    QCoro::Task<> changeAutoSync(bool value);
    QCoro::Task<> unlink();
    // Whether the page the section was made on is still in the router's stack: a page leaving
    // lingers through its transition, and an outcome arriving then is not told.
    bool pageOpen() const;

    QPointer<Container> m_container;
    QPointer<Router> m_router;
    QPointer<RouteEntry> m_page;
    Subscription m_status;
};

}  // namespace velto
