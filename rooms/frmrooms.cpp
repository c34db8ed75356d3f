// The room scheduler window: its menus and grid, the room's day loaded, and bookings typed,
// dragged, opened and deleted.
#include "rooms/frmrooms.h"

#include "core/dezazida.h"
#include "core/settings.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctDays.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Launch.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PopupMenu.h"
#include "rooms/finders.h"
#include "rooms/frmRoomAppt.h"
#include "rooms/roomsdb.h"
#include "shell/AboutDialog.h"
#include "shell/SchedulerView.h"
#include "views/common/ViewWindows.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <cmath>

namespace vl::rooms {

using vl::controls::ctDEdit;
using vl::core::SchedulerState;
using vl::core::State;
using namespace vl::ui;

namespace {

// Starts with a space because ShowLinked appends it straight to a complete sentence from the
// caller.
const QString kLinkedSuffix =
    QStringLiteral(" This room slot is associated with a scheduled event or appointment.");

void ShowLinked(const QString& what) {
    MsgBox(what + kLinkedSuffix, vbInformation);
}

// The value's leading number ("12.6pt" -> 12.6); 0 when it begins with none.
double LeadingNumber(const QString& value) {
    // The pattern is anchored at the start and knows only the point as decimal sign, so ".5" gives
    // 0.5 and "12,5pt" gives 12. It is static, so it is compiled once.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(value);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

// On is "1", "-1" or "true" in any case, with blanks around it ignored. Anything else, an empty
// value included, is off.
bool IniSwitch(const QString& value) {
    const QString v = value.trimmed();
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           v == QLatin1String("-1");
}

}  // namespace

// Only builds the widgets and their connections. Settings, rooms and bookings come in with Load.
// The host is kept by reference, so it must outlive this widget.
frmrooms::frmrooms(vl::shell::ViewHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("frmrooms"));
    setWindowTitle(QStringLiteral("Room Schedule"));
    BuildWindow();
}

frmrooms::~frmrooms() = default;

void frmrooms::BuildWindow() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SSPanel3 = new QLabel(QStringLiteral("Select Time and Type Meeting or Activity"), this);
    SSPanel3->setObjectName(QStringLiteral("SSPanel3"));
    SSPanel3->setFrameShape(QFrame::Panel);
    SSPanel3->setFrameShadow(QFrame::Raised);
    SSPanel3->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(SSPanel3);

    SSPanel1 = new QFrame(this);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setFrameShape(QFrame::Panel);
    SSPanel1->setFrameShadow(QFrame::Raised);
    auto* row = new QHBoxLayout(SSPanel1);
    row->setContentsMargins(6, 3, 6, 3);
    Label1 = new QLabel(QStringLiteral("Select Room:"), SSPanel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    cborooms = new QComboBox(SSPanel1);
    cborooms->setObjectName(QStringLiteral("cborooms"));
    cborooms->setMinimumWidth(220);
    txtdate = new ctDEdit(ctDEdit::Kind::Date, SSPanel1);
    txtdate->setObjectName(QStringLiteral("txtdate"));
    // The box stays hidden but holds the day on show: ShownDate reads it, SetShownDate writes it,
    // and the booking dialogs take their date from it.
    txtdate->setVisible(false);
    row->addWidget(Label1);
    row->addWidget(cborooms);
    row->addWidget(txtdate);
    row->addStretch();
    layout->addWidget(SSPanel1);

    ctDays1 = new vl::controls::ctDays(this);
    ctDays1->setObjectName(QStringLiteral("ctDays1"));
    layout->addWidget(ctDays1, 1);

    // Menus.
    mnuFileMenu = new QMenu(QStringLiteral("&File"), this);
    mnuFileMenu->setObjectName(QStringLiteral("mnuFile"));
    mnuRoomList = mnuFileMenu->addAction(QStringLiteral("&Room List..."));
    mnuRoomList->setObjectName(QStringLiteral("mnuRoomList"));
    mnuPrint = mnuFileMenu->addAction(QStringLiteral("&Print"));
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuFileMenu->addSeparator();
    mnuExit = mnuFileMenu->addAction(QStringLiteral("E&xit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));

    mnuSchedule = new QMenu(QStringLiteral("&Schedule"), this);
    mnuSchedule->setObjectName(QStringLiteral("mnuSchedule"));
    mnuNew = mnuSchedule->addAction(QStringLiteral("&New"));
    mnuNew->setObjectName(QStringLiteral("mnuNew"));
    mnuEdit = mnuSchedule->addAction(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuDelete = mnuSchedule->addAction(QStringLiteral("&Delete"));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    mnuFindSep = mnuSchedule->addSeparator();
    mnuFind = mnuSchedule->addAction(QStringLiteral("&Find..."));
    mnuFind->setObjectName(QStringLiteral("mnuFind"));

    mnuViewMenu = new QMenu(QStringLiteral("&View"), this);
    mnuViewMenu->setObjectName(QStringLiteral("mnuView"));
    const char* const views[4][2] = {{"mnuDay", "&Day"}, {"mnuWeek", "&Week"}, {"mnuMonth", "&Month"}, {"mnuAll", "&All Providers"}};
    // Pointers to the menu members, in the same order as the names above, let one loop fill all
    // four. The index is also the view number given to changeview: 0 for Day up to 3 for All
    // Providers.
    QAction** const viewItems[4] = {&mnuDay, &mnuWeek, &mnuMonth, &mnuAll};
    for (int i = 0; i < 4; ++i) {
        *viewItems[i] = mnuViewMenu->addAction(QString::fromLatin1(views[i][1]));
        (*viewItems[i])->setObjectName(QString::fromLatin1(views[i][0]));
        connect(*viewItems[i], &QAction::triggered, this, [this, i] { host_.changeview(i); });
    }
    mnuRoom = mnuViewMenu->addAction(QStringLiteral("&Room Schedule"));
    mnuRoom->setObjectName(QStringLiteral("mnuRoom"));
    vl::views::MarkShownView(mnuRoom);
    mnuVLG = mnuViewMenu->addAction(QStringLiteral("&Ledgora Schedule"));
    mnuVLG->setObjectName(QStringLiteral("mnuVLG"));
    connect(mnuVLG, &QAction::triggered, this, [this] { host_.changeview(5); });
    mnuViewMenu->addSeparator();
    mnuVHideTP = mnuViewMenu->addAction(QStringLiteral("&Hide Task Pane"));
    mnuVHideTP->setObjectName(QStringLiteral("mnuVHideTP"));
    mnuVHideTP->setCheckable(true);
    // The item says Hide, so a tick means the pane is gone and the flag is turned round for the
    // host. The signal triggered comes from the user's choice, not from setChecked, so Load can
    // set the tick without toggling the pane.
    connect(mnuVHideTP, &QAction::triggered, this, [this](bool checked) { host_.ToggleTaskPane(!checked); });

    mnuHelpMenu = new QMenu(QStringLiteral("&Help"), this);
    mnuHelpMenu->setObjectName(QStringLiteral("mnuHelp"));
    mnuContents = mnuHelpMenu->addAction(QStringLiteral("&Contents"));
    mnuContents->setObjectName(QStringLiteral("mnuContents"));
    mnuHelpMenu->addSeparator();
    mnuAbout = mnuHelpMenu->addAction(QStringLiteral("&About Veltrane Scheduler"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    connect(mnuAbout, &QAction::triggered, this, [this] {
        vl::shell::AboutDialog about(this);
        ShowModal(&about);
    });

    connect(mnuRoomList, &QAction::triggered, this, [this] { mnuRoomList_Click(); });
    connect(mnuPrint, &QAction::triggered, this, [this] { printS(); });
    // Closes the window this view sits in. When the view is itself the top-level window, the
    // command does nothing.
    connect(mnuExit, &QAction::triggered, this, [this] {
        if (QWidget* w = window(); w && w != this) w->close();
    });
    connect(mnuNew, &QAction::triggered, this, [this] { mnuNew_Click(); });
    connect(mnuEdit, &QAction::triggered, this, [this] { mnuEdit_Click(); });
    connect(mnuDelete, &QAction::triggered, this, [this] { mnuDelete_Click(); });
    connect(mnuFind, &QAction::triggered, this, [this] { mnuFind_Click(); });
    connect(mnuContents, &QAction::triggered, this, [] { ShowHelp(97); });

    // The signal activated fires when the user picks a row, not on setCurrentIndex. Code that
    // selects a room itself must therefore call cborooms_Click or LoadRooms afterwards.
    connect(cborooms, &QComboBox::activated, this, [this](int) { cborooms_Click(); });
    using vl::controls::ctDays;
    connect(ctDays1, &ctDays::DblClick, this, [this] { ctDays1_DblClick(); });
    connect(ctDays1, &ctDays::NewItem, this, [this](int i, bool draft) { ctDays1_NewItem(i, draft); });
    connect(ctDays1, &ctDays::ItemClick, this, [this](int i) { ctDays1_ItemClick(i); });
    connect(ctDays1, &ctDays::TextEditDone, this, [this](int& i) { ctDays1_TextEditDone(i); });
    // Typing is only noted here. ctDays1_TextEditDone reads the flag to decide whether the booking
    // has to be written.
    connect(ctDays1, &ctDays::TextChanged, this, [this](int) { keyPressed_ = true; });
    connect(ctDays1, &ctDays::KeyDown, this, [this](int&, int) { keyPressed_ = true; });
    connect(ctDays1, &ctDays::KeyPress, this, [this](int& key) { ctDays1_KeyPress(key); });
    connect(ctDays1, &ctDays::ItemMoved, this,
            [this](int i, const QString&, int s, int e, int) { ctDays1_ItemMoved(i, s, e); });
    connect(ctDays1, &ctDays::BeforeDrag, this, [this](int& i) { ctDays1_BeforeDrag(i); });
    // Keeps the item's times from before the drag. ctDays1_ItemMoved needs them to put the item
    // back and to tell MoveBooking where the booking was.
    connect(ctDays1, &ctDays::BeforeMove, this, [this](int i, int, int, int, int) {
        dragFrom_ = {i, ctDays1->ItemStart(i), ctDays1->ItemEnd(i)};
    });
    connect(ctDays1, &ctDays::ItemContextMenu, this, [this] { ctDays1_ItemContextMenu(); });
    connect(ctDays1, &ctDays::MouseUp, this, [this](int& button, int, int, int) { ctDays1_MouseUp(button); });
}

// Carries the settings over to the window and the grid, then fills the room list. The list comes
// last because choosing its first room loads that room's day at once, which needs the date to be
// in place.
void frmrooms::Load() {
    SchedulerState& s = State();
    {
        QString name;
        std::int16_t size = 0;
        vl::controls::ApplyInterfaceFont(this, name, size);
    }
    if (vl::controls::ctDEdit* box = host_.DateBox()) txtdate->SetDateValue(box->DateValue());
    txtdate->SetEntryDateOrder(s.DateOrder);
    // The settings hold hours and the grid takes minutes: a DayStart of 8 becomes 480.
    ctDays1->SetWorkStart(s.DayStart * 60);
    ctDays1->SetViewStart(s.DayStart * 60);
    ctDays1->SetWorkEnd(s.DayEnd * 60);
    // The view stops one minute before the work end: with DayEnd 17 work ends at 1020 and the view
    // at 1019.
    ctDays1->SetViewEnd(s.DayEnd * 60 - 1);
    // Turns the minutes of the setting into the grid's own interval code: 15 gives 2, 60 gives 4,
    // and any other value is treated as code 3.
    ctDays1->SetTimeInterval(s.TimeUnit == 15 ? 2 : s.TimeUnit == 60 ? 4 : 3);
    ctDays1->SetUse24Hour(s.MilitaryTime);
    try {
        // The widths limit what saveappt sends: 100 characters of text and 200 of note at most,
        // less when the database reports narrower columns. If a read fails, the member it would
        // have set keeps its earlier value.
        textWidth_ = std::min(BookingTextWidth(), 100);
        noteWidth_ = std::min(BookingNoteWidth(), 200);
    } catch (const vl::db::DbError&) {
        // The narrowest widths the tables ever had.
    }

    // The room list is a list editor: read-only users keep out, as in the other views.
    mnuRoomList->setEnabled(RoomListAvailable() && s.SchedulerAccess >= 2);
    // Nothing is selected yet. A click on a booking turns Delete on through EnableDelete.
    mnuDelete->setEnabled(false);
    mnuAll->setVisible(s.AllProvidersAccess == 1);
    mnuVLG->setVisible(!s.LGDatabaseId.isEmpty());
    mnuVHideTP->setChecked(!host_.TaskPaneVisible());
    // Below level 2 the window is for looking only. The handlers for New, Edit, double click and
    // new items test the level again, so they do not depend on these disabled states.
    if (s.SchedulerAccess < 2) {
        ctDays1->SetReadOnly(true);
        mnuNew->setEnabled(false);
        mnuEdit->setEnabled(false);
    }
    loadroomslist();
}

bool frmrooms::RoomListAvailable() const {
    return vl::views::HasDayWindow(QLatin1String(vl::views::win::frmlocs));
}

// The room id travels as the row's item data, where ChosenRoom and GoToRoom look for it. Ids of
// real rooms are above 0.
void frmrooms::AddRoomRows() {
    for (const Room& r : ReadRooms()) cborooms->addItem(r.name, r.id);
}

// Fills the list, adds the row for new rooms for users above level 1, and then selects the first
// row or shuts the grid down. While filling_ is set, cborooms_Click ignores calls.
void frmrooms::loadroomslist() {
    filling_ = true;
    cborooms->clear();
    try {
        AddRoomRows();
    } catch (const vl::db::DbError& e) {
        // The flag has to be cleared before leaving, or each later choice of a room would be
        // ignored.
        filling_ = false;
        vl::core::ReportDbError(QStringLiteral("Error loading room list. "), e);
        return;
    }
    if (State().SchedulerAccess > 1) {
        // Id 0 marks the row as no room, so ChosenRoom returns 0 for it and commands that need a
        // room stop there.
        cborooms->addItem(QString::fromLatin1(kAddRoomRow), 0);
        // Without the list editor the row stays, unusable.
        if (!RoomListAvailable()) {
            // Single rows can be disabled only through the standard item model, hence the cast.
            // The row just added is the last one, at count minus 1.
            if (auto* model = qobject_cast<QStandardItemModel*>(cborooms->model()))
                model->item(cborooms->count() - 1)->setEnabled(false);
        }
    }
    filling_ = false;
    // Rooms are added ahead of the extra row, so the first row alone tells whether there is a room
    // at all.
    const bool hasRoom = cborooms->count() > 0 && cborooms->itemData(0).toInt() > 0;
    // With no rooms but an editor at hand, row 0 is the row for adding one, and selecting it here
    // opens the room list editor straight away.
    if (hasRoom || (cborooms->count() > 0 && RoomListAvailable())) {
        cborooms->setCurrentIndex(0);
        cborooms_Click();
    } else {
        cborooms->setCurrentIndex(-1);
        ctDays1->ClearItems();
        ctDays1->setEnabled(false);
        mnuPrint->setEnabled(false);
    }
}

// A row with a room loads that room's day. The extra row opens the room list editor instead, then
// reads the rooms again and moves to the first one, so the extra row does not stay selected.
void frmrooms::cborooms_Click() {
    if (filling_) return;
    const int row = cborooms->currentIndex();
    if (row < 0) return;
    if (cborooms->itemData(row).toInt() > 0) {
        LoadRooms();
        return;
    }
    if (!RoomListAvailable()) return;
    State().ListEditorKind = 2;
    vl::views::OpenDayWindow(QLatin1String(vl::views::win::frmlocs));
    // The rooms may have changed in the editor, so the list is built anew, with the flag set to
    // keep cborooms_Click out meanwhile.
    filling_ = true;
    cborooms->clear();
    try {
        AddRoomRows();
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error loading room list. "), e);
    }
    cborooms->addItem(QString::fromLatin1(kAddRoomRow), 0);
    filling_ = false;
    // The extra row counts too, so two rows mean at least one room. With only that row left, the
    // grid and Print are switched off and no row stays selected.
    if (cborooms->count() >= 2) {
        ctDays1->setEnabled(true);
        mnuPrint->setEnabled(true);
        cborooms->setCurrentIndex(0);
        LoadRooms();
    } else {
        ctDays1->ClearItems();
        ctDays1->setEnabled(false);
        mnuPrint->setEnabled(false);
        cborooms->setCurrentIndex(-1);
    }
}

// Gives 0 both when no row is selected and when the extra row is, so callers need only one test
// for having no room.
std::int32_t frmrooms::ChosenRoom() const {
    const int row = cborooms->currentIndex();
    return row < 0 ? 0 : cborooms->itemData(row).toInt();
}

QString frmrooms::RoomName() const {
    return ChosenRoom() > 0 ? cborooms->currentText() : QString();
}

// Returns false and leaves date and room as they were when the id is not in the list. Otherwise
// the date is set before loading, so the day is read once, for the new room and the new date
// together.
bool frmrooms::GoToRoom(std::int32_t roomId, const QDate& date) {
    if (roomId <= 0) return false;
    const int row = cborooms->findData(roomId);
    if (row < 0) return false;
    SetShownDate(date);
    cborooms->setCurrentIndex(row);
    LoadRooms();
    return true;
}

QDate frmrooms::ShownDate() const {
    return vl::controls::SerialToDate(txtdate->DateValue());
}

void frmrooms::SetShownDate(const QDate& date) {
    txtdate->SetDateValue(vl::controls::DateToSerial(date));
}

// The grid keeps the booking's key as text. An empty or non-numeric key becomes 0, which callers
// take as an item without a stored row.
std::int32_t frmrooms::KeyOf(int index) const {
    return ctDays1->ItemKey(index).toInt();
}

// Rebuilds the grid from the database for the chosen room and day. It also serves as the refresh
// after dialogs and after writes that did not go through. Delete goes off first because clearing
// the items ends the selection.
void frmrooms::LoadRooms() {
    ctDays1->ClearItems();
    EnableDelete(false);
    const std::int32_t room = ChosenRoom();
    const QDate date = ShownDate();
    // Without a room there is nothing to show.
    if (room > 0 && date.isValid()) {
        try {
            for (const Booking& b : ReadRoomDay(room, date)) {
                const int i = ctDays1->AddItem(b.start, b.end, b.text, QString::number(b.key));
                ctDays1->SetItemNote(i, b.note);
                if (b.Linked()) {
                    // The no-move mark is also how the rest of the window recognises a linked
                    // booking: typing, dragging, double click, Edit and Delete all test
                    // ItemNoMove.
                    ctDays1->SetItemNoMove(i, true);
                    ctDays1->SetItemNoResize(i, true);
                    ctDays1->SetItemLocked(i, true);
                    ctDays1->SetItemColor(i, 255);
                }
            }
        } catch (const vl::db::DbError& e) {
            vl::core::ReportDbError(QStringLiteral("Error loading room assignments. "), e);
        }
    }
    SetDatePanel();
}

// Shows the date in the label named SSPanel2 of the surrounding window, found by its object name.
// Without such a window or label nothing happens.
void frmrooms::SetDatePanel() {
    QWidget* w = window();
    if (!w || w == this) return;
    if (auto* panel = w->findChild<QLabel*>(QStringLiteral("SSPanel2")))
        panel->setText(QLocale::system().toString(ShownDate(), QLocale::LongFormat));
}

// Deleting needs level 3, one above editing, so a selected booking alone does not enable the
// command.
void frmrooms::EnableDelete(bool on) {
    mnuDelete->setEnabled(on && State().SchedulerAccess >= 3);
}

// 0 goes back a day, 1 forward a day and 2 to today. Any other value keeps the date and just
// reloads it.
void frmrooms::cycledate(int direction) {
    if (direction == 0) SetShownDate(ShownDate().addDays(-1));
    else if (direction == 1) SetShownDate(ShownDate().addDays(1));
    else if (direction == 2) SetShownDate(Today());
    LoadRooms();
}

// ---------------------------------------------------------------------------------------
// The grid

void frmrooms::ctDays1_NewItem(int index, bool draft) {
    // A draft is not stored. The row is inserted when the signal comes with draft false.
    if (draft) return;
    const std::int32_t room = ChosenRoom();
    if (room <= 0 || State().SchedulerAccess < 2) {
        ctDays1->RemoveItem(index);
        return;
    }
    try {
        const std::int32_t key = InsertBooking(room, ShownDate(), ctDays1->ItemStart(index), ctDays1->ItemEnd(index),
                                               QStringLiteral("New mtg."));
        // Key 0 means no row was made, so the item must go from the grid as well.
        if (key == 0) {
            ctDays1->RemoveItem(index);
            return;
        }
        // The key ties the item to its row. Without it saveappt and ctDays1_ItemMoved would return
        // early and later changes would not be stored.
        ctDays1->SetItemKey(index, QString::number(key));
    } catch (const vl::db::DbError& e) {
        // An item without a row would take typing that is never stored.
        ctDays1->RemoveItem(index);
        vl::core::ReportDbError(QStringLiteral("Error saving. "), e);
        return;
    }
    // This is the text saveappt restores if the user empties the new item.
    oldText_ = QStringLiteral("New mtg.");
}

// Remembers the text as it was before any typing, so that saveappt can bring it back when the edit
// leaves it empty.
void frmrooms::ctDays1_ItemClick(int index) {
    oldText_ = ctDays1->ItemText(index);
    EnableDelete(index >= 1);
}

// The text of a linked booking is not edited here: the key goes back through the reference as 0
// and a message says why. On a read-only grid the message is left out.
void frmrooms::ctDays1_KeyPress(int& keyAscii) {
    keyPressed_ = true;
    const int i = ctDays1->SelectedItem();
    if (i >= 1 && ctDays1->ItemExists(i) && ctDays1->ItemNoMove(i) && !ctDays1->ReadOnly()) {
        keyAscii = 0;
        ShowLinked(QStringLiteral("Unable to edit the description in Room Scheduler."));
    }
}

void frmrooms::ctDays1_TextEditDone(int index) {
    // Leaving an item without having typed writes nothing. The flag is cleared either way, so the
    // next edit starts afresh.
    if (keyPressed_) saveappt(index);
    keyPressed_ = false;
}

// Writes the item as the grid shows it, with times, date, room and note along with the text. Empty
// text is not stored; the earlier text comes back instead.
void frmrooms::saveappt(int index) {
    if (!ctDays1->ItemExists(index)) return;
    const QString text = ctDays1->ItemText(index);
    if (text.isEmpty()) {
        ctDays1->SetItemText(index, oldText_);
        return;
    }
    const std::int32_t key = KeyOf(index);
    if (key <= 0) return;
    BookingChange c;
    c.start = ctDays1->ItemStart(index);
    c.end = ctDays1->ItemEnd(index);
    c.withDateAndText = true;
    c.date = ShownDate();
    // Cut to the column width: with textWidth_ at 100, a text of 120 characters is sent as its
    // first 100. The grid is given the same cut text after a successful write.
    c.text = text.left(textWidth_);
    c.room = ChosenRoom();
    c.withNote = true;
    c.note = ctDays1->ItemNote(index).left(noteWidth_);
    WriteOutcome outcome;
    try {
        outcome = SaveBooking(key, c);
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error saving. "), e);
        LoadRooms();
        return;
    }
    if (outcome == WriteOutcome::Written) {
        ctDays1->SetItemText(index, c.text);  // what is stored
        oldText_ = c.text;
        return;
    }
    // The item on screen no longer matches the database here. After the message, if there is one,
    // the day is reloaded so that the typed text gives way to what is stored.
    if (outcome == WriteOutcome::Vanished)
        MsgBox(QStringLiteral("Error saving. Another user may have deleted this assignment."), vbExclamation,
               QStringLiteral("Error"));
    else if (outcome == WriteOutcome::Linked)
        ShowLinked(QStringLiteral("Unable to edit the description in Room Scheduler."));
    LoadRooms();
}

void frmrooms::ctDays1_BeforeDrag(int index) {
    if (ctDays1->ItemExists(index) && ctDays1->ItemNoMove(index))
        ShowLinked(QStringLiteral("Unable to edit times or duration in Room Scheduler."));
}

// The item already stands at its new place when this runs. Whenever the move is not stored, it
// must be put back, removed or reloaded, or the grid would show a time the database does not have.
void frmrooms::ctDays1_ItemMoved(int index, int newStart, int newEnd) {
    const std::int32_t key = KeyOf(index);
    auto putBack = [&] {
        // The remembered times belong to one item, so they are used only when the index is the
        // same. Otherwise another item's times would land on this one.
        if (dragFrom_.index == index && ctDays1->ItemExists(index)) {
            ctDays1->SetItemStart(index, dragFrom_.start);
            ctDays1->SetItemEnd(index, dragFrom_.end);
        }
    };
    if (key <= 0) return;
    BookingMove m;
    m.key = key;
    m.room = ChosenRoom();
    m.date = ShownDate();
    // The old times go along with the new ones, so the booking can be compared with where this
    // window last showed it.
    if (dragFrom_.index == index) {
        m.fromStart = dragFrom_.start;
        m.fromEnd = dragFrom_.end;
    }
    m.start = newStart;
    m.end = newEnd;
    WriteOutcome outcome;
    try {
        // Starts empty for each drag, so a clash accepted for one move does not carry over to the
        // next.
        vl::core::AcceptedClashes accepted;
        outcome = MoveBooking(m, accepted, vl::core::AskWithConflictDialog);
    } catch (const vl::db::DbError& e) {
        // Put back before the message, so the grid is already right while the message is open.
        putBack();
        vl::core::ReportDbError(QStringLiteral("Error saving. "), e);
        return;
    }
    if (outcome == WriteOutcome::Refused) {
        putBack();
    } else if (outcome == WriteOutcome::Vanished) {
        ctDays1->RemoveItem(index);
        MsgBox(QStringLiteral("Error saving. Another user may have deleted this assignment."), vbExclamation,
               QStringLiteral("Error"));
    } else if (outcome == WriteOutcome::Linked) {
        putBack();
        ShowLinked(QStringLiteral("Unable to edit times or duration in Room Scheduler."));
    } else if (outcome == WriteOutcome::Declined) {
        LoadRooms();
    } else if (outcome == WriteOutcome::MovedMeanwhile) {
        MsgBox(QStringLiteral("Another user has changed the time of this booking since it was shown. It was not moved: "
                              "the schedule now shows where it is."),
               vbExclamation, QStringLiteral("Booking Changed"));
        LoadRooms();
    }
}

// The popup uses the Schedule menu itself, not a copy. New, Find and their separator are hidden
// for it and must be shown again afterwards.
void frmrooms::ctDays1_ItemContextMenu() {
    mnuNew->setVisible(false);
    mnuFind->setVisible(false);
    mnuFindSep->setVisible(false);
    ShowPopupMenu(mnuSchedule);
    mnuNew->setVisible(true);
    mnuFind->setVisible(true);
    mnuFindSep->setVisible(true);
}

void frmrooms::ctDays1_MouseUp(int button) {
    // The right button selects a booking as the left one does, then offers its commands.
    const int i = ctDays1->SelectedItem();
    if (button != 2 || i < 1 || !ctDays1->ItemExists(i)) return;
    // Runs before the menu opens, so that Delete is already enabled for this booking when the
    // commands appear.
    ctDays1_ItemClick(i);
    ctDays1_ItemContextMenu();
}

// On a free time this opens a new booking, on an ordinary booking its editor. A linked booking is
// passed over silently. With neither selected, mnuEdit_Click shows its message.
void frmrooms::ctDays1_DblClick() {
    if (State().SchedulerAccess < 2) return;
    const int i = ctDays1->SelectedItem();
    if (i < 1 && ctDays1->SelectedTime() >= 0) {
        NewBooking(true);
        return;
    }
    if (i >= 1 && ctDays1->ItemExists(i) && ctDays1->ItemNoMove(i)) return;
    mnuEdit_Click();
}

// ---------------------------------------------------------------------------------------
// Commands

void frmrooms::mnuRoomList_Click() {
    if (!RoomListAvailable()) return;
    BusyPointer busy;
    State().ListEditorKind = 2;
    vl::views::OpenDayWindow(QLatin1String(vl::views::win::frmlocs));
}

void frmrooms::mnuNew_Click() {
    if (State().SchedulerAccess < 2) return;
    NewBooking(false);
}

// A double click has had its time checked by ctDays1_DblClick, so the test here is for the menu
// command only. It also gets the keyboard focus back on the grid at the end.
void frmrooms::NewBooking(bool fromDoubleClick) {
    if (!fromDoubleClick && ctDays1->SelectedTime() < 0) {
        MsgBox(QStringLiteral("No Appointment Time is Currently Selected"), vbExclamation, QStringLiteral("Warning"));
        State().NewApptMode = false;
        return;
    }
    if (ChosenRoom() <= 0) return;
    BusyPointer busy;
    {
        // The inner block destroys the dialog before the day is reloaded. The reload happens
        // however the dialog was closed.
        frmRoomAppt dialog(this);
        dialog.OkTag = QStringLiteral("NEW");
        dialog.RoomId = ChosenRoom();
        dialog.lblRoom->setText(RoomName());
        dialog.ctstart->SetTimeValue(ctDays1->SelStart());
        dialog.ctend->SetTimeValue(ctDays1->SelEnd());
        // The grid's own day: after the room search it may differ from the main window's.
        dialog.ctedate->SetDateValue(txtdate->DateValue());
        ShowModal(&dialog);
    }
    LoadRooms();
    if (fromDoubleClick) ctDays1->setFocus();
}

void frmrooms::mnuEdit_Click() {
    if (State().SchedulerAccess < 2) return;
    const int i = ctDays1->SelectedItem();
    if (i >= 1 && ctDays1->ItemExists(i)) {
        if (ctDays1->ItemNoMove(i)) return;
        editappt(i);
        return;
    }
    MsgBox(QStringLiteral("No appoinyment time is currently selected."), vbInformation);
}

void frmrooms::editappt(int index) {
    if (!ctDays1->ItemExists(index)) return;
    BusyPointer busy;
    {
        frmRoomAppt dialog(this);
        // The tag tells the dialog which task it has: an edit gets the booking's key, while a new
        // booking gets the room id.
        dialog.OkTag = QStringLiteral("EDIT");
        dialog.BookingKey = KeyOf(index);
        dialog.lblRoom->setText(RoomName());
        dialog.ctstart->SetTimeValue(ctDays1->ItemStart(index));
        dialog.ctend->SetTimeValue(ctDays1->ItemEnd(index));
        dialog.ctedate->SetDateValue(txtdate->DateValue());
        dialog.txtsubject->setPlainText(ctDays1->ItemText(index));
        // mnuEdit_Click already turns linked bookings away. This keeps date and times locked
        // should editappt be called for one by another path.
        const bool movable = !ctDays1->ItemNoMove(index);
        for (ctDEdit* e : {dialog.ctstart, dialog.ctend, dialog.ctedate}) e->setEnabled(movable);
        ShowModal(&dialog);
    }
    LoadRooms();
}

void frmrooms::mnuDelete_Click() {
    if (State().SchedulerAccess < 3) return;
    deleteappt();
    // Delete goes off even when the user answered No, and comes back with the next click on a
    // booking.
    mnuDelete->setEnabled(false);
}

// The linked test comes before the question, so nobody confirms a deletion that cannot be done.
// DeleteBooking can still report a link, in which case the day is reloaded to show it.
void frmrooms::deleteappt() {
    const int i = ctDays1->SelectedItem();
    if (i < 1 || !ctDays1->ItemExists(i)) return;
    if (ctDays1->ItemNoMove(i)) {
        ShowLinked(QStringLiteral("Unable to delete in Room Scheduler. Delete or change the appointment instead."));
        return;
    }
    if (MsgBox(QStringLiteral("Are you sure you want to delete this meeting?"), vbYesNo, QStringLiteral("Delete Meeting")) !=
        vbYes)
        return;
    const std::int32_t key = KeyOf(i);
    if (key > 0) {
        try {
            const WriteOutcome outcome = DeleteBooking(key);
            // Nothing was deleted, so the item stays in the grid.
            if (outcome == WriteOutcome::Refused) return;
            if (outcome == WriteOutcome::Linked) {
                ShowLinked(QStringLiteral("Unable to delete in Room Scheduler. Delete or change the appointment instead."));
                LoadRooms();
                return;
            }
        } catch (const vl::db::DbError& e) {
            vl::core::ReportDbError(QStringLiteral("Error deleting room assignment. "), e);
            return;
        }
    }
    // Reached after a deletion, when the row was already gone, or when the item had no key. In
    // each case no stored booking stands behind the item.
    ctDays1->RemoveItem(i);
}

void frmrooms::mnuFind_Click() {
    BusyPointer busy;
    frmfroom dialog(this, this);
    ShowModal(&dialog);
}

// Sets up the grid's printout from the PrintLayout section of the scheduler's ini file and prints
// the day on show. Without a chosen room nothing is printed.
void frmrooms::printS() {
    if (ChosenRoom() <= 0) return;
    const SchedulerState& s = State();
    auto ini = [&](const char* key) {
        return vl::core::ReadIniString(s.SchedulerIni, QStringLiteral("PrintLayout"), QString::fromLatin1(key));
    };
    // Builds the key names from the prefix: "Title" reads TitleFont, TitleFontSize, TitleFontBold
    // and TitleFontItalic. Missing entries give Arial, 10 points, neither bold nor italic.
    auto font = [&](const char* prefix) {
        const QString p = QString::fromLatin1(prefix);
        QString name = ini((p + QStringLiteral("Font")).toLatin1().constData());
        if (name.isEmpty()) name = QStringLiteral("Arial");
        QFont f(name);
        const QString size = ini((p + QStringLiteral("FontSize")).toLatin1().constData());
        const double points = size.isEmpty() ? 10.0 : LeadingNumber(size);
        // Qt takes only point sizes above 0, so "0" or a value without a leading number falls back
        // to 10.
        f.setPointSizeF(points > 0 ? points : 10.0);
        f.setBold(IniSwitch(ini((p + QStringLiteral("FontBold")).toLatin1().constData())));
        f.setItalic(IniSwitch(ini((p + QStringLiteral("FontItalic")).toLatin1().constData())));
        return f;
    };
    ctDays1->SetPrintTitleFont(font("Title"));
    ctDays1->SetPrintTimeFont(font("Time"));
    ctDays1->SetPrintTimeFont2(font("Time"));
    ctDays1->SetPrintStart(s.DayStart * 60);
    ctDays1->SetPrintEnd(s.DayEnd * 60);
    // The C locale prints day and month names in English whatever the system language, while the
    // date panel on screen follows the system locale.
    const QLocale c = QLocale::c();
    const QDate d = ShownDate();
    ctDays1->SetPrintTitle(s.DateOrder != 0 ? c.toString(d, QStringLiteral("dddd, d MMMM yyyy"))
                                            : c.toString(d, QStringLiteral("dddd  MMMM d, yyyy")));
    ctDays1->SetPrintSubtitle(cborooms->currentText());
    const QString units = ini("TimeUnits");
    // Rounded to the nearest whole number, so "2.6" becomes 3. A missing entry gives 0.
    ctDays1->SetPrintTimeUnits(units.isEmpty() ? 0 : static_cast<int>(std::lround(LeadingNumber(units))));
    // Only "1" switches this on; "true" and "-1", which IniSwitch accepts for the fonts, do not
    // count here.
    ctDays1->SetPrintTimeStats(ini("TimeStats").trimmed() == QLatin1String("1"));
    ctDays1->PrintSchedule();
}

void frmrooms::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout gives the grid the rest of the window.
}

}  // namespace vl::rooms
