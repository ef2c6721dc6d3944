#include "features/sync/SyncEventReader.h"

#include "base/JsonReader.h"
#include "net/SyncFailure.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <algorithm>

namespace velto {

namespace {

constexpr QByteArrayView kBlockEnd("\n\n");
const QString kEventPrefix = QStringLiteral("event: ");
const QString kDataPrefix = QStringLiteral("data: ");

qint64 countMember(const JsonReader& data, const char* key)
{
    return data.integer(key, 0);
}

}  // namespace

void SyncEventReader::feed(const QByteArray& chunk)
{
    m_buffer += chunk;
}

std::optional<QByteArrayView> SyncEventReader::nextBlock()
{
    const qsizetype end = m_buffer.indexOf(kBlockEnd, m_searchFrom);
    if (end >= 0) {
        const QByteArrayView block = QByteArrayView(m_buffer).sliced(m_blockStart, end - m_blockStart);
        m_blockStart = m_searchFrom = end + kBlockEnd.size();
        return block;
    }
    // The blocks taken go at once, so each is moved once; the last byte may be the first half
    // of a block end.
    m_buffer.remove(0, m_blockStart);
    m_blockStart = 0;
    m_searchFrom = std::max<qsizetype>(0, m_buffer.size() - (kBlockEnd.size() - 1));
    if (m_buffer.size() > kMaxBlockLength)
        throw FormatError(QStringLiteral("A synchronisation event runs past %1 bytes without its end").arg(kMaxBlockLength));
    return std::nullopt;
}

std::optional<SyncEvent> SyncEventReader::nextEvent()
{
    while (const std::optional<QByteArrayView> block = nextBlock())
        if (auto event = eventOf(QString::fromUtf8(*block)))
            return event;
    return std::nullopt;
}

std::optional<SyncProgress> SyncEventReader::next()
{
    while (const std::optional<QByteArrayView> block = nextBlock()) {
        // Stateless: a character cut short at the block's end is an error too.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(*block);
        if (utf8.hasError())
            throw FormatError(QStringLiteral("The synchronisation events are not valid UTF-8"));
        if (const std::optional<SyncEvent> event = eventOf(text))
            if (auto item = itemOf(*event))
                return item;
    }
    return std::nullopt;
}

std::optional<SyncEvent> SyncEventReader::eventOf(QStringView block)
{
    QStringView name;
    std::optional<QStringView> data;
    for (const QStringView line : block.tokenize(QLatin1Char('\n'))) {
        if (line.startsWith(kEventPrefix))
            name = line.sliced(kEventPrefix.size());
        else if (line.startsWith(kDataPrefix))
            data = line.sliced(kDataPrefix.size());
    }
    if (!data)
        return std::nullopt;
    return SyncEvent{name.toString(), data->toString()};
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
