// The address book window: each group read into the list, the search by name, the personal
// contacts' new, edit, delete and e-mail, and the printout.
#include "lists/frmabook.h"

#include "core/dezazida.h"
#include "core/lookups.h"
#include "core/rights.h"
#include "core/utilities.h"
#include "lists/ListsCommon.h"
#include "lists/frmcontact.h"
#include "platform/controls/ctList.h"
#include "platform/print/VSPrinter.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/ui/Ui.h"

#include <QEvent>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace vl::lists {

using namespace vl::core;
using namespace vl::ui;
using vl::controls::ctList;
using vl::db::Recordset;

// Shows one group of the address book at a time in a grid and lets the user search, print, e-mail,
// create, edit and delete. Choosing a group in the combo runs cbogroups_Click, which records the
// group in `group_`, calls that group's loader and then sets which commands are available. The
// loaders share Load, which runs the query, hands each record to a row builder and moves the
// progress bar. Search, printing and e-mail work from the loaded rows, not from the database.
// Contact edits pass through a tag on the New button that the editor reads back, after which the
// contacts are read again.
frmabook::frmabook(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmabook"));
    setWindowTitle(QStringLiteral("Address Book"));
    BuildWindow();
    // Set before the first load below, because the loaders format their phone cells with this
    // pattern through Phone.
    phonePattern_ = QStringLiteral("!") + MaskToFormat(State().PhoneMask);
    // The four items must stay in the order of the Group enum: cbogroups_Click takes the combo
    // index as the group, so index 2 has to be the referral sources.
    cbogroups->addItem(QStringLiteral("Personal"));
    cbogroups->addItem(State().WordUsage + QStringLiteral("s"));
    cbogroups->addItem(QStringLiteral("Referral Sources"));
    cbogroups->addItem(QStringLiteral("Insurance Companies"));
    connect(cbogroups, &QComboBox::currentIndexChanged, this, [this] { cbogroups_Click(); });
    cbogroups->setCurrentIndex(0);
    // The combo selected index 0 by itself when its first item was added, before the signal was
    // connected, so setCurrentIndex(0) changes nothing and emits nothing. Without this direct call
    // the window would open with an empty list.
    cbogroups_Click();
}

frmabook::~frmabook() = default;

// Creates the widgets and connects them. Each toolbar button calls the same handler as its menu
// item, so a rule put in a handler covers both ways in.
void frmabook::BuildWindow() {
    auto* top = new QVBoxLayout(this);

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    top->setMenuBar(menuBar);
    // Builds a menu action with its object name and handler; the action is returned so that it can
    // be enabled and disabled later through its member.
    auto item = [this](QMenu* m, const char* name, const QString& caption, auto handler) {
        QAction* a = m->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFNew = item(mnuFile, "mnuFNew", QStringLiteral("&New Contact"), [this] { mnuFNew_Click(); });
    mnuFEdit = item(mnuFile, "mnuFEdit", QStringLiteral("&Edit"), [this] { mnuFEdit_Click(); });
    mnuFDelete = item(mnuFile, "mnuFDelete", QStringLiteral("&Delete"), [this] { mnuFDelete_Click(); });
    mnuFile->addSeparator();
    mnuFPrint = item(mnuFile, "mnuFPrint", QStringLiteral("&Print"), [this] { mnuFPrint_Click(); });
    mnuFemail = item(mnuFile, "mnuFemail", QStringLiteral("E-&Mail"), [this] { mnuFemail_Click(); });
    mnuFile->addSeparator();
    // reject ends in done(), so leaving by the menu also brings the main window forward.
    mnuFExit = item(mnuFile, "mnuFExit", QStringLiteral("E&xit"), [this] { reject(); });
    mnuHelp = menuBar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHTopics = item(mnuHelp, "mnuHTopics", QStringLiteral("&Address Book Help"), [this] { mnuHTopics_Click(); });

    auto* tools = new QHBoxLayout();
    top->addLayout(tools);
    // The position in this array is the button's index everywhere else: enablecmenu,
    // SetContactCommands and SetPrint address Print as 0, E-Mail as 1, New as 2, Edit as 3 and
    // Delete as 4. Reordering the captions means changing those methods and the connections below.
    const char* captions[] = {"Print", "E-Mail", "New", "Edit", "Delete", "Help"};
    for (int i = 0; i < 6; ++i) {
        btn[i] = new QToolButton(this);
        btn[i]->setObjectName(QStringLiteral("btn(%1)").arg(i));
        btn[i]->setText(QString::fromLatin1(captions[i]));
        tools->addWidget(btn[i]);
    }
    tools->addStretch(1);
    connect(btn[0], &QToolButton::clicked, this, [this] { mnuFPrint_Click(); });
    connect(btn[1], &QToolButton::clicked, this, [this] { mnuFemail_Click(); });
    connect(btn[2], &QToolButton::clicked, this, [this] { mnuFNew_Click(); });
    connect(btn[3], &QToolButton::clicked, this, [this] { mnuFEdit_Click(); });
    connect(btn[4], &QToolButton::clicked, this, [this] { mnuFDelete_Click(); });
    connect(btn[5], &QToolButton::clicked, this, [this] { mnuHTopics_Click(); });

    auto* pick = new QGridLayout();
    top->addLayout(pick);
    pick->addWidget(new QLabel(QStringLiteral("Select Group"), this), 0, 0);
    pick->addWidget(new QLabel(QStringLiteral("Type name to search in list:"), this), 0, 1);
    cbogroups = new QComboBox(this);
    cbogroups->setObjectName(QStringLiteral("cbogroups"));
    pick->addWidget(cbogroups, 1, 0);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    pick->addWidget(Text1, 1, 1);
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });

    ctList1 = new ctList(this);
    ctList1->setObjectName(QStringLiteral("ctList1"));
    top->addWidget(ctList1, 1);
    connect(ctList1, &ctList::DblClick, this, [this] { ctList1_DblClick(); });

    pnlprogress = new QProgressBar(this);
    pnlprogress->setObjectName(QStringLiteral("pnlprogress"));
    pnlprogress->setRange(0, 100);
    pnlprogress->setValue(0);
    top->addWidget(pnlprogress);

    vp = new vl::print::VSPrinter(this);
    vp->setObjectName(QStringLiteral("vp"));
    // The printer control only serves printlist and never takes a place in the layout.
    vp->hide();
    resize(900, 500);
}

// Puts a multi-line address on one line. Line feeds go first, then each carriage return becomes a
// comma and a space, so "12 Main St\r\nApt 4" reads "12 Main St, Apt 4" in the grid.
QString frmabook::stripcr(const QString& text) {
    QString s = text;
    s.remove(QLatin1Char('\n'));
    s.replace(QLatin1Char('\r'), QLatin1String(", "));
    return s;
}

// Lays a stored number out with the practice's phone mask, adding five places for an extension
// when `extension` is true. An empty number stays empty instead of becoming a bare mask, which
// also lets BuildPrintout skip the cell.
QString frmabook::Phone(const QString& stored, bool extension) const {
    if (stored.isEmpty()) return QString();
    if (!extension) return LayOutWithPattern(stored, phonePattern_);
    // The places of an extension that is not there would only pad the cell.
    QString shown = LayOutWithPattern(stored, phonePattern_ + QStringLiteral(" @@@@@"));
    while (shown.endsWith(QLatin1Char(' '))) shown.chop(1);
    return shown;
}

// OpenContact writes this tag and the editor calls back here for it: "0" stands for a new contact,
// any other text is the cid of the contact being edited.
QString frmabook::HandOverTag() const {
    return btn[2]->property("Tag").toString();
}

// Empties the grid and gives it the columns of the group about to be loaded. Columns count from 1
// in the order given here, and a loader must build its cells in that same order.
void frmabook::SetUpColumns(std::initializer_list<Column> columns) {
    ctList1->ClearRows();
    ctList1->ClearColumns();
    for (const Column& c : columns) ctList1->AddColumn(QString::fromLatin1(c.caption), c.width);
    ctList1->ShowAtLeast(12);
}

void frmabook::SetProgress(long done, long count) {
    // The share is rounded to whole percent: 3 of 8 records give 37.5 and show as 38. A count of
    // zero shows 0 and avoids the division.
    pnlprogress->setValue(count > 0 ? int(std::lround(double(done) / double(count) * 100.0)) : 0);
}

// Expects the columns to be set up already. A database error is reported here and not passed on,
// so the callers carry on with whatever rows the list holds; rows added before the error stay.
void frmabook::Load(const QString& sql, const std::vector<vl::db::Value>& params, const QString& failure,
                    const std::function<void(const Recordset&)>& addRow) {
    try {
        Recordset rs = MainDb().Query(sql, params);
        // Taken once before the loop, as the total against which the progress of each record is
        // measured.
        const long count = rs.RecordCount();
        long done = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            addRow(rs);
            SetProgress(++done, count);
        }
    } catch (const vl::db::DbError& e) {
        // After a failure no row is selected, so edit, delete and e-mail find no current row and
        // do nothing.
        ctList1->SetListIndex(-1);
        pnlprogress->setValue(0);
        ReportDbError(failure, e);
        return;
    }
    // The first row becomes current after each successful load; a caller that wants another row
    // has to select it afterwards, as mnuFEdit_Click does.
    if (ctList1->ListCount() > 0) ctList1->SetListIndex(0);
    pnlprogress->setValue(0);
}

// Reads only the contacts whose uid matches the signed-in user, ignoring case. The cid at the end
// of the sort keeps contacts with equal names in a fixed order from one load to the next.
void frmabook::loadcontacts() {
    SetUpColumns({{"Name", 150}, {"Company", 150}, {"Address", 150}, {"City", 100}, {"State", 65}, {"Zip", 100},
                  {"Home Phone", 120}, {"Work Phone", 120}, {"Fax", 120}, {"Mobile Phone", 120}, {"E-Mail", 180}});
    ctList1->SetColumnType(1, 1);
    ctList1->SetColumnType(2, 1);
    Load(QStringLiteral("SELECT cid, lname, fname, company, address, city, state, zip, hphone, wphone, fax, mobilephone, "
                        "emailaddress FROM ContactList WHERE lower(uid) = lower(?) ORDER BY lower(lname), lower(fname), cid"),
         {State().UserId}, QStringLiteral("Error loading contact list. "), [this](const Recordset& rs) {
             const QString last = rs.Text(QStringLiteral("lname"));
             // With a last name the cell reads "Smith, Ann"; without one it is left blank, so no
             // entry starts with a comma. Text1_Change compares against this cell, which makes the
             // last name the part to type first.
             const QStringList cells{last.isEmpty() ? QString() : last + QStringLiteral(", ") + rs.Text(QStringLiteral("fname")),
                                     rs.Text(QStringLiteral("company")),
                                     stripcr(rs.Text(QStringLiteral("address"))),
                                     rs.Text(QStringLiteral("city")),
                                     rs.Text(QStringLiteral("state")),
                                     rs.Text(QStringLiteral("zip")),
                                     Phone(rs.Text(QStringLiteral("hphone")), false),
                                     Phone(rs.Text(QStringLiteral("wphone")), true),
                                     Phone(rs.Text(QStringLiteral("fax")), false),
                                     Phone(rs.Text(QStringLiteral("mobilephone")), false),
                                     rs.Text(QStringLiteral("emailaddress"))};
             const int row = ctList1->AddItem(QString());
             // The cells count from 0 and the grid columns from 1, so cells[10], the e-mail
             // address, lands in column 11, where mnuFemail_Click reads it.
             for (int c = 0; c < cells.size(); ++c) ctList1->SetCellText(row, c + 1, cells[c]);
             // The cid travels with the row; edit and delete identify the contact by it.
             ctList1->SetRowData(row, static_cast<std::int32_t>(rs.Int(QStringLiteral("cid"))));
         });
}

// Lists the patients that are not archived. Users with an access type below 1 get an extra
// condition that narrows the list to the patients of their provider.
void frmabook::loadpatients() {
    SetUpColumns({{"Name", 155}, {"Address", 150}, {"City", 100}, {"State", 50}, {"Zip", 75}, {"Home Phone", 120},
                  {"Work Phone", 120}, {"Other Phone Type", 120}, {"Other Phone", 120}});
    ctList1->SetColumnType(1, 1);
    QString sql = QStringLiteral(
        "SELECT p.id, p.last_name, p.first_name, p.address, p.city, p.state, p.zipcode, p.telephone_h, p.telephone_b, "
        "p.other_phone_type, p.other_phone FROM patient_info p WHERE p.archive = 0");
    std::vector<vl::db::Value> params;
    // Two ways lead into the list: access granted in PatientAccess together with an incident_hx
    // record for the patient's current incident number, or being the patient's own provider with
    // at least one incident_hx record. The outer parentheses hold the OR together, so the archive
    // test applies to both.
    if (State().UserAccessType < 1) {
        // The shown provider's patients: their own with an episode, or granted for the current episode.
        sql += QStringLiteral(
            " AND ((lower(p.id) IN (SELECT lower(a.patientid) FROM PatientAccess a WHERE lower(a.providerid) = lower(?)) "
            "AND (lower(p.id), p.incident_nbr) IN (SELECT lower(h.patient_id), h.incident_nbr FROM incident_hx h)) "
            "OR (lower(p.provider_id) = lower(?) AND lower(p.id) IN (SELECT lower(h2.patient_id) FROM incident_hx h2)))");
        // The provider id is given twice because each of the two branches has its own placeholder.
        // For other users the list stays empty, matching a statement without placeholders.
        params = {State().ProviderId, State().ProviderId};
    }
    // Appended last so that it follows the optional condition.
    sql += QStringLiteral(" ORDER BY lower(p.last_name), lower(p.first_name), p.id");
    Load(sql, params, QStringLiteral("Error loading patient list. "), [this](const Recordset& rs) {
        // Read ahead because two cells depend on it: the phone type is shown only when there is
        // another phone number to go with it.
        const QString other = rs.Text(QStringLiteral("other_phone"));
        const QStringList cells{rs.Text(QStringLiteral("last_name")).trimmed() + QStringLiteral(", ") +
                                    rs.Text(QStringLiteral("first_name")).trimmed(),
                                stripcr(rs.Text(QStringLiteral("address"))),
                                rs.Text(QStringLiteral("city")),
                                rs.Text(QStringLiteral("state")),
                                rs.Text(QStringLiteral("zipcode")),
                                Phone(rs.Text(QStringLiteral("telephone_h")), false),
                                Phone(rs.Text(QStringLiteral("telephone_b")), true),
                                other.isEmpty() ? QString() : rs.Text(QStringLiteral("other_phone_type")),
                                Phone(other.trimmed(), true)};
        const int row = ctList1->AddItem(QString());
        for (int c = 0; c < cells.size(); ++c) ctList1->SetCellText(row, c + 1, cells[c]);
        // Patient ids are text.
        ctList1->SetRowTag(row, rs.Text(QStringLiteral("id")));
    });
}

// Lists the referral sources that are not archived. The telephone is laid out with room for an
// extension, the fax without.
void frmabook::loadref() {
    SetUpColumns({{"Name", 150}, {"Contact", 150}, {"Address", 150}, {"Phone", 120}, {"Fax", 120}});
    ctList1->SetColumnType(1, 1);
    Load(QStringLiteral("SELECT id, ref_name AS name, contact, address, telephone, fax FROM ref_source_info "
                        "WHERE archive = 0 ORDER BY lower(ref_name), id"),
         {}, QStringLiteral("Error loading referral source list. "), [this](const Recordset& rs) {
             const QStringList cells{rs.Text(QStringLiteral("name")).trimmed(), rs.Text(QStringLiteral("contact")),
                                     stripcr(rs.Text(QStringLiteral("address"))),
                                     Phone(rs.Text(QStringLiteral("telephone")), true),
                                     Phone(rs.Text(QStringLiteral("fax")), false)};
             const int row = ctList1->AddItem(QString());
             for (int c = 0; c < cells.size(); ++c) ctList1->SetCellText(row, c + 1, cells[c]);
             ctList1->SetRowData(row, static_cast<std::int32_t>(rs.Int(QStringLiteral("id"))));
         });
}

// Uses the same columns and cell order as loadref, but reads insurance_info without an archive
// condition.
void frmabook::loadins() {
    SetUpColumns({{"Name", 150}, {"Contact", 150}, {"Address", 150}, {"Phone", 120}, {"Fax", 120}});
    ctList1->SetColumnType(1, 1);
    Load(QStringLiteral("SELECT id, ins_name AS name, contact, address, telephone, fax FROM insurance_info "
                        "ORDER BY lower(ins_name), id"),
         {}, QStringLiteral("Error loading insurance list. "), [this](const Recordset& rs) {
             const QStringList cells{rs.Text(QStringLiteral("name")).trimmed(), rs.Text(QStringLiteral("contact")),
                                     stripcr(rs.Text(QStringLiteral("address"))),
                                     Phone(rs.Text(QStringLiteral("telephone")), true),
                                     Phone(rs.Text(QStringLiteral("fax")), false)};
             const int row = ctList1->AddItem(QString());
             for (int c = 0; c < cells.size(); ++c) ctList1->SetCellText(row, c + 1, cells[c]);
             ctList1->SetRowData(row, static_cast<std::int32_t>(rs.Int(QStringLiteral("id"))));
         });
}

// Sets the commands for the Personal group; `flag` tells whether the list has rows. Print, E-Mail
// and Edit follow it alone, while Delete also needs the delete right.
void frmabook::enablecmenu(bool flag) {
    for (int i : {0, 1, 3}) btn[i]->setEnabled(flag);
    for (QAction* a : {mnuFEdit, mnuFemail, mnuFPrint}) a->setEnabled(flag);
    // Creating and deleting contacts follow the user's rights like every other list.
    const bool remove = flag && HasSchedulerRight(SchedulerRight::Delete);
    btn[4]->setEnabled(remove);
    mnuFDelete->setEnabled(remove);
    // New depends on the write right and not on `flag`, otherwise a user with an empty list could
    // never enter a first contact.
    const bool create = HasSchedulerRight(SchedulerRight::Write);
    btn[2]->setEnabled(create);
    mnuFNew->setEnabled(create);
}

// Switches the commands that exist only for personal contacts. Print and Help are left alone:
// Print is settled by SetPrint, and Help works in every group.
void frmabook::SetContactCommands(bool enabled) {
    for (int i : {1, 2, 3, 4}) btn[i]->setEnabled(enabled);
    for (QAction* a : {mnuFNew, mnuFEdit, mnuFDelete, mnuFemail}) a->setEnabled(enabled);
}

void frmabook::SetPrint() {
    const bool rows = ctList1->ListCount() > 0;
    btn[0]->setEnabled(rows);
    mnuFPrint->setEnabled(rows);
}

void frmabook::cbogroups_Click() {
    BusyPointer busy;
    // Stored before loading because the command handlers test `group_` to refuse work outside the
    // Personal group.
    group_ = cbogroups->currentIndex();
    switch (group_) {
    case Personal:
        loadcontacts();
        // Has to come after the load, since it depends on the number of rows just read.
        enablecmenu(ctList1->ListCount() > 0);
        break;
    case Patients: loadpatients(); SetContactCommands(false); break;
    case Referrals: loadref(); SetContactCommands(false); break;
    case Insurers: loadins(); SetContactCommands(false); break;
    // Reached when the combo has no selection (index -1); list and commands stay as they were.
    default: return;
    }
    SetPrint();
}

void frmabook::SelectRow(int row) {
    ctList1->SetListIndex(row);
    ctList1->EnsureVisible(row);
}

// Selects the first row whose name starts with the typed text, ignoring case. The rows are sorted
// by name, so "sm" goes to the first of the names beginning with "Sm". Empty text matches the
// first row, and text that matches nothing leaves the selection where it was.
void frmabook::Text1_Change() {
    BusyPointer busy;
    const QString find = Text1->text();
    for (int row = 0; row < ctList1->ListCount(); ++row) {
        if (ctList1->CellText(row, 1).left(find.size()).compare(find, Qt::CaseInsensitive) == 0) {
            SelectRow(row);
            return;
        }
    }
}

// Opens the contact editor for the tag and reads the contacts again however the editor was closed.
// The tag must be in place before the editor exists, and the inner block destroys the editor
// before the reload starts.
void frmabook::OpenContact(const QString& tag) {
    btn[2]->setProperty("Tag", tag);
    {
        // A fresh editor every time; it reads the tag when it opens and at OK.
        auto editor = std::make_unique<frmcontact>([this] { return HandOverTag(); }, this);
        ShowModal(editor.get());
    }
    loadcontacts();
}

void frmabook::mnuFNew_Click() {
    if (group_ != Personal) return;
    OpenContact(QStringLiteral("0"));
    // A first contact makes Edit, Delete, E-Mail and Print available, so the commands are set
    // again from the new row count.
    enablecmenu(ctList1->ListCount() > 0);
}

void frmabook::mnuFEdit_Click() {
    if (group_ != Personal || ctList1->ListCount() == 0 || ctList1->ListIndex() < 0) return;
    // Kept before the editor opens, because the reload replaces all rows and a row number would no
    // longer point to the same contact.
    const std::int32_t key = ctList1->RowData(ctList1->ListIndex());
    OpenContact(QString::number(key));
    enablecmenu(ctList1->ListCount() > 0);
    // Finds the contact by its key, since a changed name can move it to another place in the
    // sorted list. If it is gone, the selection made by Load remains.
    for (int row = 0; row < ctList1->ListCount(); ++row) {
        if (ctList1->RowData(row) == key) {
            SelectRow(row);
            break;
        }
    }
}

void frmabook::ctList1_DblClick() {
    if (group_ == Personal) mnuFEdit_Click();
}

// Deletes the current contact after a check of the right and a confirmation. The list is corrected
// in place, without another query.
void frmabook::mnuFDelete_Click() {
    if (group_ != Personal || ctList1->ListCount() == 0) return;
    const int row = ctList1->ListIndex();
    if (row < 0) return;
    if (!HasSchedulerRight(SchedulerRight::Delete)) {
        NoPermission();
        return;
    }
    if (MsgBox(QStringLiteral("Are you sure you want to delete this contact."), vbYesNo, QStringLiteral("Delete Contact")) !=
        vbYes)
        return;
    try {
        // The user id is part of the condition as well as the cid, so the statement can only reach
        // a contact that belongs to the signed-in user.
        MainDb().Execute(QStringLiteral("DELETE FROM ContactList WHERE cid = ? AND lower(uid) = lower(?)"),
                         {ctList1->RowData(row), State().UserId});
    } catch (const vl::db::DbError& e) {
        // The contact is still there, so it stays listed.
        ReportDbError(QStringLiteral("Error deleting contact. "), e);
        return;
    }
    ctList1->RemoveRow(row);
    if (ctList1->ListCount() > 0) {
        enablecmenu(true);
        ctList1->SetListIndex(0);
    } else {
        // With the last contact gone this also turns off Print, Edit and E-Mail; New still follows
        // the write right.
        enablecmenu(false);
    }
}

void frmabook::mnuFemail_Click() {
    if (group_ != Personal) return;
    const int row = ctList1->ListIndex();
    if (row < 0) return;
    // Column 11 is the e-mail column as laid out by loadcontacts; moving that column there means
    // changing the number here.
    const QString address = ctList1->CellText(row, 11).trimmed();
    if (address.isEmpty()) return;
    // Checked before the address goes into a mailto link; the user is told to correct the contact
    // and nothing is opened.
    if (HasControlCharacters(address)) {
        MsgBox(QStringLiteral("The e-mail address of this contact contains control characters. Correct it before sending."),
               vbExclamation, QStringLiteral("E-Mail"));
        return;
    }
    QString error;
    if (!ShellOpen(MailtoLink(address, QString(), QString()), &error))
        MsgBox(QStringLiteral("Unable to open the e-mail program. ") + error, vbExclamation, QStringLiteral("E-Mail"));
}

// Writes what the grid shows, so the printout has the group, order and formatting of the screen.
// The heading comes from the combo, for example "Personal List".
void frmabook::BuildPrintout(vl::print::VSPrinter& engine) const {
    engine.StartDoc();
    engine.SetPageHeader(cbogroups->currentText() + QStringLiteral(" List"));
    engine.SetPageFooter(QStringLiteral("||Page %d"));
    for (int row = 0; row < ctList1->ListCount(); ++row) {
        // Columns run from 1 up to and including ColumnCount. Each filled cell is labelled with
        // its column caption, as in "City: Boston".
        for (int c = 1; c <= ctList1->ColumnCount(); ++c) {
            const QString cell = ctList1->CellText(row, c);
            if (!cell.isEmpty()) engine.AppendParagraph(ctList1->ColumnCaption(c) + QStringLiteral(": ") + cell);
        }
        engine.AppendParagraph(QString());
    }
    engine.EndDoc();
}

void frmabook::printlist() {
    BuildPrintout(*vp);
    vp->PrintDocument(true);
}

void frmabook::mnuFPrint_Click() {
    // Repeats the condition of SetPrint, so that no document is started for an empty list.
    if (ctList1->ListCount() == 0) return;
    printlist();
}

void frmabook::mnuHTopics_Click() {
    ShowHelp(3);
}

// Accepting, rejecting and closing the dialog all pass through here. The dialog is closed first,
// so that the main window is raised when this one is out of the way.
void frmabook::done(int result) {
    QDialog::done(result);
    BringMainWindowForward();
}

void frmabook::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The event arrives both when the window gains and when it loses activation; isActiveWindow
    // keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && State().AllowSizing)
        vl::controls::EnableFormResize(this);
}

}  // namespace vl::lists
