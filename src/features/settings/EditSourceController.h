// The edit-source sheet's logic: the form filled once from the source it is given (an Xtream
// source with its stored credentials), the form's checks with their messages, then one update of
// the source. The period goes out every time: 0 while automatic synchronisation is off. The
// source's activity is sent back unchanged, and nothing synchronises.
#pragma once

#include "features/settings/SourceSheetController.h"
#include "records/Source.h"

#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

class EditSourceController : public SourceSheetController {
    Q_OBJECT
    QML_ELEMENT
    // The Source to edit (set once, as the sheet opens).
    Q_PROPERTY(QVariant source READ sourceValue WRITE setSource NOTIFY sourceChanged)

public:
    explicit EditSourceController(QObject* parent = nullptr);

    QVariant sourceValue() const;
    void setSource(const QVariant& source);
    void setSource(const Source& source);

    Q_INVOKABLE void submit();

signals:
    void sourceChanged();

private:
    QCoro::Task<> save(Source source, SourceFormData data);

    std::optional<Source> m_source;
};

}  // namespace velto
