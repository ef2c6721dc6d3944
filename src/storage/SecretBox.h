// Authenticated encryption of small blobs (AES-256-GCM, OpenSSL) under one 32-byte key: a sealed
// blob is a random nonce, the ciphertext and the tag; opening fails on any change to it or to
// the associated data. Also a keyed hash (HMAC-SHA-256) for names that must not reveal content.
#pragma once

#include <QByteArray>
#include <optional>

namespace velto {

class SecretBox {
public:
    static constexpr int kKeyBytes = 32;

    // Precondition: key.size() == kKeyBytes.
    explicit SecretBox(QByteArray key);

    static QByteArray randomKey();

    QByteArray seal(const QByteArray& plain, const QByteArray& associated = {}) const;
    // None when the blob was not sealed under this key with this associated data.
    std::optional<QByteArray> open(const QByteArray& sealed, const QByteArray& associated = {}) const;
    QByteArray mac(const QByteArray& data) const;

private:
    QByteArray m_key;
};

}  // namespace velto
