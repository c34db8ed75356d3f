#pragma once
// Profile-string ini files (veltrane.ini, dezazida.ini, folders.ini) with the semantics of
// the Windows calls GetPrivateProfileStringA (empty default, 500-character buffer) and
// WritePrivateProfileStringA.
//
// File form: lines "[Section]", "Key=Value", comments beginning with ";" and blank lines.
// The file is Windows-1252 text, or UTF-8 when it begins with the byte order mark; it is
// transcoded on read and write, and a byte that is not valid text elsewhere is still a
// character here, so no line is ever lost for its encoding.

#include <QString>

namespace vl::win {

// The value of `key` in `[section]` of `file`:
// - the section and key names match trimmed and without regard to case; only the first
//   section of a name is searched (as Windows does), lines before any section belong to none;
// - the value is trimmed of blanks and tabs, then one pair of matching surrounding quotes
//   (" or ') is removed, then it is cut to its first 499 characters;
// - "" when the file, the section or the key is missing, the value is empty, or the file
//   cannot be read. Never writes, never reports.
QString ReadIniString(const QString& file, const QString& section, const QString& key);

// Sets `key` in `[section]` of `file` to `value`, creating the file, the section or the key
// as needed:
// - an existing key (first match in the first section of that name) has its line rewritten
//   as "<key as spelled in the file>=<value>", keeping that line's line end;
// - a new key goes after the section's last key line (or right after its header);
// - a new section goes at the end of the file as "[section]" and "key=value";
// - new lines end in CR LF; every other line is kept byte for byte (comments, order, line
//   ends, bytes that are not Windows-1252 text);
// - a value (or name) with a character that Windows-1252 lacks turns the whole file into
//   UTF-8 with a byte order mark, every other character kept; it never becomes "?". A UTF-8
//   file stays UTF-8. A line break in the value cannot be stored: a line feed becomes one
//   blank and a carriage return is dropped;
// - the write is atomic (temporary file + rename); an existing file keeps its permissions.
// Returns false when nothing was written: the folder is missing or not writable, the file
// cannot be read, or the section or key name is empty or holds "]" / "=" / a line break.
// Most callers ignore the result (a failed write is silent there), others may report.
bool WriteIniString(const QString& file, const QString& section, const QString& key,
                    const QString& value);

}  // namespace vl::win
