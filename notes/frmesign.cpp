#include "notes/frmesign.h"

#include "core/dezazida.h"
#include "notes/frmmsdApt.h"
#include "core/doclink.h"
#include "core/rights.h"
#include "core/settings.h"
#include "platform/db/Connection.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Launch.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/InstallSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <sys/stat.h>

namespace vl::notes {

using vl::core::State;
using vl::ui::MsgBox;

namespace {
const QString kTitle = QStringLiteral("Electronic Signature");
constexpr int kSignatureNameLength = 30;  // sessions.SignatureName

std::optional<frmesign::FileStamp> StampOf(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    // The change time moves on every write and cannot be set back by the writer.
    return frmesign::FileStamp{st.st_dev, st.st_ino, static_cast<long long>(st.st_ctim.tv_sec),
                               static_cast<long long>(st.st_ctim.tv_nsec), static_cast<long long>(st.st_size)};
}

}  // namespace

bool IsAllowedSignURL(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") &&
           vl::win::IsSwitchOn(vl::win::LoadInstallSettings().Value(QStringLiteral("Notes"), QStringLiteral("AllowHttpSignURL")));
}

QString SignaturePagePath() {
    const QString folder = State().ScratchFolder;
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("my.sig"));
}

frmesign::frmesign(std::int32_t noteId, QWidget* parent) : QDialog(parent), noteId_(noteId) {
    setObjectName(QStringLiteral("frmesign"));
    setWindowTitle(kTitle);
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
    lblPage->setText(!page.isEmpty() && QFileInfo::exists(page)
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
    connect(cmdSign, &QPushButton::clicked, this, [this] {
        if (cmdSign_Click())
            accept();
        else if (reasonChanged_)
            reject();  // the note's window shows the changed text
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
    const std::optional<FileStamp> before = StampOf(SignaturePagePath());
    QString error;
    if (!vl::ui::ShellOpen(url, &error)) {
        MsgBox(QStringLiteral("Unable to open the signature page. ") + error, vl::ui::vbExclamation, kTitle);
        return;
    }
    pageOpened_ = true;
    pageBefore_ = before;
}

bool frmesign::cmdSign_Click() {
    const vl::core::SchedulerState& s = State();
    if (!vl::core::CheckNoteWriteRight()) return false;
    const QString typed = txtPassword->text();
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
    default:
        MsgBox(QStringLiteral("The password is not correct."), vl::ui::vbExclamation, kTitle);
        return false;
    }
    const QString pagePath = SignaturePagePath();
    QString pageText;
    const std::optional<FileStamp> stamp = StampOf(pagePath);
    const bool havePage = stamp && pageOpened_ && stamp != pageBefore_;
    if (stamp && !havePage)
        MsgBox(QStringLiteral("The signature page %1 was not written after the page was opened for this note. It is not "
                              "imported and is left in place.")
                   .arg(QDir::toNativeSeparators(pagePath)),
               vl::ui::vbExclamation, kTitle);
    if (havePage) {
        QFile page(pagePath);
        if (!page.open(QIODevice::ReadOnly)) {
            MsgBox(QStringLiteral("Unable to read the signature page %1. %2").arg(QDir::toNativeSeparators(pagePath), page.errorString()),
                   vl::ui::vbExclamation, kTitle);
            return false;
        }
        pageText = QString::fromUtf8(page.readAll());
    }
    const QString name = (s.UserName.isEmpty() ? s.UserId : s.UserName).left(kSignatureNameLength);
    enum class Outcome { Signed, Gone, AlreadySigned, ReasonChanged } outcome = Outcome::Signed;
    try {
        vl::db::Connection& db = vl::core::MainDb();
        vl::db::Transaction tx(db);
        // Read again under the note's lock: a signature given meanwhile is never written over.
        vl::db::Recordset note =
            db.Query(QStringLiteral("SELECT SignatureName FROM sessions WHERE id = ? FOR UPDATE"), {noteId_});
        if (note.RecordCount() == 0) {
            outcome = Outcome::Gone;
        } else if (const QString other = note.Text(QStringLiteral("SignatureName")).trimmed(); !other.isEmpty()) {
            outcome = Outcome::AlreadySigned;
            otherSignature_ = other;
        } else if (shownReason_ && LockMissedReason(db, noteId_) != *shownReason_) {
            // The signature certifies the text the signer read.
            outcome = Outcome::ReasonChanged;
            reasonChanged_ = true;
        } else {
            db.Execute(QStringLiteral("UPDATE sessions SET SignatureName = ? WHERE id = ?"), {name, noteId_});
            db.Execute(QStringLiteral("INSERT INTO SessionSignatures (session_id, signature_type, signature_role, signature_name, "
                                      "signature_date, signature_order, provider_id, signature) VALUES (?, 1, 'Provider', ?, ?, 1, ?, ?)"),
                       {noteId_, name, vl::ui::Now(), s.UserId, havePage ? vl::db::Value(pageText) : vl::db::Value()});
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
        MsgBox(QStringLiteral("This note has already been signed by %1.").arg(otherSignature_), vl::ui::vbExclamation, kTitle);
        return false;
    }
    signedName_ = name;
    // The page is imported now; it must not be signed into a second note.
    if (havePage && !QFile::remove(pagePath))
        MsgBox(QStringLiteral("The signature was saved, but %1 could not be deleted.").arg(QDir::toNativeSeparators(pagePath)),
               vl::ui::vbExclamation, kTitle);
    return true;
}

}  // namespace vl::notes
