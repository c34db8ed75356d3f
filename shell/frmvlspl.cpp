// The sign-in dialog: what its boxes take, the check of user ID and password on Ok, and the
// remembered sign-in it fills and saves.
#include "shell/frmvlspl.h"

#include "core/rights.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "shell/ProgramInfo.h"
#include "shell/signin.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace vl::shell {

using namespace vl::ui;
using vl::core::State;

namespace {
// Ends in a space because the database's own error text is appended to it.
const QString kDbContext = QStringLiteral("The user ID cannot be checked: the database cannot be reached. ");
}

// The signals are connected before Form_Load, so the texts it fills in already pass through
// UpdateOk.
frmvlspl::frmvlspl(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmvlspl"));
    setWindowTitle(QStringLiteral("Veltrane Scheduler"));

    Picture2 = new QLabel(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(48, 48));
    Label6 = new QLabel(QStringLiteral("Scheduler"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    // The label's own font is enlarged, so the heading follows the system font: 9 points become
    // 15.
    QFont big = Label6->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Label6->setFont(big);
    Label1 = new QLabel(QStringLiteral("User ID"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtuid = new QLineEdit(this);
    txtuid->setObjectName(QStringLiteral("txtuid"));
    txtuid->setMaxLength(20);
    Label2 = new QLabel(QStringLiteral("Password"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtpassword = new QLineEdit(this);
    txtpassword->setObjectName(QStringLiteral("txtpassword"));
    txtpassword->setMaxLength(20);
    txtpassword->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, shown for each typed character.
    txtpassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // As the default button, Ok is pressed by Enter from either box, but only once UpdateOk has
    // enabled it.
    cmdOk->setDefault(true);
    cmdOk->setEnabled(false);
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    cmdcancel->setAutoDefault(false);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Picture2, 0, 0, 2, 1);
    grid->addWidget(Label6, 0, 1, 1, 3);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(txtuid, 2, 1, 1, 3);
    grid->addWidget(Label2, 3, 0);
    grid->addWidget(txtpassword, 3, 1, 1, 3);
    grid->addWidget(cmdOk, 4, 2);
    grid->addWidget(cmdcancel, 4, 3);
    grid->addWidget(Label3, 5, 0, 1, 4);
    grid->addWidget(Label4, 6, 0, 1, 4);

    txtuid->installEventFilter(this);
    txtpassword->installEventFilter(this);
    connect(txtuid, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(txtpassword, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cmdcancel_Click(); });
    Form_Load();
}

// The last user ID is filled in whatever the site's setting says; the password only where
// remembering is allowed.
void frmvlspl::Form_Load() {
    Label3->setText(VersionText());
    Label4->setText(LegalNotice());
    const QString ini = State().ProductIni;
    txtuid->setText(vl::core::ReadIniString(ini, QStringLiteral("USER"), QStringLiteral("UID")));

    const vl::core::Lookup<bool> recall = ReadRecallPasswordSetting();
    if (recall.Failed())
        MsgBox(QStringLiteral("Error reading global setings from database. ") + recall.error, vbExclamation,
               QStringLiteral("Error"));
    // A failed read counts as "do not remember" for this sign-in, yet the stored password is not
    // erased then, since the site's real choice is unknown.
    remember_ = recall.Found() && recall.value;
    if (remember_) {
        txtpassword->setText(ReadRememberedPassword(ini));
    } else if (!recall.Failed()) {
        // The site does not allow remembering: a password stored earlier must not stay.
        if (!ForgetRememberedPassword(ini))
            MsgBox(QStringLiteral("Unable to erase the remembered password from %1.").arg(ini), vbExclamation);
    }
    // Setting an empty text in an empty box sends no textChanged, so the state of Ok is worked out
    // once more here.
    UpdateOk();
}

// With a user ID already filled in, the password is the next thing to type.
void frmvlspl::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!txtuid->text().isEmpty())
        txtpassword->setFocus();
    else
        txtuid->setFocus();
}

// Blanks alone do not count as an entry. The trimming is for this test only: cmdOk_Click uses the
// texts as typed.
void frmvlspl::UpdateOk() {
    cmdOk->setEnabled(!txtuid->text().trimmed().isEmpty() && !txtpassword->text().trimmed().isEmpty());
}

// Takes Backspace (8), the codes from '0' (48) to '{' (123), and '}' and '~'. So 'a' (97) passes,
// while the blank (32), '-' (45), '|' (124) and accented letters are refused.
bool frmvlspl::UserIdKeyAllowed(QChar c) {
    const ushort u = c.unicode();
    return u == 8 || (u >= 48 && u <= 123) || u == 125 || u == 126;
}

// Refuses just these five characters; blanks and letters beyond ASCII pass.
bool frmvlspl::PasswordKeyAllowed(QChar c) {
    return c != QLatin1Char('!') && c != QLatin1Char('"') && c != QLatin1Char('\'') && c != QLatin1Char(';') &&
           c != QLatin1Char('|');
}

// Serves both boxes: it selects the text on focus and drops refused characters before the box sees
// them. Returning true swallows the event.
bool frmvlspl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == txtuid || watched == txtpassword)) {
        // The whole text is selected, so typing replaces it; a click places its cursor
        // after the focus arrives, so the selection is made again once the click is done.
        auto* box = static_cast<QLineEdit*>(watched);
        box->selectAll();
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    if (event->type() == QEvent::KeyPress && (watched == txtuid || watched == txtpassword)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys without a character (arrows, Tab, Enter, shortcuts) keep their meaning.
        if (!text.isEmpty() && text.at(0).unicode() >= 32) {
            // One refused character drops the whole key press, even if it carries several.
            for (const QChar c : text) {
                const bool allowed = watched == txtuid ? UserIdKeyAllowed(c) : PasswordKeyAllowed(c);
                if (!allowed) return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Clearing the boxes also disables Ok through textChanged, so a new attempt needs both entries
// again. The focus is set after the message, when the dialog is active again.
void frmvlspl::Refuse(const QString& text, const QString& title) {
    MsgBox(text, vbInformation, title);
    txtuid->clear();
    txtpassword->clear();
    txtuid->setFocus();
}

// The checks run from general to personal, and the first that fails ends the method. Most leave
// the dialog open for another try; a database without users and a user without scheduler access
// close it with an empty UserId, which the caller reads as "not signed in". The busy pointer is
// restored before each message.
void frmvlspl::cmdOk_Click() {
    BusyPointer busy;
    vl::core::SchedulerState& s = State();

    const vl::core::Lookup<bool> any = AnyUserExists();
    if (any.Failed()) {
        busy.Restore();
        MsgBox(kDbContext + any.error, vbExclamation, QStringLiteral("Error"));
        return;  // nothing typed is lost; the user may try again or cancel
    }
    if (!any.value) {
        busy.Restore();
        MsgBox(QStringLiteral("You must first run Veltrane and setup a User Id and Password!"), vbCritical,
               QStringLiteral("No Passwords"));
        s.UserId.clear();
        reject();
        return;
    }
    // Tested before the password, because without the constants a correct password could not be
    // told from a wrong one. The typed texts stay.
    if (!vl::core::ScrambleShift()) {
        busy.Restore();
        MsgBox(QStringLiteral("Passwords cannot be checked: the installation settings hold no password scrambler "
                              "constants. See your System Administrator."),
               vbExclamation, QStringLiteral("Error"));
        return;
    }

    const vl::core::Lookup<SignInRow> row = ReadSignInRow(txtuid->text());
    if (row.Failed()) {
        busy.Restore();
        MsgBox(kDbContext + row.error, vbExclamation, QStringLiteral("Error"));
        return;
    }
    // An unknown ID and a wrong password get the same answer.
    const bool matches = row.Found() && !row.value.Password.isEmpty() &&
                         vl::core::PasswordMatches(row.value.Password, txtpassword->text());
    // An account with an empty stored password ends here too, whatever was typed.
    if (!matches) {
        busy.Restore();
        Refuse(QStringLiteral("Invalid User ID or Password. Try again."), QStringLiteral("No Matching Record"));
        return;
    }
    const SignInRow& user = row.value;
    // Tested after the password, so only someone who knows it learns that the account is inactive.
    if (user.Inactive) {
        busy.Restore();
        Refuse(QStringLiteral("This user is inactive. Activate before attempting loggon."),
               QStringLiteral("User Inactive"));
        return;
    }

    vl::core::UserAccount account;
    account.UserId = user.UserId;
    account.TypeOfAccess = user.TypeOfAccess;
    account.ScreenAccess = user.ScreenAccess;
    // Must run before the SchedulerAccess test below, which reads the level from State().
    vl::core::ApplyUserRights(account, /*handedOver=*/false);
    s.UserId = user.UserId;
    // The administrator gets a fixed name and is not held to the SchedulerAccess test.
    if (user.TypeOfAccess == vl::core::kAdministratorAccessType) {
        s.UserName = QString::fromLatin1(kAdministratorName);
    } else {
        if (s.SchedulerAccess == 0) {
            busy.Restore();
            MsgBox(QStringLiteral("The User associated with this logon does not have access to the Scheduler. "
                                  "Please see your system administrator."),
                   vbExclamation, QStringLiteral("Error"));
            // UserId was set above and must be emptied again: the caller goes by it, not by
            // reject().
            s.UserId.clear();
            reject();
            return;
        }
        if (user.HasProvider) s.UserName = user.ProviderName;
    }

    const QString ini = s.ProductIni;
    // Saved only after a successful sign-in, as typed and not in the stored spelling. A failed
    // write is reported but does not stop the sign-in.
    if (!vl::core::WriteIniString(ini, QStringLiteral("USER"), QStringLiteral("UID"), txtuid->text())) {
        busy.Restore();
        MsgBox(QStringLiteral("Unable to save the user ID to %1.").arg(ini), vbExclamation);
    }
    if (remember_) {
        QString error;
        if (!WriteRememberedPassword(ini, txtpassword->text(), &error)) {
            busy.Restore();
            MsgBox(error + QStringLiteral(" The password is not remembered."), vbExclamation);
        }
    }
    accept();
}

// An empty UserId tells the caller that nobody signed in.
void frmvlspl::cmdcancel_Click() {
    State().UserId.clear();
    reject();
}

}  // namespace vl::shell
