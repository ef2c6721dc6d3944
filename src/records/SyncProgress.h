// One step of a synchronisation as its caller sees it: a phase with its counts, the result that
// ends it, or the text of its failure.
#pragma once

#include "base/Variant.h"
#include "records/SyncResult.h"

#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

class SyncProgress {
    Q_GADGET
    Q_PROPERTY(QString phase READ phase CONSTANT)
    Q_PROPERTY(int current READ currentValue CONSTANT)
    Q_PROPERTY(int total READ totalValue CONSTANT)
    Q_PROPERTY(QVariant result READ resultValue CONSTANT)
    Q_PROPERTY(QVariant error READ errorValue CONSTANT)
    Q_PROPERTY(QString phaseLabel READ phaseLabel CONSTANT)

public:
    // Phases the application itself emits.
    static inline const QString kFetching = QStringLiteral("fetching");
    static inline const QString kServerProcessing = QStringLiteral("server_processing");
    static inline const QString kDone = QStringLiteral("done");
    static inline const QString kError = QStringLiteral("error");

    SyncProgress() = default;
    SyncProgress(QString phase, qint64 current = 0, qint64 total = 0, std::optional<SyncResult> result = std::nullopt,
                 std::optional<QString> error = std::nullopt)
        : m_phase(std::move(phase)), m_current(current), m_total(total), m_result(std::move(result)), m_error(std::move(error))
    {
    }
    static SyncProgress done(SyncResult result) { return SyncProgress(kDone, 0, 0, std::move(result)); }
    static SyncProgress failed(QString message) { return SyncProgress(kError, 0, 0, std::nullopt, std::move(message)); }

    const QString& phase() const { return m_phase; }
    qint64 current() const { return m_current; }
    qint64 total() const { return m_total; }
    // Only on the "done" item.
    const std::optional<SyncResult>& result() const { return m_result; }
    // Only on "error" items: a finished text for the user.
    const std::optional<QString>& error() const { return m_error; }

    // What the phase means, in English ("Parsed 500 channels"); an unknown phase is shown as such.
    QString phaseLabel() const;

    bool operator==(const SyncProgress& other) const;

private:
    int currentValue() const { return int(m_current); }
    int totalValue() const { return int(m_total); }
    QVariant resultValue() const { return toVariant(m_result); }
    QVariant errorValue() const { return toVariant(m_error); }

    QString m_phase;
    qint64 m_current = 0;
    qint64 m_total = 0;
    std::optional<SyncResult> m_result;
    std::optional<QString> m_error;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::SyncProgress)
