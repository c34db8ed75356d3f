// The week, month and all-providers tests' fixture: the views built on first use, and the
// windows they open recorded.
#include "views/multi/tests/MultiTest.h"

#include "core/dezazida.h"
#include "platform/controls/ctMDay.h"

namespace vl::views::multi::test {

namespace {

namespace win = vl::views::win;
// InstallAllWindows and TearDown both walk this list, so a window named here gets its recording
// opener and loses it again after the test. A name added for a new window needs no other change in
// the fixture.
const char* const kWindows[] = {win::frmnore,      win::frmgrptx,  win::frmactsc,     win::frmDeleteEvent, win::frmRecurAppt,
                                win::frmfinda,     win::frmsavail, win::frmfirstatype, win::frmarrivalTime, win::frmmsdApt,
                                win::frmSNoteType, win::frmpappt,  win::frmschrpt,     win::frmabook,       win::frmlocs,
                                win::frmapttypes,  win::frmholidays};

}  // namespace

void MultiTest::SetUp() {
    SchedulerTest::SetUp();
}

void MultiTest::TearDown() {
    // The views go first because each was built on host(), which belongs to the scheduler fixture
    // that is torn down last.
    week_.reset();
    all_.reset();
    month_.reset();
    for (const char* w : kWindows) vl::views::SetDayWindow(QString::fromLatin1(w), {});
    SchedulerTest::TearDown();
}

frmweekv& MultiTest::Week() {
    // Built once per test: a later call returns the same view without loading it again or setting
    // CurrentView and reload back. After Week() and then All(), a reload through the host
    // therefore goes to the all-providers view.
    if (!week_) {
        vl::core::State().CurrentView = 2;
        week_ = std::make_unique<frmweekv>(host());
        week_->resize(1000, 700);
        host().reload = [this] { week_->loadmdayview(); };
        week_->Load();
    }
    return *week_;
}

frmall& MultiTest::All() {
    if (!all_) {
        vl::core::State().CurrentView = 4;
        all_ = std::make_unique<frmall>(host());
        all_->resize(1100, 700);
        host().reload = [this] { all_->loadmdayview(); };
        all_->Load();
    }
    return *all_;
}

frmmtv& MultiTest::Month() {
    if (!month_) {
        vl::core::State().CurrentView = 3;
        month_ = std::make_unique<frmmtv>(host());
        month_->resize(1000, 700);
        host().reload = [this] { month_->LoadMonthView(); };
        month_->Load();
    }
    return *month_;
}

int MultiTest::ItemOf(vl::controls::ctMDay& g, std::int32_t key) {
    const QList<int> all = ItemsOf(g, key);
    // Items count from 1, so 0 can stand for "none".
    return all.isEmpty() ? 0 : all.first();
}

QList<int> MultiTest::ItemsOf(vl::controls::ctMDay& g, std::int32_t key) {
    QList<int> found;
    // A number up to ItemCount need not belong to an item, hence the ItemExists test before the
    // key is read.
    for (int i = 1; i <= g.ItemCount(); ++i)
        if (g.ItemExists(i) && g.ItemKey(i) == QString::number(key)) found << i;
    return found;
}

int MultiTest::Shown(vl::controls::ctMDay& g) {
    int n = 0;
    for (int i = 1; i <= g.ItemCount(); ++i) n += g.ItemExists(i) ? 1 : 0;
    return n;
}

void MultiTest::InstallAllWindows(const QString& answer) {
    for (const char* w : kWindows) {
        const QString name = QString::fromLatin1(w);
        // The name and the answer are captured by value because the opener runs long after this
        // call has returned. NewApptMode and EditorEntryKind are copied at the moment of opening,
        // since the state may change before the test looks at the record.
        vl::views::SetDayWindow(name, [this, name, answer](const vl::views::HandOver& h) {
            const vl::core::SchedulerState& s = vl::core::State();
            opened.append({name, h, s.NewApptMode, s.EditorEntryKind});
            return answer;
        });
    }
}

QStringList MultiTest::OpenedNames() const {
    QStringList names;
    for (const Opening& o : opened) names << o.window;
    return names;
}

}  // namespace vl::views::multi::test
