#pragma once
// The user-protected secret (current-user scope), used for the remembered
// sign-in password in veltrane.ini [USER] Password.
//
// Cipher: AES-256-GCM (OpenSSL) under a random 256-bit key of the user, a fresh random
// 96-bit nonce per call, the 128-bit tag, and the fixed associated data
// "vl::win::ProtectText v1". Protected form: Base64 (standard alphabet, padded) of
// nonce (12 bytes) + tag (16 bytes) + ciphertext (the UTF-8 bytes of the text).
//
// Key file: UserKeyFilePath() = $VL_USER_KEY_FILE when set and not empty, else
// <UserConfigFolder()>/user.key (~/.config/vlagenda/user.key): exactly 32 random bytes.
// ProtectText creates it when missing (folders 0700, the file 0600 from the start, published
// atomically so two programs starting at once end up with one key). A key file that group
// or others may access, that is not a regular file or not 32 bytes long is refused with a
// clear message and never used. UnprotectText never creates a key.
//
// Neither function logs anything; messages never contain the text or the key.

#include <QString>

namespace vl::win {

enum class SecretError {
    None,
    KeyMissing,          // no key file (UnprotectText only)
    KeyRefused,          // the key file is accessible to others, or not a regular file
    KeyInvalid,          // the key file is not 32 bytes long
    KeyUnavailable,      // the key file cannot be read or created
    NotProtectedText,    // not Base64 of at least nonce + tag (e.g. an older scrambled value)
    WrongKeyOrTampered,  // authentication failed: another user's key, or altered text
    CipherFailure,       // the cipher library failed
};

struct SecretResult {
    SecretError error = SecretError::None;
    // The answer; always empty when error != None (never a partial text).
    QString text;
    // When error != None: a sentence for a message (names the key file, never the secret).
    QString message;
    bool Ok() const { return error == SecretError::None; }
};

QString UserKeyFilePath();

// Protects `plainText` for this user. `keyFile` empty = UserKeyFilePath().
SecretResult ProtectText(const QString& plainText, const QString& keyFile = QString());

// Gives back the text that ProtectText protected with the same key. Surrounding blanks of
// `protectedText` are ignored. `keyFile` empty = UserKeyFilePath().
SecretResult UnprotectText(const QString& protectedText, const QString& keyFile = QString());

}  // namespace vl::win
