// One download of a film or an episode: where it comes from, where its file lies, how far it got.
// Completed downloads are kept between runs in a manifest, one JSON object per item.
#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace velto {

// Stored by name; the engine never sets `Pending` itself (it exists for entries read back).
enum class DownloadStatus { Pending, Downloading, Completed, Failed };

QString downloadStatusName(DownloadStatus status);
std::optional<DownloadStatus> downloadStatusFromName(const QString& name);

class DownloadItem {
    Q_GADGET
    Q_PROPERTY(QString channelId READ channelId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString streamUrl READ streamUrl CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString localPath READ localPath CONSTANT)
    Q_PROPERTY(qint64 totalBytes READ totalBytes CONSTANT)
    Q_PROPERTY(qint64 downloadedBytes READ downloadedBytes CONSTANT)
    Q_PROPERTY(QString status READ statusName CONSTANT)

public:
    DownloadItem() = default;
    DownloadItem(QString channelId, QString title, QString streamUrl, std::optional<QString> posterUrl, QString type,
                 QString localPath, qint64 totalBytes, qint64 downloadedBytes, DownloadStatus status);

    // A manifest object. Throws FormatError for a missing or mistyped required key, a size that
    // is not an integer, or an unknown status name; absent sizes read as 0, an absent status as
    // completed.
    static DownloadItem fromJson(const QJsonValue& json);
    // The manifest object, its keys in the manifest's order, as compact JSON text.
    QByteArray toJson() const;

    // Only the sizes and the status change over a download's life.
    DownloadItem copyWith(std::optional<qint64> downloadedBytes, std::optional<DownloadStatus> status,
                          std::optional<qint64> totalBytes = std::nullopt) const;
    // The same item with another address (the manifest keeps only the server's origin).
    DownloadItem withStreamUrl(QString streamUrl) const;

    const QString& channelId() const { return m_channelId; }
    const QString& title() const { return m_title; }
    const QString& streamUrl() const { return m_streamUrl; }
    const std::optional<QString>& posterUrl() const { return m_posterUrl; }
    const QString& type() const { return m_type; }
    const QString& localPath() const { return m_localPath; }
    qint64 totalBytes() const { return m_totalBytes; }
    qint64 downloadedBytes() const { return m_downloadedBytes; }
    DownloadStatus status() const { return m_status; }

    QVariant posterUrlValue() const { return m_posterUrl ? QVariant(*m_posterUrl) : QVariant(); }
    QString statusName() const { return downloadStatusName(m_status); }

    bool operator==(const DownloadItem&) const = default;

private:
    QString m_channelId;
    QString m_title;
    QString m_streamUrl;
    std::optional<QString> m_posterUrl;
    QString m_type;
    QString m_localPath;
    qint64 m_totalBytes = 0;
    qint64 m_downloadedBytes = 0;
    DownloadStatus m_status = DownloadStatus::Pending;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::DownloadItem)
