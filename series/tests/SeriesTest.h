#pragma once
// Fixture of the series, activity and group tests: the scheduler's shared fixture (a fresh
// current-schema database, provider P1 signed in at write-and-delete level, scripted
// messages and dialogs) with its own clock and names, two providers, and a calling view
// that shows one selected item (the seam core's shared dialogs reach the calendar views
// through).

#include "core/currentview.h"
#include "core/dezazida.h"
#include "testsupport/scheduler/SchedulerTest.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace vl::series::test {

// The calling view: its selected item and how often it was reloaded.
class CallingView : public vl::core::CurrentViewGrid {
public:
    struct Item {
        QString key;
        int start = 540;
        int end = 600;
        QString text;
        QString location;
        std::int32_t color = 16711681;
        QString data;
        QDate date;
    };
    Item item;
    int selected = 1;
    int reloads = 0;
    int removed = 0;
    QString columnProvider;  // "" : the view writes for ProviderId

    int SelectedItem() const override { return selected; }
    QString ItemKey(int) const override { return item.key; }
    std::int16_t ItemStart(int) const override { return static_cast<std::int16_t>(item.start); }
    std::int16_t ItemEnd(int) const override { return static_cast<std::int16_t>(item.end); }
    QString ItemText(int) const override { return item.text; }
    QString ItemLocation(int) const override { return item.location; }
    std::int32_t ItemColor(int) const override { return item.color; }
    QString ItemData(int) const override { return item.data; }
    QDate ItemDate(int) const override { return item.date; }
    bool ColumnProvider(QString& id, QString& name) const override {
        if (columnProvider.isEmpty()) return false;
        id = columnProvider;
        name = columnProvider;
        return true;
    }
    void RemoveItem(int) override { ++removed; }
    void SetItemSessionIcon(int, int) override {}
    void Reload() override { ++reloads; }
};

class SeriesTest : public vl::test::SchedulerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    CallingView& view() { return view_; }

    // The shared builder's entry with an account and a note of its own, and no icons.
    struct Entry : vl::test::SchedulerTest::Entry {
        Entry() {
            account = QStringLiteral("A1");
            capptNote = QStringLiteral("90834|note");
            tent = locate = remind = {};
        }
    };
    // Selects the entry in the calling view as the grid would show it.
    void Select(std::int32_t key, const Entry& e);
    // An activity 10:00-11:00 on Day() with its attendees.
    std::int32_t AddActivity(const QStringList& attendees, const QString& location = QStringLiteral("Hall"));

private:
    CallingView view_;
};

}  // namespace vl::series::test
