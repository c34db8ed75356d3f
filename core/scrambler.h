#pragma once
// The product's reversible character scramble in which passwords.pswd_password is kept.
// The product's other programs read and write that column with the same algorithm and the
// same two constants (installation settings [Scrambler] ScrambleShift / ScrambleMaskBase),
// so neither may change. Characters are taken as their Windows-1252 codes; the stored form
// is bytes (it can hold NUL and bytes with no character meaning).

#include <QByteArray>
#include <QString>
#include <optional>

namespace vl::core {

inline constexpr int kScrambleMaxLength = 254;

// Strict Windows-1252: the code of a character, or -1 for one the code page lacks (the five
// unassigned codes 0x81, 0x8D, 0x8F, 0x90, 0x9D included); and the character of a code, or
// nullopt for an unassigned code.
int StrictAnsiCode(QChar c);
std::optional<QChar> StrictAnsiChar(int code);

// The scramble with explicit constants (mask = maskBase - shift). nullopt when a character
// is outside the code page, a step leaves the range 0 to 255, the text is longer than 254
// characters, or the mask is not 0 to 255.
std::optional<QByteArray> ScrambleText(int shift, int maskBase, const QString& text);
std::optional<QString> UnscrambleText(int shift, int maskBase, const QByteArray& scrambled);

// The same with the mask base of the installation settings; nullopt as well when the
// installation has no scrambler constants.
std::optional<QByteArray> ScrambleText(int shift, const QString& text);
std::optional<QString> UnscrambleText(int shift, const QByteArray& scrambled);

// The installation's shift (every caller passes it); nullopt when not configured.
std::optional<int> ScrambleShift();

}  // namespace vl::core
