#pragma once
// Fixture of the week, month and all-providers view tests: the scheduler fixture with the
// three views built on first use (after the test has set the state and rows), and a record
// of the windows they open.

#include "testsupport/scheduler/SchedulerTest.h"
#include "views/common/ViewWindows.h"
#include "views/multi/frmall.h"
#include "views/multi/frmmtv.h"
#include "views/multi/frmweekv.h"

#include <QList>
#include <QStringList>
#include <memory>

namespace vl::controls {
class ctMDay;
}

namespace vl::views::multi::test {

class MultiTest : public vl::test::SchedulerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    frmweekv& Week();
    frmall& All();
    frmmtv& Month();

    // The item of an entry key in a grid; 0 when there is none.
    static int ItemOf(vl::controls::ctMDay& g, std::int32_t key);
    static QList<int> ItemsOf(vl::controls::ctMDay& g, std::int32_t key);
    static int Shown(vl::controls::ctMDay& g);

    // Installs an opener for every window the views open, recording each opening with its
    // hand-over; `answer` is what the window hands back.
    void InstallAllWindows(const QString& answer = QString());
    struct Opening {
        QString window;
        vl::views::HandOver handOver;
        bool newMode = false;
        std::int16_t entryKind = 0;
    };
    QList<Opening> opened;
    QStringList OpenedNames() const;

private:
    std::unique_ptr<frmweekv> week_;
    std::unique_ptr<frmall> all_;
    std::unique_ptr<frmmtv> month_;
};

}  // namespace vl::views::multi::test
