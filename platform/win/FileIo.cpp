// Whole-file reads, atomic replacement, and files and folders for the owner alone.
#include "platform/win/FileIo.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <functional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl::win::detail {
namespace {

// Reads whole files and writes them by way of a temporary file. The readers open first and examine
// the open descriptor, so the file checked is the file read; ReadPrivateFile and ReadRootOwnedFile
// also refuse by owner and permissions. The writers fill and sync a temporary file in the target's
// folder, move it into place with rename or link, then sync the folder. Their clean-up calls can
// overwrite errno, so the first error is kept in a local variable for the message.
QString Errno(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Masks off the file type bits and pads to four octal digits, so a private file shows as 0600.
QString ModeText(mode_t m) { return QStringLiteral("%1").arg(m & 07777, 4, 8, QChar('0')); }

// Reads from the current position to the end and leaves the descriptor open for the caller to
// close. On failure out keeps the part already read, so it counts only when the result is true.
bool ReadAll(int fd, QByteArray* out, QString* error, const QString& path) {
    out->clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
            // A signal interrupted the call before any byte arrived; nothing is lost by trying
            // again.
            if (errno == EINTR) continue;
            if (error) *error = QStringLiteral("Cannot read %1: %2").arg(path, Errno(errno));
            return false;
        }
        out->append(buf, n);
    }
}

// write may take fewer bytes than offered, so the loop goes on from where it stopped. Empty input
// succeeds without a call; on failure errno is left for the caller.
bool WriteAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Syncing a file does not by itself secure its name in the folder after a crash; this does.
// Failures are ignored, because the file is already in place by then.
void SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A temporary file beside `target`, created 0600. Returns its fd, or -1.
int MakeTemp(const QString& target, QByteArray* tempName) {
    const QFileInfo fi(target);
    *tempName = QFile::encodeName(fi.absolutePath() + "/." + fi.fileName() + ".XXXXXX");
    // The template lies in the target's own folder because rename and link work only within one
    // file system. mkstemp writes the final letters into tempName, which the caller then needs to
    // move or remove the file.
    return ::mkstemp(tempName->data());  // mkstemp creates with mode 0600
}

QMutex& UmaskMutex() {
    static QMutex m;
    return m;
}

mode_t CurrentUmask() {
    // Linux reports it without changing it; elsewhere set and restore it under a lock.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                // For "Umask:" followed by 0022, the six label characters are dropped and the rest
                // is read as octal, giving 022.
                bool ok = false;
                const uint m = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return static_cast<mode_t>(m & 0777);
            }
    }
    // umask can be read only by setting it. Without the lock, two threads here could overlap and
    // one would restore the other's 077. Of the values to set for that moment, 077 keeps files
    // created meanwhile closed to others.
    QMutexLocker lock(&UmaskMutex());
    const mode_t m = ::umask(077);
    ::umask(m);
    return m;
}

}  // namespace

// An empty path or an absent file is Missing and leaves error untouched, so callers can tell
// absence from trouble.
ReadResult ReadFileBytes(const QString& path, QByteArray* out, QString* error) {
    out->clear();
    if (path.isEmpty()) return ReadResult::Missing;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        if (error) *error = QStringLiteral("Cannot open %1: %2").arg(path, Errno(errno));
        return ReadResult::Failed;
    }
    struct stat st {};
    // Opening a folder for reading succeeds, so it has to be turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error) *error = QStringLiteral("%1 is not a regular file.").arg(path);
        return ReadResult::Failed;
    }
    const bool ok = ReadAll(fd, out, error, path);
    ::close(fd);
    return ok ? ReadResult::Ok : ReadResult::Failed;
}

namespace {

// Opens and examines the file, then reads it unless `refusal` finds a reason on the opened
// file (no race between check and read).
ReadResult ReadCheckedFile(const QString& path, const QString& what, QByteArray* out, QString* error,
                           const std::function<QString(const struct stat&)>& refusal) {
    out->clear();
    if (path.isEmpty()) return ReadResult::Missing;
    // Without waiting: a FIFO put there is refused below, not read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        if (error) *error = QStringLiteral("The %1 %2 cannot be opened: %3.").arg(what, path, Errno(errno));
        return ReadResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // close may change errno, so it is saved for the message.
        const int e = errno;
        ::close(fd);
        if (error) *error = QStringLiteral("The %1 %2 cannot be examined: %3.").arg(what, path, Errno(e));
        return ReadResult::Failed;
    }
    // The caller's test is asked about regular files only; an empty answer means there is no
    // objection.
    QString refused = S_ISREG(st.st_mode)
                          ? refusal(st)
                          : QStringLiteral("The %1 %2 is not a regular file; it is not used.").arg(what, path);
    if (!refused.isEmpty()) {
        ::close(fd);
        if (error) *error = refused;
        return ReadResult::Refused;
    }
    const bool ok = ReadAll(fd, out, error, path);
    ::close(fd);
    return ok ? ReadResult::Ok : ReadResult::Failed;
}

}  // namespace

// Supplies the test for ReadCheckedFile: no permission bits for group or others, and owned by the
// effective user. Mode 0640 leaves 040 and is reported as readable, 0620 leaves 020 and is
// reported as changeable, and 0610 leaves only 010 and is reported as open.
ReadResult ReadPrivateFile(const QString& path, const QString& what, QByteArray* out,
                           QString* error) {
    return ReadCheckedFile(path, what, out, error, [&](const struct stat& st) {
        if (st.st_mode & 077) {
            const char* how = (st.st_mode & 044) ? "can be read by other users"
                              : (st.st_mode & 022) ? "can be changed by other users"
                                                   : "is open to other users";
            return QStringLiteral(
                       "The %1 %2 %3 (permissions %4), so it is not used. It must be "
                       "accessible to its owner only: chmod 600 %2")
                .arg(what, path, QString::fromLatin1(how), ModeText(st.st_mode));
        }
        // Another user could have put it there, or change it back to open later.
        if (st.st_uid != ::geteuid())
            return QStringLiteral(
                       "The %1 %2 belongs to another user (user id %3), so it is not used. It must "
                       "belong to the user running the program (user id %4).")
                .arg(what, path)
                .arg(st.st_uid)
                .arg(::geteuid());
        return QString();
    });
}

// Checks the folder first, then opens the file relative to that same folder descriptor, so a
// folder swapped in under the path afterwards is not consulted. The file must then be regular,
// owned by root, writable by root only and at most maxBytes long. Unless the result is Ok, out is
// empty.
ReadResult ReadRootOwnedFile(const QString& path, const QString& what, qint64 maxBytes, QByteArray* out,
                             QString* error) {
    out->clear();
    if (path.isEmpty()) return ReadResult::Missing;
    const QFileInfo fi(path);
    const QString folder = fi.absolutePath();
    auto refuse = [&](const QString& text) {
        if (error) *error = text;
        return ReadResult::Refused;
    };
    auto fail = [&](const QString& doing, int e) {
        if (error) *error = QStringLiteral("The %1 %2 cannot be %3: %4.").arg(what, path, doing, Errno(e));
        return ReadResult::Failed;
    };

    // fstat, closing the descriptor when it fails.
    auto examine = [](int fd, struct stat* st) {
        if (::fstat(fd, st) == 0) return true;
        const int e = errno;
        ::close(fd);
        // The callers build their message from errno, which close may have changed.
        errno = e;
        return false;
    };

    // The folder first: whoever may write it may swap the file.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        return fail(QStringLiteral("opened"), errno);
    }
    struct stat dst {};
    if (!examine(dir, &dst)) return fail(QStringLiteral("examined"), errno);
    // 022 is the write bit of group and others: 0755 passes, while 0775 leaves 020 and is refused.
    if (dst.st_uid != 0 || (dst.st_mode & 022)) {
        ::close(dir);
        if (dst.st_uid != 0)
            return refuse(QStringLiteral("The folder %1 of the %2 belongs to user id %3, not to root, so the file is "
                                         "not used. It must belong to root and be writable by root only: chown root "
                                         "%1; chmod 755 %1")
                              .arg(folder, what)
                              .arg(dst.st_uid));
        return refuse(QStringLiteral("The folder %1 of the %2 can be changed by other users (permissions %3), so the "
                                     "file is not used. It must be writable by root only: chmod 755 %1")
                          .arg(folder, what, ModeText(dst.st_mode)));
    }

    // Neither a link (it could lead anywhere) nor a wait on a FIFO or device.
    const int fd = ::openat(dir, QFile::encodeName(fi.fileName()).constData(),
                            O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    // Saved before the folder is closed, for the cases below.
    const int openErrno = errno;
    ::close(dir);
    if (fd < 0) {
        if (openErrno == ENOENT) return ReadResult::Missing;
        // ELOOP is how O_NOFOLLOW reports a link in the last part of the path.
        if (openErrno == ELOOP)
            return refuse(QStringLiteral("The %1 %2 is a symbolic link; it is not used.").arg(what, path));
        return fail(QStringLiteral("opened"), openErrno);
    }
    struct stat st {};
    // On failure examine has already closed fd, so there is nothing left to release.
    if (!examine(fd, &st)) return fail(QStringLiteral("examined"), errno);
    QString refused;
    if (!S_ISREG(st.st_mode))
        refused = QStringLiteral("The %1 %2 is not a regular file; it is not used.").arg(what, path);
    else if (st.st_uid != 0)
        refused = QStringLiteral(
                      "The %1 %2 belongs to user id %3, not to root, so it is not used. It must "
                      "belong to root and be writable by root only: chown root %2; chmod 644 %2")
                      .arg(what, path)
                      .arg(st.st_uid);
    else if (st.st_mode & 022)
        refused = QStringLiteral(
                      "The %1 %2 can be changed by other users (permissions %3), so it is not used. "
                      "It must be writable by root only: chmod 644 %2")
                      .arg(what, path, ModeText(st.st_mode));
    else if (st.st_size > maxBytes)
        refused = QStringLiteral("The %1 %2 is larger than %3 KB, so it is not used.").arg(what, path).arg(maxBytes / 1024);
    if (!refused.isEmpty()) {
        ::close(fd);
        return refuse(refused);
    }
    // At most one byte past the limit: a file that grew since fstat is refused, not read whole.
    out->resize(maxBytes + 1);
    // With a limit of 1024 the buffer holds 1025 bytes; filling the last one proves the file too
    // long.
    qint64 got = 0;
    while (got < out->size()) {
        const ssize_t n = ::read(fd, out->data() + got, static_cast<size_t>(out->size() - got));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            out->clear();
            return fail(QStringLiteral("read"), e);
        }
        got += n;
    }
    ::close(fd);
    // Cuts the buffer to the bytes that came, as the file may be shorter than the limit.
    out->resize(got);
    if (got > maxBytes) {
        out->clear();
        return refuse(QStringLiteral("The %1 %2 is larger than %3 KB, so it is not used.").arg(what, path).arg(maxBytes / 1024));
    }
    return ReadResult::Ok;
}

// The old content stays in place until the rename, so a failure before it leaves the target as it
// was.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly,
                         QString* error) {
    QString target = path;
    QFileInfo fi(path);
    // rename would replace the link itself, so the file it points to is written instead and the
    // link survives.
    if (fi.isSymLink()) target = fi.symLinkTarget();
    const QByteArray targetName = QFile::encodeName(target);

    struct stat st {};
    const bool exists = ::stat(targetName.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        if (error) *error = QStringLiteral("%1 is not a regular file.").arg(target);
        return false;
    }
    // An existing file keeps its mode unless ownerOnly asks for 0600. A new one gets the usual
    // default: with umask 022, 0666 becomes 0644. It is worked out here because the temporary file
    // starts as 0600 whatever the umask allows.
    mode_t mode = ownerOnly ? 0600 : exists ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());

    QByteArray tempName;
    const int fd = MakeTemp(target, &tempName);
    if (fd < 0) {
        if (error) *error = QStringLiteral("Cannot write %1: %2").arg(target, Errno(errno));
        return false;
    }
    // Synced before the rename, so that after a crash the name does not lead to content that never
    // reached the disk.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int e = ok ? 0 : errno;
    if (ok && exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
        (void)!::fchown(fd, st.st_uid, st.st_gid);  // keep the owner when we may (root)
    // Must follow fchown, which can clear the set-user-ID and set-group-ID bits.
    if (ok && ::fchmod(fd, mode) != 0) {
        ok = false;
        e = errno;
    }
    // close can report a late write error. It always runs, to release the descriptor, but its
    // error counts only if nothing failed earlier.
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    // Replaces the target in one step: other processes see the old file or the new one.
    if (ok && ::rename(tempName.constData(), targetName.constData()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        if (error) *error = QStringLiteral("Cannot write %1: %2").arg(target, Errno(e));
        return false;
    }
    SyncFolder(QFileInfo(target).absolutePath());
    return true;
}

// Creates the file only if the name is free. link, unlike rename, fails when the target exists, so
// a file made meanwhile by another process is not overwritten. That case returns false with
// *existed true and leaves error alone; for other failures *existed stays false.
bool CreatePrivateFileOnce(const QString& path, const QByteArray& bytes, bool* existed,
                           QString* error) {
    *existed = false;
    QByteArray tempName;
    const int fd = MakeTemp(path, &tempName);
    if (fd < 0) {
        if (error) *error = QStringLiteral("Cannot create %1: %2").arg(path, Errno(errno));
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int e = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    const QByteArray target = QFile::encodeName(path);
    bool linked = false;
    if (ok) {
        if (::link(tempName.constData(), target.constData()) == 0) {
            linked = true;
        } else if (errno == EEXIST) {
            // Someone else was first: ok turns false, so the fallback below is skipped.
            ok = false;
            *existed = true;
        } else {
            e = errno;  // no hard links here: fall back to an exclusive create below
        }
    }
    ::unlink(tempName.constData());
    // Reached when link failed for a reason other than an existing target. O_EXCL keeps the rule
    // that an existing file is left as it is.
    if (ok && !linked) {
        const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            ok = false;
            e = errno;
            if (e == EEXIST) *existed = true;
        } else {
            ok = ::fchmod(out, 0600) == 0 && WriteAll(out, bytes) && ::fsync(out) == 0;
            if (!ok) e = errno;
            if (::close(out) != 0 && ok) {
                ok = false;
                e = errno;
            }
            // A partly written file left behind would count as existing on the next call.
            if (!ok) ::unlink(target.constData());
        }
    }
    if (!ok) {
        if (error && !*existed) *error = QStringLiteral("Cannot create %1: %2").arg(path, Errno(e));
        return false;
    }
    SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

}  // namespace vl::win::detail

namespace vl::win {

// Differs from WriteFileAtomically: a link at path is itself replaced, the mode is 0600 whatever
// it was before, the old owner is not carried over, and error holds the bare system text without
// the path.
bool WritePrivateFile(const QString& path, const QByteArray& bytes, QString* error) {
    QByteArray tempName;
    const int fd = detail::MakeTemp(path, &tempName);
    if (fd < 0) {
        if (error) *error = detail::Errno(errno);
        return false;
    }
    // mkstemp's 0600 is cut by a umask such as 0277: set it outright.
    bool ok = ::fchmod(fd, 0600) == 0 && detail::WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int e = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    // The mode is already set at this point, so the content does not appear under its final name
    // with wider permissions.
    if (ok && ::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        if (error) *error = detail::Errno(e);
        return false;
    }
    detail::SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

// Walks down from the root, so for /a/b/c it tries /a, then /a/b, then /a/b/c. Only folders made
// here get 0700; existing ones keep their permissions. Folders already made stay when a later step
// fails.
bool MakePrivateFolders(const QString& folder, QString* error) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    const QStringList parts = clean.split('/', Qt::SkipEmptyParts);
    QString cur;
    for (const QString& part : parts) {
        cur += '/' + part;
        const QByteArray name = QFile::encodeName(cur);
        // Creating first and looking at EEXIST afterwards also copes with another process making
        // the same folder in between.
        if (::mkdir(name.constData(), 0700) == 0) {
            // mkdir's mode is cut by the umask; the new folder gets 0700 outright.
            if (::chmod(name.constData(), 0700) == 0) continue;
        } else if (errno == EEXIST) {
            struct stat st {};
            // stat follows links, so a link to a folder will do.
            if (::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            // Something other than a folder holds the name, and the message should say that rather
            // than that it exists.
            errno = ENOTDIR;
        }
        if (error) *error = QStringLiteral("Cannot create the folder %1: %2").arg(cur, detail::Errno(errno));
        return false;
    }
    return true;
}

}  // namespace vl::win
