#include "core/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velto {

namespace {

// A value's JSON text: Qt writes it inside a one-element array, without the brackets here.
QByteArray valueText(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

}  // namespace

QByteArray orderedJsonObject(const OrderedJsonMembers& members)
{
    QByteArray out = "{";
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += ',';
        out += valueText(members[i].first);
        out += ':';
        out += valueText(members[i].second);
    }
    out += '}';
    return out;
}

}  // namespace velto
