// What the add-source and edit-source sheets share over the source form: the request that runs
// (one at a time; the form's switch and the sheet's button wait meanwhile), the message of the
// error box, and the application's container, which outlives the sheet.
#pragma once

#include "features/sources/SourceFormController.h"
#include "state/Container.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velto {

class SourceSheetController : public SourceFormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The text of the error box; empty while there is none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit SourceSheetController(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    QString error() const { return m_error; }

    void componentComplete() override;

signals:
    void loadingChanged();
    void errorChanged();
    // Done: the sheet closes with the result true.
    void finished();

protected:
    Container* container() const { return m_container; }
    void setLoading(bool loading);
    void setError(const QString& error);
    // The checks of the form with their message in the error box; the data when they pass.
    std::optional<SourceFormData> checked();
    // A request starts: the button waits, the box empties.
    void beginRequest();
    // It failed (`what` names it in the log): its text goes to the box while the sheet is open.
    static void requestFailed(const QPointer<SourceSheetController>& sheet, const char* what, const std::exception_ptr& failure);

private:
    QPointer<Container> m_container;
    bool m_loading = false;
    QString m_error;
};

}  // namespace velto
