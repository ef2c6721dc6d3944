// The settings' data section: the export of the profile in use (its document handed to the
// page's dialog as indented text, with its summary) and the import of a pasted document, after
// which the library is read again before the counts are shown. Failures are snack bars with
// the error's text. An export and an import may run at once; each flag holds only its row.
#pragma once

#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace velto {

class ProfileDataController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)

public:
    explicit ProfileDataController(QObject* parent = nullptr) : QObject(parent) {}

    bool exporting() const { return m_exporting; }
    bool importing() const { return m_importing; }

    // GET "/profiles/{p}/export"; its "export" object reaches exportReady.
    Q_INVOKABLE void exportProfile();
    // The text of the import dialog once confirmed: nothing happens for white space alone;
    // otherwise it is decoded (text that is no JSON fails before any request) and sent as
    // POST "/profiles/{p}/import" with {"export": the decoded value}.
    Q_INVOKABLE void importText(const QString& text);

    void classBegin() override {}
    void componentComplete() override { m_container = Container::of(this); }

signals:
    void exportingChanged();
    void importingChanged();
    void exportReady(const QString& text, const QString& summary);

private:
    QCoro::Task<> runExport();
    QCoro::Task<> runImport(QString text);

    QPointer<Container> m_container;
    bool m_exporting = false;
    bool m_importing = false;
};

}  // namespace velto
