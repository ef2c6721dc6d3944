/*
 * Converts between the backend's JSON and what the page shows or the user pastes, without state or
 * requests. An export passes through indentedText() and exportSummary(); an import through
 * readImportDocument() before it is sent, then readImportCounts() and importedMessage() for the
 * reply. Pasted text that does not parse throws, while unexpected members in a document or reply
 * only count as 0 or are left out.
 */
#include "features/settings/ProfileDataTexts.h"

#include "base/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <cmath>

namespace velto::profile_data {

namespace {

int entries(const QJsonObject& document, const char* key)
{
    const QJsonValue v = document.value(QLatin1String(key));
    return v.isArray() ? int(v.toArray().size()) : 0;
}

// 3.0 reads as 3, while 3.5 and the text "3" give none. The checks come first because toInteger()
// answers 0 for what it cannot convert, which would look like a real count.
std::optional<qint64> wholeNumber(const QJsonObject& object, const char* key)
{
    const QJsonValue v = object.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // Past 2^53 a double no longer holds every whole number.
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return v.toInteger();
}

}  // namespace

QString indentedText(const QJsonObject& document)
{
    // Qt indents by four spaces; no line of its output holds a raw line break inside a text, so
    // halving each line's leading spaces gives two.
    const QString text = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)).trimmed();
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        qsizetype spaces = 0;
        while (spaces < line.size() && line.at(spaces) == QLatin1Char(' '))
            ++spaces;
        // A line with 8 leading spaces loses 8 - 4 = 4 and keeps 4, so two levels end up at two
        // spaces each.
        line.remove(0, spaces - spaces / 2);
    }
    return lines.join(QLatin1Char('\n'));
}

QString exportSummary(const QJsonObject& document, const AppLocalizations& t)
{
    return t.prefsExportSummary(QString::number(entries(document, "favorite_ids")), QString::number(entries(document, "history")),
                                QString::number(entries(document, "lists")));
}

QJsonValue readImportDocument(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument decoded = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(error.errorString());
    // The kind has to be chosen here, since object() on a list would return an empty object and
    // lose the content.
    return decoded.isObject() ? QJsonValue(decoded.object()) : QJsonValue(decoded.array());
}

ImportCounts readImportCounts(const QJsonValue& reply)
{
    // Each step gives an empty object when the shape differs, so an unexpected reply yields no
    // counts instead of an error after an import that went through.
    const QJsonObject imported = reply.toObject().value(QLatin1String("imported")).toObject();
    return {wholeNumber(imported, "favorites"), wholeNumber(imported, "history"), wholeNumber(imported, "lists")};
}

QString importedMessage(const ImportCounts& counts, const AppLocalizations& t)
{
    QStringList parts;
    // Tests whether the count is there, not its value: 0 is still told, a missing count is
    // skipped.
    if (counts.favorites)
        parts << t.prefsImportedFavorites(QString::number(*counts.favorites));
    if (counts.history)
        parts << t.prefsImportedHistory(QString::number(*counts.history));
    if (counts.lists)
        parts << t.prefsImportedLists(QString::number(*counts.lists));
    if (parts.isEmpty())
        return t.prefsImported();
    return t.prefsImportedPrefix(parts.join(QStringLiteral(", ")));
}

}  // namespace velto::profile_data
