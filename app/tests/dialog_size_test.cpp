// The dialogs as the program shows them on a 1280 x 800 screen (the test's screen, with the
// run's fonts): each opens through the modal layer, fits the screen, and cuts none of its
// labels, buttons, column headers or its caption. A picture of each is kept in the build
// folder's artefacts.

#include "output/tests/OutputTest.h"

#include "core/apptcodes.h"
#include "core/dezazida.h"
#include "editor/EditorBoxes.h"
#include "editor/frmnore.h"
#include "editor/frmnewpat.h"
#include "lists/frmabook.h"
#include "lists/frmcontact.h"
#include "lists/frmholidays.h"
#include "lists/frmlocs.h"
#include "output/frmiCalExport.h"
#include "rooms/frmRoomAppt.h"
#include "rooms/frmsavail.h"
#include "series/frmDeleteEvent.h"
#include "series/frmRecurAppt.h"
#include "series/frmactsc.h"
#include "series/frmdelrepeat.h"
#include "shell/frmcleg.h"
#include "shell/frmpopts.h"
#include "shell/frmvlspl.h"
#include "lists/frmapttypes.h"
#include "output/Reports.h"
#include "output/frmpappt.h"
#include "output/frmschrpt.h"
#include "platform/controls/ctList.h"
#include "platform/print/VSPrinter.h"
#include "platform/ui/Modal.h"
#include "rooms/checkin.h"
#include "series/frmgrptx.h"
#include "views/common/GridForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTableWidget>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace vl::output::test {
namespace {

using vl::core::State;

// What a window takes beside a list it holds: its frame and margins.
constexpr int kWindowEdges = 64;

// A widget cut by the edge of a frame or of the window around it.
bool CutByItsParents(QWidget* w, QWidget* window) {
    // Climbs from the direct parent up to and including the window, since a widget may fit its own
    // frame while that frame is itself cut further out. The widget's rectangle is mapped into the
    // coordinates of the parent in hand: a label at x 90 and 30 wide ends at 120 and is cut by a
    // frame 100 wide.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect inP(w->mapTo(p, QPoint(0, 0)), w->size());
        if (!p->rect().contains(inP)) return true;
        if (p == window) break;
    }
    return false;
}

// Everything of the window that a person reads, fully shown, and the window on the screen.
void ExpectNothingCut(QWidget* window) {
    // Pending layout and resize events have to run first, or the sizes measured below would be
    // those from before the last change. Callers can therefore change the window and call this
    // again at once.
    QApplication::processEvents();
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << "window " << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    // Not squeezed to the screen below the height its content asks for.
    EXPECT_GE(window->height(), window->sizeHint().height()) << "window squeezed";
    // The caption beside the title bar's buttons.
    EXPECT_GE(window->width(), window->fontMetrics().horizontalAdvance(window->windowTitle()) + 100)
        << "caption " << window->windowTitle().toStdString();
    for (QLabel* l : window->findChildren<QLabel*>()) {
        // A null pixmap has the cache key 0, so any other key marks a label that holds a picture,
        // which has no text width to measure. Visibility is asked relative to the window, which
        // leaves out labels hidden on purpose.
        if (!l->isVisibleTo(window) || l->text().isEmpty() || l->pixmap().cacheKey() != 0) continue;
        EXPECT_FALSE(CutByItsParents(l, window)) << "label " << l->text().toStdString() << " beyond its frame";
        // A wrapped label may be narrower than its text, so its height is checked against the
        // lines it needs at its present width, and the one-line check below is skipped.
        if (l->wordWrap()) {
            EXPECT_GE(l->height(), l->heightForWidth(l->width())) << "label " << l->text().toStdString();
            continue;
        }
        // QLabel's indent is -1 when unset, and taking it as it is would add room that isn't
        // there. With contents 100 wide, a margin of 2 and no indent, the room is 100 - 0 - 4 =
        // 96; the raw -1 would give 98.
        const int room = l->contentsRect().width() - 2 * std::max(0, l->indent()) - 2 * l->margin();
        EXPECT_GE(room, l->fontMetrics().horizontalAdvance(l->text())) << "label " << l->text().toStdString();
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // A box's own drop or spin button is drawn as a symbol of its fixed size.
        if (!b->isVisibleTo(window) || b->text().isEmpty() || qobject_cast<QToolButton*>(b)) continue;
        // The minimum size hint counts the style's padding around the caption as well as the text,
        // so a button just as wide as its text still fails.
        EXPECT_GE(b->width(), b->minimumSizeHint().width()) << "button " << b->text().toStdString();
        EXPECT_FALSE(CutByItsParents(b, window)) << "button " << b->text().toStdString() << " beyond its frame";
    }
    for (QHeaderView* h : window->findChildren<QHeaderView*>()) {
        // Only a horizontal header that belongs to an item view is measured, because the cell
        // check below needs the view's own size hint for the column.
        auto* list = qobject_cast<QAbstractItemView*>(h->parentWidget());
        if (!h->isVisibleTo(window) || h->orientation() != Qt::Horizontal || !list) continue;
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i)) continue;
            const QString text = h->model()->headerData(i, Qt::Horizontal).toString();
            // The style draws the caption with a margin on both sides: a text of 40 with a header
            // margin of 4 needs a column of 48.
            const int needed = h->fontMetrics().horizontalAdvance(text) +
                               2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            EXPECT_GE(h->sectionSize(i), needed) << "column " << text.toStdString();
            // The rows' texts too, not only the caption.
            EXPECT_GE(h->sectionSize(i), list->sizeHintForColumn(i)) << "cells of column " << text.toStdString();
            // Only columns wider together than the screen may scroll out of sight.
            if (window->frameGeometry().width() >= screen.width() - kWindowEdges) continue;
            // The position is relative to the viewport, so a column starting at 150 and 60 wide
            // runs past a viewport of 200. On a screen 1280 wide, windows of 1216 or more never
            // get here.
            EXPECT_LE(h->sectionViewportPosition(i) + h->sectionSize(i), h->viewport()->width())
                << "column " << text.toStdString() << " beyond the list's edge";
        }
    }
}

// Saves the window as it looks at this moment; a picture that can't be written fails the test. The
// name "slip" gives dialog_slip.png, or dialog_slip_xcb.png on a real X server.
void Keep(QWidget* window, const QString& name) {
    QApplication::processEvents();
    // The run on a real X server keeps its own pictures beside the headless ones.
    const QString platform = QGuiApplication::platformName() == QLatin1String("xcb") ? QStringLiteral("_xcb") : QString();
    EXPECT_TRUE(window->grab().save(vl::test::ArtefactFolder() + QStringLiteral("/dialog_%1%2.png").arg(name, platform)));
}

// Rows a list shows without scrolling.
int VisibleRows(QAbstractItemView* list) {
    // The first row stands for the height of the others. Without a usable row height the answer is
    // 0, which also avoids dividing by zero. The division drops a row only partly in view: a
    // viewport of 100 with rows of 30 shows 3.
    const int row = list->sizeHintForRow(0);
    return row > 0 ? list->viewport()->height() / row : 0;
}

// Show is the common path of the modal dialogs here: it measures the dialog as opened, lets the
// test act on it, and takes the picture last. A test that changes the dialog in its callback has
// to call ExpectNothingCut again, as the first measurement came before the change.
class DialogSizeTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        // The size limits in these tests hold for this screen only. A fatal failure in SetUp keeps
        // googletest from running the test body, so another screen gives one clear message instead
        // of many misleading ones.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        ASSERT_EQ(screen.size(), QSize(1280, 800)) << "the test runs on the program's screen";
    }
    // Shows the dialog through the modal layer; `look` runs while it is up.
    void Show(QDialog* dialog, const QString& name, const std::function<void(QDialog*)>& look = {}) {
        // The handler is registered under the dialog's object name before the dialog is shown,
        // because it has to be waiting when the modal layer opens it. Answering Rejected ends the
        // dialog as cancelled.
        ui().ExpectDialog(dialog->objectName(), [&](QDialog* d) {
            ExpectNothingCut(d);
            if (look) look(d);
            Keep(d, name);
            return int(QDialog::Rejected);
        });
        vl::ui::ShowModal(dialog);
    }
};

TEST_F(DialogSizeTest, ReportWindowShowsItsReport) {
    State().ReportKind = kReportSchedule;
    AddAppt(Jane());
    frmschrpt form;
    ASSERT_TRUE(form.Load());
    Show(&form, QStringLiteral("report"), [&](QDialog*) {
        // The report is run while the dialog is up, after the general size check and before the
        // picture, so the picture holds the finished report.
        form.cmdRun_Click();
        QApplication::processEvents();
        EXPECT_GE(form.vp->height(), 500) << "the report needs room to be read";
    });
}

TEST_F(DialogSizeTest, SlipDialog) {
    // The slip's appointment is handed over through the fixture's grid, so its key and selection
    // are set before the form loads.
    grid.key = AddAppt(Jane());
    grid.selected = 1;
    frmpappt slip;
    ASSERT_TRUE(slip.Load());
    Show(&slip, QStringLiteral("slip"));
}

TEST_F(DialogSizeTest, AppointmentTypesListWhileEditing) {
    for (int i = 1; i <= 12; ++i)
        db().Execute("INSERT INTO AptCategories (aptcategory, aptcategorycolor) VALUES (?, ?)",
                     {QStringLiteral("Type %1").arg(i), 1000 + i});
    vl::lists::frmapttypes types;
    Show(&types, QStringLiteral("appointment_types"), [&](QDialog*) {
        // Counted before editing starts, to have something to compare with. The limit below is the
        // smaller of this count and 8: with 10 rows at first 8 must remain, with 5 all 5 must.
        const int shown = VisibleRows(types.fg);
        types.cmdedit_Click();
        // Show measured the dialog before the click, so the editing state needs its own check. It
        // also processes the pending events, which the row count after it relies on.
        ExpectNothingCut(&types);
        EXPECT_GE(VisibleRows(types.fg), std::min(shown, 8)) << "the list keeps its rows while a type is edited";
    });
}

TEST_F(DialogSizeTest, GroupDialogShowsItsMembers) {
    db().Execute("INSERT INTO Groups (GroupID, GroupName, Leader) VALUES (1, 'Anger group', 'P1')");
    for (int i = 1; i <= 8; ++i) {
        const QString id = QStringLiteral("G%1").arg(i);
        AddContact(id, QStringLiteral("Member%1").arg(i), QStringLiteral("Pat"), QStringLiteral("5551234567"),
                   QStringLiteral("55598765431234"));
        // The members started 30 days before the test's day, have no end date and are active, so
        // all eight belong to the group on that day.
        db().Execute("INSERT INTO GroupMembers (GroupID, PatientID, startDate, enddate, activestatus) VALUES (1, ?, ?, NULL, 1)",
                     {id, Day().addDays(-30)});
    }
    State().NewApptMode = true;
    vl::series::frmgrptx group;
    vl::views::HandOver h;
    h.start = 600;
    h.end = 660;
    h.date = Day();
    group.Preset(h);
    Show(&group, QStringLiteral("group"), [&](QDialog*) {
        // The handler is called by hand after the choice is set, so the test doesn't depend on the
        // combo box signalling the change.
        group.cbogroup->setCurrentIndex(group.cbogroup->findText(QStringLiteral("Anger group")));
        group.cbogroup_Click();
        QApplication::processEvents();
        // The count is asserted first because an empty list has no row height, and VisibleRows
        // would then answer 0 for the wrong reason.
        ASSERT_EQ(group.ctList1->ListCount(), 8);
        // Rows are measured on the tree widget inside the list control, since that is the part
        // with the viewport.
        auto* list = group.ctList1->findChild<QTreeWidget*>();
        ASSERT_NE(list, nullptr);
        EXPECT_GE(VisibleRows(list), 6) << "a group's members are seen together";
        ExpectNothingCut(&group);
    });
}

TEST_F(DialogSizeTest, AppointmentEditorKeepsItsWidthForALongName) {
    AddContact(QStringLiteral("PT9"), QStringLiteral("Featherstonehaugh-Cholmondeley"),
               QStringLiteral("Maximiliana"), QStringLiteral("5551234567"), QStringLiteral("55598765431234"));
    db().Execute("UPDATE patient_info SET EmailAddress = 'maximiliana.featherstonehaugh-cholmondeley@example.com', "
                 "archive = 0, acctnbr = 'A1001' WHERE id = 'PT9'");
    db().Execute("INSERT INTO incident_hx (patient_id, incident_nbr, provider_id) VALUES ('PT9', 3, 'P1')");
    State().EditorEntryKind = 1;
    State().NewApptMode = true;
    vl::editor::frmnore editor;
    editor.Preset(Day(), 540, 600);
    Show(&editor, QStringLiteral("appointment_editor"), [&](QDialog*) {
        // The width is taken once the dialog is up and laid out. Both later comparisons use it, so
        // neither the long name nor the long address may widen the editor.
        const int width = editor.width();
        // Five typed letters have to bring up the whole name; the assertion after it makes sure
        // the long text really is in the field before the width is compared.
        QTest::keyClicks(editor.txtpatients, QStringLiteral("Feath"));
        QApplication::processEvents();
        ASSERT_TRUE(editor.txtpatients->text().startsWith(QStringLiteral("Featherstonehaugh-Cholmondeley")));
        EXPECT_EQ(editor.width(), width);
        ExpectNothingCut(&editor);
        // An address as long as its column holds is shortened in its place, and shown whole
        // in its tip.
        const QString address = QString(60, QLatin1Char('m')) + QStringLiteral("@") + QString(35, QLatin1Char('e')) +
                                QStringLiteral(".com");
        // The text is 60 + 1 + 35 + 4 = 100 characters long. It is set on the label directly, so
        // no patient with such an address has to be stored.
        editor.lblemail->setText(address);
        QApplication::processEvents();
        EXPECT_EQ(editor.width(), width);
        EXPECT_FALSE(CutByItsParents(editor.lblemail, &editor));
        // The tip event is sent by hand, so the test needs neither a resting mouse nor a delay.
        // The tip's text belongs to the whole application, which is why it is hidden again
        // afterwards.
        QHelpEvent tip(QEvent::ToolTip, QPoint(4, 4), editor.lblemail->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(editor.lblemail, &tip);
        EXPECT_EQ(QToolTip::text(), address);
        QToolTip::hideText();
    });
}

// The editor as the week view opens it for each kind of entry, new and as stored: it gets
// the height it asks for on the screen instead of being squeezed to it.
TEST_F(DialogSizeTest, AppointmentEditorForEachKindFitsTheScreen) {
    // Jane's appointment serves the one stored case, kind 1; the other cases open as new entries.
    const std::int32_t stored = AddAppt(Jane());
    const struct {
        int kind;
        bool isNew;
        const char* name;
    } cases[] = {{1, true, "patient"}, {1, false, "patient_stored"}, {2, true, "activity"},
                 {3, true, "availability"}, {4, true, "type_block"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shared state is set before the editor is built, and all three values are written in
        // each round so that nothing carries over from the case before. A new entry gets the key 0
        // and preset times, a stored one its key and no preset.
        State().EditorEntryKind = c.kind;
        State().NewApptMode = c.isNew;
        State().EditApptKey = c.isNew ? 0 : stored;
        vl::editor::frmnore editor;
        if (c.isNew) editor.Preset(Day(), 540, 600);
        Show(&editor, QStringLiteral("editor_%1").arg(QLatin1String(c.name)), [&](QDialog* d) {
            EXPECT_GE(d->height(), d->sizeHint().height()) << "the editor is squeezed to the screen";
        });
    }
}

// The other dialogs of the views' menus, as they open on a stored appointment.
TEST_F(DialogSizeTest, EveryOtherDialogOpensWhole) {
    const std::int32_t stored = AddAppt(Jane());
    State().EditApptKey = stored;
    grid.key = stored;
    grid.selected = 1;
    using Make = std::function<std::unique_ptr<QDialog>()>;
    // The table holds functions, not finished dialogs, so a dialog is built only when its turn
    // comes. What it depends on, such as an expected message or CheckInApptKey, is then set just
    // before it, and it is destroyed before the next one is made.
    const std::pair<const char*, Make> dialogs[] = {
        {"series", [&] {
             // The stand-in grid offers no entry to copy: the empty dialog is measured.
             ui().ExpectMessage(QStringLiteral("Error retreiving Appointment values."), QStringLiteral("Error"), vl::ui::vbOK);
             return std::make_unique<vl::series::frmRecurAppt>();
         }},
        {"activity_scheduler", [&] { return std::make_unique<vl::series::frmactsc>(Day()); }},
        {"delete_activity", [] { return std::make_unique<vl::series::frmDeleteEvent>(); }},
        {"delete_series", [&] {
             auto d = std::make_unique<vl::series::frmdelrepeat>();
             std::vector<vl::core::SeriesMember> members;
             // Ten weekly rows, from the test's day to 63 days later, put both a long list and a
             // long name into the dialog. They share one stored key, since the rows are only
             // displayed here.
             for (int week = 0; week < 10; ++week)
                 members.push_back({stored, Day().addDays(7 * week), QStringLiteral("9:00 AM"),
                                    QStringLiteral("Featherstonehaugh-Cholmondeley, Maximiliana"), false});
             d->Fill(members);
             return d;
         }},
        {"free_providers", [&] { return std::make_unique<vl::rooms::frmsavail>(Day()); }},
        {"room_booking", [] { return std::make_unique<vl::rooms::frmRoomAppt>(); }},
        {"arrival_time", [&] {
             State().CheckInApptKey = stored;
             return std::make_unique<vl::rooms::frmarrivalTime>();
         }},
        {"day_options", [] { return std::make_unique<vl::shell::frmpopts>(false); }},
        {"week_options", [] { return std::make_unique<vl::shell::frmpopts>(true); }},
        {"legend", [] { return std::make_unique<vl::shell::frmcleg>(); }},
        {"sign_in", [] { return std::make_unique<vl::shell::frmvlspl>(); }},
        {"holidays", [&] { return std::make_unique<vl::lists::frmholidays>(Day()); }},
        {"locations", [] { return std::make_unique<vl::lists::frmlocs>(); }},
        {"address_book", [] { return std::make_unique<vl::lists::frmabook>(); }},
        {"new_contact", [] { return std::make_unique<vl::lists::frmcontact>([] { return QString(); }); }},
        {"new_patient", [] { return std::make_unique<vl::editor::frmnewpat>(); }},
        {"icalendar_export", [&] {
             ICalRequest r;
             r.shownDate = Day();
             r.providerId = State().ProviderId;
             return std::make_unique<frmiCalExport>(r);
         }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        // The name serves as the failure trace and as the picture's name, so it has to be unique
        // among the pictures: two equal names would overwrite each other.
        const std::unique_ptr<QDialog> dialog = make();
        Show(dialog.get(), QString::fromLatin1(name));
    }
}

TEST_F(DialogSizeTest, CheckedInListShowsItsColumns) {
    // The entry is stored in the checked-in colour, so that the list has a row and its cells are
    // measured as well as its captions.
    Entry jane = Jane();
    jane.ncolor = vl::core::kColorCheckedIn;
    AddAppt(jane);
    vl::rooms::frmCheckedInList list;
    // This window is shown directly and not through the modal layer, so the check and the picture
    // that Show would provide are called here. The list is loaded before measuring, or only empty
    // columns would be checked.
    list.show();
    list.loadcheckedin();
    ExpectNothingCut(&list);
    Keep(&list, QStringLiteral("checked_in"));
}

}  // namespace
}  // namespace vl::output::test
