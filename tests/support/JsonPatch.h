// A JSON object with some keys set and others removed: the records' tests start from a valid
// reply and change one member per case.
#pragma once

#include <QJsonObject>
#include <QString>

namespace velto::test {

// The value that removes a key.
inline const QString kRemove = QStringLiteral("<remove>");

// `object` with each member of `patch` set, or removed where its value is kRemove.
inline QJsonObject patched(QJsonObject object, const QJsonObject& patch)
{
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.value() == QJsonValue(kRemove))
            object.remove(it.key());
        else
            object.insert(it.key(), it.value());
    }
    return object;
}

}  // namespace velto::test
