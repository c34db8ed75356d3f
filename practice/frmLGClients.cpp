// The client picker of a new Ledgora appointment: the list of paired or active clients, the
// type-ahead find box, and the hand-over of the chosen client to the calendar window.
#include "practice/frmLGClients.h"

#include "core/dezazida.h"
#include "platform/controls/ctList.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/MsgBox.h"
#include "practice/frmLGAppts.h"
#include "practice/lgdata.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::practice {

using vl::core::State;
using vl::db::DbError;
using vl::ui::MsgBox;

// Lets the user choose a client and writes the choice into the calendar window that opened the
// dialog. SelectedProvId must be set before Load, which first resolves the paired provider and
// then fills the list, because a limited user's list depends on that pairing. Each row carries the
// Ledgora client id as its row data, and cmdOk_Click hands this id over together with the shown
// name. Key releases in the find box reach txtfind_KeyUp through the event filter and move the
// selection.
frmLGClients::frmLGClients(frmLGAppts& calendar, QWidget* parent) : QDialog(parent), cal_(calendar) {
    setObjectName(QStringLiteral("frmLGClients"));
    setWindowTitle(QStringLiteral("Select Client"));
    auto* layout = new QVBoxLayout(this);
    lblProvider = new QLabel(QStringLiteral("Provider:"), this);
    lblProvider->setObjectName(QStringLiteral("lblProvider"));
    layout->addWidget(lblProvider);
    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("Find"), this));
    txtfind = new QLineEdit(this);
    txtfind->setObjectName(QStringLiteral("txtfind"));
    // The line edit handles its own keys, so the dialog sees their release only through this
    // filter.
    txtfind->installEventFilter(this);
    find->addWidget(txtfind, 1);
    layout->addLayout(find);
    List1 = new vl::controls::ctList(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->AddColumn(QString(), 260);
    layout->addWidget(List1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOk = new QPushButton(QStringLiteral("Select"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in the find box would
    // then press one of them.
    cmdOk->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(List1, &vl::controls::ctList::DblClick, this, [this] {
        // A double click with no current row is ignored.
        if (List1->ListIndex() >= 0) cmdOk_Click();
    });
    resize(340, 420);
}

// The missing pairing is reported to every user, but it empties the list only for a limited one.
void frmLGClients::Load() {
    PairedProviderId = GetVLProviderID();
    if (PairedProviderId.isEmpty())
        MsgBox(QStringLiteral("There is no matching provider in Veltrane."), vl::ui::vbExclamation, QStringLiteral("Veltrane"));
    LoadClients();
}

// Translates the Ledgora provider id into the Veltrane one. An empty result stands for no linked
// database, no pairing or a failed query alike.
QString frmLGClients::GetVLProviderID() {
    // Only pairings of the linked Ledgora database count.
    if (State().LGDatabaseId.isEmpty()) return QString();
    try {
        // The sort with LIMIT 1 makes the choice repeatable when a provider has several pairings.
        vl::db::Recordset rs = vl::core::MainDb().Query(
            QStringLiteral("SELECT VLDataValue FROM ZAZudiRazez WHERE LGDataList = 1 AND LGDatabase = ? "
                           "AND LGDataValue = ? AND VLDataValue IS NOT NULL ORDER BY VLDataValue LIMIT 1"),
            {State().LGDatabaseId, SelectedProvId});
        return rs.RecordCount() == 0 ? QString() : rs.Text("VLDataValue");
    } catch (const DbError&) {
        // The error is not shown by itself; Load then reports that there is no matching provider.
        return QString();
    }
}

// Fills the list from one of two databases, depending on the user's access type. Both ways store a
// Ledgora client id in the row, so cmdOk_Click need not know which one was used.
void frmLGClients::LoadClients() {
    List1->ClearRows();
    // The row is created empty and the name set as a cell, so a separator inside a name cannot
    // split it.
    auto add = [this](const QString& name, std::int32_t id) {
        const int row = List1->AddItem(QString());
        List1->SetCellText(row, 1, name);
        List1->SetRowData(row, id);
    };
    try {
        // Any type but 0 gets all active clients straight from Ledgora, whether or not a provider
        // is paired.
        if (State().UserAccessType != 0) {
            auto lg = OpenLG();
            // The id as last sort key keeps clients of the same name in a fixed order.
            vl::db::Recordset rs = lg->Query(
                QStringLiteral("SELECT ClntId, ClntLastName, ClntFirstName FROM Clients WHERE ClntActiveInd = 1 "
                               "ORDER BY lower(ClntLastName), lower(ClntFirstName), ClntId"));
            for (; !rs.Eof(); rs.MoveNext())
                add(LastFirst(rs.Text("ClntLastName"), rs.Text("ClntFirstName")), static_cast<std::int32_t>(rs.Int("ClntId")));
            return;
        }
        // A user limited to the provider's patients without a paired provider sees no one.
        if (PairedProviderId.isEmpty()) return;
        // The names as the Ledgora list above shows them: a Null part is empty, never the whole name.
        vl::db::Recordset rs = vl::core::MainDb().Query(
            QStringLiteral("SELECT last_name, first_name, LGDataValue FROM (SELECT DISTINCT p.last_name, p.first_name, "
                           "z.LGDataValue FROM patient_info p JOIN ZAZudiRazez z ON lower(z.VLDataValue) = lower(p.id) "
                           "WHERE p.archive = 0 AND z.LGDataList = 4 AND z.LGDatabase = ? AND z.LGDataValue IS NOT NULL "
                           "AND (lower(p.provider_id) = lower(?) OR EXISTS (SELECT 1 FROM PatientAccess a "
                           "     WHERE lower(a.patientid) = lower(p.id) AND lower(a.providerid) = lower(?)))) c "
                           "ORDER BY lower(last_name), lower(first_name), LGDataValue"),
            {State().LGDatabaseId, PairedProviderId, PairedProviderId});
        // These are Veltrane patients who belong to the paired provider or are opened to them
        // through PatientAccess. EXISTS and DISTINCT keep a patient from appearing twice for the
        // same Ledgora id.
        for (; !rs.Eof(); rs.MoveNext())
            add(LastFirst(rs.Text("last_name"), rs.Text("first_name")), static_cast<std::int32_t>(rs.Int("LGDataValue")));
    } catch (const DbError& e) {
        MsgBox(QStringLiteral("Error loading Ledgora clients. ") + e.Description(), vl::ui::vbExclamation,
               QStringLiteral("Error"));
    }
}

// Without a selected row the dialog simply stays open.
void frmLGClients::cmdOk_Click() {
    const int row = List1->ListIndex();
    if (row < 0) return;
    // The calendar's fields are set before accept closes the dialog, so they are ready when the
    // caller continues.
    cal_.SelectedClientId = List1->RowData(row);
    cal_.SelectedClientName = List1->CellText(row, 1);
    accept();
}

// Id 0 with an empty name wipes any choice left from an earlier use.
void frmLGClients::cmdCancel_Click() {
    cal_.SelectedClientId = 0;
    cal_.SelectedClientName.clear();
    reject();
}

// Selects the first row whose name starts with the typed text, ignoring case: "smi" finds Smith.
void frmLGClients::txtfind_KeyUp(int keyCode, int shift) {
    vl::ui::BusyPointer busy;
    // Codes 48 to 90 span the digits and capital letters, so Backspace or the arrows start no
    // search. Shift alone is 1 and passes, while Ctrl (2) or Alt (4) makes the masked value at
    // least 2 and stops it.
    if (txtfind->text().isEmpty() || (shift & 7) >= 2 || keyCode < 48 || keyCode > 90) return;
    const QString wanted = txtfind->text().trimmed().toUpper();
    for (int row = 0; row < List1->ListCount(); ++row) {
        if (List1->CellText(row, 1).toUpper().startsWith(wanted)) {
            List1->SetListIndex(row);
            List1->EnsureVisible(row);
            // Focus goes back to the box so that typing can continue.
            txtfind->setFocus();
            return;
        }
    }
    MsgBox(QStringLiteral("Name not found."), vl::ui::vbInformation, QStringLiteral("Find"));
}

// Turns the Qt key event into the key code and shift bits that txtfind_KeyUp expects. The event is
// then passed on, so the box still gets it.
bool frmLGClients::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtfind && event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The modifiers add up as bits: Shift with Ctrl gives 3.
        int shift = 0;
        if (k->modifiers() & Qt::ShiftModifier) shift |= 1;
        if (k->modifiers() & Qt::ControlModifier) shift |= 2;
        if (k->modifiers() & Qt::AltModifier) shift |= 4;
        // Letters report their upper-case code and digits their own, as the keys are named;
        // the keypad's digits are not letter or digit keys.
        int code = k->key();
        // Code 0 lies below the accepted range, so keypad keys never start a search.
        if (k->modifiers() & Qt::KeypadModifier) code = 0;
        txtfind_KeyUp(code, shift);
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vl::practice
