// The appointment types window: adding, editing and deleting types, and a recolour that moves
// every entry of the type with it in one transaction.
#include "lists/frmapttypes.h"

#include "core/dezazida.h"
#include "core/rights.h"
#include "lists/ListsCommon.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/ui/Ui.h"

#include <QEvent>

#include <QColor>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vl::lists {

using namespace vl::core;
using namespace vl::ui;

namespace {

// Maintains the appointment types, whose colour is also the value by which appointments refer to
// their type. loadtypes fills the grid with colour, name and a hidden id; Add and Edit open the
// frame below it, and `mode_` tells cmdsave_Click whether to call SaveNew or SaveEdit. Both check
// that no other type has the colour and write within one transaction, and the user hears of a
// problem only after it has ended. A successful save reloads the grid and closes the frame through
// cmdcancel_Click. Once a load has failed, `loadFailed_` makes adding, editing and deleting refuse
// to act.
QColor ToQColor(std::int32_t bgr) {
    // Red is the lowest byte and blue the third: 16711680 is 0xFF0000, which gives red 0, green 0
    // and blue 255.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The reverse of ToQColor, leaving out any transparency. Red 0, green 192 and blue 192 give 192 *
// 256 + 192 * 65536 = 12632064.
std::int32_t FromQColor(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// What a failed or refused save found, told once the transaction is over.
struct SaveOutcome {
    // Saved is the starting value, so a save that meets no obstacle needs to set nothing.
    enum Kind { Saved, ColourTaken, Vanished, Failed } kind = Saved;
    QString detail;  // the other type's name, or the database's description
};

}  // namespace

// Moves a chosen colour off the values that have a meaning of their own in the schedule. No result
// is itself a value that gets moved, so applying it twice gives the same as once. Two choices can
// end on one colour, as 192 and 193 both do; the check in ColourOwner deals with that when saving.
std::int32_t ShiftTypeColor(std::int32_t chosen) {
    switch (chosen) {
    // One up would be 16711681, which is also in this list, so it goes up by two.
    case 16711680: return 16711682;  // patient appointment without status
    case 192:
    case 193:
    // The three values are neighbours, so adding one to the first would land on the second; all go
    // to the first value past the run.
    case 194: return 195;  // missed and cancelled
    // One up would be 0x1000000, whose three low bytes are zero, and ToQColor would turn white
    // into black.
    case 16777215: return 16777214;  // checked-in; one up would be no colour
    case 49344:
    case 49152:
    case 8454143:
    case 12632064:
    case 126322256:
    case 16777088:
    case 16711681:
    case 16744703: return chosen + 1;
    default: return chosen;
    }
}

frmapttypes::frmapttypes(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmapttypes"));
    setWindowTitle(QStringLiteral("Appointment Types"));
    BuildWindow();
    // Needs the grid that BuildWindow creates, and must run before the buttons are set from the
    // row count and `loadFailed_`.
    loadtypes();
    if (fg->rowCount() == 0) cmddelete->setEnabled(false);
    if (loadFailed_) {
        cmdadd->setEnabled(false);
        cmdedit->setEnabled(false);
        cmddelete->setEnabled(false);
    }
}

frmapttypes::~frmapttypes() = default;

void frmapttypes::BuildWindow() {
    auto* top = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Appointment Types"), this);
    heading->setObjectName(QStringLiteral("lblheading"));
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    top->addWidget(heading);

    // Column 0 shows the colour, column 1 the name and column 2, hidden below, holds the id that
    // editing and deleting work with.
    fg = new QTableWidget(0, 3, this);
    fg->setObjectName(QStringLiteral("fg"));
    fg->horizontalHeader()->hide();
    fg->verticalHeader()->hide();
    fg->setColumnWidth(0, 31);
    fg->setColumnWidth(1, 233);
    fg->setColumnWidth(2, 64);
    fg->setColumnHidden(2, true);
    // Names are changed only through the frame, where the rights and colour checks are made.
    fg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fg->setSelectionMode(QAbstractItemView::SingleSelection);
    // Eight types stay in sight while one of them is edited below the list.
    fg->setMinimumHeight(8 * fg->verticalHeader()->defaultSectionSize() + 2 * fg->frameWidth());
    top->addWidget(fg, 1);

    auto* buttons = new QHBoxLayout();
    top->addLayout(buttons);
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Only Save keeps the automatic default, so Enter in the type box does not press one of
        // the other buttons.
        b->setAutoDefault(false);
        return b;
    };
    cmdadd = button("cmdadd", QStringLiteral("&Add"));
    cmdedit = button("cmdedit", QStringLiteral("&Edit"));
    cmddelete = button("cmddelete", QStringLiteral("&Delete"));
    cmdclose = button("cmdclose", QStringLiteral("&Close"));
    for (QPushButton* b : {cmdadd, cmdedit, cmddelete, cmdclose}) buttons->addWidget(b);

    fracolor = new QGroupBox(QStringLiteral("Appointment Type"), this);
    fracolor->setObjectName(QStringLiteral("fracolor"));
    auto* frame = new QGridLayout(fracolor);
    auto* lblType = new QLabel(QStringLiteral("Type"), fracolor);
    txttype = new QLineEdit(fracolor);
    txttype->setObjectName(QStringLiteral("txttype"));
    // The box takes as many characters as the column holds, or 50 when the catalogue cannot be
    // read.
    LimitToColumn(txttype, QStringLiteral("AptCategories"), QStringLiteral("aptcategory"), 50);
    lblType->setBuddy(txttype);
    frame->addWidget(lblType, 0, 0);
    frame->addWidget(txttype, 0, 1, 1, 2);
    frame->addWidget(new QLabel(QStringLiteral("Code"), fracolor), 1, 0);
    lblcode = new QLabel(fracolor);
    lblcode->setObjectName(QStringLiteral("lblcode"));
    lblcode->setMinimumSize(40, 20);
    // Without this the label would not paint the background colour that ShowColour puts in its
    // palette.
    lblcode->setAutoFillBackground(true);
    lblcode->setFrameShape(QFrame::Box);
    frame->addWidget(lblcode, 1, 1);
    PnlPickColor = new QPushButton(QStringLiteral("..."), fracolor);
    PnlPickColor->setObjectName(QStringLiteral("PnlPickColor"));
    PnlPickColor->setAutoDefault(false);
    frame->addWidget(PnlPickColor, 1, 2);
    cmdsave = new QPushButton(QStringLiteral("&Save"), fracolor);
    cmdsave->setObjectName(QStringLiteral("cmdsave"));
    // Stays off until txttype_Change sees some text.
    cmdsave->setEnabled(false);
    cmdcancel = new QPushButton(QStringLiteral("Ca&ncel"), fracolor);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    cmdcancel->setAutoDefault(false);
    frame->addWidget(cmdsave, 2, 1);
    frame->addWidget(cmdcancel, 2, 2);
    top->addWidget(fracolor);
    fracolor->hide();
    // Starts with no colour chosen, so a new type cannot be saved until one is picked.
    ShowColour(std::nullopt);

    connect(cmdadd, &QPushButton::clicked, this, [this] { cmdadd_Click(); });
    connect(cmdedit, &QPushButton::clicked, this, [this] { cmdedit_Click(); });
    connect(cmddelete, &QPushButton::clicked, this, [this] { cmddelete_Click(); });
    connect(cmdclose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdsave, &QPushButton::clicked, this, [this] { cmdsave_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cmdcancel_Click(); });
    connect(PnlPickColor, &QPushButton::clicked, this, [this] { PnlPickColor_Click(); });
    connect(txttype, &QLineEdit::textChanged, this, [this] { txttype_Change(); });
}

// The one place that sets `chosen_`, which keeps the value and the colour on screen in step.
// Without a colour the label shows the ordinary base colour, so ask `chosen_`, not the label,
// whether one was picked.
void frmapttypes::ShowColour(std::optional<std::int32_t> colour) {
    chosen_ = colour;
    QPalette p = lblcode->palette();
    p.setColor(QPalette::Window, colour ? ToQColor(*colour) : palette().color(QPalette::Base));
    lblcode->setPalette(p);
}

void frmapttypes::MakeCurrent(int row) {
    if (fg->rowCount() == 0) return;
    // Brings the row into range: asked for row 5 in a grid of 3 rows, it selects row 2. An empty
    // grid has returned above, as it offers no valid range.
    fg->setCurrentCell(qBound(0, row, fg->rowCount() - 1), 1);
}

// Reads the types in order of name. A failure is reported and remembered in `loadFailed_`.
void frmapttypes::loadtypes() {
    try {
        vl::db::Recordset rs = MainDb().Query(QStringLiteral(
            "SELECT aptcategoryid, aptcategory, aptcategorycolor FROM AptCategories ORDER BY lower(aptcategory), aptcategoryid"));
        // Cleared only after the query has succeeded, so a query that fails leaves the earlier
        // rows on screen.
        fg->setRowCount(0);
        for (; !rs.Eof(); rs.MoveNext()) {
            const int row = fg->rowCount();
            fg->setRowCount(row + 1);
            auto* swatch = new QTableWidgetItem();
            const auto colour = static_cast<std::int32_t>(rs.Int(QStringLiteral("aptcategorycolor")));
            swatch->setBackground(ToQColor(colour));
            // The exact number is kept beside the painted background; editing and deleting take
            // the colour from here.
            swatch->setData(Qt::UserRole, colour);
            fg->setItem(row, 0, swatch);
            fg->setItem(row, 1, new QTableWidgetItem(rs.Text(QStringLiteral("aptcategory"))));
            fg->setItem(row, 2, new QTableWidgetItem(rs.Text(QStringLiteral("aptcategoryid"))));
        }
    } catch (const vl::db::DbError& e) {
        loadFailed_ = true;
        MsgBox(QStringLiteral("Unable to load Type list. ") + e.Description(), vbExclamation, QStringLiteral("Error"));
        return;
    }
    MakeCurrent(0);
}

// Answers true when the type must not be deleted, and has then already told the user why, so
// callers just return. A failed read also counts as used, because deleting without knowing could
// leave appointments without their type.
bool frmapttypes::IsTypeBeingUsed(std::int32_t colour) {
    try {
        const bool used = MainDb()
                              .Query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM appointments WHERE appointment_type = ?) AS used"),
                                     {colour})
                              .Switch(QStringLiteral("used"));
        if (!used) return false;
    } catch (const vl::db::DbError& e) {
        MsgBox(QStringLiteral("Error reading appointments table. ") + e.Description(), vbExclamation,
               QStringLiteral("Error"));
        return true;
    }
    MsgBox(QStringLiteral("Unable to delete. This type and color is being used for existing appointments."),
           vbExclamation, QStringLiteral("Veltrane"));
    return true;
}

// True switches the four buttons on, false switches them off. They are off while the frame is
// open, so no second edit, delete or close can start in the middle of an entry.
void frmapttypes::disablebuttons(bool enabled) {
    for (QPushButton* b : {cmdadd, cmdedit, cmddelete, cmdclose}) b->setEnabled(enabled);
}

void frmapttypes::cmdadd_Click() {
    if (!HasSchedulerRight(SchedulerRight::Write)) {
        NoPermission();
        return;
    }
    if (loadFailed_) return;
    fracolor->show();
    // 1 makes Save insert a new type, 2 makes it update the one being edited. The box and the
    // colour are already empty, since cmdcancel_Click clears them whenever the frame closes.
    mode_ = 1;
    disablebuttons(false);
    txttype->setFocus();
}

void frmapttypes::cmdedit_Click() {
    if (!HasSchedulerRight(SchedulerRight::Write)) {
        NoPermission();
        return;
    }
    const int row = fg->currentRow();
    if (loadFailed_ || row < 0 || row >= fg->rowCount()) return;
    fracolor->show();
    disablebuttons(false);
    mode_ = 2;
    // What Save writes is fixed here: a click on another row meanwhile changes nothing.
    editRow_ = row;
    // The id finds the record again at Save, whatever its name or colour has become by then.
    editKey_ = fg->item(row, 2)->text().toInt();
    // The colour before the edit: SaveEdit uses it to find the appointments to move, and
    // cmdsave_Click to see whether a warning is due.
    editColour_ = fg->item(row, 0)->data(Qt::UserRole).toInt();
    // Setting the text fires txttype_Change, which turns Save on for a type that has a name.
    txttype->setText(fg->item(row, 1)->text());
    // Shown as stored, without ShiftTypeColor. Shifting it here could make an edit of the name
    // alone look like a change of colour.
    ShowColour(editColour_);
    txttype->setFocus();
}

void frmapttypes::PnlPickColor_Click() {
    QColor colour = chosen_ ? ToQColor(*chosen_) : QColor();
    // Cancelling the dialog leaves the earlier choice in place.
    if (!ChooseColor(&colour, QStringLiteral("Select Color"))) return;
    // What is shown and saved is the shifted colour: pure blue, 16711680, becomes 16711682.
    ShowColour(ShiftTypeColor(FromQColor(colour)));
}

// Runs for typed text and for setText and clear alike. It looks at the name only; a missing colour
// is caught in cmdsave_Click.
void frmapttypes::txttype_Change() {
    cmdsave->setEnabled(!txttype->text().isEmpty());
}

// Gives the name of a type other than `exceptKey` that has this colour, or nothing when the colour
// is free. Database errors go through to the caller, which calls this inside its transaction and
// turns them into a Failed outcome.
std::optional<QString> frmapttypes::ColourOwner(std::int32_t colour, std::int32_t exceptKey) {
    vl::db::Recordset rs = MainDb().Query(
        QStringLiteral("SELECT aptcategory FROM AptCategories WHERE aptcategorycolor = ? AND aptcategoryid <> ? "
                       "ORDER BY aptcategoryid LIMIT 1"),
        {colour, exceptKey});
    if (rs.Eof()) return std::nullopt;
    return rs.Text(QStringLiteral("aptcategory"));
}

namespace {

// Called after the transaction's block has been left, so nothing is held open while a message box
// waits for an answer. A successful save stays silent.
void TellOutcome(const SaveOutcome& o) {
    switch (o.kind) {
    case SaveOutcome::ColourTaken:
        MsgBox(QStringLiteral("This color is already used by the appointment type \"%1\". Choose another color.")
                   .arg(o.detail),
               vbExclamation, QStringLiteral("Veltrane"));
        break;
    case SaveOutcome::Vanished:
        MsgBox(QStringLiteral("Error updating. Another user may have deleted this appointment type."), vbExclamation,
               QStringLiteral("Database Error"));
        break;
    case SaveOutcome::Failed:
        MsgBox(QStringLiteral("Error updating. ") + o.detail, vbExclamation, QStringLiteral("Database Error"));
        break;
    case SaveOutcome::Saved: break;
    }
}

}  // namespace

// Returns true only when the type was written; otherwise the user has been told and the input is
// still in the frame.
bool frmapttypes::SaveNew(const QString& name, std::int32_t colour) {
    SaveOutcome outcome;
    try {
        vl::db::Transaction tx(MainDb());
        // A new type has no id to leave out, hence -1. The check shares the transaction with the
        // insert that relies on it.
        if (auto owner = ColourOwner(colour, -1)) {
            outcome = {SaveOutcome::ColourTaken, *owner};
        } else {
            MainDb().Execute(QStringLiteral("INSERT INTO AptCategories (aptcategory, aptcategorycolor) VALUES (?, ?)"),
                             {name, colour});
            tx.Commit();
        }
    } catch (const vl::db::DbError& e) {
        outcome = {SaveOutcome::Failed, e.Description()};
    }
    TellOutcome(outcome);
    return outcome.kind == SaveOutcome::Saved;
}

// Saves the name and, if it changed, the colour of the type remembered by cmdedit_Click. Returns
// true only after the commit.
bool frmapttypes::SaveEdit(const QString& name, std::int32_t colour) {
    SaveOutcome outcome;
    try {
        vl::db::Transaction tx(MainDb());
        // The type's own record is left out, so keeping its colour is no conflict. The check must
        // come before the updates: if two types shared a colour, their appointments could no
        // longer be told apart, and a later recolour would move both.
        if (auto owner = ColourOwner(colour, editKey_)) {
            outcome = {SaveOutcome::ColourTaken, *owner};
        } else {
            // When only the name changes, the appointments are not touched.
            if (colour != editColour_) {
                // The type's entries and its blocks go with the colour, all or nothing.
                MainDb().Execute(QStringLiteral("UPDATE appointments SET ncolor = ? WHERE appttype = 4 AND ncolor = ?"),
                                 {colour, editColour_});
                MainDb().Execute(QStringLiteral("UPDATE appointments SET appointment_type = ? WHERE appointment_type = ?"),
                                 {colour, editColour_});
            }
            const long long changed = MainDb().Execute(
                QStringLiteral("UPDATE AptCategories SET aptcategory = ?, aptcategorycolor = ? WHERE aptcategoryid = ?"),
                {name, colour, editKey_});
            // No record with this id is left. The block ends without Commit, because the
            // appointments must not take a colour whose type does not exist.
            if (changed == 0)
                outcome = {SaveOutcome::Vanished, QString()};
            else
                tx.Commit();
        }
    } catch (const vl::db::DbError& e) {
        outcome = {SaveOutcome::Failed, e.Description()};
    }
    TellOutcome(outcome);
    return outcome.kind == SaveOutcome::Saved;
}

void frmapttypes::cmdsave_Click() {
    // Asked again at Save, and not only when the frame was opened.
    if (!HasSchedulerRight(SchedulerRight::Write)) {
        NoPermission();
        return;
    }
    const QString name = txttype->text();
    if (name.isEmpty()) return;
    if (!chosen_) {
        MsgBox(QStringLiteral("Assign a color code for this appointment type."), vbOKOnly);
        return;
    }
    const std::int32_t colour = *chosen_;
    if (mode_ == 1) {
        // A failed save keeps the frame open with the input.
        if (!SaveNew(name, colour)) return;
        loadtypes();
        MakeCurrent(0);
    } else if (mode_ == 2) {
        // Only a change of colour reaches existing appointments, so only that is confirmed. Any
        // answer but Yes drops the whole edit, a new name included, and closes the frame.
        if (colour != editColour_ &&
            MsgBox(QStringLiteral("You are changing the color of an existing Appointment Type. The color will be changed "
                                  "for all previous appointments. Continue?"),
                   vbYesNo, QStringLiteral("Veltrane")) != vbYes) {
            cmdcancel_Click();
            return;
        }
        if (!SaveEdit(name, colour)) return;
        loadtypes();
        // Returns to the place of the edited row; MakeCurrent keeps it in range if the reload
        // brought fewer rows.
        MakeCurrent(editRow_);
    }
    cmdcancel_Click();
}

// Closes the frame and resets it for the next use; cmdsave_Click ends here too after a successful
// save.
void frmapttypes::cmdcancel_Click() {
    fracolor->hide();
    ShowColour(std::nullopt);
    txttype->clear();
    // All four buttons come on first, then the lines below switch off those that a failed load or
    // an empty list rules out. The other way round, this call would undo them.
    disablebuttons(true);
    if (loadFailed_) {
        cmdadd->setEnabled(false);
        cmdedit->setEnabled(false);
        cmddelete->setEnabled(false);
    } else if (fg->rowCount() == 0) {
        cmddelete->setEnabled(false);
    }
    fg->setFocus();
    // With no current row, currentRow is -1 and the first row is taken.
    if (fg->rowCount() > 0) fg->setCurrentCell(qMax(0, fg->currentRow()), 1);
}

void frmapttypes::cmddelete_Click() {
    if (!HasSchedulerRight(SchedulerRight::Delete)) {
        NoPermission();
        return;
    }
    const int row = fg->currentRow();
    if (loadFailed_ || row < 0 || row >= fg->rowCount()) return;
    // Appointments are looked up by colour and the type itself by id, so both are read from the
    // row before anything is asked.
    const std::int32_t colour = fg->item(row, 0)->data(Qt::UserRole).toInt();
    const std::int32_t key = fg->item(row, 2)->text().toInt();
    // Comes before the question, so the user is not asked to confirm a deletion that cannot
    // happen.
    if (IsTypeBeingUsed(colour)) return;
    if (MsgBox(QStringLiteral("Are you sure you want to delete this appointment type?"), vbYesNo,
               QStringLiteral("Delete")) != vbYes)
        return;
    try {
        // An entry booked with the colour since the check keeps the type.
        const long long deleted = MainDb().Execute(
            QStringLiteral("DELETE FROM AptCategories WHERE aptcategoryid = ? AND NOT EXISTS "
                           "(SELECT 1 FROM appointments WHERE appointment_type = ?)"),
            {key, colour});
        // Nothing deleted has two causes. If the type came into use meanwhile, IsTypeBeingUsed
        // tells the user and the list stays; if somebody else had already deleted it, the reload
        // below takes it off the list.
        if (deleted == 0 && IsTypeBeingUsed(colour)) return;
    } catch (const vl::db::DbError& e) {
        MsgBox(QStringLiteral("Error deleting. ") + e.Description(), vbExclamation, QStringLiteral("Database Error"));
        return;
    }
    loadtypes();
    if (fg->rowCount() > 0) {
        MakeCurrent(0);
        cmddelete->setEnabled(true);
    } else {
        cmddelete->setEnabled(false);
    }
}

// Close and the other ways of ending the dialog meet here; the main window is raised after the
// dialog has closed.
void frmapttypes::done(int result) {
    QDialog::done(result);
    BringMainWindowForward();
}

void frmapttypes::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Acts only when the window becomes active, not when it loses activation, and only if sizing
    // is allowed in the application's state.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && State().AllowSizing)
        vl::controls::EnableFormResize(this);
}

}  // namespace vl::lists
