#pragma once
// Internal to platform/win: the profile-string text engine shared by the ini files
// (Windows-1252) and the installation settings file (UTF-8). Not for other folders.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace vl::win::detail {

enum class Codec { Windows1252, Utf8 };

QString Decode(const QByteArray& bytes, Codec codec);

// Why a file that must be UTF-8 text (a byte order mark allowed) is not: "" when it is, else
// the end of a sentence naming the line, "holds a NUL byte on line 3" for instance. UTF-16
// (its byte order mark, or the NULs of its wide characters) and invalid UTF-8 (such as
// Windows-1252 bytes) are named as such.
QString Utf8TextFault(const QByteArray& file);
QByteArray Encode(const QString& text, Codec codec);

// A profile-string file is Windows-1252 text unless it begins with the UTF-8 byte order mark.
Codec IniFileCodec(const QByteArray& file);
// The same file in UTF-8 with the byte order mark, every character kept (a file that holds a
// value the code page cannot).
QByteArray IniFileAsUtf8(const QByteArray& file);

// The value of `key` in the first section named `section` (both compared trimmed and without
// regard to case): trimmed of blanks and tabs, then one pair of matching surrounding quotes
// (" or ') removed. No length cut here. nullopt when the section or key is missing.
std::optional<QString> FindIniValue(const QByteArray& file, const QString& section,
                                    const QString& key, Codec codec);

// Every key=value of the file as FindIniValue would answer it, keyed by
// IniMapKey(section, key).
QMap<QString, QString> ReadAllIniValues(const QByteArray& file, Codec codec);
QString IniMapKey(const QString& section, const QString& key);

// The file's bytes with `key` of `section` set to `value` (see WriteIniString for the rules).
// nullopt when the section or key name cannot be stored in a profile-string file.
std::optional<QByteArray> SetIniValue(const QByteArray& file, const QString& section,
                                      const QString& key, const QString& value, Codec codec);

}  // namespace vl::win::detail
