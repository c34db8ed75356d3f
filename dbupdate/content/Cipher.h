#pragma once
// The cipher of enciphered content files: the OpenSSL "Salted__" form that
// `openssl enc -aes-256-cbc -pbkdf2 -iter 100000 -md sha256 -salt` writes, so a content
// owner can encipher a list with standard tools. Layout: "Salted__", an 8-byte salt, then
// AES-256-CBC cipher text with PKCS#7 padding; key and IV are the first 32 and next 16
// bytes of PBKDF2-HMAC-SHA256(passphrase as UTF-8, salt, iterations).
//
// Everything happens in memory; key material is wiped after use. Nothing here logs or
// returns the passphrase, not even in an error text.

#include <QByteArray>
#include <QString>

namespace vl::dbupdate {

inline constexpr int kContentCipherIterations = 100000;

// Deciphers `enciphered`. False, with one sentence in *error, when the data is not in the
// salted form, or the padding does not check out (the usual sign of a wrong passphrase).
bool DecipherSalted(const QByteArray& enciphered, const QString& passphrase, QByteArray* plain,
                    QString* error, int iterations = kContentCipherIterations);

// Enciphers with a fresh random salt (content preparation and tests).
QByteArray EncipherSalted(const QByteArray& plain, const QString& passphrase,
                          int iterations = kContentCipherIterations);

}  // namespace vl::dbupdate
