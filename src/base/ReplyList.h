// The records of a list member of a backend reply: the member must be a list and each element
// an object that T::fromJson accepts, or the whole reply fails; the reply's order is kept.
#pragma once

#include "base/JsonReader.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace velto {

template <class T>
QList<T> replyList(const QJsonValue& reply, const QString& key, const char* record)
{
    const QJsonValue items = reply.toObject().value(key);
    if (!items.isArray())
        throw FormatError(QStringLiteral("The reply has no list \"%1\"").arg(key));
    const QJsonArray array = items.toArray();
    QList<T> out;
    out.reserve(array.size());
    for (const QJsonValue& item : array)
        out.append(T::fromJson(JsonReader::of(item, record).object()));
    return out;
}

}  // namespace velto
