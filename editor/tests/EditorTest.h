#pragma once
// Fixture of the editor tests: the scheduler's shared fixture (a fresh current-schema
// database, provider P1 signed in at write-and-delete level, scripted messages and dialogs)
// with its own clock, names and two providers, and small builders of reference rows,
// patients and entries as the editor reads them.

#include "core/dezazida.h"
#include "platform/db/Connection.h"
#include "testsupport/scheduler/SchedulerTest.h"

#include <QDate>
#include <QString>
#include <memory>
#include <ostream>

class QComboBox;
class QDialog;


namespace vl::editor {
class frmnore;
}

namespace vl::editor::test {

class EditorTest : public vl::test::SchedulerTest {
protected:
    static QDateTime Now() { return QDateTime(QDate(2024, 3, 14), QTime(10, 0)); }

    void SetUp() override;
    void TearDown() override;

    void AddProvider(const QString& id, const QString& displayName, const QString& first = QString(),
                     const QString& last = QString(), int archive = 0);
    struct Patient {
        QString id = {};
        QString last = {};
        QString first = {};
        QString mi = {};
        QString acct = {};
        QString phoneH = {};
        QString phoneB = {};
        QString email = {};
        QString cpt = {};
        QString provider = QStringLiteral("P1");
        int archive = 0;
        bool episode = true;
    };
    void AddPatient(const Patient& p);
    void AddCategory(const QString& name, int color);
    void AddService(const QString& code, const QString& name, const vl::db::Value& minutes);
    void AddLocation(const QString& name);
    void AddPreference(const QString& user, const QString& category, const QString& detail, const QString& value,
                       bool deleted = false);
    struct Entry {
        QString clinician = QStringLiteral("P1");
        QDate date = Day();
        int start = 540;
        int end = 600;
        QString text = QStringLiteral("Smith, Ann");
        vl::db::Value patient;
        vl::db::Value ncolor = 16711681;
        vl::db::Value appttype;
        vl::db::Value category;
        QString capptNote = QStringLiteral("|");
        QString location;
        int remind = 0;
    };
    std::int32_t AddAppt(const Entry& e);
    vl::db::Recordset Row(const QString& sql, const vl::db::Params& params = {});

    // A freshly loaded editor as a calling view opens it: hand-over fields, load, presets.
    std::unique_ptr<vl::editor::frmnore> OpenNew(int kind, int start = 540, int end = 600, const QDate& date = Day());
    std::unique_ptr<vl::editor::frmnore> OpenEdit(int kind, std::int32_t key);
    // Takes the window's "as loaded" picture, as its first show does.
    static void Shown(vl::editor::frmnore& editor);
    // Chooses the item of that text in a list box (fails the test when it is missing).
    static void Pick(QComboBox* box, const QString& text);
    // Chooses the conflict dialog's answer: "Y" accept, "N" reschedule.
    void ExpectConflict(bool accept, const QString& caption = QString());

};

}  // namespace vl::editor::test
