// The editor's patient panel: the patient box and its type-ahead look-up, the patient list and
// search, a new patient taken into the panel, the patient's alerts and the e-mail confirmation box.
#include "editor/frmnore.h"

#include "core/appthelpers.h"
#include "core/dezazida.h"
#include "core/lookups.h"
#include "editor/EditorBoxes.h"
#include "editor/frmnewpat.h"
#include "editor/frmspatnt.h"
#include "editor/patients.h"
#include "platform/controls/ctList.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace vl::editor {

using vl::db::DbError;
using namespace vl::ui;

// The item at position 3 of the status list brings up the check-in alert, provided a patient is
// chosen.
void frmnore::cbostatus_LostFocus() {
    if (cbostatus->currentIndex() == 3 && !txtpatients->Tag().isEmpty())
        vl::core::ShowPatientAlert(QLatin1String(vl::core::kAlertCheckIn), txtpatients->Tag());
}

// ---------------------------------------------------------------------------------------
// The patient

void frmnore::ClearPatientFields() {
    // The name box keeps its text; it is the empty tag that means no patient is chosen, and the
    // save and the alerts go by the tag. The service goes too, because it may have come from the
    // patient's default.
    for (QLabel* l : {lblHPhone, lblwphone, lblcphone, lblemail}) l->clear();
    txtaccount->clear();
    cbocpt->setCurrentIndex(-1);
    cbocpt->setEditText(QString());
    txtpatients->SetTag(QString());
}

// The box is cleared first, so a patient with no default service, or one not on the list, does not
// inherit the service of the patient before.
void frmnore::SelectService(const QString& code) {
    cbocpt->setCurrentIndex(-1);
    cbocpt->setEditText(QString());
    if (code.isEmpty()) return;
    // Matched by its beginning, because loadsesstypes puts the name after the code.
    const int i = FindItemStartingWith(cbocpt, code);
    if (i < 0) return;
    cbocpt->setCurrentIndex(i);
    // Chosen with a patient: the typist stays where he types.
    cbocpt_Click(i, false);
}

// The type-ahead, the list and the new-patient dialog all fill the panel through here. The id goes
// into the box's tag, which is saved as patientid. Choosing the default service may also move the
// end time.
void frmnore::ChoosePatient(const QString& text, const QString& id, const QString& acct, const QString& hphone,
                            const QString& wphone, const QString& cphone, const QString& email, const QString& cpt) {
    txtpatients->setText(text);
    txtpatients->SetTag(id);
    txtaccount->setText(acct);
    lblHPhone->setText(hphone);
    lblwphone->setText(wphone);
    lblcphone->setText(cphone);
    lblemail->setText(email);
    SelectService(cpt);
}

// Completes the name as it is typed. The key is passed by reference: it is set to 0 when the box
// has been filled here, so the character is not used twice, and is left as it was when nothing
// matched, so it can be typed normally.
void frmnore::LookupPatient(std::int16_t& keyAscii) {
    // The selected tail is the completion from the previous key, not something the user typed, so
    // the search text stops where the selection starts.
    const int caret = txtpatients->hasSelectedText() ? txtpatients->selectionStart() : txtpatients->cursorPosition();
    if (keyAscii < 32) {
        // Backspace and other control keys begin no name.
        ClearPatientFields();
        return;
    }
    const QString search = txtpatients->text().left(caret) + QChar(static_cast<char16_t>(keyAscii));
    std::vector<PatientRow> rows;
    try {
        rows = QueryPatients(search, true);
        PatientLookupFailed = false;
    } catch (const DbError& e) {
        // Not the same as no such patient: nothing may say the name is not there.
        PatientLookupFailed = true;
        vl::core::ReportDbError(QStringLiteral("Error reading patient list. "), e);
    }
    // Reached both for no match and for a failed query. The details of an earlier match must go,
    // or they would stay beside a different name; PatientLookupFailed tells the two cases apart
    // later.
    if (rows.empty()) {
        ClearPatientFields();
        return;
    }
    const PatientRow& p = rows.front();
    const QString text = PatientText(p);
    ChoosePatient(text, p.id, p.acct, ShownPhone(p.phoneH, PhonePattern()), ShownPhone(p.phoneB, WorkPhonePattern()),
                  ShownPhone(p.otherPhone, PhonePattern()), p.email, p.defaultCpt);
    txtpatients->setText(text);
    // Selects the part that was not typed, so the next key replaces it. With "Ba" in the box and
    // "k" pressed, the search is "Bak"; a match shown as "Baker, Jo" gets its last 6 of 9
    // characters selected.
    txtpatients->setSelection(static_cast<int>(search.size()), static_cast<int>(text.size() - search.size()));
    keyAscii = 0;
}

// Checks the name on leaving the box. The order counts: a failed look-up is ruled out before an
// empty tag is taken to mean that the name is unknown.
void frmnore::txtpatients_LostFocus() {
    if (txtpatients->Locked()) return;
    // The look-up failed (already reported): the typed name stays for another try.
    if (txtpatients->Tag().isEmpty() && PatientLookupFailed) return;
    if (txtpatients->Tag().isEmpty() && !txtpatients->text().isEmpty()) {
        MsgBox(QStringLiteral("Name entered is not in database. Use lookup, try again, or add New Patient."), vbExclamation,
               QStringLiteral("Veltrane"));
        txtpatients->clear();
        ClearPatientFields();
        // Focus goes back to the emptied box so that another name can be entered straight away.
        txtpatients->setFocus();
        return;
    }
    if (!txtpatients->Tag().isEmpty())
        vl::core::ShowPatientAlert(QLatin1String(vl::core::kAlertAppointment), txtpatients->Tag());
}

// The dialog is given this editor and the choice shows up in the name box's tag. Comparing the tag
// before and after keeps a cancelled dialog, or the same patient picked again, from raising the
// alert.
void frmnore::cmdPatientList_Click() {
    const QString before = txtpatients->Tag();
    {
        BusyPointer busy;
        frmspatnt dialog(this);
        // The busy pointer covers building the dialog; it is restored before the dialog starts
        // waiting for the user.
        busy.Restore();
        ShowModal(&dialog);
    }
    if (txtpatients->Tag() != before && !txtpatients->Tag().isEmpty())
        vl::core::ShowPatientAlert(QLatin1String(vl::core::kAlertAppointment), txtpatients->Tag());
}

namespace {

// Puts a patient who was just added into the editor's patient fields.
bool FillFromNewPatient(const QString& id, const std::function<void(const PatientRow&)>& fill) {
    // False stands for three cases: the dialog saved nobody, the new record was not found, or
    // reading it failed, which is reported first.
    if (id.isEmpty()) return false;
    try {
        if (const auto p = ReadPatient(id)) {
            fill(*p);
            return true;
        }
    } catch (const DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error reading patient list. "), e);
    }
    return false;
}

}  // namespace

void frmnore::cmdnewpat_Click() {
    QString added;
    {
        BusyPointer busy;
        frmnewpat dialog(this);
        busy.Restore();
        ShowModal(&dialog);
        // Read while the dialog still exists; it is destroyed at the end of this block.
        added = dialog.SavedPatientId();
    }
    FillFromNewPatient(added, [this](const PatientRow& p) {
        ChoosePatient(PatientText(p), p.id, p.acct, ShownPhone(p.phoneH, PhonePattern()),
                      ShownPhone(p.phoneB, WorkPhonePattern()), ShownPhone(p.otherPhone, PhonePattern()), p.email,
                      p.defaultCpt);
    });
}

// Called by cmdOk_Click for a name not in the database. "Baker, Jo" and "Jo Baker" both give last
// name Baker and first name Jo; without a comma the split is at the first blank, so "Jo van Baker"
// gives "van Baker". A single word is not split, and the dialog opens empty.
void frmnore::AddNewPatient() {
    const QString text = txtpatients->text();
    QString last, first;
    if (const int comma = text.indexOf(QLatin1Char(',')); comma >= 0) {
        last = text.left(comma).trimmed();
        first = text.mid(comma + 1).trimmed();
    } else if (const int blank = text.indexOf(QLatin1Char(' ')); blank >= 0) {
        first = text.left(blank).trimmed();
        last = text.mid(blank + 1).trimmed();
    }
    QString added;
    {
        BusyPointer busy;
        frmnewpat dialog(this);
        if (!last.isEmpty() || !first.isEmpty()) {
            dialog.txtlname->setText(last);
            dialog.txtfname->setText(first);
        }
        busy.Restore();
        ShowModal(&dialog);
        added = dialog.SavedPatientId();
    }
    const bool filled = FillFromNewPatient(added, [this](const PatientRow& p) {
        ChoosePatient(PatientText(p), p.id, p.acct, ShownPhone(p.phoneH, PhonePattern()),
                      ShownPhone(p.phoneB, WorkPhonePattern()), ShownPhone(p.otherPhone, PhonePattern()), p.email,
                      p.defaultCpt);
    });
    // With no new patient in the panel, the list is opened so that an existing one can be picked.
    if (!filled) {
        pnlpatlist->show();
        ctList1->setFocus();
    }
}

void frmnore::cmdfind_Click() { FindNameInList(ctList1, txtfind->text()); }

void frmnore::ctList1_Click() {
    const int row = ctList1->ListIndex();
    if (row < 0) return;
    // The arguments do not follow the column order: column 5 is the default service, 6 the other
    // phone and 7 the e-mail. The id is in the row's tag.
    ChoosePatient(ctList1->CellText(row, 1), ctList1->RowTag(row), ctList1->CellText(row, 2), ctList1->CellText(row, 3),
                  ctList1->CellText(row, 4), ctList1->CellText(row, 6), ctList1->CellText(row, 7),
                  ctList1->CellText(row, 5));
    pnlpatlist->hide();
    vl::core::ShowPatientAlert(QLatin1String(vl::core::kAlertAppointment), txtpatients->Tag());
}

// Ticking the box is accepted once an address is found; otherwise the tick is taken back. Should
// unticking bring a second call, the test at the top ends it.
void frmnore::ckemail_Click() {
    if (txtpatients->Tag().isEmpty() || !ckemail->isChecked()) return;
    const vl::core::Lookup<QString> found = checkForEmailAddress(txtpatients->Tag());
    const QString address = found.value;
    if (!address.isEmpty()) {
        EmailAddressHeld = address;
        return;
    }
    if (found.Failed()) {
        // Reported; no claim that the patient has no address.
        EmailAddressHeld.clear();
        ckemail->setChecked(false);
        return;
    }
    MsgBox(QStringLiteral("No e-mail address entered for this patient."), vbOKOnly);
    EmailAddressHeld.clear();
    ckemail->setChecked(false);
}

}  // namespace vl::editor
