// The main window's construction: its menus, tool bar and date box, the task pane beside the
// hosted view and the status line, and which views its menus and task pane offer.
#include "shell/mdisched.h"

#include "core/dezazida.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctDate.h"
#include "platform/ui/MsgBox.h"
#include "shell/ProgramInfo.h"
#include "shell/TaskPane.h"
#include "shell/mdisched_ViewTable.h"

#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace vl::shell {

using namespace vl::ui;
using vl::core::State;

namespace {

// Builds the main window once, from its constructor: menus, tool bar, date box, task pane, view
// host and status line, with each signal wired to a handler of mdisched. View menu items go
// straight to changeview, and task-pane clicks reach it through TaskPane1_ItemClick. The task pane
// starts hidden and without groups until InitTaskPane fills it. UpdateViewAvailability then
// decides from the registered views, the access rights and the LGVIEWS group what the menu and the
// pane offer. The destructor unloads the view first, while the widgets it uses still exist.
QToolButton* ToolButton(QWidget* parent, const QString& name, const QString& toolTip, QStyle::StandardPixmap icon,
                        const QString& text = QString()) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(toolTip);
    b->setIcon(parent->style()->standardIcon(icon));
    // Without a text the button keeps Qt's icon-only style, as the arrow buttons of the navigation
    // strip do.
    if (!text.isEmpty()) {
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    b->setAutoRaise(true);
    return b;
}

}  // namespace

StatusPanel::StatusPanel(const QString& name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMargin(2);
}

void StatusPanel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Only the left button counts as a click; the base class has already handled the event by
    // then.
    if (event->button() == Qt::LeftButton) emit Click();
}

mdisched::mdisched(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mdisched"));
    SetProgramTitle(QString::fromLatin1(kProgramTitle));
    setWindowTitle(QStringLiteral("Veltrane Scheduler"));
    BuildWindow();
}

mdisched::~mdisched() {
    // The view was created with this window as its host, and UnloadView uses the menu bar and
    // host_, so it must run before the base class destroys the child widgets.
    UnloadView();
    if (checkedIn_) delete checkedIn_.data();
    // A focused date box ends its entry as the window goes: not on the half-destroyed window.
    vl::controls::DetachChildren(this);
}

// Called once, by the constructor. The order matters at the end: UpdateViewAvailability needs both
// the View menu items and TaskPane1 to exist.
void mdisched::BuildWindow() {
    // Menus.
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFPrefs = mnuFile->addAction(QStringLiteral("&Preferences..."), this, [this] { mnuFPrefs_Click(); });
    mnuFPrefs->setObjectName(QStringLiteral("mnuFPrefs"));
    mnuFPrintO = mnuFile->addAction(QStringLiteral("Print &Options..."), this, [this] { mnuFPrintO_Click(); });
    mnuFPrintO->setObjectName(QStringLiteral("mnuFPrintO"));
    mnuFile->addSeparator();
    mnuFExit = mnuFile->addAction(QStringLiteral("E&xit"), this, [this] { close(); });
    mnuFExit->setObjectName(QStringLiteral("mnuFExit"));
    mnuAppts = menuBar()->addMenu(QStringLiteral("&Appointments"));
    mnuAppts->setObjectName(QStringLiteral("mnuAppts"));
    mnuToDo = menuBar()->addMenu(QStringLiteral("&To Do"));
    mnuToDo->setObjectName(QStringLiteral("mnuToDo"));
    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    // Object names in kViews order; entry i names the menu item that opens view i.
    static const char* const viewMenuNames[6] = {"mnuVDay", "mnuVWeek", "mnuVMonth", "mnuVAll", "mnuVRooms", "mnuVLG"};
    for (int i = 0; i < 6; ++i) {
        // The index is captured by value, so each item keeps its own: "mnuVWeek" is item 1 and
        // calls changeview(1).
        mnuViewItem[i] = mnuView->addAction(QString::fromLatin1(kViews[i].menuText), this, [this, i] { changeview(i); });
        mnuViewItem[i]->setObjectName(QString::fromLatin1(viewMenuNames[i]));
        mnuViewItem[i]->setCheckable(true);
    }
    mnuView->addSeparator();
    mnuVHideTP = mnuView->addAction(QStringLiteral("Hide &Task Pane"));
    mnuVHideTP->setObjectName(QStringLiteral("mnuVHideTP"));
    mnuVHideTP->setCheckable(true);
    // A checked item means a hidden pane, hence the negation. triggered comes from the user's
    // choice and not from setChecked, so ToggleTaskPane can set the check mark without calling
    // itself.
    connect(mnuVHideTP, &QAction::triggered, this, [this](bool checked) { ToggleTaskPane(!checked); });
    mnuVLegend = mnuView->addAction(QStringLiteral("Color &Legend..."), this, [this] { mnuVLegend_Click(); });
    mnuVLegend->setObjectName(QStringLiteral("mnuVLegend"));
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHAbout = mnuHelp->addAction(QStringLiteral("&About Veltrane Scheduler..."), this, [this] { mnuHAbout_Click(); });
    mnuHAbout->setObjectName(QStringLiteral("mnuHAbout"));

    // Toolbar and navigation strip.
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("tbMain"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    cmdtoday = ToolButton(bar, QStringLiteral("cmdtoday"), QStringLiteral("Go to Today"), QStyle::SP_DialogResetButton, QStringLiteral("Today"));
    cmdadd = ToolButton(bar, QStringLiteral("cmdadd"), QStringLiteral("Add Appointment"), QStyle::SP_FileDialogNewFolder, QStringLiteral("Add"));
    cmdfind = ToolButton(bar, QStringLiteral("cmdfind"), QStringLiteral("Find"), QStyle::SP_FileDialogContentsView, QStringLiteral("Find"));
    cmdprint = ToolButton(bar, QStringLiteral("cmdprint"), QStringLiteral("Print"), QStyle::SP_DialogSaveButton, QStringLiteral("Print"));
    cmdCheckedin = ToolButton(bar, QStringLiteral("cmdCheckedin"), QStringLiteral("Checked-In"), QStyle::SP_DialogApplyButton, QStringLiteral("Checked-In"));
    btnHidePats = ToolButton(bar, QStringLiteral("btnHidePats"), QStringLiteral("Hide Patient Names"), QStyle::SP_DialogNoButton, QStringLiteral("Hide Names"));
    btnHidePats->setCheckable(true);
    for (QToolButton* b : {cmdtoday, cmdadd, cmdfind, cmdprint, cmdCheckedin, btnHidePats}) {
        QAction* a = bar->addWidget(b);
        // A widget in a QToolBar is shown or hidden through the action that addWidget returns, so
        // the Add button's action is kept for SetAddButtonVisible.
        if (b == cmdadd) cmdaddAction_ = a;
    }
    bar->addSeparator();
    btnNav[0] = ToolButton(bar, QStringLiteral("btnNav(0)"), QStringLiteral("Back"), QStyle::SP_ArrowBack);
    btnNav[1] = ToolButton(bar, QStringLiteral("btnNav(1)"), QStringLiteral("Forward"), QStyle::SP_ArrowForward);
    cmdday[0] = ToolButton(bar, QStringLiteral("cmdday(0)"), QStringLiteral("Previous Day"), QStyle::SP_MediaSeekBackward);
    cmdday[1] = ToolButton(bar, QStringLiteral("cmdday(1)"), QStringLiteral("Next Day"), QStyle::SP_MediaSeekForward);
    // changeview also clears this box's tag at each switch, since the tag can carry a Go To minute
    // for the day view.
    txtdate = new vl::controls::ctDEdit(vl::controls::ctDEdit::Kind::Date, bar);
    txtdate->setObjectName(QStringLiteral("txtdate"));
    txtdate->setMinimumWidth(120);
    txtdate->setMaximumWidth(160);
    bar->addWidget(btnNav[0]);
    bar->addWidget(btnNav[1]);
    bar->addSeparator();
    bar->addWidget(cmdday[0]);
    bar->addWidget(txtdate);
    bar->addWidget(cmdday[1]);

    connect(txtdate, &vl::controls::ctDEdit::EntryDone, this, [this] { txtdate_EntryDone(); });
    connect(txtdate, &vl::controls::ctDEdit::InvalidEntry, this, [this](int reason) { txtdate_InvalidEntry(reason); });
    connect(txtdate, &vl::controls::ctDEdit::Spin, this, [this](int direction) { txtdate_Spin(direction); });
    connect(txtdate, &vl::controls::ctDEdit::DropDown, this, [this] { txtdate_DropDown(); });
    connect(cmdtoday, &QToolButton::clicked, this, [this] { cmdtoday_Click(); });
    connect(cmdadd, &QToolButton::clicked, this, [this] { cmdadd_Click(); });
    connect(cmdfind, &QToolButton::clicked, this, [this] { cmdfind_Click(); });
    connect(cmdprint, &QToolButton::clicked, this, [this] { cmdprint_Click(); });
    connect(cmdCheckedin, &QToolButton::clicked, this, [this] { cmdCheckedin_Click(); });
    connect(btnHidePats, &QToolButton::clicked, this, [this] { btnHidePats_Click(); });
    // Both pairs of buttons step the date in the same way, 0 back and 1 forward. Only the tool
    // tips of cmdday follow the view; changeview sets them from kViews, for example "Previous
    // Week" and "Next Week" for index 1.
    for (int i = 0; i < 2; ++i) {
        connect(btnNav[i], &QToolButton::clicked, this, [this, i] { cycledate(i); });
        connect(cmdday[i], &QToolButton::clicked, this, [this, i] { cycledate(i); });
    }

    // Task pane beside the hosted view.
    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("splMain"));
    auto* scroll = new QScrollArea(splitter);
    scroll->setObjectName(QStringLiteral("TaskPaneArea"));
    // The pane follows the width of the area, between 250 and 320 pixels, so it can do without a
    // horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    TaskPane1 = new TaskPane(scroll);
    // setWidget moves the pane into the area's viewport. InitTaskPane and ToggleTaskPane rely on
    // this when they go two parents up to reach the area.
    scroll->setWidget(TaskPane1);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(250);
    scroll->setMaximumWidth(320);
    // The calendar belongs to the window until InitTaskPane places it in the pane's CAL item. It
    // is hidden until then, as a child widget without a place would otherwise appear in the
    // window's corner.
    ctDate1 = new vl::controls::ctDate(this);
    ctDate1->setObjectName(QStringLiteral("ctDate1"));
    ctDate1->hide();
    connect(ctDate1, &vl::controls::ctDate::DatePicked, this, [this] { ctDate1_DatePicked(); });
    connect(TaskPane1, &TaskPane::ItemClick, this, [this](const QString& key) { TaskPane1_ItemClick(key); });
    // changeview adds the view's window to this stack and UnloadView takes it out again, so the
    // stack holds the hosted view alone.
    host_ = new QStackedWidget(splitter);
    host_->setObjectName(QStringLiteral("ViewHost"));
    splitter->addWidget(scroll);
    splitter->addWidget(host_);
    // Index 1 is host_, added after the scroll area, so the view takes the extra width when the
    // window grows.
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    // The pane and its area are hidden separately, so showing the pane again means showing both.
    TaskPane1->setVisible(false);
    scroll->setVisible(false);

    // Status line.
    SSPanel2 = new StatusPanel(QStringLiteral("SSPanel2"), this);
    pnluser = new StatusPanel(QStringLiteral("pnluser"), this);
    pnlsched = new StatusPanel(QStringLiteral("pnlsched"), this);
    pnlaccess = new StatusPanel(QStringLiteral("pnlaccess"), this);
    SSPanel4 = new StatusPanel(QStringLiteral("SSPanel4"), this);
    pnlsdb = new StatusPanel(QStringLiteral("pnlsdb"), this);
    statusBar()->addWidget(SSPanel2);
    statusBar()->addWidget(pnluser);
    statusBar()->addWidget(pnlsched);
    // The stretch of 1 gives this panel the spare width of the status line.
    statusBar()->addWidget(pnlaccess, 1);
    // Permanent widgets stand at the right end and are not covered by temporary status messages.
    statusBar()->addPermanentWidget(SSPanel4);
    statusBar()->addPermanentWidget(pnlsdb);
    connect(pnlsched, &StatusPanel::Click, this, [this] { pnlsched_Click(); });

    // No group exists yet, so this first pass hides and disables the Ledgora item; InitTaskPane
    // repeats the pass once the groups are known.
    UpdateViewAvailability();
}

// Sets the enabled and visible state of the six View menu items and the enabled state of their
// task-pane items. It reads everything afresh, so it can be repeated, and must be after a change
// to the access rights or to the LGVIEWS group.
void mdisched::UpdateViewAvailability() {
    for (int i = 0; i < 6; ++i) {
        // ViewKind counts from 1 and the tables from 0: index 3, "ALL", is kind 4.
        const bool available = IsViewAvailable(static_cast<ViewKind>(i + 1));
        // The Ledgora item needs both a registered view and its group; for the others availability
        // alone decides.
        mnuViewItem[i]->setEnabled(available && (i != 5 || TaskPane1->HasGroup(QStringLiteral("LGVIEWS"))));
        // The Ledgora calendar is offered only while the link is on (its task-pane group).
        const bool shown = i == 3   ? State().AllProvidersAccess == 1
                           : i == 5 ? TaskPane1->HasGroup(QStringLiteral("LGVIEWS"))
                                    : true;
        // Visibility follows rights and the link, not availability: a view that is not available
        // stays in the menu, greyed.
        mnuViewItem[i]->setVisible(shown);
        TaskPane1->SetItemEnabled(QString::fromLatin1(kViews[i].item), available);
    }
}

}  // namespace vl::shell
