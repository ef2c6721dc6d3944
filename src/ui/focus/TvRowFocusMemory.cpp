/*
 * Maps row ids to card indexes in one process-wide object that C++ callers and the QML engine
 * share.
 */
#include "ui/focus/TvRowFocusMemory.h"

#include <QQmlEngine>

namespace velto {

TvRowFocusMemory& TvRowFocusMemory::instance()
{
    static auto* memory = new TvRowFocusMemory;  // lives until the process ends
    return *memory;
}

TvRowFocusMemory* TvRowFocusMemory::create(QQmlEngine*, QJSEngine*)
{
    auto* m = &instance();
    // Without this the engine would own the singleton it gets from create() and delete it on
    // shutdown, leaving instance() dangling.
    QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
    return m;
}

void TvRowFocusMemory::remember(const QString& rowId, int index)
{
    if (rowId.isEmpty() || index < 0)
        return;
    m_lastFocusedIndexByRow.insert(rowId, index);
}

int TvRowFocusMemory::lastFocusedIndex(const QString& rowId) const
{
    return m_lastFocusedIndexByRow.value(rowId, -1);
}

}  // namespace velto
