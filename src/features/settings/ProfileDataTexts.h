// What the data section reads of the backend's export and import replies and of the pasted
// document, as pure functions: the export document's text and summary, the document to import
// and the counts an import reports.
#pragma once

#include "l10n/Localization.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace velto::profile_data {

// The document as JSON text indented by two spaces a level.
QString indentedText(const QJsonObject& document);
// "3 favorites, 10 history entries, 0 lists": the entries of "favorite_ids", "history" and
// "lists" (a member that is not a list counts 0). English in both languages.
QString exportSummary(const QJsonObject& document, const AppLocalizations& t);

// The pasted text decoded as the object or list to send; text that is no JSON throws FormatError
// with the decoder's message.
QJsonValue readImportDocument(const QString& text);

struct ImportCounts {
    std::optional<qint64> favorites;
    std::optional<qint64> history;
    std::optional<qint64> lists;
};
// The whole numbers of the reply's "imported"; one that is missing or not a whole number is none.
ImportCounts readImportCounts(const QJsonValue& reply);
// "Imported: 2 favorites, 3 history, 1 lists" with the counts there are; "Imported" with none.
QString importedMessage(const ImportCounts& counts, const AppLocalizations& t);

}  // namespace velto::profile_data
