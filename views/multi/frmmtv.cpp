// The month view's window: the month grid, its menu bar table and access, the month's loading
// and the tool tip of an entry.
#include "views/multi/frmmtv.h"

#include "core/apptcodes.h"
#include "core/dezazida.h"
#include "core/utilities.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctWeek.h"
#include "platform/ui/Ui.h"
#include "shell/SchedulerView.h"
#include "views/common/GridForm.h"
#include "views/common/MenuTable.h"
#include "views/common/ViewWindows.h"
#include "views/day/DayEntries.h"
#include "views/multi/MultiEntries.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace vl::views::multi {

using namespace vl::core;
using namespace vl::ui;
namespace win = vl::views::win;

// Only builds the widgets and the menu bar; nothing is read from the database until Load runs.
// BuildMenus comes last here and has to be done before Load, because Load and setmenuaccess use
// the action pointers that it fills.
frmmtv::frmmtv(vl::shell::ViewHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("frmmtv"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SSPanel1 = new QLabel(QStringLiteral("Move mouse over appointment to display description"), this);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setAlignment(Qt::AlignCenter);
    ctWeek1 = new vl::controls::ctWeek(this);
    ctWeek1->setObjectName(QStringLiteral("ctWeek1"));
    ctWeek1->SetWeekdayHeadings(QStringLiteral("S,M,T,W,T,F,S"));
    layout->addWidget(ctWeek1, 1);
    layout->addWidget(SSPanel1);
    // Both lists stay hidden: they are stores beside the grid, not controls for the user.
    // LoadMonthView adds one row to each per grid item, and ctWeek1_ItemHover reads the texts
    // back.
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->hide();
    connect(ctWeek1, &vl::controls::ctWeek::ItemHover, this, [this](int i) { ctWeek1_ItemHover(i); });
    // A click acts only after a failed load, when it is the retry that the notice offers. In a
    // month that was read it does nothing.
    connect(ctWeek1, &vl::controls::ctWeek::Click, this, [this] {
        if (loadFailed_) LoadMonthView();
    });
    BuildMenus();
}

frmmtv::~frmmtv() = default;

// The number that starts a row is its depth: 0 is a menu of the bar, 1 an item below it. The
// pointer at a row's end receives the created action. The row groups are joined in the order
// given, so the shared view switches land under the View heading that precedes them.
void frmmtv::BuildMenus() {
    // The three list items open the same window and differ only in ListEditorKind: 1 for
    // locations, 2 for rooms, 3 for activities. The kind must be set before the window opens.
    const auto list = [](std::int16_t kind) {
        return [kind] {
            BusyPointer busy;
            State().ListEditorKind = kind;
            vl::views::OpenDayWindow(win::frmlocs);
        };
    };
    // Windows that are not installed keep their items disabled, also when installed later.
    BuildMenuBar(this, JoinRows({{
        {0, "mnuFile", "&File", {}, {}, &mnuFile},
        {1, "mnuFSelect", "&Select Therapist", [this] { mnuFSelect_Click(); }, {}, &mnuFSelect},
        {1, "mnuFsep1", kSep, {}, {}, &mnuFsep1},
        {1, "mnuFLoc", "&Location List...", list(1), win::frmlocs, &mnuFLoc},
        {1, "mnuFRoom", "&Room List...", list(2), win::frmlocs, &mnuFRoom},
        {1, "mnuFActList", "&Activity/Event List...", list(3), win::frmlocs, &mnuFActList},
        {1, nullptr, kSep},
        {1, "mnuFPrefs", "Pre&ferences", [this] { host_.ShowPreferences(); }, {}, &mnuFPrefs},
        {1, nullptr, kSep},
        {1, "mnuFExit", "E&xit", [this] { CloseViewWindow(this); }, {}, &mnuFExit},

        {0, "mnuView", "&View", {}, {}, &mnuView},
    }, ViewSwitchRows(*this, host_, 2), {
        {1, nullptr, kSep},
        {1, "mnuVAct", "&Activity Scheduler...",
         [] {
             // The key is shared state, so it is zeroed before the window opens; otherwise a key
             // left by an earlier command would still be there.
             BusyPointer busy;
             State().GroupEventKey = 0;
             vl::views::OpenDayWindow(win::frmactsc);
         },
         win::frmactsc, &mnuVAct},
    }, BarEndRows(*this, this, host_)}));
}

// The settings and menu access come first, then the month. Columns, hours and entries are all set
// again by LoadMonthView, so a later date change needs only that method.
void frmmtv::Load() {
    const SchedulerState& s = State();
    vl::views::ApplyInterfaceFont(this);
    mnuVAll->setVisible(s.AllProvidersAccess == 1);
    // A negative result means that the time unit has no matching interval; the grid then keeps the
    // one it has.
    if (const int interval = vl::views::TimeIntervalOf(s.TimeUnit); interval >= 0) ctWeek1->SetTimeInterval(interval);
    ctWeek1->SetMonthOption(1);
    ctWeek1->SetUse24Hour(s.MilitaryTime);
    mnuVLG->setVisible(!s.LGDatabaseId.isEmpty());
    setmenuaccess();
    LoadMonthView();
    // Must follow the load, which may have moved the view start to an entry before the working
    // day.
    ctWeek1->SetTopTime(ctWeek1->ViewStart());
    mnuVHideTP->setChecked(!host_.TaskPaneVisible());
}

// Only takes items away and never gives them back, so it suits a freshly built menu bar. The two
// rights are tested independently: a user may have write access and still be kept to one provider,
// or the reverse.
void frmmtv::setmenuaccess() {
    const SchedulerState& s = State();
    if (s.SchedulerAccess < 2) {
        for (QAction* a : {mnuFLoc, mnuFRoom, mnuFActList, mnuVAct}) vl::views::EnableItem(a, false);
        host_.SetAddButtonVisible(false);
    }
    // The separator is hidden together with the item above it, so that no stray line remains.
    if (s.AllProvidersAccess != 1) {
        for (QAction* a : {mnuFSelect, mnuFsep1, mnuVAll}) a->setVisible(false);
    }
}

// Clears the flag, the notice and the old entries first, so that a retry starts from an empty
// grid. Then it sets the frame of the month, adds the rows and writes the heading.
void frmmtv::LoadMonthView() {
    const SchedulerState& s = State();
    loadFailed_ = false;
    ctWeek1->SetNotice(QString());
    List1->clear();
    List2->clear();
    ctWeek1->ClearItems();
    // The settings are in hours, the grid counts minutes: a day from 8 to 18 gives a start of 480
    // and a work end of 1080. The view end is the last shown minute, here 1079. Setting them on
    // each load also drops a view start lowered by the month shown before.
    ctWeek1->SetWorkStart(s.DayStart * 60);
    ctWeek1->SetViewStart(s.DayStart * 60);
    ctWeek1->SetWorkEnd(s.DayEnd * 60);
    ctWeek1->SetViewEnd(s.DayEnd * 60 - 1);
    ctWeek1->SetMonthStyle(1);
    const QDate current = host_.CurrentDate();
    ctWeek1->SetShownMonth(current.month());
    ctWeek1->SetShownYear(current.year());
    ctWeek1->SetMonthDays(current.daysInMonth());
    // The bounds are the month's own first and last day, for February 2024 the 1st and the 29th.
    const QDate first(current.year(), current.month(), 1);
    const QDate last(current.year(), current.month(), current.daysInMonth());
    try {
        vl::db::Recordset rs = MainDb().Query(MonthEntrySql(), MonthEntryParams(s.ProviderId, first, last));
        QStringList texts, keys;
        texts.reserve(static_cast<qsizetype>(rs.RecordCount()));
        keys.reserve(static_cast<qsizetype>(rs.RecordCount()));
        // The lists are filled at once after the rows (also when a row fails to read).
        struct Fill {
            QListWidget* list1;
            QListWidget* list2;
            QStringList& texts;
            QStringList& keys;
            // Runs whenever the try block is left. After an exception it still runs before the
            // catch body, so the clearing there also removes the rows added here. The string lists
            // are declared earlier and therefore outlive this object.
            ~Fill() {
                list1->addItems(texts);
                list2->addItems(keys);
            }
        } fill{List1, List2, texts, keys};
        const RepaintsHeld held(*ctWeek1);
        // The columns by position, found once for the month rather than by name on every row.
        const int cKey = vl::views::day::RequiredColumn(rs, u"nkeyid");
        const int cDate = vl::views::day::RequiredColumn(rs, u"dapptdate");
        const int cStart = vl::views::day::RequiredColumn(rs, u"nStartTime");
        const int cEnd = vl::views::day::RequiredColumn(rs, u"nEndTime");
        const int cText = vl::views::day::RequiredColumn(rs, u"cappttext");
        const int cColor = vl::views::day::RequiredColumn(rs, u"ncolor");
        for (; !rs.Eof(); rs.MoveNext()) {
            const int start = static_cast<int>(rs.Field(cStart).toInt());
            // Each earlier row lowers the start further: from 480, rows at 450 and 420 move it to
            // 450 and then 420. A negative start is held at 0.
            if (start < ctWeek1->ViewStart()) {
                ctWeek1->SetViewStart(std::max(0, start));
                ctWeek1->SetTopTime(ctWeek1->ViewStart());
            }
            const QDate date = rs.Field(cDate).toDate();
            const QString key = QString::number(rs.Field(cKey).toInt());
            // Start and end get the same date, so an entry lies within one day. Text and key must
            // be appended once per added item, in the same order, or the tool tips would show
            // another entry's text.
            const int i = ctWeek1->AddItem(start, date, static_cast<int>(rs.Field(cEnd).toInt()), date, key);
            ctWeek1->SetItemColor(i, rs.Field(cColor).toInt());
            texts << rs.Field(cText).toText();
            keys << key;
        }
        ctWeek1->SetScrollToTime(ctWeek1->ViewStart());
    } catch (const vl::db::DbError& e) {
        // A month that could not be read must not look free.
        loadFailed_ = true;
        // Rows read before the failure are already in the grid and the lists; they go too, so that
        // a partial month is not taken for the whole.
        List1->clear();
        List2->clear();
        ctWeek1->ClearItems();
        ctWeek1->SetNotice(QStringLiteral("The appointments of this month could not be read from the database.\n"
                                          "Click here to try again."));
        ReportLoadError(QStringLiteral("Error loading appointments. "), e);
    }
    // Also set after a failed load, so the heading names the month that a retry will read. The
    // month name follows the system's language.
    host_.SetHeading(QStringLiteral("Month of ") + QLocale::system().toString(current, QStringLiteral("MMMM")) +
                     QStringLiteral(", ") + current.toString(QStringLiteral("yyyy")));
}

// Item numbers start at 1. After a failed load the lists are empty, so every index ends in the
// first branch and the tip is cleared.
void frmmtv::ctWeek1_ItemHover(int index) {
    if (index < 1 || index > List1->count()) {
        ctWeek1->SetToolTipText(QString());
        return;
    }
    const QString times = MinutesToTimeText(static_cast<std::int16_t>(ctWeek1->ItemStart(index))) + QStringLiteral(" - ") +
                          MinutesToTimeText(static_cast<std::int16_t>(ctWeek1->ItemEnd(index)));
    // A patient entry's text is the patient's name: it stays hidden with the names.
    if (State().HidePatientNames && IsPatientCode(static_cast<std::int32_t>(ctWeek1->ItemColor(index)))) {
        ctWeek1->SetToolTipText(times);
        return;
    }
    ctWeek1->SetToolTipText(List1->item(index - 1)->text() + QStringLiteral(" - ") + times);
}

void frmmtv::mnuFSelect_Click() {
    // The picker writes the captions and shows the current date again for a new provider.
    host_.ChangeScheduleProvider();
}

}  // namespace vl::views::multi
