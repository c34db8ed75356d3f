// The "Salted__" AES-256-CBC cipher of content files: key derivation, deciphering and
// enciphering in memory.
#include "dbupdate/content/Cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace vl::dbupdate {

namespace {

// Turns content bytes into a salted, enciphered file image and back, wholly in memory. Both
// directions take the same path: get the salt, stretch the passphrase into key and IV with
// DeriveKey, run one OpenSSL context through init, update and final, then trim the output to the
// bytes written. Deciphering reports failure by its return value and error text, while enciphering
// throws. The iteration count is not stored in the output, so both sides must use the same one.
constexpr char kMagic[] = "Salted__";
// Leaves out the terminating zero of kMagic, so sizeof kMagic (9) must not be used in its place.
constexpr int kMagicSize = 8;
constexpr int kSaltSize = 8;
constexpr int kKeySize = 32;
constexpr int kIvSize = 16;

// Key and IV, wiped when they go out of scope.
struct KeyMaterial {
    // One buffer for both, because a single derivation fills all 48 bytes: 0 to 31 are the key, 32
    // to 47 the IV.
    unsigned char bytes[kKeySize + kIvSize];
    ~KeyMaterial() { OPENSSL_cleanse(bytes, sizeof bytes); }
    const unsigned char* key() const { return bytes; }
    const unsigned char* iv() const { return bytes + kKeySize; }
};

bool DeriveKey(const QString& passphrase, const unsigned char* salt, int iterations, KeyMaterial* out) {
    QByteArray pass = passphrase.toUtf8();
    const int ok = PKCS5_PBKDF2_HMAC(pass.constData(), static_cast<int>(pass.size()), salt, kSaltSize, iterations,
                                     EVP_sha256(), static_cast<int>(sizeof out->bytes), out->bytes);
    // Wipes the UTF-8 copy before the result is looked at, so it is cleared on failure too.
    OPENSSL_cleanse(pass.data(), static_cast<size_t>(pass.size()));
    return ok == 1;
}

// Lets unique_ptr free the context on every way out, including the early returns and the throws
// below.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

}  // namespace

bool DecipherSalted(const QByteArray& enciphered, const QString& passphrase, QByteArray* plain, QString* error,
                    int iterations) {
    // Every failure leaves *plain empty, so a caller never sees stale or partial text. Both
    // pointers may be null.
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        if (plain) plain->clear();
        return false;
    };
    // The shortest valid file is 32 bytes, since padding turns even empty content into one 16-byte
    // block.
    if (enciphered.size() < kMagicSize + kSaltSize + kIvSize || !enciphered.startsWith(kMagic))
        return fail(QStringLiteral("The file is not an enciphered content file."));
    const int body = static_cast<int>(enciphered.size()) - kMagicSize - kSaltSize;
    // CBC text is whole 16-byte blocks. A 48-byte file has a body of 32 and passes; a 50-byte file
    // has 34, remainder 2, and is refused before the costly derivation.
    if (body % kIvSize != 0) return fail(QStringLiteral("The enciphered content file is damaged (its length is wrong)."));
    const auto* salt = reinterpret_cast<const unsigned char*>(enciphered.constData() + kMagicSize);
    KeyMaterial km;
    if (!DeriveKey(passphrase, salt, iterations, &km)) return fail(QStringLiteral("The content key could not be derived."));

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, km.key(), km.iv()) != 1)
        return fail(QStringLiteral("The content cipher could not be started."));
    // OpenSSL may write up to one block more than its input during an update, hence the spare 16
    // bytes.
    QByteArray out(body + kIvSize, Qt::Uninitialized);
    int n1 = 0, n2 = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(enciphered.constData() + kMagicSize + kSaltSize);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    // The update holds back the last block until the final call has checked its padding. For a
    // 32-byte body holding 20 bytes of text, n1 is 16 and n2 is 4.
    if (EVP_DecryptUpdate(ctx.get(), dst, &n1, in, body) != 1 || EVP_DecryptFinal_ex(ctx.get(), dst + n1, &n2) != 1) {
        // The buffer may already hold deciphered blocks when the final call fails.
        OPENSSL_cleanse(out.data(), static_cast<size_t>(out.size()));
        return fail(QStringLiteral("The content file could not be deciphered: the passphrase is wrong or the file "
                                   "is damaged."));
    }
    out.resize(n1 + n2);
    if (plain) *plain = std::move(out);
    if (error) error->clear();
    return true;
}

QByteArray EncipherSalted(const QByteArray& plain, const QString& passphrase, int iterations) {
    unsigned char salt[kSaltSize];
    if (RAND_bytes(salt, kSaltSize) != 1) throw std::runtime_error("no random salt available");
    KeyMaterial km;
    if (!DeriveKey(passphrase, salt, iterations, &km)) throw std::runtime_error("key derivation failed");
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, km.key(), km.iv()) != 1)
        throw std::runtime_error("cipher start failed");
    QByteArray out;
    out.reserve(kMagicSize + kSaltSize + plain.size() + kIvSize);
    out.append(kMagic, kMagicSize);
    out.append(reinterpret_cast<const char*>(salt), kSaltSize);
    // Padding adds 1 to 16 bytes, so one extra block is always enough: 20 bytes become 32, and 16
    // also become 32.
    QByteArray body(plain.size() + kIvSize, Qt::Uninitialized);
    int n1 = 0, n2 = 0;
    auto* dst = reinterpret_cast<unsigned char*>(body.data());
    if (EVP_EncryptUpdate(ctx.get(), dst, &n1, reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), dst + n1, &n2) != 1)
        throw std::runtime_error("encipher failed");
    body.resize(n1 + n2);
    out += body;
    return out;
}

}  // namespace vl::dbupdate
