/*
 * Holds the request state that the source sheets share: a loading flag and one error message. A
 * sheet calls checked() for the form's data, then beginRequest(), and requestFailed() if the
 * request throws. The setters emit only on a real change.
 */
#include "features/settings/SourceSheetController.h"

#include <QDebug>

namespace velto {

SourceSheetController::SourceSheetController(QObject* parent) : SourceFormController(parent)
{
    // Another form of source is another set of checks: the old message no longer applies.
    connect(this, &SourceFormController::xtreamChanged, this, [this] { setError({}); });
}

void SourceSheetController::componentComplete()
{
    SourceFormController::componentComplete();
    m_container = Container::of(this);
}

void SourceSheetController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void SourceSheetController::setError(const QString& error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

// An empty result means the message is already in the error box, so the caller can simply stop.
// Passing the checks leaves an older message in place until beginRequest() clears it.
std::optional<SourceFormData> SourceSheetController::checked()
{
    const Check result = check(inputs());
    if (!result.data)
        setError(problemText(result.problem, pageLocalizations()));
    return result.data;
}

void SourceSheetController::beginRequest()
{
    setLoading(true);
    setError({});
}

// Static and given a guarded pointer, because the sheet may be closed before its request fails.
// The failure is logged either way, and only the state of a living sheet is touched.
void SourceSheetController::requestFailed(const QPointer<SourceSheetController>& sheet, const char* what, const std::exception_ptr& failure)
{
    const QString message = errorMessage(failure);
    qDebug().noquote() << "[SOURCES]" << what << "failed:" << message;
    if (!sheet)
        return;
    sheet->setLoading(false);
    sheet->setError(message);
}

}  // namespace velto
