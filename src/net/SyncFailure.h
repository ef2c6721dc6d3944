// Everything that can go wrong while a source is synchronised, reduced to one failure with one of
// three kinds, and the one formatter that turns any failure into the text the user reads, in
// English or French (the wording, which the synchronisation's event reader shares, is
// SyncFailureText.cpp).
#pragma once

#include "base/Errors.h"

#include <QString>
#include <exception>
#include <optional>

namespace velto {

class HttpException;

class SyncFailure : public AppException {
public:
    // The kinds: the provider's server refused or failed, the product's backend failed, or there
    // was no usable connection.
    static inline const QString kProvider = QStringLiteral("provider");
    static inline const QString kServer = QStringLiteral("server");
    static inline const QString kNetwork = QStringLiteral("network");

    SyncFailure(QString kind, QString message, std::optional<int> statusCode = std::nullopt,
                std::optional<QString> details = std::nullopt)
        : AppException(std::move(message)), m_kind(std::move(kind)), m_statusCode(statusCode), m_details(std::move(details)) {}

    const QString& kind() const { return m_kind; }
    // A short English sentence.
    const QString& failureMessage() const { return message(); }
    const std::optional<int>& statusCode() const { return m_statusCode; }
    // The backend's error text, the transport's own message, or a built line.
    const std::optional<QString>& details() const { return m_details; }

private:
    QString m_kind;
    std::optional<int> m_statusCode;
    std::optional<QString> m_details;
};

// A provider reply with a status the caller cannot use.
SyncFailure providerHttpFailure(int statusCode, std::optional<QString> details);
// A transport failure of a provider request (kind "provider", the reply's status when there was one).
SyncFailure mapProviderDioException(const HttpException& error);
// A transport failure of a backend request (kind "server" or "network").
SyncFailure mapBackendDioException(const HttpException& error);

// The user's text of any failure: a SyncFailure or a transport failure in the frame of its kind,
// anything else by its own text. French when the locale name begins with "fr" in any case.
QString formatSyncErrorMessage(const std::exception& error, const QString& localeName = QStringLiteral("en"));
QString formatSyncErrorMessage(const std::exception_ptr& error, const QString& localeName = QStringLiteral("en"));

namespace sync_detail {
// Shared with the synchronisation, which formats the backend's "error" event itself.
QString stripExceptionPrefix(const QString& text);
QString formatSyncFailure(const SyncFailure& failure, bool french);
}  // namespace sync_detail

}  // namespace velto
