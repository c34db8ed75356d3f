// The new-patient dialog: its fields and provider list, the required-field and duplicate-name
// checks, and the save of the patient with the first episode under a generated id.
#include "editor/frmnewpat.h"

#include "core/auditlog.h"
#include "core/dezazida.h"
#include "core/patientexport.h"
#include "editor/EditorBoxes.h"
#include "editor/editordb.h"
#include "editor/patients.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctMEdit.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace vl::editor {

using vl::controls::ctDEdit;
using vl::core::SchedulerState;
using vl::core::State;
using vl::db::DbError;
using vl::db::Value;
using namespace vl::ui;

namespace {

// The old colour value holds blue first and red last, so C0, FF, FF there becomes FF, FF, C0 here.
constexpr auto kRequiredColor = "#FFFFC0";  // &H00C0FFFF
// Counts inserts, the first included: five tries leave room for four redrawn ids.
constexpr int kIdAttempts = 5;

// The parent owns the box and deletes it. The length limit is enforced while typing, so the save
// does not check it again.
QLineEdit* Line(const char* name, int maxLength, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

void MarkRequired(QWidget* w) { w->setStyleSheet(QStringLiteral("background-color: %1;").arg(QLatin1String(kRequiredColor))); }

// 23505 is PostgreSQL's SQLSTATE for a broken unique constraint. WritePatient draws a new id on
// this error and gives up on others.
bool IsUniqueViolation(const DbError& e) { return e.SqlState() == QLatin1String("23505"); }

}  // namespace

// The window is built first because the settings that follow reach into its fields. The provider
// list and today's date are filled in after the handlers are connected, which is why the button
// and the Changed flag are reset at the very end.
frmnewpat::frmnewpat(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmnewpat"));
    BuildWindow();
    // Loading.
    SchedulerState& s = State();
    vl::controls::ApplyXPStyle(this);
    const QString word = s.WordUsage.isEmpty() ? QStringLiteral("Patient") : s.WordUsage;
    setWindowTitle(word + QStringLiteral(" Information"));
    ckactive->setText(QStringLiteral("Active ") + word + QLatin1Char('?'));
    txthphone->SetInputMask(s.PhoneMask);
    // Without a phone mask the work number gets none either, instead of a mask made of the
    // extension alone.
    txtwphone->SetInputMask(s.PhoneMask.isEmpty() ? QString() : s.PhoneMask + QStringLiteral(" #####"));
    // With a phone mask of ten places, ten must be filled, while the five added for the extension
    // may stay empty or partly filled.
    txtwphone->SetRequiredPlaces(vl::controls::ctMEdit::PlaceCount(s.PhoneMask));  // the extension may be short
    txtdob->SetEntryDateOrder(s.DateOrder);
    txtdic->SetEntryDateOrder(s.DateOrder);
    loadprovlist();
    txtdic->SetDateValue(vl::controls::DateToSerial(vl::ui::Today()));
    cmdOk->setEnabled(false);
    // Must stay last: choosing a provider above already runs the change handler, and an untouched
    // window would otherwise count as edited.
    Changed = false;
}

// A focused field ends its entry as the window is destroyed: its handlers must not run on
// the half-destroyed window.
frmnewpat::~frmnewpat() { vl::controls::DetachChildren(this); }

// Creates the fields, lays them out and then connects them, in that order, so the starting values
// set here do not count as changes.
void frmnewpat::BuildWindow() {
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("Enter Personal Information here"), this));
    auto* form = new QFormLayout;
    txtlname = Line("txtlname", 30, this);
    txtfname = Line("txtfname", 15, this);
    txtmi = Line("txtmi", 1, this);
    txtsal = Line("txtsal", 10, this);
    txtdob = new ctDEdit(ctDEdit::Kind::Date, this);
    txtdob->setObjectName(QStringLiteral("txtdob"));
    lblage = new QLabel(this);
    lblage->setObjectName(QStringLiteral("lblage"));
    cbosex = new QComboBox(this);
    cbosex->setObjectName(QStringLiteral("cbosex"));
    cbosex->addItems({QStringLiteral("Male"), QStringLiteral("Female")});
    // Adding items to an empty combo box selects the first one. Clearing the choice makes the user
    // pick, since IsRequiredFields refuses an index of -1.
    cbosex->setCurrentIndex(-1);
    // The number typed here is stored as acctnbr. The patient's id is a different value, generated
    // at the save.
    txtid = Line("txtid", 20, this);
    txtaddress = Line("txtaddress", 255, this);
    txtcity = Line("txtcity", 20, this);
    txtstate = Line("txtstate", 3, this);
    txtzip = Line("txtzip", 10, this);
    txthphone = new vl::controls::ctMEdit(this);
    txthphone->setObjectName(QStringLiteral("txthphone"));
    txtwphone = new vl::controls::ctMEdit(this);
    txtwphone->setObjectName(QStringLiteral("txtwphone"));
    cboprovider = new QComboBox(this);
    cboprovider->setObjectName(QStringLiteral("cboprovider"));
    txtdic = new ctDEdit(ctDEdit::Kind::Date, this);
    txtdic->setObjectName(QStringLiteral("txtdic"));
    ckactive = new QCheckBox(this);
    ckactive->setObjectName(QStringLiteral("ckactive"));
    // Ticked is stored as archive 0 and unticked as 1.
    ckactive->setChecked(true);
    form->addRow(QStringLiteral("*Last Name"), txtlname);
    form->addRow(QStringLiteral("*First Name"), txtfname);
    form->addRow(QStringLiteral("MI"), txtmi);
    form->addRow(QStringLiteral("Sal."), txtsal);
    form->addRow(QStringLiteral("DOB"), txtdob);
    form->addRow(QStringLiteral("Age"), lblage);
    form->addRow(QStringLiteral("Gender"), cbosex);
    form->addRow(QStringLiteral("Acct/ID #"), txtid);
    form->addRow(QStringLiteral("Address"), txtaddress);
    form->addRow(QStringLiteral("City"), txtcity);
    form->addRow(QStringLiteral("State"), txtstate);
    form->addRow(QStringLiteral("Zip"), txtzip);
    form->addRow(QStringLiteral("Phone (H)"), txthphone);
    form->addRow(QStringLiteral("Phone (W)"), txtwphone);
    form->addRow(QStringLiteral("*Provider"), cboprovider);
    form->addRow(QStringLiteral("Date Initial Contact"), txtdic);
    form->addRow(QString(), ckactive);
    top->addLayout(form);
    top->addWidget(new QLabel(QStringLiteral("* Required fields"), this));
    auto* buttons = new QHBoxLayout;
    cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // Keeps Enter in a field from pressing the button.
    cmdOk->setAutoDefault(false);
    cmdcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    cmdcancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdcancel);
    top->addLayout(buttons);
    for (QWidget* w : {static_cast<QWidget*>(txtlname), static_cast<QWidget*>(txtfname), static_cast<QWidget*>(txtdob),
                       static_cast<QWidget*>(cbosex), static_cast<QWidget*>(cboprovider)})
        MarkRequired(w);

    for (QLineEdit* e : {txtlname, txtfname, txtsal, txtzip}) RefuseSeparators(e);
    for (QLineEdit* e : {txtmi, txtstate}) CapitalLettersOnly(e);

    auto changed = [this] { Changed = true; };
    for (QLineEdit* e : {txtlname, txtfname, txtmi, txtsal, txtaddress, txtcity, txtstate, txtzip})
        connect(e, &QLineEdit::textChanged, this, changed);
    for (vl::controls::ctMEdit* e : {txthphone, txtwphone}) connect(e, &vl::controls::ctMEdit::Change, this, changed);
    for (ctDEdit* d : {txtdob, txtdic}) connect(d, &ctDEdit::Change, this, changed);
    for (QComboBox* c : {cbosex, cboprovider}) connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, changed);
    // clicked comes from the user's action only, so setting the box from code would not mark the
    // window as changed.
    connect(ckactive, &QCheckBox::clicked, this, changed);

    for (QLineEdit* e : {txtlname, txtfname}) connect(e, &QLineEdit::textChanged, this, [this] { RequiredFieldGate(); });
    for (QComboBox* c : {cbosex, cboprovider})
        connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { RequiredFieldGate(); });
    // Runs during typing, so it only shows or blanks the age and leaves the entry alone. Clearing
    // an unusable date waits for txtdob_Done.
    connect(txtdob, &ctDEdit::Change, this, [this] {
        const QDate dob = vl::controls::SerialToDate(txtdob->DateValue());
        const QDate today = vl::ui::Today();
        lblage->setText(dob.isValid() && dob < today ? QString::number(CalcAge(dob, today)) : QString());
        RequiredFieldGate();
    });
    // The end of an entry is signalled by the line edit inside the date box, on Enter or loss of
    // focus, so the handler is attached to that child if it is found.
    if (auto* inner = txtdob->findChild<QLineEdit*>())
        connect(inner, &QLineEdit::editingFinished, this, [this] { txtdob_Done(); });

    for (ctDEdit* d : {txtdob, txtdic}) {
        // Direction 0 adds a day and any other value takes one off. A box holding no date yet is
        // left alone, as there is nothing to step from.
        connect(d, &ctDEdit::Spin, this, [d](int direction) {
            const int v = d->DateValue();
            if (v < vl::controls::kFirstDateSerial) return;
            d->SetDateValue(direction == 0 ? v + 1 : v - 1);
        });
        // The text is selected after the reset so that the next entry replaces it.
        connect(d, &ctDEdit::InvalidEntry, this, [d](int) {
            d->SetValue(1);
            d->SelectText();
            QApplication::beep();
        });
    }
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cmdcancel_Click(); });
    NoAutoDefaultButtons(this);
}

void frmnewpat::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (State().AllowSizing) vl::controls::EnableFormResize(this);
}

// The combo box and lstproviders run in parallel: entry i of one belongs to entry i of the other.
// The save finds the provider id by the chosen index, so both must be filled together and the
// combo box must not be sorted afterwards.
void frmnewpat::loadprovlist() {
    SchedulerState& s = State();
    int remembered = -1;
    try {
        vl::db::Recordset rs =
            EditorQuery(QStringLiteral("SELECT * From provider_info Where archive = 0 Order by lower(prov_lastname), id"));
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString id = rs.Text(QStringLiteral("id"));
            cboprovider->addItem(rs.Text(QStringLiteral("prov_lastname")));
            lstproviders << id;
            // For an access type below 2, the user's own provider record is remembered as the
            // default. The id has just been appended, so its index is the size less one: a match
            // on the second row gives 2 - 1 = 1.
            if (s.UserAccessType < 2 && remembered < 0 && id.compare(s.UserId, Qt::CaseInsensitive) == 0)
                remembered = static_cast<int>(lstproviders.size()) - 1;
        }
    } catch (const DbError& e) {
        // Rows read before the failure stay in the list, but none is chosen.
        vl::core::ReportDbError(QStringLiteral("Error loading provider list. "), e);
        cboprovider->setCurrentIndex(-1);
        return;
    }
    // A single provider is chosen whoever the user is. Otherwise the remembered one is taken, or
    // none when it is still -1, and OK then waits for a choice.
    if (cboprovider->count() == 1)
        cboprovider->setCurrentIndex(0);
    else
        cboprovider->setCurrentIndex(remembered);
}

// The birth date must be a valid one before today, so today itself is refused. Its serial must
// also exceed 100, which keeps out the small value an emptied box is set to.
bool frmnewpat::IsRequiredFields() const {
    const QDate dob = vl::controls::SerialToDate(txtdob->DateValue());
    return !txtlname->text().isEmpty() && !txtfname->text().isEmpty() && cbosex->currentIndex() >= 0 &&
           cboprovider->currentIndex() >= 0 && txtdob->DateValue() > 100 && dob.isValid() && dob < vl::ui::Today();
}

void frmnewpat::RequiredFieldGate() { cmdOk->setEnabled(IsRequiredFields()); }

// Runs when the entry is finished, since a date still being typed may be invalid for a moment. A
// date that is not in the past is reset and its age cleared, and the gate then disables OK.
void frmnewpat::txtdob_Done() {
    const QDate dob = vl::controls::SerialToDate(txtdob->DateValue());
    if (!dob.isValid() || dob >= vl::ui::Today()) {
        txtdob->SetValue(1);
        lblage->clear();
    } else {
        lblage->setText(QString::number(CalcAge(dob, vl::ui::Today())));
    }
    RequiredFieldGate();
}

// Full years from birth to today; 0 for an invalid date or a birth after today.
int frmnewpat::CalcAge(const QDate& birth, const QDate& today) {
    if (!birth.isValid() || !today.isValid() || birth > today) return 0;
    // Starts from the difference of the years and takes one off before the birthday. Born 15 June
    // 1990: on 14 June 2024 it is 34 - 1 = 33, a day later 34. Born 29 February 2004: on 28
    // February 2023 it is 18, on 1 March 19.
    int years = today.year() - birth.year();
    // The birthday of this year: 29 February counts as reached on 1 March in other years.
    const bool beforeBirthday = today.month() < birth.month() ||
                                (today.month() == birth.month() && today.day() < birth.day());
    if (beforeBirthday) --years;
    return std::max(0, years);
}

// Compares both names without regard to case. A match leads to a question, not a refusal. False
// also stands for a query that failed, so the save then goes on without asking.
bool frmnewpat::dupname(const QString& lastName, const QString& firstName) {
    try {
        return EditorQuery(QStringLiteral("SELECT 1 FROM patient_info WHERE lower(last_name) = lower(?) "
                                          "AND lower(first_name) = lower(?) LIMIT 1"),
                           {lastName, firstName})
                   .RecordCount() > 0;
    } catch (const DbError&) {
        return false;
    }
}

// Reads the ids that start with the prefix once, then draws random numbers until one is free. The
// id is not reserved: another workstation can take it before the insert, which WritePatient
// handles. The result is empty for another table, a reversed range, a failed query or 200 draws
// that were all in use.
QString frmnewpat::GenerateUniqueID(const QString& table, qint64 lowest, qint64 highest, const QString& prefix,
                                    const QSet<QString>& taken) {
    // Only the patient table has generated ids.
    if (table.compare(QLatin1String("patient_info"), Qt::CaseInsensitive) != 0 || lowest > highest) return QString();
    QSet<QString> used;
    // Everything in this set is in lower case, as are the ids from the query and the candidate
    // when tested, so ids differing only in case count as the same.
    for (const QString& t : taken) used.insert(t.toLower());
    try {
        vl::db::Recordset rs = EditorQuery(
            QStringLiteral("SELECT lower(id) AS id FROM patient_info WHERE lower(id) LIKE lower(?) ESCAPE '\\'"),
            {LikePrefix(prefix)});
        for (; !rs.Eof(); rs.MoveNext()) used.insert(rs.Text(QStringLiteral("id")));
    } catch (const DbError&) {
        return QString();
    }
    QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch() ^ QRandomGenerator::system()->generate()));
    for (int attempt = 0; attempt < 200; ++attempt) {
        // bounded leaves out its upper limit, so the 1 makes highest reachable. For 10000 to
        // 99999999 it draws from 0 to 99989999, and a draw of 0 gives 10000.
        const qint64 n = lowest + static_cast<qint64>(random.bounded(static_cast<quint64>(highest - lowest + 1)));
        const QString candidate = prefix + QString::number(n);
        if (!used.contains(candidate.toLower())) return candidate;
    }
    return QString();
}

// Reports through StayOpen, which the callers read straight afterwards: true means the window must
// remain with its entries, false that the patient is stored. The checks come first, then the
// patient's rows, and last the audit entry and the export.
void frmnewpat::savenewpatient() {
    // A half-typed number is refused before anything is looked up or written.
    if (vl::controls::RefuseIncompleteBox({txthphone, txtwphone})) {
        StayOpen = true;
        return;
    }
    BusyPointer busy;
    const QString last = txtlname->text();
    const QString first = txtfname->text();
    if (dupname(last.toUpper(), first.toUpper())) {
        // The normal pointer is brought back before the message, since the user has to answer it.
        busy.Restore();
        if (MsgBox(last + QStringLiteral(", ") + first + QStringLiteral(" is already in the database. Continue?"), vbYesNo,
                   QStringLiteral("Duplicate Name")) != vbYes) {
            Changed = false;
            StayOpen = true;
            return;
        }
    }
    // First name's initial, then last name's: J and S give ids such as JS48213.
    const QString prefix = first.left(1) + last.left(1);
    const QString id = GenerateUniqueID(QStringLiteral("patient_info"), 10000, 99999999, prefix);
    if (id.isEmpty()) {
        busy.Restore();
        MsgBox(QStringLiteral("Error generating ID. Try again."), vbExclamation, QStringLiteral("Error"));
        StayOpen = true;
        return;
    }
    // WritePatient has already shown its own message on failure, so nothing more is said here.
    if (!WritePatient(id)) {
        StayOpen = true;
        return;
    }
    // Uses savedId_ and not id, because WritePatient may have had to draw another one.
    vl::core::WriteAuditLog(State().UserId, QStringLiteral("Patient"), QStringLiteral("New Patient"), savedId_,
                            QStringLiteral("Added new patient - ") + last + QStringLiteral(", ") + first);
    // The patient's own rows are committed: the practice-management copy cannot undo them.
    vl::core::NewPatientFields f;
    f.patientId = savedId_;
    f.lastName = last;
    f.firstName = first;
    f.middleInitial = txtmi->text();
    f.salutation = txtsal->text();
    f.birthDate = vl::controls::SerialToDate(txtdob->DateValue());
    f.firstContact = vl::controls::SerialToDate(txtdic->DateValue());
    f.address = txtaddress->text();
    f.city = txtcity->text();
    f.state = txtstate->text();
    f.zip = txtzip->text();
    f.sexIndex = cbosex->currentIndex();
    f.homePhone = txthphone->Text();
    f.workPhone = txtwphone->Text();
    // The index is checked against the list before use, so no choice gives an empty provider id.
    f.providerId = cboprovider->currentIndex() >= 0 && cboprovider->currentIndex() < lstproviders.size()
                       ? lstproviders.at(cboprovider->currentIndex())
                       : QString();
    vl::core::ExportNewPatient(f);
    // Cleared because done() follows and would otherwise ask whether to save what has just been
    // saved.
    Changed = false;
    StayOpen = false;
}

// Writes the patient and the first episode in one transaction, committed after both, so a patient
// is not stored without an episode. savedId_ is set only after the commit; a failure is shown here
// and answered with false.
bool frmnewpat::WritePatient(const QString& firstId) {
    const QString providerId = cboprovider->currentIndex() >= 0 && cboprovider->currentIndex() < lstproviders.size()
                                   ? lstproviders.at(cboprovider->currentIndex())
                                   : QString();
    const QDate dob = vl::controls::SerialToDate(txtdob->DateValue());
    // The first contact is optional: a serial of 100 or less is stored as null.
    const Value contact = txtdic->DateValue() > 100 ? Value(vl::controls::SerialToDate(txtdic->DateValue())) : Value();
    const QString prefix = txtfname->text().left(1) + txtlname->text().left(1);
    QString id = firstId;
    QSet<QString> taken;
    try {
        // EditorExecute also sends on MainDb(), so the transaction and its savepoints must be
        // opened on that same connection.
        vl::db::Connection& db = vl::core::MainDb();
        vl::db::Transaction tx(db);
        for (int attempt = 1;; ++attempt) {
            // PostgreSQL refuses further statements in a transaction after one has failed. The
            // savepoint lets a refused id be undone without giving up the whole transaction.
            db.Savepoint(QStringLiteral("new_patient_id"));
            try {
                EditorExecute(QStringLiteral(
                    "INSERT INTO patient_info (id, incident_nbr, total_episodes, last_name, first_name, middle_init, "
                    "salutation, birth_date, acctnbr, address, city, state, zipcode, telephone_h, telephone_b, sex, "
                    "provider_id, archive) VALUES (?, 1, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, txtlname->text(), txtfname->text(), txtmi->text(), txtsal->text(), dob, txtid->text(),
                     txtaddress->text(), txtcity->text(), txtstate->text(), txtzip->text(), txthphone->Text(),
                     txtwphone->Text(), cbosex->currentIndex(), providerId, ckactive->isChecked() ? 0 : 1});
                db.ReleaseSavepoint(QStringLiteral("new_patient_id"));
                break;
            } catch (const DbError& e) {
                // Another workstation took the same id since it was drawn: draw again.
                if (!IsUniqueViolation(e) || attempt >= kIdAttempts) throw;
                // Has to come before the new draw, whose SELECT would fail in the aborted
                // transaction.
                db.RollbackToSavepoint(QStringLiteral("new_patient_id"));
                // Rules the refused id out of the next draw even if the query there does not
                // return it.
                taken.insert(id);
                id = GenerateUniqueID(QStringLiteral("patient_info"), 10000, 99999999, prefix, taken);
                // Throws the unique violation again, so the outer handler reports it to the user.
                if (id.isEmpty()) throw;
            }
        }
        // The episode number 1 matches the incident_nbr and total_episodes written with the
        // patient.
        EditorExecute(QStringLiteral("INSERT INTO incident_hx (patient_id, incident_nbr, provider_id, init_contact_date) "
                                     "VALUES (?, 1, ?, ?)"),
                      {id, providerId, contact});
        tx.Commit();
    } catch (const DbError& e) {
        // Shows the SQLSTATE, or the error's own number when there is none.
        const QString number = e.SqlState().isEmpty() ? QString::number(e.Number()) : e.SqlState();
        MsgBox(QStringLiteral("Unable to save. ") + e.Description() + QStringLiteral("(") + number + QStringLiteral(")"),
               vbCritical, QStringLiteral("Error"));
        return false;
    }
    savedId_ = id;
    return true;
}

// A successful save leaves Changed false, so done() closes without a question. After a failed one
// the window stays as it is.
void frmnewpat::cmdOk_Click() {
    if (Changed) {
        savenewpatient();
        if (StayOpen) return;
    }
    done(QDialog::Accepted);
}

void frmnewpat::cmdcancel_Click() { done(QDialog::Rejected); }

// OK, Cancel, Escape and the window's close box all end here, so the question about unsaved
// changes is asked in one place. It appears only if OK is enabled, because an entry lacking
// required fields could not be saved.
void frmnewpat::done(int result) {
    // A close event arriving while QDialog::done runs comes back here through closeEvent. The flag
    // passes that inner call straight to the base class, so the user is not asked twice.
    if (closing_) {
        QDialog::done(result);
        return;
    }
    if (Changed && cmdOk->isEnabled()) {
        if (MsgBox(QStringLiteral("Changes made. Do you want to save?"), vbYesNo, QStringLiteral("Save Changes")) == vbYes) {
            savenewpatient();
            // A save that failed keeps what was typed.
            if (StayOpen) return;
        }
    }
    closing_ = true;
    QDialog::done(result);
    closing_ = false;
}

// The event is ignored because done() does the closing: it can ask about changes first and keep
// the window open if the save fails.
void frmnewpat::closeEvent(QCloseEvent* event) {
    event->ignore();
    done(QDialog::Rejected);
}

}  // namespace vl::editor
