#include "features/sync/SyncEventReader.h"

#include "base/JsonReader.h"
#include "net/SyncFailure.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velto {

namespace {

const QString kBlockEnd = QStringLiteral("\n\n");
const QString kEventPrefix = QStringLiteral("event: ");
const QString kDataPrefix = QStringLiteral("data: ");

qint64 countMember(const JsonReader& data, const char* key)
{
    return data.integer(key, 0);
}

}  // namespace

void SyncEventReader::feed(const QByteArray& chunk)
{
    m_buffer += m_decoder.decode(chunk);
    if (m_decoder.hasError())
        throw FormatError(QStringLiteral("The synchronisation events are not valid UTF-8"));
}

std::optional<SyncProgress> SyncEventReader::next()
{
    qsizetype end;
    while ((end = m_buffer.indexOf(kBlockEnd)) >= 0) {
        const QString block = m_buffer.left(end);
        m_buffer.remove(0, end + kBlockEnd.size());
        if (auto item = readBlock(block))
            return item;
    }
    return std::nullopt;
}

std::optional<SyncProgress> SyncEventReader::readBlock(const QString& block) const
{
    QString event;
    std::optional<QString> data;
    for (const QString& line : block.split(QLatin1Char('\n'))) {
        if (line.startsWith(kEventPrefix))
            event = line.mid(kEventPrefix.size());
        else if (line.startsWith(kDataPrefix))
            data = line.mid(kDataPrefix.size());
    }
    if (!data)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("A synchronisation event is not valid JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        throw FormatError(QStringLiteral("A synchronisation event's data is not a JSON object"));
    const JsonReader reader(document.object(), "synchronisation event");
    if (event == QLatin1String("progress"))
        return SyncProgress(reader.text("phase", QString()), countMember(reader, "current"), countMember(reader, "total"));
    if (event == QLatin1String("result"))
        return SyncProgress::done(SyncResult::fromJson(document.object()));
    if (event == QLatin1String("error")) {
        const QString message = sync_detail::stripExceptionPrefix(reader.text("message", QStringLiteral("Unknown error")));
        return SyncProgress::failed(sync_detail::formatSyncFailure(SyncFailure(SyncFailure::kServer, message), false));
    }
    return std::nullopt;
}

}  // namespace velto
