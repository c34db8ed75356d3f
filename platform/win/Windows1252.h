#pragma once
// The Windows-1252 ("ANSI") code page. Files the product exchanges
// with other programs (ini files, content files) are in it; the password scrambler works on
// its character codes.

#include <QByteArray>
#include <QString>
#include <optional>

namespace vl::win {

// Every byte decodes (as Windows does): 0x80-0x9F to their Windows-1252 characters, the five
// unassigned ones (0x81, 0x8D, 0x8F, 0x90, 0x9D) to the C1 controls of the same number, every
// other byte to the Latin-1 character of the same number. Never drops or fails.
QString FromWindows1252(const QByteArray& bytes);

// Encodes; a character the code page does not have becomes "?" (one per character).
QByteArray ToWindows1252(const QString& text);

// Encodes exactly; nullopt when any character is not in the code page.
std::optional<QByteArray> ToWindows1252Exact(const QString& text);

// The code (0-255) of one character, or -1 when the code page does not have it.
int Windows1252Code(QChar c);

}  // namespace vl::win
