#pragma once
// Fixture of the appointment-service tests: the core fixture with a signed-in user who may
// delete, two providers, and a calendar grid that stands for the shown view.

#include "core/currentview.h"
#include "core/dezazida.h"
#include "core/tests/CoreTest.h"

#include <QDate>
#include <QString>
#include <vector>

namespace vl::core::test {

// The shown view's grid as the shared commands see it.
class FakeGrid : public CurrentViewGrid {
public:
    struct Item {
        QString key;
        std::int16_t start = 0;
        QString text;
        QDate date;
        int sessionIcon = 0;
        bool removed = false;
    };
    std::vector<Item> items;  // index 1 is items[0]
    int selected = 0;
    int reloads = 0;

    int Add(std::int32_t key, std::int16_t start, const QString& text, const QDate& date) {
        items.push_back({QString::number(key), start, text, date});
        return static_cast<int>(items.size());
    }
    Item& At(int index) { return items.at(index - 1); }

    int SelectedItem() const override { return selected; }
    QString ItemKey(int index) const override { return items.at(index - 1).key; }
    std::int16_t ItemStart(int index) const override { return items.at(index - 1).start; }
    QString ItemText(int index) const override { return items.at(index - 1).text; }
    QDate ItemDate(int index) const override { return items.at(index - 1).date; }
    void RemoveItem(int index) override { items.at(index - 1).removed = true; }
    void SetItemSessionIcon(int index, int image) override { items.at(index - 1).sessionIcon = image; }
    void Reload() override { ++reloads; }
};

class ApptTest : public CoreDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The shared builder's entry with the plainer defaults of these tests: no patient, type
    // 0, not repeating, an empty note and location.
    struct Entry : vl::test::SchedulerTest::Entry {
        Entry() {
            patient = {};
            appttype = 0;
            capptNote = QString();
            location = QString();
            tent = locate = remind = {};
            repeating = 0;
        }
    };
    using SchedulerTest::AddAppt;
    std::int32_t AddAppt(int start, int end) {
        Entry e;
        e.start = start;
        e.end = end;
        return AddAppt(e);
    }

    FakeGrid grid;
};

}  // namespace vl::core::test
