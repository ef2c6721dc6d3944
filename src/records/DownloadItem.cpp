/*
 * Turns download records into manifest JSON and back, and makes changed copies of them. Both
 * directions use one table of status names, so a status written by toJson() is found again by
 * fromJson(). An item is not altered in place here: copyWith() and withStreamUrl() return a new
 * one.
 */
#include "records/DownloadItem.h"

#include "base/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velto {

namespace {

// Indexed by the enum's value, so the order must follow DownloadStatus. The words are also what
// manifests hold; renaming one makes entries stored under the old word fail to load.
constexpr const char* kStatusNames[] = {"pending", "downloading", "completed", "failed"};

// A text as a JSON string literal.
QByteArray jsonString(const QString& text)
{
    // QJsonDocument takes only an array or object at the top, so the text is wrapped in an array
    // and the brackets are cut off. For a"b the array is the 8 bytes ["a\"b"], and mid(1, 6)
    // leaves "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

}  // namespace

QString downloadStatusName(DownloadStatus status)
{
    return QString::fromLatin1(kStatusNames[int(status)]);
}

std::optional<DownloadStatus> downloadStatusFromName(const QString& name)
{
    // The 4 is the length of kStatusNames and has to grow with it.
    for (int i = 0; i < 4; ++i)
        if (name == QLatin1String(kStatusNames[i]))
            return DownloadStatus(i);
    return std::nullopt;
}

DownloadItem::DownloadItem(QString channelId, QString title, QString streamUrl, std::optional<QString> posterUrl, QString type,
                           QString localPath, qint64 totalBytes, qint64 downloadedBytes, DownloadStatus status)
    : m_channelId(std::move(channelId)), m_title(std::move(title)), m_streamUrl(std::move(streamUrl)), m_posterUrl(std::move(posterUrl)),
      m_type(std::move(type)), m_localPath(std::move(localPath)), m_totalBytes(totalBytes), m_downloadedBytes(downloadedBytes),
      m_status(status)
{
}

DownloadItem DownloadItem::fromJson(const QJsonValue& json)
{
    const JsonReader r = JsonReader::of(json, "DownloadItem");
    DownloadItem item;
    item.m_channelId = r.requiredText("channelId");
    item.m_title = r.requiredText("title");
    item.m_streamUrl = r.requiredText("streamUrl");
    item.m_posterUrl = r.text("posterUrl");
    item.m_type = r.requiredText("type");
    item.m_localPath = r.requiredText("localPath");
    item.m_totalBytes = r.integer("totalBytes", 0);
    item.m_downloadedBytes = r.integer("downloadedBytes", 0);
    const auto status = r.text("status");
    if (!status) {
        item.m_status = DownloadStatus::Completed;
    } else if (const auto known = downloadStatusFromName(*status)) {
        item.m_status = *known;
    } else {
        // Throws; otherwise the item would go on with its initial status, Pending.
        r.fail("status", "a download status");
    }
    return item;
}

QByteArray DownloadItem::toJson() const
{
    // Joined by hand because QJsonObject would sort the keys alphabetically and lose the
    // manifest's order.
    QByteArray out = "{\"channelId\":" + jsonString(m_channelId);
    out += ",\"title\":" + jsonString(m_title);
    out += ",\"streamUrl\":" + jsonString(m_streamUrl);
    out += ",\"posterUrl\":" + (m_posterUrl ? jsonString(*m_posterUrl) : QByteArray("null"));
    out += ",\"type\":" + jsonString(m_type);
    out += ",\"localPath\":" + jsonString(m_localPath);
    out += ",\"totalBytes\":" + QByteArray::number(m_totalBytes);
    out += ",\"downloadedBytes\":" + QByteArray::number(m_downloadedBytes);
    out += ",\"status\":" + jsonString(statusName()) + "}";
    return out;
}

DownloadItem DownloadItem::copyWith(std::optional<qint64> downloadedBytes, std::optional<DownloadStatus> status,
                                    std::optional<qint64> totalBytes) const
{
    // An empty optional keeps the old value, so a given 0 is still written.
    DownloadItem item = *this;
    if (downloadedBytes)
        item.m_downloadedBytes = *downloadedBytes;
    if (status)
        item.m_status = *status;
    if (totalBytes)
        item.m_totalBytes = *totalBytes;
    return item;
}

DownloadItem DownloadItem::withStreamUrl(QString streamUrl) const
{
    DownloadItem item = *this;
    item.m_streamUrl = std::move(streamUrl);
    return item;
}

}  // namespace velto
