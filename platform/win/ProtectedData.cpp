// The user-protected secret: the user's key file, and texts sealed and opened with AES-256-GCM.
#include "platform/win/ProtectedData.h"

#include "platform/win/Environment.h"
#include "platform/win/FileIo.h"

#include <QFileInfo>

#include <array>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace vl::win {
namespace {

// Sizes in bytes. A sealed text is nonce, tag, ciphertext in that order, so the ciphertext starts
// at 12 + 16 = 28. ProtectText and UnprotectText must agree on this layout.
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// Authenticated with each text but not stored in it. Both directions must pass the same bytes, so
// changing this string makes every text sealed earlier fail as WrongKeyOrTampered. The calls pass
// sizeof - 1 to leave out the closing NUL.
constexpr char kAad[] = "vl::win::ProtectText v1";

// Key bytes that are wiped when they go out of scope.
struct Key {
    // The destructor wipes these bytes on every return path, so the functions that hold a Key need
    // no cleanup of their own.
    std::array<unsigned char, kKeyBytes> bytes{};
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// OPENSSL_cleanse is used because a plain memset before the buffer is freed may be optimized away.
// data() detaches a shared array, and then only the new copy would be wiped, so pass a buffer that
// nothing else shares.
void Wipe(QByteArray& b) {
    if (!b.isEmpty()) OPENSSL_cleanse(b.data(), static_cast<size_t>(b.size()));
    b.clear();
}

SecretResult Fail(SecretError e, const QString& message) {
    SecretResult r;
    r.error = e;
    r.message = message;
    return r;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Loads the key; creates it first when `create` and it does not exist.
SecretResult LoadKey(const QString& path, bool create, Key* key) {
    const QString what = QStringLiteral("protection key file");
    // The first pass may find no file and create one; the second reads what is then on disk. If
    // the file is missing again after that, the loop ends and the key counts as unavailable.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QByteArray bytes;
        QString error;
        switch (detail::ReadPrivateFile(path, what, &bytes, &error)) {
        case detail::ReadResult::Ok:
            if (bytes.size() != kKeyBytes) {
                Wipe(bytes);
                return Fail(SecretError::KeyInvalid,
                            QStringLiteral("The protection key file %1 is damaged (it must hold "
                                           "exactly %2 bytes); it is not used.")
                                .arg(path)
                                .arg(kKeyBytes));
            }
            std::copy(bytes.cbegin(), bytes.cend(), key->bytes.begin());
            Wipe(bytes);
            return {};
        case detail::ReadResult::Refused:
            return Fail(SecretError::KeyRefused, error);
        case detail::ReadResult::Failed:
            return Fail(SecretError::KeyUnavailable, error);
        // Leaves only the switch; the creation steps below follow.
        case detail::ReadResult::Missing:
            break;
        }
        if (!create)
            return Fail(SecretError::KeyMissing,
                        QStringLiteral("There is no protection key file %1, so nothing "
                                       "protected for this user can be read.")
                            .arg(path));
        if (!detail::MakePrivateFolders(QFileInfo(path).absolutePath(), &error))
            return Fail(SecretError::KeyUnavailable, error);
        QByteArray fresh(kKeyBytes, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), kKeyBytes) != 1)
            return Fail(SecretError::CipherFailure,
                        QStringLiteral("No random key could be made for %1.").arg(path));
        bool existed = false;
        const bool made = detail::CreatePrivateFileOnce(path, fresh, &existed, &error);
        Wipe(fresh);
        // Not made but existed means another program published its key first. That is no error:
        // the fresh key is dropped and the next pass loads the other one, so both programs seal
        // with the same key.
        if (!made && !existed) return Fail(SecretError::KeyUnavailable, error);
        // Read it back (ours, or the one another program published first).
    }
    return Fail(SecretError::KeyUnavailable,
                QStringLiteral("The protection key file %1 cannot be read.").arg(path));
}

}  // namespace

QString UserKeyFilePath() {
    const QString env = qEnvironmentVariable("VL_USER_KEY_FILE");
    // A relative path is resolved against the current working directory.
    if (!env.isEmpty()) return QFileInfo(env).absoluteFilePath();
    return UserConfigFolder() + "/user.key";
}

SecretResult ProtectText(const QString& plainText, const QString& keyFile) {
    const QString path = keyFile.isEmpty() ? UserKeyFilePath() : keyFile;
    Key key;
    if (SecretResult r = LoadKey(path, true, &key); !r.Ok()) return r;

    const SecretResult cipherFailed =
        Fail(SecretError::CipherFailure, QStringLiteral("The text could not be protected."));
    QByteArray plain = plainText.toUtf8();
    // Sized once, because the three pointers below point into it and a later resize would
    // invalidate them. GCM ciphertext is as long as the plain text: "abc" takes 12 + 16 + 3 = 31
    // bytes, which is 44 characters of Base64.
    QByteArray out(kNonceBytes + kTagBytes + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    auto* tag = nonce + kNonceBytes;
    auto* cipher = tag + kTagBytes;
    // A nonce must not repeat under one key, or GCM loses both secrecy and authentication, so each
    // call draws a new one.
    if (RAND_bytes(nonce, kNonceBytes) != 1) {
        Wipe(plain);
        return cipherFailed;
    }

    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0, total = 0;
    // The order matters: choose the cipher, set the nonce length, then give key and nonce, then
    // the associated data. A null output pointer marks input as associated data. The chain stops
    // at the first failure.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                                reinterpret_cast<const unsigned char*>(kAad), sizeof kAad - 1) == 1;
    // An empty text skips this step and total stays 0; the result is then nonce and tag alone, 28
    // bytes or 40 characters of Base64.
    if (ok && !plain.isEmpty()) {
        ok = EVP_EncryptUpdate(ctx.get(), cipher, &len,
                               reinterpret_cast<const unsigned char*>(plain.constData()),
                               static_cast<int>(plain.size())) == 1;
        total = len;
    }
    // The tag can be fetched only after the final call; it goes into the gap left before the
    // ciphertext.
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), cipher + total, &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
    // Wiped before ok is tested, so success and failure both clear it.
    Wipe(plain);
    if (!ok) return cipherFailed;

    SecretResult r;
    r.text = QString::fromLatin1(out.toBase64());
    return r;
}

SecretResult UnprotectText(const QString& protectedText, const QString& keyFile) {
    const QString path = keyFile.isEmpty() ? UserKeyFilePath() : keyFile;
    const SecretResult notProtected = Fail(
        SecretError::NotProtectedText, QStringLiteral("The value is not a protected text."));

    const QByteArray b64 = protectedText.trimmed().toLatin1();
    // Strict decoding: a character outside the alphabet fails instead of being skipped.
    auto decoded = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
    // Exactly 28 bytes is valid and stands for an empty text. Testing this before the key is
    // loaded means a value of another form is reported as such even when there is no key file.
    if (!decoded || decoded.decoded.size() < kNonceBytes + kTagBytes)
        return notProtected;

    Key key;
    // With create false a missing key is an error; a newly made key could not open an existing
    // text.
    if (SecretResult r = LoadKey(path, false, &key); !r.Ok()) return r;

    const QByteArray& in = decoded.decoded;
    const auto* nonce = reinterpret_cast<const unsigned char*>(in.constData());
    const auto* tag = nonce + kNonceBytes;
    const auto* cipher = tag + kTagBytes;
    const int cipherLen = static_cast<int>(in.size()) - kNonceBytes - kTagBytes;

    QByteArray plain(cipherLen, '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0, total = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len,
                                reinterpret_cast<const unsigned char*>(kAad), sizeof kAad - 1) == 1;
    // Setup failed before any ciphertext was processed, so this says nothing about the key or the
    // text and is kept apart from WrongKeyOrTampered.
    if (!ok) {
        Wipe(plain);
        return Fail(SecretError::CipherFailure, QStringLiteral("The text could not be read."));
    }
    if (cipherLen > 0) {
        // The bytes written here are not yet authenticated; they may be used only after the final
        // call below succeeds.
        ok = EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                               cipher, cipherLen) == 1;
        total = len;
    }
    // The expected tag must be set before the final call, which compares it with the computed one.
    // The control call takes a non-const pointer but only reads the tag.
    ok = ok &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes,
                             const_cast<unsigned char*>(tag)) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + total,
                             &len) > 0;
    if (!ok) {  // nothing of the unauthenticated bytes leaves this function
        Wipe(plain);
        return Fail(SecretError::WrongKeyOrTampered,
                    QStringLiteral("The protected text cannot be read with the key %1: it was "
                                   "protected by another user or key, or it was altered.")
                        .arg(path));
    }
    SecretResult r;
    // The conversion makes its own copy, so wiping plain afterwards leaves the answer intact.
    r.text = QString::fromUtf8(plain);
    Wipe(plain);
    return r;
}

}  // namespace vl::win
