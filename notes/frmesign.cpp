#include "notes/frmesign.h"

#include "core/dezazida.h"
#include "core/rights.h"
#include "core/settings.h"
#include "platform/db/Connection.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Launch.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vl::notes {

using vl::core::State;
using vl::ui::MsgBox;

namespace {
const QString kTitle = QStringLiteral("Electronic Signature");
constexpr int kSignatureNameLength = 30;  // sessions.SignatureName
}  // namespace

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
    const QString page = SignaturePagePath();
    lblPage->setText(!page.isEmpty() && QFileInfo::exists(page) ? QStringLiteral("A signature page will be imported.")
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
        if (cmdSign_Click()) accept();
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
    QString error;
    if (!vl::ui::ShellOpen(url, &error)) MsgBox(QStringLiteral("Unable to open the signature page. ") + error, vl::ui::vbExclamation, kTitle);
}

bool frmesign::cmdSign_Click() {
    const vl::core::SchedulerState& s = State();
    const QString typed = txtPassword->text();
    txtPassword->clear();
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
    const bool havePage = !pagePath.isEmpty() && QFileInfo::exists(pagePath);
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
    try {
        vl::db::Connection& db = vl::core::MainDb();
        vl::db::Transaction tx(db);
        if (db.Execute(QStringLiteral("UPDATE sessions SET SignatureName = ? WHERE id = ?"), {name, noteId_}) == 0) {
            MsgBox(QStringLiteral("This note no longer exists. Another user may have deleted it."), vl::ui::vbExclamation, kTitle);
            return false;
        }
        db.Execute(QStringLiteral("INSERT INTO SessionSignatures (session_id, signature_type, signature_role, signature_name, "
                                  "signature_date, signature_order, provider_id, signature) VALUES (?, 1, 'Provider', ?, ?, 1, ?, ?)"),
                   {noteId_, name, vl::ui::Now(), s.UserId, havePage ? vl::db::Value(pageText) : vl::db::Value()});
        tx.Commit();
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error saving signature. "), e);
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
