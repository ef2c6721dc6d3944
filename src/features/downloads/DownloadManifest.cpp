/*
 * Converts between download items and the manifest's JSON text, cutting each stream address down
 * to its origin on writing.
 */
#include "features/downloads/DownloadManifest.h"

#include "base/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace velto {

std::vector<DownloadItem> readDownloadManifest(const QString& text)
{
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isArray())
        throw FormatError(QStringLiteral("the manifest is not a JSON array"));
    std::vector<DownloadItem> items;
    for (const QJsonValue& value : doc.array())
        items.push_back(DownloadItem::fromJson(value));
    return items;
}

QByteArray writeDownloadManifest(const std::vector<DownloadItem>& items)
{
    QByteArray text = "[";
    bool first = true;
    for (const auto& item : items) {
        if (item.status() != DownloadStatus::Completed)
            continue;
        if (!first)
            text += ',';
        // Set only past the status test, so skipped items leave no stray comma: failed, completed,
        // completed gives two objects with one comma between.
        first = false;
        text += item.withStreamUrl(originOf(item.streamUrl())).toJson();
    }
    text += ']';
    return text;
}

QString originOf(const QString& streamUrl)
{
    const QUrl url(streamUrl);
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    // Built from an empty address, so a user name or password before the host is dropped too. A
    // missing port is -1, which setPort leaves out of the text.
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(url.port());
    return origin.toString();
}

}  // namespace velto
