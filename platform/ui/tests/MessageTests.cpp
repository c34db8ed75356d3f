// Message boxes and modal dialogs: the scripted seam and the real Qt boxes behind it.

#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"
#include "testsupport/ScriptedUi.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace vl::ui;
using vl::test::ScriptedUi;

namespace {

// Drives MsgBox, ShowModal and ShowModalWidget in two settings. While a ScriptedUi lives, the
// calls are answered from the expectations queued on it, in order, and a mismatch becomes a
// nonfatal test failure. Without one, real Qt windows open, and a zero-length timer queued before
// the blocking call inspects or closes them from inside its event loop. The fixture sets the
// program title before each test, because a message without a title of its own takes that one. The
// Show... and Leave... helpers each commit one deliberate breach of the script, whose failure text
// a test then catches.
class UiMessages : public ::testing::Test {
protected:
    void SetUp() override { SetProgramTitle("ZEVaduvarur"); }
};

// A small dialog in the shape of the program's windows: named controls, OK accepts.
class frmtest : public QDialog {
public:
    // The object names are what the handlers pass to findChild; the dialog, as parent, deletes
    // both controls.
    frmtest() {
        setObjectName("frmtest");
        txtname = new QLineEdit(this);
        txtname->setObjectName("txtname");
        cmdOk = new QPushButton("OK", this);
        cmdOk->setObjectName("cmdOk");
        // The check runs inside the click: an empty name raises the message and leaves the dialog
        // open, and only a filled one reaches accept().
        connect(cmdOk, &QPushButton::clicked, this, [this] {
            if (txtname->text().isEmpty()) {
                MsgBox("Please enter a name.", vbExclamation, "Missing Data");
                return;
            }
            accept();
        });
    }
    // Leaves a mark that the show event arrived, which the scripted handler checks before it
    // touches the controls.
    void showEvent(QShowEvent* e) override {
        shown = true;
        QDialog::showEvent(e);
    }
    QLineEdit* txtname;
    QPushButton* cmdOk;
    bool shown = false;
};

}  // namespace

TEST_F(UiMessages, ScriptedAnswersAndTitles) {
    ScriptedUi ui;
    // Styles are sums of a button part and an icon part. The third expectation gives no style
    // although its call passes vbExclamation, so a style left out is not compared.
    ui.ExpectMessage("Delete this appointment?", "Veltrane", vbYes, vbYesNo + vbQuestion)
        .ExpectMessage("Note for this appointment not found. It may have been deleted.", "ZEVaduvarur", vbOK,
                       vbExclamation)
        .ExpectMessage("Error opening patient table. boom", "Error", vbOK);

    EXPECT_EQ(MsgBox("Delete this appointment?", vbYesNo + vbQuestion, "Veltrane"), vbYes);
    // No title argument: the expectation is met by the program title from SetUp.
    EXPECT_EQ(MsgBox("Note for this appointment not found. It may have been deleted.", vbExclamation), vbOK);
    EXPECT_EQ(MsgBox("Error opening patient table. boom", vbExclamation, "Error"), vbOK);

    // ASSERT, because the indexing below needs the entries to exist.
    ASSERT_EQ(ui.Messages().size(), 3);
    EXPECT_EQ(ui.Messages()[1].title, "ZEVaduvarur");
    EXPECT_EQ(ui.Messages()[1].Icon(), vbExclamation);
    EXPECT_EQ(ui.Messages()[0].Answers(), (QList<int>{vbYes, vbNo}));
    EXPECT_EQ(ui.Pending(), 0);
}

// The title is changed while the script lives; once the script is destroyed at the end of the
// block, the title from SetUp must be back.
TEST_F(UiMessages, ProgramTitleIsRestoredAfterTheScript) {
    {
        ScriptedUi ui;
        SetProgramTitle("VLSchemaLift");
        ui.ExpectMessage("Update complete.", "VLSchemaLift", vbOK);
        MsgBox("Update complete.");
    }
    EXPECT_EQ(ProgramTitle(), "ZEVaduvarur");
}

namespace {
void ShowUnexpectedMessage() {
    ScriptedUi ui;
    MsgBox("Appointment not found in database.", vbExclamation);
}
// The inner comparison has to hold, since a second failure would break the count that
// EXPECT_NONFATAL_FAILURE demands.
void ShowWrongTitle() {
    ScriptedUi ui;
    ui.ExpectMessage("Saved.", "Veltrane", vbOK);
    EXPECT_EQ(MsgBox("Saved."), vbOK);  // the scripted answer still comes back
}
void ShowWrongStyle() {
    ScriptedUi ui;
    ui.ExpectMessage("Delete?", "ZEVaduvarur", vbYes, vbYesNo + vbQuestion);
    MsgBox("Delete?", vbOKCancel);
}
// The failure comes when the script is destroyed on return, still inside the statement being
// watched.
void LeaveExpectationUnused() {
    ScriptedUi ui;
    ui.ExpectMessage("Never shown.", "ZEVaduvarur", vbOK);
}
// Nobody closes this dialog: the script reports it by object name, not window title, and answers
// Rejected.
void ShowUnexpectedDialog() {
    ScriptedUi ui;
    frmtest dialog;
    dialog.setWindowTitle("Test window");
    EXPECT_EQ(ShowModal(&dialog), QDialog::Rejected);
}
// The dialog arrives while a message is next in line. The MsgBox call afterwards uses up that
// expectation, so it is not reported as unused in a second failure.
void ShowDialogWhereMessageExpected() {
    ScriptedUi ui;
    ui.ExpectMessage("First this.", "ZEVaduvarur", vbOK);
    frmtest dialog;
    ShowModal(&dialog);
    MsgBox("First this.");
}
}  // namespace

// EXPECT_NONFATAL_FAILURE passes only when its statement raises exactly one nonfatal failure
// containing the given text, so each helper must go wrong once and no more.
TEST_F(UiMessages, AnythingUnscriptedFailsTheTestSayingWhatCame) {
    EXPECT_NONFATAL_FAILURE(ShowUnexpectedMessage(),
                            "Unexpected message \"Appointment not found in database.\", title \"ZEVaduvarur\"");
    EXPECT_NONFATAL_FAILURE(ShowWrongTitle(), "title \"ZEVaduvarur\"");
    // The style reported is that of the call: vbOKCancel alone is 1.
    EXPECT_NONFATAL_FAILURE(ShowWrongStyle(), "style 1");
    EXPECT_NONFATAL_FAILURE(LeaveExpectationUnused(), "Expected but never shown: message \"Never shown.\"");
    EXPECT_NONFATAL_FAILURE(ShowUnexpectedDialog(), "Unexpected dialog \"frmtest\"");
    EXPECT_NONFATAL_FAILURE(ShowDialogWhereMessageExpected(), "expected message \"First this.\"");
}

TEST_F(UiMessages, DialogHandlerDrivesTheDialogAndItsMessages) {
    ScriptedUi ui;
    frmtest* seen = nullptr;
    // The handler runs while ShowModal is under way, and what it returns becomes ShowModal's
    // answer. The message is queued after the dialog because the first click raises it from within
    // the handler.
    ui.ExpectDialog("frmtest", [&](QDialog* d) {
          seen = static_cast<frmtest*>(d);
          EXPECT_TRUE(seen->shown);
          auto* ok = d->findChild<QPushButton*>("cmdOk");
          QTest::mouseClick(ok, Qt::LeftButton);  // empty name: the check speaks
          EXPECT_TRUE(d->isVisible());
          QTest::keyClicks(d->findChild<QLineEdit*>("txtname"), "Smith");
          // Now the name is filled, so the click accepts and d->result() is Accepted.
          QTest::mouseClick(ok, Qt::LeftButton);
          return d->result();
      })
        .ExpectMessage("Please enter a name.", "Missing Data", vbOK, vbExclamation);

    frmtest dialog;
    EXPECT_EQ(ShowModal(&dialog), QDialog::Accepted);
    EXPECT_EQ(seen, &dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.txtname->text(), "Smith");
}

TEST_F(UiMessages, DialogMatchesByClassNameAndModalWidgetsToo) {
    ScriptedUi ui;
    QWidget window;
    window.setObjectName("frmCheckedIn");
    bool ran = false;
    // The plain dialog has no object name and is matched by its class name. The 7 shows that any
    // handler result is passed through, not just Accepted or Rejected.
    ui.ExpectDialog("QDialog", [](QDialog*) { return 7; })
        .ExpectWindow("frmCheckedIn", [&](QWidget* w) { ran = w->isVisible(); });
    QDialog plain;
    EXPECT_EQ(ShowModal(&plain), 7);
    ShowModalWidget(&window);
    EXPECT_TRUE(ran);
    // The handler did not hide the window, so the scripted call must have done it.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(ui.Dialogs(), (QStringList{"", "frmCheckedIn"}));
}

// The real boxes: buttons, icon and default button from the style, plain text, and the
// answer of the button pressed.
TEST_F(UiMessages, RealMessageBoxFollowsTheStyle) {
    using SB = QMessageBox::StandardButton;
    struct Case {
        int style;
        QList<SB> buttons;
        QMessageBox::Icon icon;
        SB defaultButton;
        int onEnter;
        int onEscape;
    };
    // A default button beyond the last one falls back to the first: vbYesNo with vbDefaultButton3
    // expects Yes on Enter. Escape gives Cancel where there is one, else No, Abort or the lone OK.
    const Case cases[] = {
        {vbOKOnly, {SB::Ok}, QMessageBox::NoIcon, SB::Ok, vbOK, vbOK},
        {vbOKCancel + vbCritical + vbDefaultButton2, {SB::Ok, SB::Cancel}, QMessageBox::Critical, SB::Cancel,
         vbCancel, vbCancel},
        {vbYesNo + vbQuestion + vbDefaultButton2, {SB::Yes, SB::No}, QMessageBox::Question, SB::No, vbNo, vbNo},
        {vbYesNoCancel + vbExclamation + vbDefaultButton3, {SB::Yes, SB::No, SB::Cancel}, QMessageBox::Warning,
         SB::Cancel, vbCancel, vbCancel},
        {vbYesNo + vbInformation + vbDefaultButton3, {SB::Yes, SB::No}, QMessageBox::Information, SB::Yes, vbYes,
         vbNo},
        {vbAbortRetryIgnore + vbDefaultButton2, {SB::Abort, SB::Retry, SB::Ignore}, QMessageBox::NoIcon, SB::Retry,
         vbRetry, vbAbort},
        {vbRetryCancel, {SB::Retry, SB::Cancel}, QMessageBox::NoIcon, SB::Retry, vbRetry, vbCancel},
    };
    for (const Case& c : cases) {
        // Each key closes its box, so every style is opened twice.
        for (bool escape : {false, true}) {
            SCOPED_TRACE(testing::Message() << "style " << c.style << (escape ? " escape" : " enter"));
            QString title, text;
            Qt::TextFormat format = Qt::AutoText;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            QList<SB> buttons;
            SB def = SB::NoButton;
            // Queued first because MsgBox blocks. The locals captured by reference outlive the
            // timer call, which runs before MsgBox returns.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                title = box->windowTitle();
                text = box->text();
                format = box->textFormat();
                icon = box->icon();
                for (QAbstractButton* b : box->findChild<QDialogButtonBox*>()->buttons())
                    buttons << box->standardButton(b);
                def = box->standardButton(box->defaultButton());
                // Last, since the key closes the box that was just read.
                QTest::keyClick(box, escape ? Qt::Key_Escape : Qt::Key_Return);
            });
            // Markup must stay literal text, and the CR LF pair must arrive as a single line feed.
            const int answer = MsgBox("a <b>x</b>\r\nline 2", c.style);
            EXPECT_EQ(answer, escape ? c.onEscape : c.onEnter);
            EXPECT_EQ(title, "ZEVaduvarur");
            EXPECT_EQ(text, "a <b>x</b>\nline 2");
            EXPECT_EQ(format, Qt::PlainText);
            EXPECT_EQ(icon, c.icon);
            // The button box lists its buttons in a layout order that varies by platform, so both
            // lists are sorted before comparing.
            std::sort(buttons.begin(), buttons.end());
            QList<SB> wanted = c.buttons;
            std::sort(wanted.begin(), wanted.end());
            EXPECT_EQ(buttons, wanted);
            EXPECT_EQ(def, c.defaultButton);
        }
    }
}

TEST_F(UiMessages, RealModalWidgetReturnsWhenHidden) {
    QWidget window;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        // Read before hide(), after which the window is no longer the active modal widget.
        modal = QApplication::activeModalWidget() == &window;
        window.hide();
    });
    ShowModalWidget(&window);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(window.isVisible());

    auto* doomed = new QWidget;
    // The widget is deleted while ShowModalWidget is still waiting on it. As the timer's context
    // object it would also cancel the call if it died earlier.
    QTimer::singleShot(0, doomed, [doomed] { delete doomed; });
    ShowModalWidget(doomed);  // returns, no dangling access
}

namespace {

TEST_F(UiMessages, HeldMessagesWaitForTheLastHoldAndQuestionsDoNot) {
    ScriptedUi ui;
    // Listed in the order of showing, not of calling: the question overtakes the notice held
    // before it.
    ui.ExpectMessage("Continue?", "ZEVaduvarur", vbNo)
        .ExpectMessage("First notice.", "ZEVaduvarur", vbOK)
        .ExpectMessage("Second notice.", "Error", vbOK);
    {
        MessageHold outer;
        {
            MessageHold inner;
            // A held notice answers vbOK at once, before it has been shown.
            EXPECT_EQ(MsgBox("First notice."), vbOK);
        }
        EXPECT_TRUE(ui.Messages().isEmpty());  // the outer hold still stands
        EXPECT_EQ(MsgBox("Continue?", vbYesNo), vbNo);  // asked at once
        EXPECT_EQ(MsgBox("Second notice.", vbExclamation, "Error"), vbOK);
        EXPECT_EQ(ui.Messages().size(), 1);
    }
    // The end of the outer hold released both notices in call order, with their own title and
    // style.
    ASSERT_EQ(ui.Messages().size(), 3);
    EXPECT_EQ(ui.Messages()[1].text, "First notice.");
    EXPECT_EQ(ui.Messages()[2].style, vbExclamation);
}

}  // namespace
