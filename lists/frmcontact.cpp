// The contact editor: a personal contact loaded, checked and saved as a new or a changed
// ContactList row.
#include "lists/frmcontact.h"

#include "core/dezazida.h"
#include "core/rights.h"
#include "lists/ListsCommon.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctMEdit.h"
#include "platform/ui/Ui.h"

#include <QEvent>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vl::lists {

using namespace vl::core;
using namespace vl::ui;
using vl::controls::ctMEdit;

namespace {

// Puts one ContactList row into a two-page dialog and writes it back as an INSERT or an UPDATE,
// chosen by the handed-over key. kColumns, Values() and the index ranges in loadcontact share one
// column order, so a column added or moved in one of them must follow in the others. Edits in the
// boxes set datachanged_, which cmdOk_Click reads to decide whether to write at all. A load that
// finds no row or fails switches cmdOk off, which leaves only cancelling. Both writers check the
// Write right themselves and return false when nothing could be written.
const QString kNotFound = QStringLiteral("Record not found. Another user may have deleted this record.");

// The value columns of ContactList in the order of frmcontact::Values().
const char* const kColumns[] = {"company", "fname",  "lname", "mi",     "ctitle",      "cdept",
                                "address", "city",   "state", "zip",    "hphone",      "wphone",
                                "fax",     "mobilephone", "pager", "emailaddress", "notes"};
// 17 at present. It sizes the INSERT's list of question marks, which therefore grows with the
// array; Values() and the fixed ranges in loadcontact do not and have to be changed by hand.
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));

// Yields "company, fname, ..., notes" for both the SELECT and the INSERT. Only the constants above
// enter the SQL text; what the user typed is passed as parameters.
QString ColumnList() {
    QStringList names;
    for (const char* c : kColumns) names << QString::fromLatin1(c);
    return names.join(QStringLiteral(", "));
}

}  // namespace

frmcontact::frmcontact(std::function<QString()> handOver, QWidget* parent)
    : QDialog(parent), handOver_(std::move(handOver)) {
    setObjectName(QStringLiteral("frmcontact"));
    setWindowTitle(QStringLiteral("Contact Information"));
    BuildWindow();
    vl::controls::ApplyXPStyle(this);
    QString font = QStringLiteral("Arial");
    std::int16_t size = 10;
    vl::controls::ApplyInterfaceFont(this, font, size);

    // The masks go on after BuildWindow has created the boxes and before loadcontact puts stored
    // numbers into them.
    const QString mask = State().PhoneMask;
    for (ctMEdit* box : {txthphone, txtfax, txtpager, txtmphone}) box->SetInputMask(mask);
    txtwphone->SetInputMask(mask + QStringLiteral(" #####"));
    txtwphone->SetRequiredPlaces(ctMEdit::PlaceCount(mask));  // the extension may be short

    const std::int32_t key = HandOverKey();
    if (key > 0) loadcontact(key);
    ShowPage(0);
    // Filling the boxes raises the same change signals as typing, so the flag is cleared last.
    // Otherwise OK on an untouched contact would write it again.
    datachanged_ = false;
}

frmcontact::~frmcontact() = default;

void frmcontact::BuildWindow() {
    auto* top = new QVBoxLayout(this);
    auto* pages = new QHBoxLayout();
    top->addLayout(pages);
    SSRibbon1 = new QPushButton(QStringLiteral("Basic Information"), this);
    SSRibbon1->setObjectName(QStringLiteral("SSRibbon1"));
    SSRibbon2 = new QPushButton(QStringLiteral("Notes"), this);
    SSRibbon2->setObjectName(QStringLiteral("SSRibbon2"));
    // Without autoDefault off, a page button with the focus would take Enter away from cmdOk. The
    // filled background is there for the Button colour that ShowPage changes.
    for (QPushButton* b : {SSRibbon1, SSRibbon2}) {
        b->setAutoDefault(false);
        b->setAutoFillBackground(true);
        pages->addWidget(b);
    }
    pages->addStretch(1);

    pnlcontact = new QStackedWidget(this);
    pnlcontact->setObjectName(QStringLiteral("pnlcontact"));
    top->addWidget(pnlcontact, 1);

    auto* basic = new QWidget(pnlcontact);
    auto* grid = new QGridLayout(basic);
    // Both helpers below capture this counter by reference and raise it, so the order of their
    // calls is the order on screen: Company gets row 0, Home Phone row 10 and E-Mail row 15.
    int row = 0;
    auto line = [&](const char* name, const QString& label, int limit) {
        auto* box = new QLineEdit(basic);
        box->setObjectName(QString::fromLatin1(name));
        box->setMaxLength(limit);
        // The address book joins its cells with ";" and other programs split fields at "|".
        RefuseCharacters(box, QStringLiteral(";|"));
        auto* l = new QLabel(label, basic);
        l->setBuddy(box);
        grid->addWidget(l, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
        connect(box, &QLineEdit::textChanged, this, [this] { datachanged_ = true; });
        return box;
    };
    auto phone = [&](const char* name, const QString& label) {
        auto* box = new ctMEdit(basic);
        box->setObjectName(QString::fromLatin1(name));
        auto* l = new QLabel(label, basic);
        grid->addWidget(l, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
        connect(box, &ctMEdit::Change, this, [this] { datachanged_ = true; });
        return box;
    };
    txtco = line("txtco", QStringLiteral("Company"), 100);
    txtfname = line("txtfname", QStringLiteral("First Name"), 20);
    txtlname = line("txtlname", QStringLiteral("Last Name"), 30);
    txtmi = line("txtmi", QStringLiteral("M.I."), 2);
    txttitle = line("txttitle", QStringLiteral("Title"), 50);
    txtdept = line("txtdept", QStringLiteral("Department"), 50);
    txtaddress = line("txtaddress", QStringLiteral("Address"), 100);
    txtcity = line("txtcity", QStringLiteral("City"), 30);
    txtstate = line("txtstate", QStringLiteral("State/Prov"), 2);
    txtzip = line("txtzip", QStringLiteral("Zip"), 10);
    txthphone = phone("txthphone", QStringLiteral("Home Phone"));
    txtwphone = phone("txtwphone", QStringLiteral("Work Phone"));
    txtfax = phone("txtfax", QStringLiteral("Fax"));
    txtmphone = phone("txtmphone", QStringLiteral("Mobile Phone"));
    txtpager = phone("txtpager", QStringLiteral("Pager"));
    txtemail = line("txtemail", QStringLiteral("E-Mail"), 50);
    // The order of the two addWidget calls on pnlcontact fixes the page numbers: this page becomes
    // 0 and the notes page 1, as ShowPage expects.
    pnlcontact->addWidget(basic);

    auto* notesPage = new QWidget(pnlcontact);
    auto* notesLayout = new QVBoxLayout(notesPage);
    txtnotes = new QPlainTextEdit(notesPage);
    txtnotes->setObjectName(QStringLiteral("txtnotes"));
    notesLayout->addWidget(txtnotes);
    connect(txtnotes, &QPlainTextEdit::textChanged, this, [this] { datachanged_ = true; });
    pnlcontact->addWidget(notesPage);

    auto* buttons = new QHBoxLayout();
    top->addLayout(buttons);
    buttons->addStretch(1);
    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    cmdcancel->setAutoDefault(false);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdcancel);

    connect(SSRibbon1, &QPushButton::clicked, this, [this] { SSRibbon1_Click(); });
    connect(SSRibbon2, &QPushButton::clicked, this, [this] { SSRibbon2_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Anything that is not a whole number comes out as 0, because toInt gives 0 when it cannot
// convert: "42" gives 42, while "", "abc" or a missing function give 0 and so mean a new contact.
std::int32_t frmcontact::HandOverKey() const {
    return handOver_ ? handOver_().trimmed().toInt() : 0;
}

// Marks the open page by copying a colour of the button's own palette into its Button role.
// Highlight and Light themselves stay as they were, so switching back and forth keeps finding the
// same two colours.
void frmcontact::ShowPage(int page) {
    auto colour = [](QPushButton* b, QPalette::ColorRole role) {
        QPalette p = b->palette();
        p.setColor(QPalette::Button, b->palette().color(role));
        b->setPalette(p);
    };
    colour(page == 0 ? SSRibbon1 : SSRibbon2, QPalette::Highlight);
    colour(page == 0 ? SSRibbon2 : SSRibbon1, QPalette::Light);
    pnlcontact->setCurrentIndex(page);
}

void frmcontact::SSRibbon1_Click() {
    ShowPage(0);
    txtco->setFocus();
}

void frmcontact::SSRibbon2_Click() {
    ShowPage(1);
    txtnotes->setFocus();
}

std::vector<QString> frmcontact::Values() const {
    return {txtco->text(),    txtfname->text(),   txtlname->text(),  txtmi->text(),    txttitle->text(),
            txtdept->text(),  txtaddress->text(), txtcity->text(),   txtstate->text(), txtzip->text(),
            txthphone->Text(), txtwphone->Text(), txtfax->Text(),    txtmphone->Text(), txtpager->Text(),
            txtemail->text(), txtnotes->toPlainText()};
}

void frmcontact::loadcontact(std::int32_t key) {
    try {
        // Only the signed-in user's own contacts open.
        vl::db::Recordset rs = MainDb().Query(
            QStringLiteral("SELECT %1 FROM ContactList WHERE cid = ? AND lower(uid) = lower(?)").arg(ColumnList()),
            {key, State().UserId});
        // A deleted row and a row of another user look alike here, since the user id is part of
        // the WHERE clause. The boxes stay unfilled and OK goes off, so they cannot be written
        // over a stored contact.
        if (rs.Eof()) {
            MsgBox(kNotFound, vbInformation, QStringLiteral("Veltrane"));
            cmdOk->setEnabled(false);
            return;
        }
        // The array follows kColumns 0 to 9, company to zip. The phone boxes below take 10 to 14,
        // hphone to pager, and the last two columns are read by name.
        QLineEdit* lines[] = {txtco, txtfname, txtlname, txtmi, txttitle, txtdept, txtaddress, txtcity, txtstate, txtzip};
        for (int i = 0; i < 10; ++i) lines[i]->setText(rs.Text(QString::fromLatin1(kColumns[i])));
        ctMEdit* phones[] = {txthphone, txtwphone, txtfax, txtmphone, txtpager};
        for (int i = 0; i < 5; ++i) phones[i]->SetText(rs.Text(QString::fromLatin1(kColumns[10 + i])));
        txtemail->setText(rs.Text(QStringLiteral("emailaddress")));
        txtnotes->setPlainText(rs.Text(QStringLiteral("notes")));
    } catch (const vl::db::DbError& e) {
        // The boxes may be incomplete: writing them back would lose the stored values.
        cmdOk->setEnabled(false);
        ReportDbError(QStringLiteral("Error loading contact. "), e);
    }
}

// Inserts the boxes as a new row owned by the signed-in user. The right is checked here and not on
// opening, so a user without it can still view a contact and is refused at OK.
bool frmcontact::savecontacts() {
    if (!HasSchedulerRight(SchedulerRight::Write)) {
        NoPermission();
        return false;
    }
    QStringList marks;
    const std::vector<QString> values = Values();
    vl::db::Params params(values.begin(), values.end());
    // uid comes first in the column list of the INSERT, so its value has to stand before the
    // seventeen from Values().
    params.insert(params.begin(), vl::db::Value(State().UserId));
    // The <= is intended: one mark for uid plus one for each of the 17 columns makes 18, the
    // length of params.
    for (int i = 0; i <= kColumnCount; ++i) marks << QStringLiteral("?");
    try {
        MainDb().Execute(QStringLiteral("INSERT INTO ContactList (uid, %1) VALUES (%2)").arg(ColumnList(), marks.join(", ")),
                         params);
    } catch (const vl::db::DbError& e) {
        ReportDbError(QStringLiteral("Error saving contact. "), e);
        return false;
    }
    return true;
}

// Overwrites all seventeen columns, not just the edited ones, so the boxes must hold a completely
// loaded contact. That is why loadcontact switches OK off after an error.
bool frmcontact::updatecontact(std::int32_t key) {
    if (!HasSchedulerRight(SchedulerRight::Write)) {
        NoPermission();
        return false;
    }
    QStringList sets;
    for (const char* c : kColumns) sets << QString::fromLatin1(c) + QStringLiteral(" = ?");
    const std::vector<QString> values = Values();
    vl::db::Params params(values.begin(), values.end());
    // Parameters bind by position: 17 values for the SET list, then the key and the user id in the
    // order of the WHERE clause.
    params.emplace_back(key);
    params.emplace_back(State().UserId);
    try {
        const long long changed = MainDb().Execute(
            QStringLiteral("UPDATE ContactList SET %1 WHERE cid = ? AND lower(uid) = lower(?)").arg(sets.join(", ")), params);
        // No changed row means the contact is gone or belongs to someone else. The user is told,
        // and the result is still true, so cmdOk_Click closes the dialog; only a missing right or
        // a database error keeps it open.
        if (changed == 0) MsgBox(kNotFound, vbInformation, QStringLiteral("Veltrane"));
    } catch (const vl::db::DbError& e) {
        ReportDbError(QStringLiteral("Error updating contact. "), e);
        return false;
    }
    return true;
}

void frmcontact::cmdOk_Click() {
    // The method is public and can be called without the button, so the lock set by a failed load
    // is checked here too.
    if (!cmdOk->isEnabled()) return;
    if (datachanged_) {
        // A true result ends the click before anything is written and leaves the dialog open for
        // the phone number to be completed.
        if (vl::controls::RefuseIncompleteBox({txthphone, txtwphone, txtfax, txtmphone, txtpager})) return;
        const std::int32_t key = HandOverKey();
        // A failed write keeps the dialog open with what was typed.
        const bool written = key <= 0 ? savecontacts() : updatecontact(key);
        if (!written) return;
    }
    accept();
}

void frmcontact::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // ActivationChange arrives on losing the focus as well as on gaining it; isActiveWindow()
    // keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && State().AllowSizing)
        vl::controls::EnableFormResize(this);
}

}  // namespace vl::lists
