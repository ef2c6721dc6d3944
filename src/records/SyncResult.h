// The counts that end a synchronisation (its "result" event).
#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace velto {

// Plain value of three counts and a flag, without an operator==: SyncProgress compares it getter
// by getter.
class SyncResult {
    Q_GADGET
    Q_PROPERTY(int inserted READ insertedValue CONSTANT)
    Q_PROPERTY(int updated READ updatedValue CONSTANT)
    Q_PROPERTY(int deleted READ deletedValue CONSTANT)
    Q_PROPERTY(bool liveSyncPending READ liveSyncPending CONSTANT)
    Q_PROPERTY(QString summaryMessage READ summaryMessage CONSTANT)

public:
    SyncResult() = default;

    // A missing count becomes 0 and a missing flag false, so an empty object gives the same values
    // as the default constructor.
    static SyncResult fromJson(const QJsonObject& json);

    qint64 inserted() const { return m_inserted; }
    qint64 updated() const { return m_updated; }
    qint64 deleted() const { return m_deleted; }
    bool liveSyncPending() const { return m_liveSyncPending; }
    // "3 new, 2 removed", or "No changes" (English only).
    QString summaryMessage() const;

private:
    // The property type is int, so the 64-bit count is narrowed for QML; C++ callers get the full
    // value from inserted().
    int insertedValue() const { return int(m_inserted); }
    int updatedValue() const { return int(m_updated); }
    int deletedValue() const { return int(m_deleted); }

    qint64 m_inserted = 0;
    qint64 m_updated = 0;
    qint64 m_deleted = 0;
    // Plays no part in summaryMessage(), which can say "No changes" while this is true.
    bool m_liveSyncPending = false;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::SyncResult)
