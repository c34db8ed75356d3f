#pragma once
// Whole-file reads, atomic replacement, and owner-only files. The detail functions are
// internal to platform/win; the two above them are for every folder that writes a file
// with patient data (exports, saved PDFs).

#include <QByteArray>
#include <QString>

namespace vl::win {

// Replaces (or creates) the file with `bytes` atomically, mode 0600 whatever the umask. A
// temporary file in the same folder is written, flushed and renamed over `path`: a link
// there is replaced, never followed, and a reader never sees half a file. The folder must
// exist (see MakePrivateFolders). On failure *error is the system's reason ("Permission
// denied") and nothing at `path` has changed.
bool WritePrivateFile(const QString& path, const QByteArray& bytes, QString* error);

// Creates the folder and any missing parents; the ones it creates get mode 0700, whatever
// the umask. Folders that exist keep theirs. *error: "Cannot create the folder X: reason".
bool MakePrivateFolders(const QString& folder, QString* error);

}  // namespace vl::win

namespace vl::win::detail {

enum class ReadResult { Ok, Missing, Refused, Failed };

// Reads a whole file. Missing: no such file. Failed: error says why.
ReadResult ReadFileBytes(const QString& path, QByteArray* out, QString* error);

// Reads a whole file that must be accessible to its owner only. The check is made on the
// opened file (no race between check and read): Refused when it is not a regular file or
// when group or others have any permission on it; error then is a sentence naming `what`
// (e.g. "installation settings file"), the path and the fix, and never the content.
ReadResult ReadPrivateFile(const QString& path, const QString& what, QByteArray* out,
                           QString* error);

// Reads a whole file that only root may change, judged on the opened descriptor. Refused
// when its folder is not root's or group or others may write it; when it is a symbolic link
// (never followed) or not a regular file (a FIFO is opened without waiting); when root does
// not own it or group or others may write it (reading is allowed to all); when it holds
// more than maxBytes (never read past them).
ReadResult ReadRootOwnedFile(const QString& path, const QString& what, qint64 maxBytes, QByteArray* out,
                             QString* error);

// Replaces (or creates) the file with `bytes` atomically: a temporary file in the same
// folder is written, flushed to disk and renamed over the target, so a crash leaves either
// the old or the new file, never half of one. A symbolic link is written through to its
// target. An existing file keeps its permissions (and, when allowed, its owner); a new file
// gets 0666 less the umask, or 0600 when `ownerOnly` (an existing file then becomes 0600 too).
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly,
                         QString* error);

// Creates the file with `bytes` and mode 0600 only when it does not exist yet, atomically
// (write a temporary file, then link it into place). Returns true when this call created
// it; false with *existed = true when another one was there first (or appeared meanwhile).
bool CreatePrivateFileOnce(const QString& path, const QByteArray& bytes, bool* existed,
                           QString* error);

using vl::win::MakePrivateFolders;

}  // namespace vl::win::detail
