/*
 * Turns source rows into the values and ready-made lines that the settings' tiles bind to. The
 * controller hands over complete rows, and dataOf() works each line out on request from the row
 * and the texts. find() gives the controller the row behind an id.
 */
#include "features/settings/SourceListModel.h"

#include "features/settings/SourceTexts.h"

namespace velto {

// The texts are taken once, here, and serve every line for the life of the model.
SourceListModel::SourceListModel(QObject* parent) : KeyedListModelOf(parent), m_texts(pageLocalizations()) {}

QHash<int, QByteArray> SourceListModel::roleNames() const
{
    return {
        {SourceIdRole, "sourceId"},
        {SourceRole, "source"},
        {NameRole, "name"},
        {IsXtreamRole, "isXtream"},
        {IsActiveRole, "isActive"},
        {StatusLineRole, "statusLine"},
        {ShowsSyncStatusRole, "showsSyncStatus"},
        {PeriodLineRole, "periodLine"},
        {CountsLineRole, "countsLine"},
        {SyncingRole, "syncing"},
        {RemovalTitleRole, "removalTitle"},
        {RemovalMessageRole, "removalMessage"},
    };
}

// The pointer leads into the model's own rows, so it must not be kept past the next change of the
// items.
const SourceRow* SourceListModel::find(const QString& sourceId) const
{
    for (const SourceRow& row : items())
        if (row.source.id() == sourceId)
            return &row;
    return nullptr;
}

QVariant SourceListModel::dataOf(const SourceRow& row, int role) const
{
    const Source& s = row.source;
    // A running step without a label does not count: the tile then keeps its last synchronisation
    // line, while SyncingRole is still true.
    const bool showsStatus = row.syncing && !row.syncStatus.isEmpty();
    switch (role) {
    case SourceIdRole:
        return s.id();
    case SourceRole:
        return QVariant::fromValue(s);
    case NameRole:
        return s.name();
    case IsXtreamRole:
        return s.isXtream();
    case IsActiveRole:
        return s.isActive();
    case StatusLineRole:
        return showsStatus ? row.syncStatus : source_texts::lastSyncedLine(s.lastSyncedAt(), m_texts);
    case ShowsSyncStatusRole:
        return showsStatus;
    case PeriodLineRole:
        return source_texts::periodLine(s.autoSyncEveryDays(), m_texts);
    case CountsLineRole:
        // Counts not yet read and counts that add up to nothing both give an empty line.
        return row.stats ? source_texts::countsLine(*row.stats, m_texts) : QString();
    case SyncingRole:
        return row.syncing;
    case RemovalTitleRole:
        return source_texts::removalPrompt(s, m_texts).title;
    case RemovalMessageRole:
        return source_texts::removalPrompt(s, m_texts).message;
    default:
        return {};
    }
}

}  // namespace velto
