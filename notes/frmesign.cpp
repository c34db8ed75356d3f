// The electronic signature of a note: the password check, the signature page read safely from
// the scratch folder, and the signing in one transaction.
#include "notes/frmesign.h"

#include "core/auditlog.h"
#include "core/dezazida.h"
#include "core/doclink.h"
#include "core/rights.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "notes/frmmsdApt.h"
#include "platform/db/Connection.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Launch.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/FileIo.h"
#include "platform/win/InstallSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl::notes {

using vl::core::State;
using vl::ui::MsgBox;

namespace {
// Confirms a signer by password and stores an electronic signature on a note, with the text of a
// file from the scratch folder when there is a fresh one. Opening the signature page stamps
// whatever lies at the file's path, and signing compares the file it opens with that stamp to tell
// a new page from an old one. Signing checks the right and the password, then the file, and then
// starts the transaction, which locks the note before reading whether it is signed. The outcome is
// kept in a local value and told after the transaction, so no message box waits on the user while
// rows are locked.
const QString kTitle = QStringLiteral("Electronic Signature");
// The cap is inclusive: a page of exactly 1048576 bytes is taken, one byte more is refused. The
// message in ReadPage names the same size.
constexpr qint64 kMaxPageBytes = 1024 * 1024;

// Device and inode tell which file it is, change time and size whether it was altered. Two stamps
// are equal when all five values agree, so a file rewritten in place counts as new.
frmesign::FileStamp StampOf(const struct stat& st) {
    // The change time moves on every write and cannot be set back by the writer.
    return frmesign::FileStamp{st.st_dev, st.st_ino, static_cast<long long>(st.st_ctim.tv_sec),
                               static_cast<long long>(st.st_ctim.tv_nsec), static_cast<long long>(st.st_size)};
}

// What lies at the path itself; a link is not followed.
std::optional<frmesign::FileStamp> StampAt(const QString& path) {
    struct stat st {};
    // An empty path and a failed lstat both give nullopt, so a caller cannot tell a missing file
    // from one it may not look at.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return StampOf(st);
}

// The signature page as signing finds it.
struct Page {
    // None lets signing go on without a page, Stale does so after a message, Read brings the text
    // to import, and Refused stops the signing.
    enum Kind { None, Stale, Read, Refused } kind = None;
    QString text;    // Read
    QString reason;  // Refused: why, the end of a sentence
};

Page Refuse(const QString& reason) {
    return Page{Page::Refused, QString(), reason};
}

// Owns the descriptor, so that each return of ReadPage after the open closes it. Copying is ruled
// out because two owners would close the same number twice; a failed open (-1) is not closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Everything is judged on the one opened file, so what is read is what was judged: a link
// planted at the path is not followed, and a pipe or device neither blocks nor is read.
Page ReadPage(const QString& path, bool pageOpened, const std::optional<frmesign::FileStamp>& before) {
    if (path.isEmpty()) return {};
    // Without an opening from this dialog there is no stamp to compare with, so whatever lies
    // there is stale and is not even opened.
    if (!pageOpened) return StampAt(path) ? Page{Page::Stale} : Page{};
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW makes the open fail with ELOOP on a link, O_NONBLOCK returns at once from a pipe
    // that has no writer, O_NOCTTY keeps a terminal from becoming the controlling one, and
    // O_CLOEXEC keeps the descriptor out of programs started later.
    FileDescriptor fd(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        // Copied at once, as later calls may overwrite errno.
        const int error = errno;
        // No file means that no page was saved, which is no error: the note can be signed without
        // one.
        if (error == ENOENT) return {};
        if (error == ELOOP) {
            const std::optional<frmesign::FileStamp> link = StampAt(path);
            // A link that already lay there unchanged when the page was opened is merely stale.
            // The test of link itself matters: if lstat failed now and nothing was there before,
            // the two empty optionals would compare equal.
            if (link && link == before) return Page{Page::Stale};
            return Refuse(QStringLiteral("it is a symbolic link, which is not followed"));
        }
        return Refuse(QStringLiteral("it cannot be opened (%1)").arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return Refuse(QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Compared before the type and owner tests, so an old file of any kind is skipped instead of
    // stopping the signature. If nothing lay there when the page was opened, before is empty and
    // never equals a stamp.
    if (StampOf(st) == before) return Page{Page::Stale};
    if (!S_ISREG(st.st_mode)) return Refuse(QStringLiteral("it is not a plain file"));
    // Compared with the effective user, the one this process creates files as.
    if (st.st_uid != ::geteuid()) return Refuse(QStringLiteral("it belongs to another user"));
    const QString tooLarge = QStringLiteral("it is larger than 1 MB");
    if (st.st_size > kMaxPageBytes) return Refuse(tooLarge);
    // Read one byte past the cap: the file may have grown since it was judged.
    QByteArray bytes(kMaxPageBytes + 1, Qt::Uninitialized);
    qint64 got = 0;
    // One read may return fewer bytes than asked for, so the loop goes on until the end of the
    // file or a full buffer. A file of exactly 1048576 bytes ends with a read of 0 and passes; a
    // full buffer of 1048577 means the file is over the cap.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Refuse(QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0) break;
        got += n;
    }
    if (got > kMaxPageBytes) return Refuse(tooLarge);
    bytes.truncate(got);
    // A NUL is valid UTF-8, so the decoder below would let it through.
    if (bytes.contains('\0')) return Refuse(QStringLiteral("it holds a NUL character"));
    // Stateless makes a sequence cut off at the end of the file an error instead of keeping it for
    // a next call. The decoding runs when its result becomes a QString, so hasError has to be
    // asked after that line.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) return Refuse(QStringLiteral("it is not UTF-8 text"));
    return Page{Page::Read, text, QString()};
}

}  // namespace

// Parses strictly and demands a host, so an address with a scheme alone is turned down. The
// installation settings are loaded for http only; https is accepted and other schemes are refused
// without them.
bool IsAllowedSignURL(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") &&
           vl::win::IsSwitchOn(vl::win::LoadInstallSettings().Value(QStringLiteral("Notes"), QStringLiteral("AllowHttpSignURL")));
}

// Reads the marks in one row: the two names on the note, the number of signature rows, and the
// first nonblank name among those rows by signature_order, rows without an order coming last.
std::optional<NoteSignature> ReadNoteSignature(vl::db::Connection& db, std::int32_t noteId) {
    vl::db::Recordset rs = db.Query(
        QStringLiteral("SELECT trim(COALESCE(s.SignatureName, '')) AS provider_name, "
                       "trim(COALESCE(s.SignatureNameSuper, '')) AS super_name, "
                       "(SELECT count(*) FROM SessionSignatures g WHERE g.session_id = s.id) AS signature_rows, "
                       "(SELECT trim(g.signature_name) FROM SessionSignatures g WHERE g.session_id = s.id "
                       " AND trim(COALESCE(g.signature_name, '')) <> '' ORDER BY g.signature_order NULLS LAST, g.SignatureID "
                       " LIMIT 1) AS row_name "
                       "FROM sessions s WHERE s.id = ?"),
        {noteId});
    if (rs.RecordCount() == 0) return std::nullopt;
    NoteSignature sig;
    // The first nonblank name wins, so the order of this list is the order of precedence: with
    // provider_name blank and super_name filled, the supervisor's name is reported even if a
    // signature row names someone else.
    for (const char* column : {"provider_name", "super_name", "row_name"}) {
        const QString name = rs.Text(QString::fromLatin1(column));
        if (!name.isEmpty()) {
            sig.present = true;
            sig.name = name;
            break;
        }
    }
    // Rows that name nobody still count: two rows with blank names give present with an empty
    // name, which SignedLabel shows as "Signed".
    if (rs.Int(QStringLiteral("signature_rows")) > 0) sig.present = true;
    return sig;
}

QString SignedLabel(const NoteSignature& signature) {
    if (!signature.present) return QString();
    return signature.name.isEmpty() ? QStringLiteral("Signed") : QStringLiteral("Signed by ") + signature.name;
}

// Without a scratch folder the path is empty, which StampAt and ReadPage both take as no page.
QString SignaturePagePath() {
    const QString folder = State().ScratchFolder;
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("my.sig"));
}

frmesign::frmesign(std::int32_t noteId, QWidget* parent) : QDialog(parent), noteId_(noteId) {
    setObjectName(QStringLiteral("frmesign"));
    setWindowTitle(kTitle);
    // cmdSign_Click chooses the name by the same rule, so the label shows what will be stored.
    // Change both together.
    const QString name = State().UserName.isEmpty() ? State().UserId : State().UserName;
    lblUser = new QLabel(QStringLiteral("Signing as: ") + name, this);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    lblUser->setTextFormat(Qt::PlainText);
    lblPassword = new QLabel(QStringLiteral("Password:"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    // A page lying there now was written for some earlier note.
    const QString page = SignaturePagePath();
    lblPage->setText(StampAt(page)
                         ? QStringLiteral("An older signature page in the scratch folder will not be imported.")
                         : QString());
    cmdPage = new QPushButton(QStringLiteral("Signature &Page..."), this);
    cmdPage->setObjectName(QStringLiteral("cmdPage"));
    cmdSign = new QPushButton(QStringLiteral("&Sign"), this);
    cmdSign->setObjectName(QStringLiteral("cmdSign"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdSign->setDefault(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblUser, 0, 0, 1, 2);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    grid->addWidget(lblPage, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPage);
    buttons->addStretch(1);
    buttons->addWidget(cmdSign);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // A failed attempt leaves the dialog open for another try, unless the note was signed or its
    // reason changed meanwhile. Then what the signer sees is out of date, and the caller reloads
    // the note after the dialog closes.
    connect(cmdSign, &QPushButton::clicked, this, [this] {
        if (cmdSign_Click())
            accept();
        else if (reasonChanged_ || signedMeanwhile_)
            reject();  // the note's window shows the note as it is now
    });
    connect(cmdPage, &QPushButton::clicked, this, &frmesign::cmdPage_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmesign::cmdPage_Click() {
    const QString url = vl::core::GetPreference(QString(), QStringLiteral("Notes"), QStringLiteral("SignURL"),
                                                QString::fromLatin1(vl::core::kAllUsersId), QString())
                            .trimmed();
    if (url.isEmpty()) {
        MsgBox(QStringLiteral("No signature page is set up (preference Notes, SignURL)."), vl::ui::vbExclamation, kTitle);
        return;
    }
    if (!IsAllowedSignURL(url)) {
        MsgBox(QStringLiteral("The signature page's address (preference Notes, SignURL) is not an https address, so it "
                              "is not opened: %1")
                   .arg(url),
               vl::ui::vbExclamation, kTitle);
        return;
    }
    // The page writes into the scratch folder; one made here is the user's alone.
    const QString folder = State().ScratchFolder;
    QString error;
    // A folder that already exists is used as it is; only a missing one is made here.
    if (!folder.isEmpty() && !QFileInfo::exists(folder) && !vl::win::MakePrivateFolders(folder, &error)) {
        MsgBox(QStringLiteral("The signature page is not opened: the scratch folder cannot be made. ") + error,
               vl::ui::vbExclamation, kTitle);
        return;
    }
    // Stamped before the page is opened. Stamped afterwards, a page saved quickly could be
    // recorded as the old file and then be left out as stale.
    const std::optional<FileStamp> before = StampAt(SignaturePagePath());
    if (!vl::ui::ShellOpen(url, &error)) {
        MsgBox(QStringLiteral("Unable to open the signature page. ") + error, vl::ui::vbExclamation, kTitle);
        return;
    }
    // Set only once the page has opened, so a failed attempt keeps the earlier state. Each
    // successful opening replaces the stamp: a page saved after a first opening but before a
    // second one counts as stale.
    pageOpened_ = true;
    pageBefore_ = before;
}

bool frmesign::cmdSign_Click() {
    const vl::core::SchedulerState& s = State();
    if (!vl::core::CheckNoteWriteRight()) return false;
    const QString typed = txtPassword->text();
    // Cleared before any further check, so a wrong password, a refused page or a database error
    // each mean typing it again.
    txtPassword->clear();
    if (typed.isEmpty()) {
        MsgBox(QStringLiteral("Enter your password to sign."), vl::ui::vbExclamation, kTitle);
        return false;
    }
    // The typed password is scrambled and compared with the stored bytes.
    switch (vl::core::CheckUserPassword(s.UserId, typed)) {
    case vl::core::PasswordCheck::Match:
        break;
    case vl::core::PasswordCheck::Failed:
        MsgBox(QStringLiteral("Error validating password for selected user."), vl::ui::vbExclamation, QStringLiteral("Veltrane"));
        return false;
    // Every result other than Match and Failed ends here, so a value added to the enum later would
    // not sign.
    default:
        MsgBox(QStringLiteral("The password is not correct."), vl::ui::vbExclamation, kTitle);
        return false;
    }
    const QString pagePath = SignaturePagePath();
    // Read before the transaction starts, so a refusal leaves the database untouched and no row is
    // locked while the file is read.
    const Page page = ReadPage(pagePath, pageOpened_, pageBefore_);
    if (page.kind == Page::Refused) {
        MsgBox(QStringLiteral("The signature page %1 is not imported: %2. Nothing was signed. Open the signature page "
                              "again, or delete the file to sign without it.")
                   .arg(QDir::toNativeSeparators(pagePath), page.reason),
               vl::ui::vbExclamation, kTitle);
        return false;
    }
    // A stale page does not stop the signing: the signature is stored without page text, and
    // havePage stays false so the file is not deleted.
    if (page.kind == Page::Stale)
        MsgBox(QStringLiteral("The signature page %1 was not written after the page was opened for this note. It is not "
                              "imported and is left in place.")
                   .arg(QDir::toNativeSeparators(pagePath)),
               vl::ui::vbExclamation, kTitle);
    const bool havePage = page.kind == Page::Read;
    const QString name = s.UserName.isEmpty() ? s.UserId : s.UserName;
    enum class Outcome { Signed, Gone, AlreadySigned, ReasonChanged } outcome = Outcome::Signed;
    try {
        vl::db::Connection& db = vl::core::MainDb();
        // Only the signing branch reaches Commit. The other branches have written nothing and just
        // leave the block.
        vl::db::Transaction tx(db);
        // The note's lock; what the signature rests on is read after it, so a signature given
        // meanwhile, by this program or another, is never written over.
        vl::db::Recordset note = db.Query(
            QStringLiteral("SELECT s.Patient, s.DateMarker, pt.last_name, pt.first_name FROM sessions s "
                           "LEFT JOIN patient_info pt ON lower(pt.id) = lower(s.Patient) WHERE s.id = ? FOR UPDATE OF s"),
            {noteId_});
        // No row means there was nothing to lock and the note is gone. ReadNoteSignature can say
        // the same through nullopt, so both cases meet in one test.
        const std::optional<NoteSignature> there =
            note.RecordCount() == 0 ? std::nullopt : ReadNoteSignature(db, noteId_);
        if (!there) {
            outcome = Outcome::Gone;
        } else if (there->present) {
            outcome = Outcome::AlreadySigned;
            // Kept for the calling window. The name may be empty, so signedMeanwhile_ is what
            // tells that a signature was found.
            otherSignature_ = there->name;
            signedMeanwhile_ = true;
        } else if (shownReason_ && LockMissedReason(db, noteId_) != *shownReason_) {
            // The signature certifies the text the signer read.
            outcome = Outcome::ReasonChanged;
            // Reached only when SetShownReason was called. LockMissedReason also locks the
            // reason's row, so it cannot be changed between the comparison and the commit. If
            // "ill" was shown and "ill, phoned" is stored, nothing is signed.
            reasonChanged_ = true;
        } else {
            // The name on the note and the signature row are both marks that ReadNoteSignature
            // looks for. They are written under one commit with the audit row, so a failure at any
            // of them keeps the note unsigned.
            db.Execute(QStringLiteral("UPDATE sessions SET SignatureName = ? WHERE id = ?"), {name, noteId_});
            db.Execute(QStringLiteral("INSERT INTO SessionSignatures (session_id, signature_type, signature_role, signature_name, "
                                      "signature_date, signature_order, provider_id, signature) VALUES (?, 1, 'Provider', ?, ?, 1, ?, ?)"),
                       {noteId_, name, vl::ui::Now(), s.UserId, havePage ? vl::db::Value(page.text) : vl::db::Value()});
            // Written on the same connection and before the commit. The patient and the date come
            // from the locked row, not from the dialog, which knows only the note's id.
            vl::core::WriteAuditLogOn(
                db, s.UserId, QStringLiteral("Patient"), QStringLiteral("Sign"), note.Text(QStringLiteral("Patient")),
                MissedNoteAuditText(QStringLiteral("Signed"),
                                    vl::core::ShortDateText(note.Field(QStringLiteral("DateMarker")).toDate()),
                                    PatientNameOf(note)));
            tx.Commit();
        }
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error saving signature. "), e);
        return false;
    }
    // Told after the transaction has ended.
    if (outcome == Outcome::Gone) {
        MsgBox(QStringLiteral("This note no longer exists. Another user may have deleted it."), vl::ui::vbExclamation, kTitle);
        return false;
    }
    if (outcome == Outcome::ReasonChanged) {
        MsgBox(QStringLiteral("Another user has changed this note since you opened it. It is shown now; read it before "
                              "you sign."),
               vl::ui::vbExclamation, kTitle);
        return false;
    }
    if (outcome == Outcome::AlreadySigned) {
        MsgBox(otherSignature_.isEmpty() ? QStringLiteral("This note has already been signed.")
                                         : QStringLiteral("This note has already been signed by %1.").arg(otherSignature_),
               vl::ui::vbExclamation, kTitle);
        return false;
    }
    // Set only after the commit, so SignedName stays empty as long as nothing was signed.
    signedName_ = name;
    // The page is imported now; it must not be signed into a second note.
    if (havePage && !QFile::remove(pagePath))
        MsgBox(QStringLiteral("The signature was saved, but %1 could not be deleted.").arg(QDir::toNativeSeparators(pagePath)),
               vl::ui::vbExclamation, kTitle);
    // True even if the file could not be deleted, because the signature is already committed. If
    // left unchanged, the file is stale for the next dialog: it is either not opened there or
    // matches the stamp taken when the page is opened.
    return true;
}

}  // namespace vl::notes
