// The DSM note-section dialog: the note types and their sections listed, and the section
// replaced or added, each change written at once.
#include "dbupdate/dsm/frmNewDSM.h"

#include "dbupdate/app/frmVLSchemaLift.h"
#include "platform/ui/MsgBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vl::dbupdate {

using vl::db::DbError;
using vl::ui::MsgBox;

namespace {

// A row's own place in its group.
constexpr int kSectnOrderRole = Qt::UserRole;
// Shares its number with kSectnOrderRole without a clash: this one is set on the items of List1
// and the other on the items of List2.
constexpr int kNoteTypeRole = Qt::UserRole;

// Section titles compare as the database compares names: without regard to case.
bool SameSection(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Used for refusals and notices where no statement failed. Database errors go through ErrorText
// and a vbCritical box instead.
void Inform(const QString& text) { MsgBox(text, vl::ui::vbInformation | vl::ui::vbOKOnly, kDsmDialogTitle); }

}  // namespace

// Builds the widgets and reads nothing from the database, so Form_Load has to run before the
// dialog is of use. Until then dsmId_ and the group are 0, and Replace and Add stay disabled.
frmNewDSM::frmNewDSM(vl::db::Connection* conn, QWidget* parent) : QDialog(parent), conn_(conn) {
    setObjectName("frmNewDSM");
    setWindowTitle(QStringLiteral("Update DSM Screens"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral(
                            "Use this Update process to either replace the DSM-IV form in Veltrane Notes with the NEW "
                            "DSM5-ICD form, or to add the NEW DSM5/ICD form, in addition, to notes where you were using "
                            "the DSM-IV."),
                        this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("Note Types"), this);
    Label2->setObjectName("Label2");
    List1 = new QListWidget(this);
    List1->setObjectName("List1");
    Label3 = new QLabel(QStringLiteral("Sections"), this);
    Label3->setObjectName("Label3");
    List2 = new QListWidget(this);
    List2->setObjectName("List2");
    Command1 = new QPushButton(QStringLiteral("Replace DSM-IV"), this);
    Command1->setObjectName("Command1");
    Command1->setEnabled(false);
    Command2 = new QPushButton(QStringLiteral("Add NEW DSM/ICD"), this);
    Command2->setObjectName("Command2");
    Command2->setEnabled(false);
    Command3 = new QPushButton(QStringLiteral("Close"), this);
    Command3->setObjectName("Command3");
    // Inside a QDialog push buttons are auto-default, so Enter pressed in a list would click one
    // of them. Turning that off keeps a stray Enter from writing to the database.
    for (QPushButton* b : {Command1, Command2, Command3}) b->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Label3, 1, 2);
    grid->addWidget(List1, 2, 0, 4, 1);
    grid->addWidget(Command1, 2, 1);
    grid->addWidget(Command2, 3, 1);
    grid->addWidget(List2, 2, 2, 4, 1);
    grid->addWidget(Command3, 6, 2, Qt::AlignRight);
    grid->setRowStretch(4, 1);
    resize(560, 360);

    setTabOrder(List1, List2);
    setTabOrder(List2, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);

    // Listens to the change of row and not to mouse clicks, so the arrow keys and setCurrentRow in
    // Form_Load also refill List2.
    connect(List1, &QListWidget::currentRowChanged, this, [this](int) { List1_Click(); });
    connect(Command1, &QPushButton::clicked, this, &frmNewDSM::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmNewDSM::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmNewDSM::Command3_Click);
}

// Throws instead of returning a null, so a lost connection reaches the user through the same
// DbError handlers as a failed query.
vl::db::Connection& frmNewDSM::Conn() const {
    if (!conn_ || !conn_->IsOpen()) throw DbError(QStringLiteral("The connection to the database is not open."), "08003");
    return *conn_;
}

// The row is selected after the list is filled, and the buttons are enabled only if there is a row
// to act on. A failure while reading the sections is reported inside List1_Click and doesn't turn
// the result to false; a failure of the note type query or of GetDSMID does.
bool frmNewDSM::Form_Load() {
    try {
        LoadNoteTYpes();
        if (List1->count() > 0) {
            // The signal blocker of LoadNoteTYpes is gone by now, so this change of row does reach
            // List1_Click.
            List1->setCurrentRow(0);  // loads its sections
            Command1->setEnabled(true);
            Command2->setEnabled(true);
        }
        // A missing section gives 0 and is no load failure: the dialog still opens, and
        // RefuseWithoutSection stops both commands later.
        dsmId_ = GetDSMID(kDsmIcdSection);
        return true;
    } catch (const DbError& e) {
        MsgBox(ErrorText(QStringLiteral("The note types and their sections could not be read. "), e), vl::ui::vbCritical);
        return false;
    }
}

// Returns 0 when no section has the name. If several match without regard to case, the lowest
// SectnID wins, because only the first row is read.
int frmNewDSM::GetDSMID(const QString& sname) {
    auto rs = Conn().Query("SELECT SectnID FROM DocSections WHERE lower(SectnName) = lower(?) ORDER BY SectnID", {sname});
    return rs.Eof() ? 0 : static_cast<int>(rs.Int("SectnID"));
}

// Note types 6 to 9 are left out and so can't be changed here. The ID breaks ties between equal
// names, which keeps the order stable.
void frmNewDSM::LoadNoteTYpes() {
    auto rs = Conn().Query("SELECT NoteTypeID, NoteType FROM NoteTypes WHERE NoteTypeID NOT IN (?, ?, ?, ?) "
                           "ORDER BY lower(NoteType), NoteTypeID",
                           {6, 7, 8, 9});
    // Clearing a list that has a current row changes that row, which would run List1_Click in the
    // middle of the refill.
    const QSignalBlocker block(List1);
    List1->clear();
    for (; !rs.Eof(); rs.MoveNext()) {
        auto* item = new QListWidgetItem(rs.Text("NoteType"), List1);
        // The ID travels with the item, since two note types may have the same name.
        // SelectedNoteType reads it back for the statements.
        item->setData(kNoteTypeRole, static_cast<int>(rs.Int("NoteTypeID")));
    }
}

// Runs on each change of row, and is called directly by Command1_Click to show the sections again.
// On a failure List2 is emptied, so that it doesn't show sections that were not read for this note
// type.
void frmNewDSM::List1_Click() {
    if (List1->currentItem() == nullptr) return;
    try {
        LoadNoteSections(static_cast<short>(SelectedNoteType()));
    } catch (const DbError& e) {
        List2->clear();
        MsgBox(ErrorText(QStringLiteral("The sections of this note type could not be read. "), e), vl::ui::vbCritical);
    }
}

// Picks one group (BarLevel, BarOrder) of the note type, shows its rows and remembers it in
// barLevel_ and barOrder_, which Replace and Add use in their statements. With DSM-IV in groups
// 2.1 and 3.1 the first in order, 2.1, is shown; once that one is replaced, the next load shows
// 3.1.
void frmNewDSM::LoadNoteSections(short inote) {
    List2->clear();
    vl::db::Connection& c = Conn();
    auto dsmIv = c.Query("SELECT BarLevel, BarOrder FROM DocListBar WHERE NoteType = ? AND lower(BarTitle) = lower(?) "
                         "ORDER BY BarLevel, BarOrder, SectnOrder",
                         {inote, kDsmIvSection});
    // The group holding DSM-IV, else the note type's first group. A note type without any
    // bar row gets the first group too, so Add never lands in another note type's group.
    short level = 1, order = 1;
    if (!dsmIv.Eof()) {
        level = static_cast<short>(dsmIv.Int("BarLevel"));
        order = static_cast<short>(dsmIv.Int("BarOrder"));
    }
    // Set before the rows are read, so the group is known even when it has no rows and Add can
    // start it.
    barLevel_ = level;
    barOrder_ = order;
    auto rs = c.Query("SELECT BarTitle, SectnOrder FROM DocListBar WHERE NoteType = ? AND BarLevel = ? AND BarOrder = ? "
                      "ORDER BY SectnOrder",
                      {inote, level, order});
    for (; !rs.Eof(); rs.MoveNext()) {
        auto* item = new QListWidgetItem(rs.Text("BarTitle"), List2);
        // A null position leaves the role unset. Command1_Click needs that to tell a null from a
        // real 0.
        if (!rs.Field("SectnOrder").isNull()) item->setData(kSectnOrderRole, static_cast<int>(rs.Int("SectnOrder")));
    }
}

// Gives 0 when no row is current.
int frmNewDSM::SelectedNoteType() const {
    const QListWidgetItem* item = List1->currentItem();
    return item ? item->data(kNoteTypeRole).toInt() : 0;
}

// True means the user has been told and the caller must stop. dsmId_ is read once in Form_Load, so
// a section added later is seen only by a newly loaded dialog.
bool frmNewDSM::RefuseWithoutSection() {
    if (dsmId_ != 0) return false;
    Inform(QStringLiteral("The DSM/ICD Diagnosis section is not in this database yet. Run Update DB first, then "
                          "update the note types."));
    return true;
}

// Looks at the list and not at the database, so it covers the shown group only. This is why both
// commands update List2 after a successful write: a second press is then refused.
bool frmNewDSM::NewFormShown() const {
    for (int i = 0; i < List2->count(); ++i)
        if (SameSection(List2->item(i)->text(), kDsmIcdSection)) return true;
    return false;
}

// Replaces one DSM-IV row per press: the loop ends at the first row the database changed. A row
// that no longer matches is passed over and the next DSM-IV row in the list is tried.
void frmNewDSM::Command1_Click() {
    if (RefuseWithoutSection()) return;
    if (NewFormShown()) {
        Inform(QStringLiteral("The new form is already part of this note."));
        return;
    }
    // A pass of its own, so that a note without DSM-IV gets a different message from one whose
    // rows have changed since they were shown.
    bool anyOld = false;
    for (int i = 0; i < List2->count(); ++i) anyOld = anyOld || SameSection(List2->item(i)->text(), kDsmIvSection);
    if (!anyOld) {
        Inform(QStringLiteral("The DSM-IV form is not part of this note."));
        return;
    }
    for (int i = 0; i < List2->count(); ++i) {
        QListWidgetItem* item = List2->item(i);
        if (!SameSection(item->text(), kDsmIvSection)) continue;
        const QVariant sectnOrder = item->data(kSectnOrderRole);
        try {
            // The row is the one shown: this note type, this group, its own position (which
            // may be null, and "=" never matches a null).
            const long long changed =
                Conn().Execute("UPDATE DocListBar SET BarTitle = ?, SectnID = ? WHERE lower(BarTitle) = lower(?) AND NoteType = ? "
                               "AND BarLevel = ? AND BarOrder = ? AND SectnOrder IS NOT DISTINCT FROM ?",
                               {kDsmIcdSection, dsmId_, kDsmIvSection, SelectedNoteType(), barLevel_, barOrder_,
                                sectnOrder.isValid() ? vl::db::Value(sectnOrder.toInt()) : vl::db::Value()});
            // The count decides, not the absence of an error: an UPDATE that matches nothing
            // succeeds with 0. Only the text of the item changes, as the row keeps its position.
            if (changed > 0) {
                item->setText(kDsmIcdSection);
                return;
            }
        } catch (const DbError& e) {
            MsgBox(ErrorText(QStringLiteral("The DSM-IV form could not be replaced. "), e), vl::ui::vbCritical,
                   kDsmDialogTitle);
            return;
        }
    }
    // Nothing matched: the sections changed since they were shown.
    Inform(QStringLiteral("The sections of this note were changed by another user. They are shown again; nothing "
                          "was replaced."));
    // Called directly because the current row of List1 stays the same, so no signal would come.
    List1_Click();
}

// Needs no DSM-IV row, unlike Replace: the new section goes into whichever group is shown, even an
// empty one.
void frmNewDSM::Command2_Click() {
    if (RefuseWithoutSection()) return;
    if (NewFormShown()) {
        Inform(QStringLiteral("The new form is already part of this note."));
        return;
    }
    // After the last section of the group, whatever gaps its positions have.
    int last = List2->count();
    // Starting from the count covers rows without a position, which read as 0 here. Positions 2
    // and 5 give max(2, 2, 5) = 5, so the new row gets 6; two rows with null positions give 3, and
    // an empty group gives 1.
    for (int i = 0; i < List2->count(); ++i) last = std::max(last, List2->item(i)->data(kSectnOrderRole).toInt());
    const int position = last + 1;
    try {
        Conn().Execute("INSERT INTO DocListBar (NoteType, BarTitle, BarLevel, BarOrder, SectnID, SectnOrder) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       {SelectedNoteType(), kDsmIcdSection, barLevel_, barOrder_, dsmId_, position});
    } catch (const DbError& e) {
        MsgBox(ErrorText(QStringLiteral("The DSM/ICD form could not be added. "), e), vl::ui::vbCritical, kDsmDialogTitle);
        return;
    }
    // Added only after the INSERT went through, so a failed Add leaves the list as it was.
    auto* item = new QListWidgetItem(kDsmIcdSection, List2);
    item->setData(kSectnOrderRole, position);
}

// There is nothing to save or roll back here, as each command has already written its change.
void frmNewDSM::Command3_Click() { accept(); }

// The factory builds a new dialog on each call, with the connection the window holds at that
// moment. The dialog borrows that connection and must not outlive it.
void InstallDsmDialog() {
    frmVLSchemaLift::SetDsmDialogFactory([](frmVLSchemaLift& window) -> QDialog* {
        auto* dialog = new frmNewDSM(window.ProductConnection.get(), &window);
        if (!dialog->Form_Load()) {
            // Form_Load has already told the user. Without the delete, the unused dialog would
            // stay a child of the window until the window goes.
            delete dialog;
            return nullptr;
        }
        return dialog;
    });
}

}  // namespace vl::dbupdate
