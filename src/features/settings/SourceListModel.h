// A list of sources as the settings show them, keyed by the source id: the source's own values,
// the lines of its tile (the last synchronisation or the running step, the period, the counts)
// and the wording of its removal.
#pragma once

#include "l10n/Localization.h"
#include "records/Source.h"
#include "records/SourceStats.h"
#include "ui/models/KeyedListModel.h"

#include <optional>

namespace velto {

struct SourceRow {
    Source source;
    // The counts, once they have been read.
    std::optional<SourceStats> stats;
    bool syncing = false;
    // The running step's text; empty when none runs or the step has no label.
    QString syncStatus;
    bool operator==(const SourceRow&) const = default;
};

class SourceListModel : public KeyedListModelOf<SourceRow> {
    Q_OBJECT

public:
    enum Role {
        SourceIdRole = Qt::UserRole + 1,
        SourceRole,
        NameRole,
        IsXtreamRole,
        IsActiveRole,
        // The first line: the running step while there is one, else the last synchronisation.
        StatusLineRole,
        ShowsSyncStatusRole,
        PeriodLineRole,
        CountsLineRole,
        SyncingRole,
        RemovalTitleRole,
        RemovalMessageRole,
    };

    explicit SourceListModel(QObject* parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    // The row of a source id, or none.
    const SourceRow* find(const QString& sourceId) const;

protected:
    QString keyOf(const SourceRow& row) const override { return row.source.id(); }
    QVariant dataOf(const SourceRow& row, int role) const override;

private:
    AppLocalizations m_texts;
};

}  // namespace velto
