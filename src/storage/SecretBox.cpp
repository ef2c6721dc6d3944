/*
 * Encrypts with AES-256-GCM and computes HMAC-SHA-256, both through OpenSSL and under the same
 * key. seal() puts nonce, ciphertext and tag into one array, and open() takes them apart and
 * checks the tag. Associated data is covered by the tag but not stored, so open() needs the same
 * bytes again. seal() and mac() throw on failure, while open() returns nothing.
 */
#include "storage/SecretBox.h"

#include "base/Errors.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>

namespace velto {

namespace {

constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

// Frees the context on each way out, exceptions included. The context can be null when allocation
// fails, which is why the callers test it.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char* bytes(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}

}  // namespace

SecretBox::SecretBox(QByteArray key) : m_key(std::move(key))
{
    // OpenSSL later reads the key through a bare pointer without a length, so a short key would be
    // read past its end.
    if (m_key.size() != kKeyBytes)
        throw AppException(QStringLiteral("An encryption key must have %1 bytes").arg(kKeyBytes));
}

QByteArray SecretBox::randomKey()
{
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyBytes) != 1)
        throw AppException(QStringLiteral("No random bytes for a key"));
    return key;
}

QByteArray SecretBox::seal(const QByteArray& plain, const QByteArray& associated) const
{
    // 5 bytes of text give 12 + 5 + 16 = 33 bytes.
    QByteArray out(kNonceBytes + plain.size() + kTagBytes, Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    auto* cipher = nonce + kNonceBytes;
    // GCM needs a new nonce for each message under a key; a repeated one breaks both secrecy and
    // authentication.
    if (RAND_bytes(nonce, kNonceBytes) != 1)
        throw AppException(QStringLiteral("No random bytes for a nonce"));
    CipherContext c;
    int length = 0;
    // The cipher is chosen first, then the nonce length, and key and nonce last, because the
    // length has to be known when the nonce is read.
    bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(m_key), nonce) == 1;
    // A null output marks the input as associated data. It also sets length, hence the separate
    // count in written.
    if (ok && !associated.isEmpty())
        ok = EVP_EncryptUpdate(c.ctx, nullptr, &length, bytes(associated), int(associated.size())) == 1;
    int written = 0;
    if (ok && !plain.isEmpty()) {
        ok = EVP_EncryptUpdate(c.ctx, cipher, &length, bytes(plain), int(plain.size())) == 1;
        written = length;
    }
    // The tag can be read only after the final step has completed it; this holds for an empty text
    // too.
    ok = ok && EVP_EncryptFinal_ex(c.ctx, cipher + written, &length) == 1 &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, cipher + plain.size()) == 1;
    if (!ok)
        throw AppException(QStringLiteral("Encryption failed"));
    return out;
}

std::optional<QByteArray> SecretBox::open(const QByteArray& sealed, const QByteArray& associated) const
{
    // 28 bytes is the least, an empty text; anything shorter would make cipherBytes negative.
    if (sealed.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const auto* nonce = bytes(sealed);
    const auto* cipher = nonce + kNonceBytes;
    const int cipherBytes = int(sealed.size()) - kNonceBytes - kTagBytes;
    QByteArray tag = sealed.right(kTagBytes);
    QByteArray plain(cipherBytes, Qt::Uninitialized);
    CipherContext c;
    int length = 0;
    bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(m_key), nonce) == 1;
    if (ok && !associated.isEmpty())
        ok = EVP_DecryptUpdate(c.ctx, nullptr, &length, bytes(associated), int(associated.size())) == 1;
    int written = 0;
    if (ok && cipherBytes > 0) {
        ok = EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &length, cipher, cipherBytes) == 1;
        written = length;
    }
    // The final step compares the tag, so it must be set before. Until that succeeds, plain holds
    // unverified bytes that must not be returned.
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + written, &length) == 1;
    // A wrong key, a changed byte and different associated data all end here, indistinguishable to
    // the caller.
    if (!ok)
        return std::nullopt;
    return plain;
}

QByteArray SecretBox::mac(const QByteArray& data) const
{
    // Room for the largest digest; SHA-256 fills 32 bytes, and length says so.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), m_key.constData(), int(m_key.size()), bytes(data), std::size_t(data.size()), out, &length))
        throw AppException(QStringLiteral("Hashing failed"));
    return QByteArray(reinterpret_cast<const char*>(out), int(length));
}

}  // namespace velto
