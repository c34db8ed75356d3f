// The day-view tests' fixture: the day view built over the shared scheduler fixture.
#include "views/day/tests/DayTest.h"

#include "core/deleteappt.h"
#include "core/dezazida.h"
#include "platform/controls/ctList.h"
#include "platform/controls/ctMDay.h"
#include "shell/frmCheckedIn.h"
#include "views/common/ViewWindows.h"

namespace vl::views::day::test {

using vl::core::State;

namespace {

const char* const kWindows[] = {win::frmnore,    win::frmgrptx,      win::frmactsc,   win::frmDeleteEvent, win::frmRecurAppt,
                                win::frmfinda,   win::frmsavail,     win::frmfirstatype, win::frmarrivalTime, win::frmmsdApt,
                                win::frmSNoteType, win::frmpappt,    win::frmschrpt,  win::frmabook,      win::frmlocs,
                                win::frmapttypes, win::frmholidays};

}  // namespace

void DayTest::SetUp() {
    SchedulerTest::SetUp();
    State().CurrentView = 1;
    // A reload can be asked for before the test has built the view; it then does nothing, since
    // View loads the day itself.
    host().reload = [this] {
        if (view_) view_->LoadDayView();
    };
}

void DayTest::TearDown() {
    // The order matters. The hook uses the view, so it goes first; the view holds a reference to
    // the host, so it goes before the base fixture is taken down. The registered windows outlive a
    // fixture and their openers capture it, so they are cleared for the next test.
    host().reload = nullptr;
    view_.reset();
    for (const char* w : kWindows) SetDayWindow(QString::fromLatin1(w), {});
    vl::shell::RegisterCheckedInList({});
    vl::core::SetSeriesDatesDialog({});
    SchedulerTest::TearDown();
}

frmsched& DayTest::View() {
    if (!view_) {
        // Built late, so that entries and access levels a test sets before its first call already
        // count in Load.
        view_ = std::make_unique<frmsched>(host());
        view_->resize(900, 700);
        view_->Load();
    }
    return *view_;
}

int DayTest::ItemOf(std::int32_t key) {
    vl::controls::ctMDay& g = Grid();
    // Items are numbered from 1 and a removed one can leave a gap, hence the ItemExists test
    // before the key is read.
    for (int i = 1; i <= g.ItemCount(); ++i)
        if (g.ItemExists(i) && g.ItemKey(i) == QString::number(key)) return i;
    return 0;
}

int DayTest::ItemCountShown() {
    vl::controls::ctMDay& g = Grid();
    int n = 0;
    for (int i = 1; i <= g.ItemCount(); ++i)
        if (g.ItemExists(i)) ++n;
    return n;
}

QStringList DayTest::PaneRows() {
    QStringList rows;
    vl::controls::ctList& list = *View().ctListInfo;
    for (int r = 0; r < list.ListCount(); ++r) rows << list.CellText(r, 1) + QLatin1Char(';') + list.CellText(r, 2);
    return rows;
}

void DayTest::InstallAllWindows() {
    vl::shell::RegisterCheckedInList([] { return new vl::shell::frmCheckedIn(); });
    for (const char* w : kWindows) {
        const QString name = QString::fromLatin1(w);
        // Stands in for the real window: it records the name and opens nothing.
        SetDayWindow(name, [this, name](const HandOver&) {
            opened.append(name);
            return QString();
        });
    }
}

}  // namespace vl::views::day::test
