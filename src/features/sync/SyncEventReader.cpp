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
}

std::optional<SyncEvent> SyncEventReader::nextEvent()
{
    qsizetype end;
    while ((end = m_buffer.indexOf(kBlockEnd)) >= 0) {
        const QString block = m_buffer.left(end);
        m_buffer.remove(0, end + kBlockEnd.size());
        if (auto event = eventOf(block))
            return event;
    }
    return std::nullopt;
}

std::optional<SyncProgress> SyncEventReader::next()
{
    // The decoder keeps count of the ill-formed sequences it met, in this chunk or an earlier one.
    if (m_decoder.hasError())
        throw FormatError(QStringLiteral("The synchronisation events are not valid UTF-8"));
    while (const std::optional<SyncEvent> event = nextEvent())
        if (auto item = itemOf(*event))
            return item;
    return std::nullopt;
}

std::optional<SyncEvent> SyncEventReader::eventOf(const QString& block)
{
    QString name;
    std::optional<QString> data;
    for (const QString& line : block.split(QLatin1Char('\n'))) {
        if (line.startsWith(kEventPrefix))
            name = line.mid(kEventPrefix.size());
        else if (line.startsWith(kDataPrefix))
            data = line.mid(kDataPrefix.size());
    }
    if (!data)
        return std::nullopt;
    return SyncEvent{std::move(name), std::move(*data)};
}

std::optional<SyncProgress> SyncEventReader::itemOf(const SyncEvent& event)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(event.data.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("A synchronisation event is not valid JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        throw FormatError(QStringLiteral("A synchronisation event's data is not a JSON object"));
    const JsonReader reader(document.object(), "synchronisation event");
    if (event.name == QLatin1String("progress"))
        return SyncProgress(reader.text("phase", QString()), countMember(reader, "current"), countMember(reader, "total"));
    if (event.name == QLatin1String("result"))
        return SyncProgress::done(SyncResult::fromJson(document.object()));
    if (event.name == QLatin1String("error")) {
        const QString message = sync_detail::stripExceptionPrefix(reader.text("message", QStringLiteral("Unknown error")));
        return SyncProgress::failed(sync_detail::formatSyncFailure(SyncFailure(SyncFailure::kServer, message), false));
    }
    return std::nullopt;
}

}  // namespace velto
