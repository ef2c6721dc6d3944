// The profile data section's readers, of any text: the pasted document decodes or fails with a
// message; an object shown as the export's text reads back as the same object, under a summary in
// both languages; read as an import's reply, each count it reports is the reply's own number.

#include "FuzzSupport.h"

#include "base/JsonReader.h"
#include "features/settings/ProfileDataTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace velto;
using namespace velto::profile_data;

namespace {

const AppLocalizations en(Language::English);
const AppLocalizations fr(Language::French);

void checkCount(const std::optional<qint64>& count, const QJsonObject& imported, const char* key)
{
    if (!count)
        return;
    const QJsonValue v = imported.value(QLatin1String(key));
    VELTO_FUZZ_CHECK(v.isDouble());
    VELTO_FUZZ_CHECK(double(*count) == v.toDouble());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    QJsonValue document;
    try {
        document = readImportDocument(text);
    } catch (const FormatError& error) {
        VELTO_FUZZ_CHECK(!error.message().isEmpty());
        return 0;
    }
    VELTO_FUZZ_CHECK(document.isObject() || document.isArray());

    if (document.isObject()) {
        const QJsonObject object = document.toObject();
        const QString shown = indentedText(object);
        const QJsonDocument again = QJsonDocument::fromJson(shown.toUtf8());
        VELTO_FUZZ_CHECK(again.isObject());
        VELTO_FUZZ_CHECK(again.object() == object);
        VELTO_FUZZ_CHECK(!exportSummary(object, en).isEmpty());
        VELTO_FUZZ_CHECK(!exportSummary(object, fr).isEmpty());
    }

    const ImportCounts counts = readImportCounts(document);
    const QJsonObject imported = document.toObject().value(QLatin1String("imported")).toObject();
    checkCount(counts.favorites, imported, "favorites");
    checkCount(counts.history, imported, "history");
    checkCount(counts.lists, imported, "lists");
    for (const AppLocalizations* t : {&en, &fr}) {
        const QString message = importedMessage(counts, *t);
        VELTO_FUZZ_CHECK(message.startsWith(t->prefsImported()));
    }
    return 0;
}
