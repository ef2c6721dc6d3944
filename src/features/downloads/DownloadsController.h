// The downloads page's logic: the list of every download as a model that changes row by row (so
// a row being swiped or focused survives the progress of another), the storage used, the storage
// location sheet, and the row actions (play offline, cancel, retry, delete).
#pragma once

#include "features/downloads/DownloadProvider.h"
#include "ui/models/KeyedListModel.h"

#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

// The downloads in the engine's order, keyed by their content id.
class DownloadListModel : public KeyedListModelOf<DownloadItem> {
    Q_OBJECT

public:
    enum Role {
        ChannelIdRole = Qt::UserRole + 1,
        TitleRole,
        PosterUrlRole,
        StatusRole,
        DownloadedBytesRole,
        TotalBytesRole,
        FractionRole,
        DownloadedTextRole,
        TotalTextRole,
        LocalPathRole,
    };

    using KeyedListModelOf::KeyedListModelOf;

    QHash<int, QByteArray> roleNames() const override;

protected:
    QString keyOf(const DownloadItem& item) const override { return item.channelId(); }
    QVariant dataOf(const DownloadItem& item, int role) const override;
};

class DownloadsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(bool hasCompleted READ hasCompleted NOTIFY itemsChanged)
    // The formatted size of the completed downloads' files; empty until it is known.
    Q_PROPERTY(QString storageUsed READ storageUsed NOTIFY storageUsedChanged)
    // Known once the page is in the tree (the router is reached through it).
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    // The storage sheet's rows: path, freeSpace (formatted, or empty), current.
    Q_PROPERTY(QVariantList storageOptions READ storageOptions NOTIFY storageOptionsChanged)

public:
    explicit DownloadsController(QObject* parent = nullptr);
    ~DownloadsController() override;

    QAbstractItemModel* model() { return &m_model; }
    int count() const { return m_model.rowCount(); }
    bool hasCompleted() const;
    QString storageUsed() const { return m_storageUsed; }
    bool canGoBack() const;
    QVariantList storageOptions() const { return m_storageOptions; }

    // A completed download plays from its file in the player.
    Q_INVOKABLE void play(const QString& channelId);
    Q_INVOKABLE void cancel(const QString& channelId);
    Q_INVOKABLE void retry(const QString& channelId);
    Q_INVOKABLE void remove(const QString& channelId);
    Q_INVOKABLE void goBack();
    // Reads the options, then tells `storageOptionsReady` (the page opens its sheet).
    Q_INVOKABLE void openStorageOptions();
    // Saves the location, then tells `locationChosen` (the sheet closes) and shows a notice.
    Q_INVOKABLE void chooseLocation(const QString& path);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void itemsChanged();
    void canGoBackChanged();
    void storageUsedChanged();
    void storageOptionsChanged();
    void storageOptionsReady();
    void locationChosen();

private:
    void update();
    QCoro::Task<> refreshStorageUsed();
    QCoro::Task<> loadStorageOptions();
    QCoro::Task<> saveLocation(QString path);
    DownloadNotifier* engine() const;

    QPointer<Container> m_container;
    Subscription m_subscription;
    DownloadListModel m_model;
    QString m_storageUsed;
    // What the storage used was computed from: the completed entries' files.
    QStringList m_storageKey;
    QVariantList m_storageOptions;
};

}  // namespace velto
