// The last focused card of each row of the television layout, by row id, for the life of the
// application. Rows that are focus groups with that id (`TvFocus.rowId`) record it themselves and
// give the focus back to that card when the focus enters them again.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velto {

class TvRowFocusMemory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static TvRowFocusMemory& instance();
    static TvRowFocusMemory* create(QQmlEngine*, QJSEngine*);

    // Stores the index under the row id, replacing the previous one.
    Q_INVOKABLE void remember(const QString& rowId, int index);
    // The remembered index of the row, or -1.
    Q_INVOKABLE int lastFocusedIndex(const QString& rowId) const;

private:
    TvRowFocusMemory() = default;
    QHash<QString, int> m_lastFocusedIndexByRow;
};

}  // namespace velto
