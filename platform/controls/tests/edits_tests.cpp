// The date, time, number and masked edits and the month calendar, with typed input.

#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDate.h"
#include "platform/controls/ctDateSerial.h"
#include "platform/controls/ctMEdit.h"
#include "platform/controls/ctNEdit.h"
#include "platform/win/Environment.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace vl::controls;

namespace {
constexpr int kChristmas2024 = 45651;  // 2024-12-25

// Shows the box at the given width and clicks into its text at a point across it (0 its
// left edge, 1 its right); returns the inner line and, in `at`, the point clicked.
QLineEdit* ShowAndClick(QWidget& box, int width, double across, QPoint* at = nullptr) {
    box.resize(width, box.sizeHint().height());
    box.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto* edit = box.findChild<QLineEdit*>();
    const QPoint point(static_cast<int>(edit->width() * across), edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, {}, point);
    if (at) *at = point;
    return edit;
}
}

TEST(CtEditsDateSerials, CountDaysFromTheThirtiethOfDecember1899) {
    EXPECT_EQ(DateToSerial(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(DateToSerial(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(DateToSerial(QDate(1900, 3, 1)), 61);
    EXPECT_EQ(DateToSerial(QDate(2024, 12, 25)), kChristmas2024);
    EXPECT_EQ(DateToSerial(QDate()), kEmptyDateSerial);
    EXPECT_EQ(SerialToDate(kChristmas2024 + 0.75), QDate(2024, 12, 25)) << "the time of day is dropped";
    EXPECT_EQ(SerialToDate(2), QDate(1900, 1, 1));
    EXPECT_FALSE(SerialToDate(1).isValid());
    EXPECT_FALSE(SerialToDate(-1).isValid());
    EXPECT_EQ(SerialToDate(kLastDateSerial), QDate(9999, 12, 31));
    EXPECT_FALSE(SerialToDate(kLastDateSerial + 1).isValid());
}

TEST(CtEditsDateText, ReadsAndWritesTheThreeDateOrders) {
    struct Case {
        int order;
        const char* typed;
        QDate expected;  // invalid: not a date
        int reason;
    };
    const Case cases[] = {
        {0, "12/25/2024", {2024, 12, 25}, 0},
        {1, "25/12/2024", {2024, 12, 25}, 0},
        {2, "2024/12/25", {2024, 12, 25}, 0},
        {0, "1-5-2024", {2024, 1, 5}, 0},
        {1, "1.5.2024", {2024, 5, 1}, 0},
        {0, "122524", {2024, 12, 25}, 0},
        {1, "25122024", {2024, 12, 25}, 0},
        {2, "20241225", {2024, 12, 25}, 0},
        {0, "1/5/29", {2029, 1, 5}, 0},
        {0, "1/5/30", {1930, 1, 5}, 0},
        {0, "02/30/2024", {}, 2},
        {1, "12/25/2024", {}, 2},
        {0, "13/01/2024", {}, 2},
        {0, "12/25", {}, 1},
        {0, "ab/cd/efgh", {}, 1},
        {0, "12/25/202", {}, 1},
    };
    for (const Case& c : cases) {
        int reason = -1;
        const int serial = ctDEdit::ParseDate(c.typed, c.order, &reason);
        EXPECT_EQ(reason, c.reason) << c.typed << " order " << c.order;
        EXPECT_EQ(SerialToDate(serial), c.expected) << c.typed << " order " << c.order;
    }
    EXPECT_EQ(ctDEdit::FormatDate(DateToSerial({2024, 3, 7}), 0), "03/07/2024");
    EXPECT_EQ(ctDEdit::FormatDate(DateToSerial({2024, 3, 7}), 1), "07/03/2024");
    EXPECT_EQ(ctDEdit::FormatDate(DateToSerial({2024, 3, 7}), 2), "2024/03/07");
    EXPECT_EQ(ctDEdit::FormatDate(1, 0), "");
}

TEST(CtEditsDateEdit, ClearedWithMinusOneReadsBackBelowTwo) {
    vl::win::SetDateOrderOverride(1);
    ctDEdit box;
    vl::win::SetDateOrderOverride(std::nullopt);
    EXPECT_EQ(box.EntryDateOrder(), 1) << "a new edit takes the system's date order";
    box.SetValue(kChristmas2024);
    EXPECT_EQ(box.Text(), "25/12/2024");
    EXPECT_EQ(box.DateValue(), kChristmas2024);

    for (double empty : {-1.0, 1.0, 0.0}) {
        box.SetValue(kChristmas2024);
        box.SetValue(empty);
        EXPECT_LT(box.Value(), 2) << empty;
        EXPECT_LT(box.DateValue(), 2) << empty;
        EXPECT_EQ(box.Text(), "") << empty;
    }
    // The windows step a date by writing Value + 1; a time part is dropped.
    box.SetDateValue(kChristmas2024);
    box.SetValue(box.Value() + 1.6);
    EXPECT_EQ(box.Text(), "26/12/2024");
    // The order may change after a value was set; the value stays.
    box.SetEntryDateOrder(2);
    EXPECT_EQ(box.Text(), "2024/12/26");
}

TEST(CtEditsDateEdit, TypedEntryIsReadWhenItEndsAndAnInvalidOneIsReported) {
    ctDEdit box;
    box.SetEntryDateOrder(0);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto* edit = box.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);

    QSignalSpy changes(&box, &ctDEdit::Change);
    edit->setFocus();
    QTest::keyClicks(edit, "7/4/2025");
    EXPECT_GT(changes.count(), 0);
    EXPECT_EQ(SerialToDate(box.Value()), QDate(2025, 7, 4)) << "read while still typed";
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(SerialToDate(box.Value()), QDate(2025, 7, 4));
    EXPECT_EQ(box.Text(), "07/04/2025");

    // An invalid entry: the handler empties the box and selects its text, as the windows do.
    QList<int> reasons;
    QObject::connect(&box, &ctDEdit::InvalidEntry, &box, [&](int reason) {
        reasons << reason;
        box.SetValue(1);
        box.SelectText(0, 10);
    });
    edit->selectAll();
    QTest::keyClicks(edit, "2/31/2025");
    EXPECT_EQ(SerialToDate(box.Value()), QDate(2025, 7, 4)) << "an unfinished wrong date is no value";
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(reasons, QList<int>{2});
    EXPECT_LT(box.Value(), 2);

    // Spin: the typed text is read first, then the handler steps the value.
    QList<int> directions;
    QObject::connect(&box, &ctDEdit::Spin, &box, [&](int direction) {
        directions << direction;
        box.SetValue(box.Value() + (direction == 0 ? 1 : -1));
    });
    edit->selectAll();
    QTest::keyClicks(edit, "12/31/2024");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(box.Text(), "01/01/2025");
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(box.Text(), "12/30/2024");
    EXPECT_EQ(directions, (QList<int>{0, 1, 1}));

    QSignalSpy drops(&box, &ctDEdit::DropDown);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(drops.count(), 1);
    EXPECT_EQ(directions.size(), 3);
}

TEST(CtEditsTimeEdit, MinutesInTheTwelveAndTwentyFourHourForms) {
    struct Case {
        const char* typed;
        int minutes;  // -1: not a time
    };
    const Case cases[] = {{"9:30", 570},      {"09:30 AM", 570}, {"9:30 pm", 1290}, {"930p", 1290},
                          {"12:00 AM", 0},    {"12:15 PM", 735}, {"21:05", 1265},   {"24:00", 1440},
                          {"24:01", -1},      {"13:00 PM", -1},  {"9:75", -1},      {"nine", -1}};
    for (const Case& c : cases) EXPECT_EQ(ctDEdit::ParseTime(c.typed), c.minutes) << c.typed;

    ctDEdit box(ctDEdit::Kind::Time);
    box.SetShowAmPm(true);
    box.SetTimeValue(1290);
    EXPECT_EQ(box.Text(), "09:30 PM");
    EXPECT_EQ(box.Value(), 1290);
    box.SetUse24Hour(true);
    EXPECT_EQ(box.Text(), "21:30");
    box.SetValue(1500);
    EXPECT_EQ(box.TimeValue(), 1440) << "a time stops at the end of the day";
    box.SetValue(-1);
    EXPECT_EQ(box.Value(), -1);
    EXPECT_EQ(box.TimeValue(), -1);
    EXPECT_EQ(box.Text(), "");
    EXPECT_EQ(box.DateValue(), 0);
}

TEST(CtEditsMaskedEdit, PhoneMaskShowsLiteralsAndTextHoldsOnlyTheTypedCharacters) {
    ctMEdit box;
    box.SetInputMask("(###) ###-####");
    EXPECT_EQ(box.Text(), "");
    box.SetText("5551234567");
    EXPECT_EQ(box.FormattedText(), "(555) 123-4567");
    EXPECT_EQ(box.Text(), "5551234567");
    box.SetText("(555) 765-4321");
    EXPECT_EQ(box.Text(), "5557654321");
    box.SetText("");
    EXPECT_EQ(box.Text(), "");

    // The work phone: the mask with a five-digit extension after a blank.
    box.SetInputMask("(###) ###-#### #####");
    box.SetText("555123456789");
    EXPECT_EQ(box.FormattedText(), "(555) 123-4567 89___");
    EXPECT_EQ(box.Text(), "555123456789");

    // Typing: digits go into the places, letters are refused.
    box.SetInputMask("(###) ###-####");
    box.SetText("");
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto* edit = box.findChild<QLineEdit*>();
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, "55x5123");
    EXPECT_EQ(box.Text(), "555123");
    EXPECT_EQ(box.FormattedText(), "(555) 123-____");

    // "A" and "N" take letters or digits; other mask characters are literals.
    ctMEdit code;
    code.SetInputMask("AN-#? ");
    code.SetText("x9-42");
    EXPECT_EQ(code.FormattedText(), "x9-4? ");
    EXPECT_EQ(code.Text(), "x94");

    // Without a mask the box takes any text.
    ctMEdit plain;
    plain.SetText("ext. 12");
    EXPECT_EQ(plain.Text(), "ext. 12");
}

// A click anywhere into a masked box, then digits typed: they fill the first empty places in
// order, so none is lost off the end; a box with a place still empty is incomplete.
TEST(CtEditsMaskedEdit, TypedDigitsFillTheFirstEmptyPlacesWhereverTheClickLanded) {
    struct Case {
        const char* mask;
        int required;         // places an entry must fill (-1 all)
        const char* before;   // already in the box
        double clickAt;       // across the box's width, 0..1
        const char* typed;
        const char* text;
        bool incomplete;
    };
    const Case cases[] = {
        {"(###) ###-####", -1, "", 0.5, "5551234567", "5551234567", false},
        {"(###) ###-####", -1, "", 0.95, "5551234567", "5551234567", false},
        {"(###) ###-####", -1, "", 0.02, "5551234567", "5551234567", false},
        {"(###) ###-####", -1, "", 0.5, "555123456", "555123456", true},
        {"(###) ###-####", -1, "", 0.5, "(555) 123-4567", "5551234567", false},  // typed as written
        {"(###) ###-####", -1, "555", 0.9, "1234567", "5551234567", false},
        {"(###) ###-####", -1, "555", 0.1, "1234567", "5551234567", false},
        // A whole number is typed over where the click landed.
        {"(###) ###-####", -1, "5551234567", 0.02, "9", "9551234567", false},
        // The work phone: the extension may be short or missing, the number may not.
        {"(###) ###-#### #####", 10, "", 0.6, "555123456712", "555123456712", false},
        {"(###) ###-#### #####", 10, "", 0.6, "5551234567", "5551234567", false},
        {"(###) ###-#### #####", 10, "", 0.8, "55512", "55512", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " at " << c.clickAt << " typing " << c.typed);
        ctMEdit box;
        box.SetInputMask(c.mask);
        box.SetRequiredPlaces(c.required);
        box.SetText(c.before);
        QTest::keyClicks(ShowAndClick(box, 220, c.clickAt), c.typed);
        EXPECT_EQ(box.Text(), c.text);
        EXPECT_EQ(box.IsIncomplete(), c.incomplete);
    }
    ctMEdit empty;
    empty.SetInputMask("(###) ###-####");
    EXPECT_FALSE(empty.IsIncomplete()) << "an empty box is no number at all";
}

// A number pasted (by key or from the box's menu) or composed by an input method after a
// click into the middle of the empty box fills it from its first place, as typed digits do.
TEST(CtEditsMaskedEdit, PastedOrComposedNumbersFillTheFirstEmptyPlacesToo) {
    enum class Way { CtrlV, ShiftInsert, Menu, InputMethod };
    struct Case {
        const char* what;
        Way way;
        double clickAt;
        const char* before;
        const char* given;
        const char* text;
    };
    const Case cases[] = {
        {"Ctrl+V digits", Way::CtrlV, 0.5, "", "5551234567", "5551234567"},
        {"Ctrl+V as written", Way::CtrlV, 0.95, "", "(555) 123-4567", "5551234567"},
        {"Shift+Insert", Way::ShiftInsert, 0.5, "", "5551234567", "5551234567"},
        {"the box's menu", Way::Menu, 0.6, "", "5551234567", "5551234567"},
        {"the rest pasted", Way::CtrlV, 0.9, "555", "1234567", "5551234567"},
        {"an input method", Way::InputMethod, 0.5, "", "5551234567", "5551234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctMEdit box;
        box.SetInputMask("(###) ###-####");
        box.SetText(c.before);
        QPoint at;
        QLineEdit* edit = ShowAndClick(box, 220, c.clickAt, &at);
        const QString given = QString::fromLatin1(c.given);
        QApplication::clipboard()->setText(given);
        switch (c.way) {
        case Way::CtrlV: QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier); break;
        case Way::ShiftInsert: QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier); break;
        case Way::Menu: {
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
            QApplication::sendEvent(edit, &menuEvent);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAction* paste = nullptr;
            for (QAction* a : menu->actions())
                if (a->text().startsWith(QLatin1String("&Paste"))) paste = a;
            ASSERT_NE(paste, nullptr);
            paste->trigger();
            menu->close();
            break;
        }
        case Way::InputMethod:
            for (QChar ch : given) {
                QInputMethodEvent composed;
                composed.setCommitString(QString(ch));
                QApplication::sendEvent(edit, &composed);
            }
            break;
        }
        EXPECT_EQ(box.Text(), c.text);
        EXPECT_FALSE(box.IsIncomplete());
    }
}

// The date and time boxes have no fixed places: a click anywhere into an empty box takes the
// digits from its start, in every entry order and either time form.
TEST(CtEditsDateEdit, AClickIntoTheEmptyBoxLosesNoDigit) {
    struct Case {
        ctDEdit::Kind kind;
        int order;     // date entry order
        bool use24;    // time form
        double clickAt;
        const char* typed;
        int value;     // day number or minutes
    };
    const Case cases[] = {
        {ctDEdit::Kind::Date, 0, false, 0.5, "12/24/2025", DateToSerial({2025, 12, 24})},
        {ctDEdit::Kind::Date, 0, false, 0.95, "12242025", DateToSerial({2025, 12, 24})},
        {ctDEdit::Kind::Date, 1, false, 0.5, "24/12/2025", DateToSerial({2025, 12, 24})},
        {ctDEdit::Kind::Date, 2, false, 0.7, "2025/12/24", DateToSerial({2025, 12, 24})},
        {ctDEdit::Kind::Time, 0, false, 0.5, "09:30 PM", 1290},
        {ctDEdit::Kind::Time, 0, false, 0.95, "930p", 1290},
        {ctDEdit::Kind::Time, 0, true, 0.5, "21:30", 1290},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " at " << c.clickAt);
        ctDEdit box(c.kind);
        box.SetEntryDateOrder(c.order);
        box.SetUse24Hour(c.use24);
        QLineEdit* edit = ShowAndClick(box, 160, c.clickAt);
        QTest::keyClicks(edit, c.typed);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(box.Value(), c.value);
    }
}

TEST(CtEditsNumberEdit, ValueAndText) {
    ctNEdit box;
    box.SetValue(3);
    EXPECT_EQ(box.Text(), "3");
    box.SetValue(2.5);
    EXPECT_EQ(box.Text(), "2.5");
    box.SetText("12.75 days");
    EXPECT_DOUBLE_EQ(box.Value(), 12.75);
    box.SetText("");
    EXPECT_EQ(box.Value(), 0);
}

TEST(CtEditsDatePicker, OnlyAPickByTheUserRaisesDatePicked) {
    ctDate cal;
    QSignalSpy picks(&cal, &ctDate::DatePicked);
    cal.SetPickedDate(DateToSerial({2024, 2, 10}));
    EXPECT_EQ(picks.count(), 0);
    EXPECT_EQ(cal.PickedYear(), 2024);
    EXPECT_EQ(cal.PickedMonth(), 2);
    EXPECT_EQ(cal.PickedDay(), 10);
    cal.SetPickedDate(1);
    EXPECT_EQ(cal.PickedDate(), DateToSerial({2024, 2, 10})) << "no date keeps the picked one";

    cal.resize(300, 250);
    cal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cal));
    cal.DropDown();
    auto* grid = cal.findChild<QCalendarWidget*>()->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    // Find the cell of the 14th of the shown month and click it.
    QModelIndex target;
    for (int r = 0; r < grid->model()->rowCount() && !target.isValid(); ++r)
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QModelIndex i = grid->model()->index(r, c);
            if (r > 0 && i.data().toInt() == 14) {
                target = i;
                break;
            }
        }
    ASSERT_TRUE(target.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(target).center());
    EXPECT_EQ(picks.count(), 1);
    EXPECT_EQ(SerialToDate(cal.PickedDate()), QDate(2024, 2, 14));
}

// An edit destroyed while it holds the focus and an unfinished entry: the focus leaving the
// inner edit must not end the entry on the half-destroyed control.
TEST(CtEditsTeardown, FocusedEditsAreDestroyedWithoutEndingTheirEntry) {
    for (const ctDEdit::Kind kind : {ctDEdit::Kind::Date, ctDEdit::Kind::Time}) {
        QWidget window;
        auto* edit = new ctDEdit(kind, &window);
        window.show();
        window.activateWindow();
        edit->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(edit->findChild<QLineEdit*>()->hasFocus());
        QTest::keyClicks(edit->findChild<QLineEdit*>(), QStringLiteral("99/99/x"));  // not ended yet
        int endedDuringTeardown = 0;
        QObject watcher;
        QObject::connect(edit, &ctDEdit::InvalidEntry, &watcher, [&](int) { ++endedDuringTeardown; });
        QObject::connect(edit, &ctDEdit::Change, &watcher, [&] { ++endedDuringTeardown; });
        delete edit;
        EXPECT_EQ(endedDuringTeardown, 0);
    }
}
