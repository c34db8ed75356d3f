// The start-up (folders, configuration files, the connection, the sign-in, the settings and
// preferences it reads, the Ledgora link, the first view) and the shutdown as the window closes.
#include "shell/mdisched.h"

#include "core/lglink.h"
#include "core/lookups.h"
#include "core/rights.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "platform/controls/WindowHelpers.h"
#include "platform/controls/ctDEdit.h"
#include "platform/ui/BusyPointer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Launch.h"
#include "platform/ui/MsgBox.h"
#include "platform/win/DataFolderProvider.h"
#include "platform/win/Environment.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLocale>
#include <QTimer>

namespace vl::shell {

using namespace vl::ui;
using vl::core::SchedulerState;
using vl::core::State;

namespace {

// A whole number of the text; 0 when it is none (a preference like "8" or "13").
int NumberOf(const QString& text) {
    bool ok = false;
    // toInt takes the whole text or nothing: " 10 " gives 10, while "8.25" and an empty text give
    // 0.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

// The order matters: folders give the paths of the configuration files, those give the data
// source, the connection serves the sign-in, and the signed-in user and provider decide the
// captions, the Ledgora pairing and the first view. A false return can come after the window is
// already shown, so the caller has to end the program.
bool mdisched::Load(const QString& commandLine) {
    SchedulerState& s = State();
    // Counterpart of the "SET" call in closeEvent, which stores the position as the window closes.
    vl::controls::FormPosition(this, QStringLiteral("GET"));

    const vl::win::DataFolders folders = vl::win::GetDataFolders();
    s.ProgramFolder = vl::win::ProgramFolder();
    if (folders.separateFolders) {
        s.ConfigFolder = folders.configFolder;
        s.DataFolder = folders.dataFolder;
        s.ScratchFolder = folders.scratchFolder;
    } else {
        // Without separate folders, configuration, data and scratch files all live in the program
        // folder.
        s.ConfigFolder = s.DataFolder = s.ScratchFolder = s.ProgramFolder;
    }
    SetHelpFile(s.ProgramFolder + QStringLiteral("/Veltrane.chm"));
    s.WinXPOrLater = vl::controls::IsWinXPOrLater();
    s.ProductIni = s.ConfigFolder + QStringLiteral("/veltrane.ini");
    s.WindowsUser = vl::core::GetWindowsUserName();
    s.ComputerName = vl::core::GetComputerName();
    s.DateOrder = static_cast<std::int16_t>(vl::core::GetSystemDateOrder());
    // The date box must know the system's date order before anyone types in it;
    // txtdate_InvalidEntry names its format from the same State value.
    txtdate->SetEntryDateOrder(s.DateOrder);
    s.SchedulerIni = s.ConfigFolder + QStringLiteral("/dezazida.ini");

    if (!vl::core::FileExists(s.ProductIni)) {
        MsgBox(QStringLiteral("Unable to find configuration file veltrane.ini. Program will terminate."), vbExclamation,
               QStringLiteral("File Not Found"));
        return false;
    }
    if (!vl::core::FileExists(s.SchedulerIni)) {
        MsgBox(QStringLiteral("Unable to find configuration file dezazida.ini. Program will terminate."), vbExclamation,
               QStringLiteral("File Not Found"));
        return false;
    }
    // One key stands for the whole group: an empty TitleFontBold makes AddNewIniEntries write all
    // six print entries, and a filled one skips them all.
    if (vl::core::ReadIniString(s.SchedulerIni, QStringLiteral("PrintLayout"), QStringLiteral("TitleFontBold")).isEmpty())
        AddNewIniEntries();
    SSPanel2->setText(QLocale::system().toString(Today(), QLocale::LongFormat));

    const QString dataSource = vl::core::ReadIniString(s.ProductIni, QStringLiteral("SQLServer"), QStringLiteral("DataSource"));
    const QString catalog = vl::core::ReadIniString(s.ProductIni, QStringLiteral("SQLServer"), QStringLiteral("InitialCatalog"));
    pnlsdb->setText(QStringLiteral(" DB: ") + catalog + QStringLiteral(" "));
    // A failed connection does not end the start-up at this point: the connection is dropped, the
    // error is shown, and control goes on to the sign-in.
    try {
        vl::core::OpenMainConnection(vl::core::BuildProductConnectionString(dataSource, catalog));
    } catch (const vl::db::DbError& e) {
        s.MainConnection.reset();
        MsgBox(QStringLiteral("Error connecting to database! ") + QString::number(e.Number()) + QStringLiteral(", ") +
               e.Description());
    }
    GetALSettings();
    const vl::core::Lookup<QString> mask = vl::core::GetPhoneMask();
    s.PhoneMask = mask.value;
    // The window is shown before the sign-in because the sign-in dialog and the provider picker
    // are opened as its children.
    show();

    {
        BusyPointer busy;
        if (!SignIn(commandLine)) return false;
    }

    // From here on the user and provider are settled; the access panel and the captions below read
    // what the sign-in stored in State.
    getiniSettings();
    setmenuaccess();
    vl::core::LoadWordUsage();
    ShowProviderCaptions();

    // An empty connection string means the Ledgora link is off, and the whole block is skipped. It
    // has to follow the sign-in, since the provider lookup needs ProviderId.
    s.LGConnectionString = vl::core::BuildLGConnectionString();
    if (!s.LGConnectionString.isEmpty()) {
        vl::core::LoadLGSettings();
        const QString id = GetLGDBId();
        if (!id.isEmpty()) {
            s.LGDatabaseId = id;
            const vl::core::Lookup<std::int32_t> lg = vl::core::GetLGProviderId(s.ProviderId);
            // 0 stands for a provider with no Ledgora counterpart, whether the lookup failed or
            // found nothing; the test for view 5 further down then fails.
            s.LGProviderId = lg.Found() ? lg.value : 0;
        } else {
            // Without its database id the link cannot pair anything: it is off for the run.
            s.LGConnectionString.clear();
            s.LGDatabaseId.clear();
            s.LGProviderId = 0;
        }
    }
    InitTaskPane();
    taskPaneVisible_ = true;
    // The date is set before the first changeview so that a current date exists when the view is
    // created.
    SetCurrentDate(Today());
    // The underline and the hand cursor mark the panel as clickable under the same condition that
    // pnlsched_Click tests.
    if (s.AllProvidersAccess > 0) {
        QFont f = pnlsched->font();
        f.setUnderline(true);
        pnlsched->setFont(f);
        pnlsched->setCursor(Qt::PointingHandCursor);
    }

    s.AllowSizing = NumberOf(vl::core::GetPreference(QString(), QStringLiteral("Interface"), QStringLiteral("Sizing"),
                                                     QString::fromLatin1(vl::core::kAllUsersId), QString())) == 1;
    int fontSize = NumberOf(vl::core::GetPreference(QString(), QStringLiteral("Interface"), QStringLiteral("FontSize"),
                                                    QString::fromLatin1(vl::core::kAllUsersId), QString()));
    // Sizes from 8 to 12 are kept. A missing preference arrives as 0 and "13" as 13, and both
    // become 8.
    if (fontSize < 8 || fontSize > 12) fontSize = 8;
    s.InterfaceFontSize = static_cast<std::int16_t>(fontSize);
    s.InterfaceFontName = vl::core::GetPreference(QString(), QStringLiteral("Interface"), QStringLiteral("FontName"),
                                                  QString::fromLatin1(vl::core::kAllUsersId), QString());
    if (s.InterfaceFontName.isEmpty()) s.InterfaceFontName = QStringLiteral("Arial");
    // The lambda captures nothing and reads State on each call, so a font changed later is picked
    // up without registering again.
    vl::controls::SetWindowSettingsSource([] {
        const SchedulerState& st = State();
        vl::controls::WindowSettings w;
        w.InterfaceFontName = st.InterfaceFontName;
        w.InterfaceFontSize = st.InterfaceFontSize;
        w.WinXPOrLater = st.WinXPOrLater;
        return w;
    });

    // View 5 needs both the setting in the database and a paired Ledgora provider.
    if (UseLGSchedView() && s.LGProviderId >= 1) changeview(5);
    // If CurrentView is still 0 after the line above, the view of index 0 is loaded.
    if (s.CurrentView == 0) changeview(0);
    return true;
}

void mdisched::AddNewIniEntries() {
    const QString ini = State().SchedulerIni;
    const QString section = QStringLiteral("PrintLayout");
    // The && chain stops at the first failed write: if the third fails, the first two stay in the
    // file and the last three are not tried.
    const bool saved =
        vl::core::WriteIniString(ini, section, QStringLiteral("TitleFontBold"), QStringLiteral("False")) &&
        vl::core::WriteIniString(ini, section, QStringLiteral("TitleFontItalic"), QStringLiteral("False")) &&
        vl::core::WriteIniString(ini, section, QStringLiteral("TimeFontBold"), QStringLiteral("False")) &&
        vl::core::WriteIniString(ini, section, QStringLiteral("TimeFontItalic"), QStringLiteral("False")) &&
        vl::core::WriteIniString(ini, section, QStringLiteral("TitleFontSize"), QStringLiteral("8.25")) &&
        vl::core::WriteIniString(ini, section, QStringLiteral("TimeFontSize"), QStringLiteral("8.25"));
    // The printouts fall back to their own defaults; the user learns that the file was not changed.
    if (!saved) MsgBox(QStringLiteral("Unable to save the print options to %1.").arg(ini), vbExclamation);
}

void mdisched::GetALSettings() {
    try {
        vl::db::Recordset rs = vl::core::MainDb().Query(QStringLiteral("SELECT ALEnabled FROM Settings LIMIT 1"));
        // An empty Settings table leaves AuditLogOn as it was; with a row, only the value 1 turns
        // it on.
        if (rs.RecordCount() > 0) State().AuditLogOn = rs.Int("ALEnabled") == 1;
    } catch (const vl::db::DbError& e) {
        vl::core::ReportDbError(QStringLiteral("Error reading global setings from database. "), e);
    }
}

void mdisched::getiniSettings() {
    SchedulerState& s = State();
    const QString all = QString::fromLatin1(vl::core::kAllUsersId);
    // Reads one key of the SchedulerGeneral section under the all-users id, so these settings do
    // not depend on who signed in.
    auto pref = [&](const char* key) {
        return vl::core::GetPreference(QString(), QStringLiteral("SchedulerGeneral"), QString::fromLatin1(key), all,
                                       QString());
    };
    // A missing or non-numeric time becomes 0 through NumberOf; no range is checked here.
    s.DayStart = static_cast<std::int16_t>(NumberOf(pref("StartTime")));
    s.DayEnd = static_cast<std::int16_t>(NumberOf(pref("EndTime")));
    s.TaskRollOver = pref("TaskRollOver") == QLatin1String("True");
    const QString unit = pref("TimeUnit");
    // Only these five units are accepted, compared as exact text: "15" sets 15, while "20" or an
    // empty preference leaves TimeUnit at its previous value.
    for (const char* u : {"5", "10", "15", "30", "60"})
        if (unit == QLatin1String(u)) s.TimeUnit = static_cast<std::int16_t>(unit.toInt());
    s.MilitaryTime = pref("MilitaryTime") == QLatin1String("True");
    s.EmailReminderText = pref("eMailReminder");
    // An empty preference is replaced by the standard text, which is also stored, so the next
    // start reads it back. The bracketed words are saved as they stand.
    if (s.EmailReminderText.isEmpty()) {
        s.EmailReminderText = QStringLiteral(
            "This e-mail is to remind you of your appointment on [DATE] at [TIME] with [THERAPIST].");
        vl::core::SavePreference(QStringLiteral("SchedulerGeneral"), QStringLiteral("eMailReminder"),
                                 s.EmailReminderText, QString());
    }
}

bool mdisched::UseLGSchedView() {
    try {
        vl::db::Recordset rs = vl::core::MainDb().Query(QStringLiteral("SELECT UseLGSchedView FROM Settings LIMIT 1"));
        // A missing row and a database error both count as "no", without a message, and the
        // start-up then goes on with the ordinary first view.
        return rs.RecordCount() > 0 && rs.Int("UseLGSchedView") == 1;
    } catch (const vl::db::DbError&) {
        return false;
    }
}

QString mdisched::GetLGDBId() {
    try {
        // The connection is opened for this single read and owned by the unique_ptr, so it is also
        // released when the query throws before Close.
        std::unique_ptr<vl::db::Connection> lg = vl::core::OpenLGConnection();
        vl::db::Recordset rs = lg->Query(
            QStringLiteral("SELECT DfltValue FROM DefaultFieldValues WHERE lower(dfltfieldname) = lower(?)"),
            {QStringLiteral("DBID")});
        // The result is empty when the row is missing, when its value is blank and, through the
        // catch, on a database error; only the last shows a message. Load switches the link off in
        // all three cases.
        const QString id = rs.RecordCount() > 0 ? rs.Text("DfltValue").trimmed() : QString();
        lg->Close();
        return id;
    } catch (const vl::db::DbError&) {
        MsgBox(QStringLiteral("Error connecting to Ledgora database. Make sure the connection settings are correct."),
               vbExclamation);
        return QString();
    }
}

void mdisched::setmenuaccess() {
    const SchedulerState& s = State();
    // A level outside 1 to 3 leaves the panel's text unchanged.
    if (s.SchedulerAccess >= 1 && s.SchedulerAccess <= 3) pnlaccess->setText(vl::core::AccessCaption(s.SchedulerAccess));
    // Comes second so that an administrator gets the caption of level 3 whatever SchedulerAccess
    // holds.
    if (s.UserAccessType == vl::core::kAdministratorAccessType) pnlaccess->setText(vl::core::AccessCaption(3));
}

void mdisched::ShowProviderCaptions() {
    // User and schedule are separate: an administrator or a user with access to all providers may
    // be viewing someone else's schedule.
    pnluser->setText(QStringLiteral(" User: ") + State().UserName);
    pnlsched->setText(QStringLiteral(" Schedule for: ") + State().ProviderName);
}

void mdisched::closeEvent(QCloseEvent* event) {
    if (shutDown_) {
        event->accept();
        return;
    }
    // Set before any of the work below, so that a further close event is merely accepted and
    // ShutDown is emitted once.
    shutDown_ = true;
    vl::controls::FormPosition(this, QStringLiteral("SET"));
    // The view goes while the connection is still open, ahead of CloseMainConnection.
    UnloadView();
    // Every other window of the program goes too, the checked-in list first, so that no
    // reload runs once the connection is gone and nothing keeps the process alive.
    if (checkedIn_) {
        // The timer is stopped first so that it cannot start a reload during the close. The
        // explicit delete then clears the QPointer, and RefreshCheckedInList finds no list.
        checkedIn_->ReloadTimer()->stop();
        checkedIn_->close();
        delete checkedIn_.data();
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) w->close();
    // Released only after the view and the other windows have been closed, since they may still
    // use the connection until then.
    vl::core::CloseMainConnection();
    event->accept();
    // Emitted last: whoever receives it finds the windows closed and the connection released.
    emit ShutDown();
}

}  // namespace vl::shell
