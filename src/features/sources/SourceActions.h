// The operations on a viewer profile's sources: create, update, link, unlink and the credential
// read. Immutable and cheap to copy: the shared backend client and the profile id. Each
// operation copies what it needs when it starts, so a copy may be dropped while one runs.
// Request failures and malformed replies reach the caller unchanged.
#pragma once

#include "base/OrderedJson.h"
#include "net/HttpClient.h"
#include "records/Source.h"
#include "records/SyncProgress.h"
#include "records/XtreamCredentials.h"

#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

namespace velto {

class SourceActions {
public:
    SourceActions() = default;
    SourceActions(std::shared_ptr<HttpClient> client, QString profileId) : m_client(std::move(client)), m_profileId(std::move(profileId)) {}

    const std::shared_ptr<HttpClient>& client() const { return m_client; }
    const QString& profileId() const { return m_profileId; }

    struct CreateOptions {
        std::optional<int> autoSyncEveryDays;
        std::optional<QString> host;
        std::optional<QString> password;
        std::optional<QString> username;
    };
    struct UpdateOptions {
        std::optional<int> autoSyncEveryDays;
    };

    // POST "/profiles/{p}/sources"; the reply's "source".
    QCoro::Task<Source> create(QString name, QString url, CreateOptions options = {}) const;
    // PUT "/profiles/{p}/sources/{id}"; the reply's "source".
    QCoro::Task<Source> update(QString sourceId, QString name, QString url, bool isActive, std::optional<QString> host,
                               std::optional<QString> password, std::optional<QString> username, UpdateOptions options = {}) const;
    // POST "/profiles/{p}/sources/{id}/link": an account source joins this profile.
    QCoro::Task<> link(QString sourceId) const;
    // DELETE "/profiles/{p}/sources/{id}": the source leaves this profile.
    QCoro::Task<> unlink(QString sourceId) const;
    // GET "/profiles/{p}/sources/{id}/credentials" (never stored by the response cache).
    QCoro::Task<XtreamCredentials> getXtreamCredentials(QString sourceId) const;

    // One synchronisation of the source (SyncSequence.h): nothing starts before the sequence is
    // first awaited, and it can be read once. In SourceActionsSync.cpp.
    QCoro::AsyncGenerator<SyncProgress> syncWithProgress(QString sourceId, Source source,
                                                         std::shared_ptr<CancelToken> cancelToken = {}) const;

    // The request bodies, members in the order the backend documents them. A create carries the
    // credentials only when all three are given; an update always carries all three, empty
    // when not given. The interval goes in only when given.
    static OrderedJsonObject createBody(const QString& name, const QString& url, const CreateOptions& options);
    static OrderedJsonObject updateBody(const QString& name, const QString& url, bool isActive, const std::optional<QString>& host,
                                        const std::optional<QString>& password, const std::optional<QString>& username,
                                        const UpdateOptions& options);

    // Equal when bound to the same client and profile (the provider then keeps its value).
    bool operator==(const SourceActions& other) const { return m_client == other.m_client && m_profileId == other.m_profileId; }

private:
    std::shared_ptr<HttpClient> m_client;
    QString m_profileId;
};

}  // namespace velto
