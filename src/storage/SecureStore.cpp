/*
 * Keeps short texts by key, in a hash or in the system keychain, through coroutines. Each keychain
 * operation creates a job, waits for it in run and turns its error code into a result, a switch to
 * memory or a SecureStorageError. Once a job reports that there is no backend, m_fallback stays
 * set and later calls go to m_memory. Overlapping reads of one key share a SharedSecretRead
 * through m_reads; a write or a removal first takes that entry out.
 */
#include "storage/SecureStore.h"

#include <QDebug>
#include <QPointer>
#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

namespace velto {

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    auto it = m_values.constFind(key);
    co_return it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    m_values.remove(key);
    co_return;
}

namespace {

// No protected storage on this system: no backend, or the service cannot be reached at all.
bool meansNoBackend(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::OtherError || error == QKeychain::NotImplemented;
}

// Jobs finish inside their own signal: delete them later, not under it.
struct DeleteLater {
    void operator()(QObject* o) const { o->deleteLater(); }
};
template <class JobT>
using JobPtr = std::unique_ptr<JobT, DeleteLater>;

// The caller keeps ownership: with auto-delete on, the job would delete itself after finishing,
// and the error and text read from it afterwards would be gone.
template <class JobT>
QCoro::Task<QKeychain::Job*> run(JobT* job)
{
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(static_cast<QKeychain::Job*>(job), &QKeychain::Job::finished);
    co_return job;
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service, QObject* parent) : QObject(parent), m_service(std::move(service)) {}

void KeychainSecureStore::switchToMemory()
{
    // Several jobs may be in flight when the first one fails this way; the guard lets the signal
    // go out once. The flag is set before the signal, so a slot that asks isPersistent() already
    // gets false.
    if (m_fallback)
        return;
    m_fallback = true;
    qDebug().noquote() << "[STORAGE] no protected storage on this system: secrets stay in memory for this run";
    emit persistenceUnavailable();
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    if (m_fallback)
        co_return co_await m_memory.read(key);
    // A page's loads each ask for the access token at once, and the keychain runs its jobs one
    // after the other: reads of one key at the same time share one job.
    if (const auto running = m_reads.value(key)) {
        co_await qCoro(running.get(), &SharedSecretRead::settled);
        if (running->failure)
            std::rethrow_exception(running->failure);
        // A copy: QCoro moves from an lvalue handed to co_return, and the others read it too.
        co_return std::optional<QString>(running->value);
    }
    const auto mine = std::make_shared<SharedSecretRead>();
    m_reads.insert(key, mine);
    QPointer<KeychainSecureStore> self(this);
    try {
        mine->value = co_await readFromKeychain(key);
    } catch (...) {
        mine->failure = std::current_exception();
    }
    // The entry may belong to a newer read by now, if a write took this one out meanwhile. It has
    // to leave the map before settled is emitted: a caller joining afterwards would wait for a
    // signal that has already gone.
    if (self && m_reads.value(key) == mine)
        m_reads.remove(key);
    emit mine->settled();
    if (mine->failure)
        std::rethrow_exception(mine->failure);
    co_return std::optional<QString>(mine->value);
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::readFromKeychain(QString key)
{
    if (m_fallback)
        co_return co_await m_memory.read(key);
    QPointer<KeychainSecureStore> self(this);
    JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(m_service));
    job->setKey(key);
    co_await run(job.get());
    // The store can be destroyed during the wait, so its members stay untouched until self is
    // checked; read passes the exception on to those who share the job.
    if (!self)
        throw SecureStorageError(QStringLiteral("Secure storage closed"));
    switch (job->error()) {
    case QKeychain::NoError:
        co_return job->textData();
    case QKeychain::EntryNotFound:
        co_return std::nullopt;
    default:
        if (meansNoBackend(job->error())) {
            switchToMemory();
            co_return co_await m_memory.read(key);
        }
        throw SecureStorageError(job->errorString());
    }
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    // A read already running may still give the old value to those who wait for it, but one asked
    // for from here on starts its own job.
    m_reads.remove(key);
    if (m_fallback)
        co_return co_await m_memory.write(key, value);
    QPointer<KeychainSecureStore> self(this);
    JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(m_service));
    job->setKey(key);
    job->setTextData(value);
    co_await run(job.get());
    if (!self)
        throw SecureStorageError(QStringLiteral("Secure storage closed"));
    if (job->error() == QKeychain::NoError)
        co_return;
    if (meansNoBackend(job->error())) {
        // The value goes to memory within the same call, so the caller sees a successful write.
        switchToMemory();
        co_return co_await m_memory.write(key, value);
    }
    throw SecureStorageError(job->errorString());
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    m_reads.remove(key);
    if (m_fallback)
        co_return co_await m_memory.remove(key);
    QPointer<KeychainSecureStore> self(this);
    JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(m_service));
    job->setKey(key);
    co_await run(job.get());
    if (!self)
        throw SecureStorageError(QStringLiteral("Secure storage closed"));
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
        co_return;
    if (meansNoBackend(job->error())) {
        switchToMemory();
        co_return co_await m_memory.remove(key);
    }
    throw SecureStorageError(job->errorString());
}

}  // namespace velto
