#pragma once
// Fixture of the series, activity and group tests: a fresh current-schema database, the
// scheduler state of provider P1 at write-and-delete level, scripted messages and dialogs, a
// fixed clock, and a calling view that shows one selected item (the seam core's shared
// dialogs reach the calendar views through).

#include "core/currentview.h"
#include "core/dezazida.h"
#include "testsupport/ScriptedUi.h"
#include "testsupport/TestDatabase.h"

#include <QDate>
#include <QString>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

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

class SeriesTest : public vl::test::DbTest {
protected:
    static QDate Day() { return QDate(2024, 3, 12); }  // a Tuesday

    QString TemplateName() const override { return QStringLiteral("vl_current"); }
    void SetUp() override;
    void TearDown() override;

    vl::test::ScriptedUi& ui() { return *ui_; }
    CallingView& view() { return view_; }

    void AddProvider(const QString& id, const QString& displayName, int archive = 0);
    struct Entry {
        QString clinician = QStringLiteral("P1");
        QDate date = Day();
        int start = 540;
        int end = 600;
        QString text = QStringLiteral("Smith, Ann");
        vl::db::Value ncolor = 16711681;
        vl::db::Value appttype;
        vl::db::Value category;
        vl::db::Value patient = QStringLiteral("PT1");
        vl::db::Value account = QStringLiteral("A1");
        QString capptNote = QStringLiteral("90834|note");
        QString location;
        vl::db::Value repeating;
        vl::db::Value repeatingRef;
    };
    std::int32_t AddAppt(const Entry& e);
    std::int32_t AddRoom(const QString& name);
    void AddBooking(std::int32_t room, std::int32_t appt, int start, int end, const QDate& date);
    // Selects the entry in the calling view as the grid would show it.
    void Select(std::int32_t key, const Entry& e);
    long long Count(const QString& sql, const vl::db::Params& params = {});

private:
    std::unique_ptr<vl::test::ScriptedUi> ui_;
    CallingView view_;
};

}  // namespace vl::series::test
