#pragma once
// Fixture of the appointment-service tests: the core fixture with a signed-in user who may
// delete, a provider, rows of every kind of entry on one date, room bookings, and a calendar
// grid that stands for the shown view.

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
    static QDate Day() { return QDate(2024, 3, 12); }

    void SetUp() override;
    void TearDown() override;

    struct Entry {
        QString clinician = QStringLiteral("P1");
        QDate date = Day();
        int start = 540;
        int end = 600;
        QString text = QStringLiteral("Smith, Ann");
        vl::db::Value patient;
        vl::db::Value appttype = 0;
        vl::db::Value ncolor = 16711681;
        vl::db::Value repeating = 0;
        vl::db::Value repeatingRef;
        QString capptNote;
        QString location;
    };
    std::int32_t AddAppt(const Entry& e);
    std::int32_t AddAppt(int start, int end) {
        Entry e;
        e.start = start;
        e.end = end;
        return AddAppt(e);
    }
    std::int32_t AddRoom(const QString& name);
    std::int32_t AddBooking(std::int32_t roomId, int start, int end, const vl::db::Value& apptId,
                            const QString& text = QStringLiteral("booked"), const QDate& date = Day());
    void AddProvider(const QString& id, const QString& displayName);
    long long Count(const QString& sql, const vl::db::Params& params = {});

    FakeGrid grid;
};

}  // namespace vl::core::test
