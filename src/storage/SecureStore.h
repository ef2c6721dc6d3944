// The operating system's protected storage for secrets (tokens, the cache key), behind a small
// interface: QtKeychain in the application (Secret Service on Linux, Credential Manager on
// Windows), memory in unit tests.
#pragma once

#include "base/Errors.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velto {

class SecureStorageError : public AppException {
public:
    using AppException::AppException;
};

class SecureStore {
public:
    virtual ~SecureStore() = default;
    // The stored text, or none when the key holds nothing.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Deleting an absent key succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
    // False when secrets live only as long as this run (no protected storage on this system).
    virtual bool isPersistent() const { return true; }
};

class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    bool isPersistent() const override { return m_persistent; }
    void setPersistent(bool persistent) { m_persistent = persistent; }
    const QHash<QString, QString>& values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
    bool m_persistent = true;
};

// One read of the keychain that others asking for the same key at the same time wait for.
class SharedSecretRead : public QObject {
    Q_OBJECT
public:
    std::optional<QString> value;
    std::exception_ptr failure;

signals:
    void settled();
};

// QtKeychain under one service name. When the system offers no protected storage at all, it
// keeps the secrets in memory for this run instead (never in the clear on disk) and says so once
// through `persistenceUnavailable`.
class KeychainSecureStore : public QObject, public SecureStore {
    Q_OBJECT
public:
    explicit KeychainSecureStore(QString service, QObject* parent = nullptr);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    bool isPersistent() const override { return !m_fallback; }

signals:
    void persistenceUnavailable();

private:
    QCoro::Task<std::optional<QString>> readFromKeychain(QString key);
    void switchToMemory();

    QString m_service;
    // The reads running now, by key. A write or a removal takes its key out: a read asked for
    // after it must see it.
    QHash<QString, std::shared_ptr<SharedSecretRead>> m_reads;
    bool m_fallback = false;
    MemorySecureStore m_memory;
};

}  // namespace velto
