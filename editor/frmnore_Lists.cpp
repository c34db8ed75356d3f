// The editor's lists as they load, a stored item no longer listed, the service and category
// picks, and a name typed that is not on its list, offered for it.
#include "editor/frmnore.h"

#include "core/dezazida.h"
#include "editor/EditorBoxes.h"
#include "editor/editordb.h"
#include "editor/frmnore_Shared.h"
#include "platform/controls/ctDEdit.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace vl::editor {

using vl::db::DbError;
using namespace vl::ui;

namespace {

// Caption for an item added just to hold a stored number. The number sits in the item's data,
// which is what gets saved, so the caption itself never replaces a real name in the entry.
constexpr auto kUnlistedItem = "(no longer listed)";

}  // namespace

// Each item reads code, two spaces, name, and carries the session length in minutes as its data.
// SelectService finds an item by its leading code and cbocpt_Click adds the data to the start
// time, so both the text layout and the data matter.
void frmnore::loadsesstypes() {
    try {
        vl::db::Recordset rs = LoadQuery(QStringLiteral("Select * from session_types Order by sess_cpt_code"));
        for (; !rs.Eof(); rs.MoveNext())
            cbocpt->addItem(rs.Text(QStringLiteral("sess_cpt_code")) + QStringLiteral("  ") +
                                rs.Text(QStringLiteral("sess_cpt_name")),
                            QVariant::fromValue<qint64>(rs.Int(QStringLiteral("sess_cpt_time"))));
    } catch (const DbError& e) {
        LoadFailure(QStringLiteral("Error loading session types. "), e);
    }
    // Qt selects the first item added to an empty combo box. Without this reset a new entry would
    // open with the first service already picked; the other loaders end the same way for the same
    // reason.
    cbocpt->setCurrentIndex(-1);
}

void frmnore::loadlocs() {
    try {
        vl::db::Recordset rs = LoadQuery(QStringLiteral("Select * from locations Order by Location"));
        for (; !rs.Eof(); rs.MoveNext()) cbolocation->addItem(rs.Text(QStringLiteral("location")));
    } catch (const DbError& e) {
        LoadFailure(QStringLiteral("Error loading locations. "), e);
    }
    cbolocation->setCurrentIndex(-1);
}

// The room id travels as item data. ChosenRoom reads it back for saving, and KeepUnlistedItem
// searches by it.
void frmnore::loadroomslist() {
    try {
        vl::db::Recordset rs = LoadQuery(QStringLiteral("Select * from rooms order by room"));
        for (; !rs.Eof(); rs.MoveNext())
            cborooms->addItem(rs.Text(QStringLiteral("room")), QVariant::fromValue<qint64>(rs.Int(QStringLiteral("roomid"))));
        // The room browser belongs to the room views; without one the button stays off.
        cmdrooms->setEnabled(cborooms->count() > 0 && static_cast<bool>(RoadsStore().roomBrowser));
    } catch (const DbError& e) {
        LoadFailure(QStringLiteral("Error loading room list. "), e);
    }
    cborooms->setCurrentIndex(-1);
}

// Fills two boxes from one read. The colour number is the item data and doubles as the category's
// key: a stored appointment_type is matched against it, and cbocats_Click paints it as the swatch.
void frmnore::loadcats() {
    try {
        vl::db::Recordset rs = LoadQuery(QStringLiteral("Select * from AptCategories Order by AptCategory"));
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString name = rs.Text(QStringLiteral("aptcategory"));
            const QVariant color = QVariant::fromValue<qint64>(rs.Int(QStringLiteral("aptcategorycolor")));
            cboapttype->addItem(name, color);
            cbocats->addItem(name, color);
        }
    } catch (const DbError& e) {
        LoadFailure(QStringLiteral("Error loading appointment categories. "), e);
    }
    cboapttype->setCurrentIndex(-1);
    cbocats->setCurrentIndex(-1);
}

void frmnore::loadevents() {
    try {
        vl::db::Recordset rs = LoadQuery(QStringLiteral("Select * from events Order by event"));
        for (; !rs.Eof(); rs.MoveNext()) cboevents->addItem(rs.Text(QStringLiteral("event")));
    } catch (const DbError& e) {
        LoadFailure(QStringLiteral("Error loading events items. "), e);
    }
    cboevents->setCurrentIndex(-1);
}

void frmnore::loadavail() {
    try {
        vl::db::Recordset rs = LoadQuery(QStringLiteral("Select * from availability Order by avail"));
        for (; !rs.Eof(); rs.MoveNext()) cboavail->addItem(rs.Text(QStringLiteral("avail")));
    } catch (const DbError& e) {
        LoadFailure(QStringLiteral("Error loading availability items. "), e);
    }
    cboavail->setCurrentIndex(-1);
}

// Selects the item carrying this data, adding a placeholder if there is none. Saving reads the
// current item's data, so a box left at no choice would lose the stored category or room even if
// the user never touched it.
void frmnore::KeepUnlistedItem(QComboBox* box, qint64 data) {
    int i = FindItemData(box, data);
    if (i < 0) {
        box->addItem(QLatin1String(kUnlistedItem), QVariant::fromValue<qint64>(data));
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

// ---------------------------------------------------------------------------------------
// Boxes

void frmnore::SetSwatch(qint64 color) {
    // This member, not the label, is the value BuildColumns writes as both colour and category of
    // a block.
    swatchColor_ = color;
    // Red is the low byte: 0x0080FF shows as red 255, green 128, blue 0.
    QPalette p = lblaptcolor->palette();
    // The stored colour is &HBBGGRR.
    p.setColor(QPalette::Window, QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
    lblaptcolor->setPalette(p);
}

void frmnore::cbocats_Click(int index) {
    if (index < 0 || index >= cbocats->count()) return;
    SetSwatch(cbocats->itemData(index).toLongLong());
}

// Sets the end time from the service's length: a start of 540 (9:00) and a 50-minute service give
// 590 (9:50). A service without a length, or a start box without a valid time, leaves the end as
// it is.
void frmnore::cbocpt_Click(int index, bool byUser) {
    if (index < 0 || index >= cbocpt->count()) return;
    const qint64 minutes = cbocpt->itemData(index).toLongLong();
    if (minutes < 1) return;
    const int start = ctstart->TimeValue();
    if (start < 0) return;
    // The sum is made in 64 bits and capped at the day's last minute before it is narrowed to int.
    ctend->SetTimeValue(static_cast<int>(std::min<qint64>(start + minutes, kLastMinute)));
    if (byUser && ctend->isEnabled()) ctend->setFocus();
}

void frmnore::TypedNameLostFocus(QComboBox* box) {
    // The location box has a flag of its own; the other boxes share one.
    bool& flag = box == cbolocation ? LocationTyped : ListNameTyped;
    const QString text = box->currentText();
    if (!flag || text.trimmed().isEmpty()) {
        flag = false;
        return;
    }
    // Cleared before the question appears, so a second call while the message box is open returns
    // at once.
    flag = false;
    // Both forms are tried, because a listed name may itself carry leading or trailing blanks.
    if (FindItemText(box, text.trimmed()) >= 0 || FindItemText(box, text) >= 0) return;
    // The name joins the box before the question is asked. Answering No, or a failed insert,
    // therefore still leaves it usable for this entry; it is just not stored in the list.
    box->addItem(text);
    box->setCurrentIndex(box->count() - 1);
    QString question, context;
    EditorList list = EditorList::Availability;
    if (box == cbolocation) {
        question = QStringLiteral("Location is not on the list. Do you want to add it?");
        list = EditorList::Locations;
        context = QStringLiteral("Error adding location. ");
    } else if (box == cboevents) {
        question = QStringLiteral("Event is not on the list. Do you want to add it?");
        list = EditorList::Events;
        context = QStringLiteral("Error adding event. ");
    } else {
        question = QStringLiteral("Item is not on the list. Do you want to add it?");
        list = EditorList::Availability;
        context = QStringLiteral("Error adding availability item. ");
    }
    if (MsgBox(question, vbYesNo, QStringLiteral("Item Not Found")) != vbYes) return;
    try {
        AddEditorListName(list, text);
    } catch (const DbError& e) {
        vl::core::ReportDbError(context, e);
    }
}

}  // namespace vl::editor
