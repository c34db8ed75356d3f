// Choosing the patient in the editor: the type-ahead, who may be found, the leave check, the
// patient search dialog with its list and Find.

#include "editor/tests/EditorTest.h"

#include "editor/EditorBoxes.h"
#include "editor/frmnore.h"
#include "editor/frmspatnt.h"
#include "editor/patients.h"
#include "platform/controls/ctDEdit.h"
#include "platform/controls/ctList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <string_view>

#include "platform/db/Connection.h"

namespace vl::editor::test {
namespace {

class LookupTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        AddService(QStringLiteral("Z90837"), QStringLiteral("Psychotherapy 60"), 60);
        AddPatient({.id = QStringLiteral("SS10001"), .last = QStringLiteral("Sanders"), .first = QStringLiteral("Sam")});
        AddPatient({.id = QStringLiteral("AS10002"), .last = QStringLiteral("Smith"), .first = QStringLiteral("Ann"),
                    .mi = QStringLiteral("Q"), .acct = QStringLiteral("A-2"), .phoneH = QStringLiteral("5551234567"),
                    .phoneB = QStringLiteral("555765432112345"), .email = QStringLiteral("ann@example.org"),
                    .cpt = QStringLiteral("z9083")});
    }
    // Types the text key by key as the user would.
    static void Type(frmnore& e, const QString& text) { QTest::keyClicks(e.txtpatients, text); }
};

TEST_F(LookupTest, TypeAheadCompletesFromTheDatabase) {
    auto e = OpenNew(1, 540, 600);
    Type(*e, QStringLiteral("S"));
    EXPECT_EQ(e->txtpatients->text(), "Sanders, Sam");
    EXPECT_EQ(e->txtpatients->selectedText(), "anders, Sam");
    EXPECT_EQ(e->txtpatients->Tag(), "SS10001");
    Type(*e, QStringLiteral("m"));
    EXPECT_EQ(e->txtpatients->text(), "Smith, Ann Q.");
    EXPECT_EQ(e->txtpatients->selectedText(), "ith, Ann Q.");
    EXPECT_EQ(e->txtpatients->Tag(), "AS10002");
    EXPECT_EQ(e->txtaccount->text(), "A-2");
    EXPECT_EQ(e->lblHPhone->text(), "(555) 123-4567");
    EXPECT_EQ(e->lblwphone->text(), "(555) 765-4321 12345");
    EXPECT_EQ(e->lblemail->text(), "ann@example.org");
    // The default service is chosen, and its length sets the end.
    EXPECT_EQ(e->cbocpt->currentText(), "Z90837  Psychotherapy 60");
    EXPECT_EQ(e->ctend->TimeValue(), 600);

    Type(*e, QStringLiteral("x"));
    EXPECT_EQ(e->txtpatients->text(), "Smx");
    EXPECT_TRUE(e->txtpatients->Tag().isEmpty());
    EXPECT_TRUE(e->txtaccount->text().isEmpty());
    EXPECT_TRUE(e->lblemail->text().isEmpty());
    EXPECT_EQ(e->cbocpt->currentIndex(), -1);
}

TEST_F(LookupTest, WildcardsTypedAreTakenLiterally) {
    AddPatient({.id = QStringLiteral("XU10003"), .last = QStringLiteral("A_b"), .first = QStringLiteral("Xu")});
    AddPatient({.id = QStringLiteral("YA10004"), .last = QStringLiteral("Axb"), .first = QStringLiteral("Yan")});
    AddPatient({.id = QStringLiteral("ZP10005"), .last = QStringLiteral("P%\\q"), .first = QStringLiteral("Zed")});
    // Reached only through an access row: the restricted look-up reads those apart.
    AddPatient({.id = QStringLiteral("GR10011"), .last = QStringLiteral("G_%r"), .first = QStringLiteral("Ada"),
                .provider = QStringLiteral("P2")});
    db().Execute(QStringLiteral("INSERT INTO PatientAccess (patientid, providerid) VALUES ('GR10011', 'P1')"));
    struct Case {
        QString typed;
        QString found;
    };
    for (const std::int16_t access : {2, 0}) {
        vl::core::State().UserAccessType = access;
        for (const Case& c : {Case{QStringLiteral("A_"), QStringLiteral("XU10003")}, Case{QStringLiteral("Ax"), QStringLiteral("YA10004")},
                              Case{QStringLiteral("%"), QString()}, Case{QStringLiteral("P%\\"), QStringLiteral("ZP10005")},
                              Case{QStringLiteral("P_"), QString()}, Case{QStringLiteral("\\"), QString()},
                              Case{QStringLiteral("g_%R, a"), QStringLiteral("GR10011")}, Case{QStringLiteral("gx"), QString()},
                              Case{QStringLiteral("G_%_"), QString()}, Case{QStringLiteral("sanders, sam"), QStringLiteral("SS10001")}}) {
            SCOPED_TRACE(c.typed.toStdString() + " access " + std::to_string(access));
            auto rows = QueryPatients(c.typed, true);
            EXPECT_EQ(rows.empty() ? QString() : rows.front().id, c.found);
        }
    }
}

// The type-ahead offers the first match in list order (last name, first name, middle initial,
// folded; missing names last), not in the order of the joined "Last, First" text.
TEST_F(LookupTest, TypeAheadOffersTheFirstMatchInListOrder) {
    struct Name {
        const char* id;
        const char* last;
        const char* first;
        const char* mi;
        const char* provider;  // P2: reached by the restricted user through an access row
    };
    for (const Name& n : {Name{"SJ10012", "Smith Jones", "Bo", nullptr, "P2"}, Name{"SA10013", "Smyth", "Al", nullptr, "P1"},
                          Name{"SN10014", "Smyth", nullptr, nullptr, "P1"}, Name{"CB10015", "Case", "Lee", "B", "P1"},
                          Name{"CA10016", "CASE", "LEE", "a", "P2"}, Name{"OJ10017", "Ortiz, Jr", "Al", nullptr, "P1"},
                          Name{"OZ10018", "ortiz", "Zoe", nullptr, "P2"}, Name{"NL10019", nullptr, "Nolast", nullptr, "P1"}}) {
        auto text = [](const char* t) { return t ? vl::db::Value(QString::fromUtf8(t)) : vl::db::Value(); };
        db().Execute(QStringLiteral("INSERT INTO patient_info (id, last_name, first_name, middle_init, provider_id, archive, "
                                    "incident_nbr) VALUES (?, ?, ?, ?, ?, 0, 1)"),
                     {QString::fromLatin1(n.id), text(n.last), text(n.first), text(n.mi), QString::fromLatin1(n.provider)});
        db().Execute(QStringLiteral("INSERT INTO incident_hx (patient_id, incident_nbr, provider_id) VALUES (?, 1, ?)"),
                     {QString::fromLatin1(n.id), QString::fromLatin1(n.provider)});
        if (std::string_view(n.provider) == "P2")
            db().Execute(QStringLiteral("INSERT INTO PatientAccess (patientid, providerid) VALUES (?, 'P1')"),
                         {QString::fromLatin1(n.id)});
    }
    struct Case {
        const char* typed;
        const char* found;
    };
    for (const std::int16_t access : {2, 0}) {
        vl::core::State().UserAccessType = access;
        for (const Case& c : {Case{"Smith", "AS10002"}, Case{"smith ", "SJ10012"}, Case{"Smy", "SA10013"},
                              Case{"SMYTH, ", "SA10013"}, Case{"case, lee", "CA10016"}, Case{"Ortiz", "OZ10018"},
                              Case{"ortiz,", "OZ10018"}, Case{"Ortiz, J", "OJ10017"}, Case{", n", "NL10019"},
                              Case{"Smith, B", ""}, Case{"Ortiz, ", "OZ10018"}, Case{"ortiz, z", "OZ10018"},
                              Case{"Ortiz, Jr, A", "OJ10017"}, Case{"Ortiz,J", ""}, Case{"ortiz, jr,", "OJ10017"},
                              Case{"Smyth, A", "SA10013"}, Case{"smyth,  ", ""}}) {
            SCOPED_TRACE(std::string(c.typed) + " access " + std::to_string(access));
            auto rows = QueryPatients(QString::fromUtf8(c.typed), true);
            EXPECT_EQ(rows.empty() ? QString() : rows.front().id, QString::fromLatin1(c.found));
        }
    }
}

// Id and names of every patient, as the server orders the list.
QStringList ServerOrder() {
    QStringList server;
    for (vl::db::Recordset rs = vl::core::MainDb().Query(QStringLiteral(
             "SELECT id, last_name, first_name, middle_init FROM patient_info "
             "ORDER BY lower(last_name), lower(first_name), lower(middle_init), id"));
         !rs.Eof(); rs.MoveNext())
        server << rs.Text("id") + '|' + rs.Text("last_name") + '|' + rs.Text("first_name") + '|' + rs.Text("middle_init");
    return server;
}

QStringList Listed(const PatientTable& table) {
    QStringList listed;
    for (int row = 0; row < table.Count(); ++row) {
        QStringList cells;
        for (auto f : {PatientTable::Id, PatientTable::LastName, PatientTable::FirstName, PatientTable::MiddleInit})
            cells << table.Text(row, f);
        listed << cells.join('|');
    }
    return listed;
}

// The search list is sorted in the program; it must come out as the server orders it.
TEST_F(LookupTest, SearchListIsInTheServersOrder) {
    db().Execute(QStringLiteral("DELETE FROM patient_info"));
    const struct {
        const char* id;
        const char* last;
        const char* first;
        const char* mi;
    } names[] = {{"b2", "smith", "ann", "Q"}, {"B1", "Smith", "Ann", "q"}, {"a3", "Smith", "ann", nullptr},
                 {"c4", "Smith", nullptr, nullptr}, {"d5", "Smith Jones", "Bo", ""}, {"e6", "O'Brien", "Al", nullptr},
                 {"f7", nullptr, "Nolast", nullptr}, {"g8", "", "Empty", nullptr}, {"h9", "\xc3\x89mile", "Zoe", nullptr},
                 {"i10", "Zed", "\xf0\x9f\x98\x80", nullptr}, {"j11", "Zed", "\xef\xbc\xa1", nullptr}, {"k12", "Smith", "", "A"}};
    for (const auto& n : names) {
        auto text = [](const char* t) { return t ? vl::db::Value(QString::fromUtf8(t)) : vl::db::Value(); };
        db().Execute(QStringLiteral("INSERT INTO patient_info (id, last_name, first_name, middle_init, provider_id, archive, "
                                    "incident_nbr) VALUES (?, ?, ?, ?, 'P1', 0, 1)"),
                     {QString::fromLatin1(n.id), text(n.last), text(n.first), text(n.mi)});
    }
    const PatientTable table = ListPatients();
    EXPECT_EQ(Listed(table), ServerOrder()) << "order and every name's text, non-ASCII ones too";
    EXPECT_EQ(table.Text(table.Count() - 1, PatientTable::LastName), QString()) << "a missing last name reads empty";
}

// A large practice's list is turned into cells and sorted in parts; put together, it is still the
// server's order.
TEST_F(LookupTest, ALargeSearchListIsInTheServersOrder) {
    db().Execute(QStringLiteral("DELETE FROM patient_info"));
    db().Execute(QStringLiteral(
        "INSERT INTO patient_info (id, last_name, first_name, middle_init, provider_id, archive, incident_nbr) "
        "SELECT 'PT' || g, CASE WHEN g % 97 = 0 THEN NULL WHEN g % 89 = 0 THEN '\u00c9' || substr(md5(g::text), 1, 3) "
        "ELSE initcap(substr(md5(g::text), 1, 2)) END, CASE WHEN g % 7 = 0 THEN 'Ann' ELSE substr(md5(g::text), 5, 4) END, "
        "CASE WHEN g % 3 = 0 THEN NULL ELSE 'A' END, 'P1', 0, 1 FROM generate_series(1, 80001) g"));
    EXPECT_EQ(Listed(ListPatients()), ServerOrder());
}

TEST_F(LookupTest, RestrictedUsersFindOnlyTheShownProvidersPatients) {
    vl::core::State().UserAccessType = 0;
    AddPatient({.id = QStringLiteral("TO10006"), .last = QStringLiteral("Other"), .first = QStringLiteral("Tom"),
                .provider = QStringLiteral("P2")});
    AddPatient({.id = QStringLiteral("UG10007"), .last = QStringLiteral("Granted"), .first = QStringLiteral("Uma"),
                .provider = QStringLiteral("P2")});
    db().Execute(QStringLiteral("INSERT INTO PatientAccess (patientid, providerid) VALUES ('UG10007', 'P1'), ('SS10001', 'P1')"));
    AddPatient({.id = QStringLiteral("VN10008"), .last = QStringLiteral("Noepisode"), .first = QStringLiteral("Val"),
                .episode = false});
    AddPatient({.id = QStringLiteral("WA10009"), .last = QStringLiteral("Archived"), .first = QStringLiteral("Will"),
                .archive = 1});
    QStringList ids;
    for (const PatientRow& p : QueryPatients(std::nullopt, false)) ids << p.id;
    EXPECT_EQ(ids, (QStringList{"UG10007", "SS10001", "AS10002"}));
    vl::core::State().UserAccessType = 2;
    ids.clear();
    for (const PatientRow& p : QueryPatients(std::nullopt, false)) ids << p.id;
    EXPECT_EQ(ids, (QStringList{"UG10007", "VN10008", "TO10006", "SS10001", "AS10002"}));
    // Past the comma, through an access row.
    vl::core::State().UserAccessType = 0;
    auto e = OpenNew(1, 540, 600);
    Type(*e, QStringLiteral("granted, u"));
    EXPECT_EQ(e->txtpatients->Tag(), "UG10007");
    EXPECT_EQ(e->txtpatients->text(), "Granted, Uma");
}

TEST_F(LookupTest, LeavingTheBoxWithAnUnknownNameEmptiesIt) {
    auto e = OpenNew(1, 540, 600);
    e->txtpatients->setText(QStringLiteral("Unknown"));
    e->txtaccount->setText(QStringLiteral("1"));
    ui().ExpectMessage(QStringLiteral("Name entered is not in database. Use lookup, try again, or add New Patient."),
                       QStringLiteral("Veltrane"), vl::ui::vbOK, vl::ui::vbExclamation);
    e->txtpatients_LostFocus();
    EXPECT_TRUE(e->txtpatients->text().isEmpty());
    EXPECT_TRUE(e->txtaccount->text().isEmpty());
}

// A look-up the database could not answer is neither "found" nor "not there": the name
// stays, nothing claims the patient is missing, nothing offers to add the patient.
TEST_F(LookupTest, AFailedLookUpIsNeverNotFound) {
    auto e = OpenNew(1, 540, 600);
    vl::db::FailNextStatement(QStringLiteral("FROM patient_info p WHERE p.archive = 0"), QStringLiteral("08006"),
                              QStringLiteral("server gone"));
    ui().ExpectMessage(QStringLiteral("Error reading patient list. server gone"), QStringLiteral("Error"), vl::ui::vbOK);
    Type(*e, QStringLiteral("S"));
    EXPECT_EQ(e->txtpatients->text(), "S");
    EXPECT_TRUE(e->txtpatients->Tag().isEmpty());
    e->txtpatients_LostFocus();  // no "Name entered is not in database."
    EXPECT_EQ(e->txtpatients->text(), "S");
    EXPECT_EQ(ui().Pending(), 0);
    // OK with the unchecked name: told why, nothing offered, nothing saved.
    ui().ExpectMessage(QStringLiteral("The patient could not be looked up: the patient list cannot be read from the "
                                      "database. Check the connection and type the name again."),
                       QStringLiteral("Veltrane"), vl::ui::vbOK, vl::ui::vbExclamation);
    e->cmdOk->click();
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_FALSE(e->Saved());
    // The database answers again: the next key finds the patient.
    Type(*e, QStringLiteral("m"));
    EXPECT_EQ(e->txtpatients->Tag(), "AS10002");

    // The check at OK fails: reported as a save that did not happen, and no "Patient not found
    // in database. Add patient now?".
    vl::db::FailNextStatement(QStringLiteral("SELECT 1 FROM patient_info"), QStringLiteral("08006"),
                              QStringLiteral("server gone"));
    ui().ExpectMessage(QStringLiteral("Error saving appointment. The appointment was not saved. server gone"),
                       QStringLiteral("Error"), vl::ui::vbOK);
    e->cmdOk->click();
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_FALSE(e->Saved());
    EXPECT_EQ(e->txtpatients->Tag(), "AS10002");

    // The reminder box: a failed address look-up is reported, never "No e-mail address".
    vl::db::FailNextStatement(QStringLiteral("SELECT EmailAddress FROM patient_info"), QStringLiteral("08006"),
                              QStringLiteral("server gone"));
    ui().ExpectMessage(QStringLiteral("Error retrieving patient e-mail address. server gone"), QStringLiteral("Error"),
                       vl::ui::vbOK);
    e->ckemail->setChecked(true);
    e->ckemail_Click();
    EXPECT_FALSE(e->ckemail->isChecked());
    EXPECT_EQ(ui().Pending(), 0);
}

TEST_F(LookupTest, SearchDialogListsEveryFieldInItsOwnCellAndSelects) {
    AddPatient({.id = QStringLiteral("SC10010"), .last = QStringLiteral("Semi;colon"), .first = QStringLiteral("Sy|d"),
                .acct = QStringLiteral("A;1"), .email = QStringLiteral("s;c@example.org")});
    auto e = OpenNew(1, 540, 600);
    ui().ExpectDialog(QStringLiteral("frmspatnt"), [](QDialog* d) {
        auto* s = static_cast<frmspatnt*>(d);
        EXPECT_EQ(s->windowTitle(), "Select Patient");
        PatientList& list = *s->ctList1;
        EXPECT_EQ(list.ListCount(), 3);
        EXPECT_TRUE(s->pnlprogress->isHidden()) << "no empty progress bar once the list is loaded";
        EXPECT_EQ(list.CellText(0, 1), "Sanders, Sam");
        EXPECT_EQ(list.CellText(1, 1), "Semi;colon, Sy|d");
        EXPECT_EQ(list.CellText(1, 2), "A;1");
        EXPECT_EQ(list.CellText(1, 7), "s;c@example.org");
        const QStringList ann = {"Smith, Ann Q.", "A-2", "(555) 123-4567", "(555) 765-4321 12345", "z9083", "", "ann@example.org"};
        for (int c = 0; c < ann.size(); ++c) EXPECT_EQ(list.CellText(2, c + 1), ann[c]) << c;
        EXPECT_EQ(list.RowTag(2), "AS10002");
        // Find by a part of the name, in any letter case; always from the first row.
        s->txtfind->setText(QStringLiteral("ITH, a"));
        s->cmdfind->click();
        EXPECT_EQ(list.ListIndex(), 2);
        s->cmdfind->click();
        EXPECT_EQ(list.ListIndex(), 2);
        s->cmdselect->click();
        return int(QDialog::Accepted);
    });
    e->cmdPatientList->click();
    EXPECT_EQ(e->txtpatients->text(), "Smith, Ann Q.");
    EXPECT_EQ(e->txtpatients->Tag(), "AS10002");
    EXPECT_EQ(e->txtaccount->text(), "A-2");
    EXPECT_EQ(e->lblwphone->text(), "(555) 765-4321 12345");
    EXPECT_EQ(e->cbocpt->currentText(), "Z90837  Psychotherapy 60");
}

// The search list opens with its first rows and fills in the rest behind them. Select takes
// the row shown at any moment, Find waits for the rest and searches the whole list, and the
// list ends as the one-statement list, in its order, with the chosen row still chosen.
TEST_F(LookupTest, SearchListOpensWithItsFirstRowsAndFillsInBehind) {
    // 400 more patients, some of them past the first rows, some before the fixture's two.
    db().Execute(QStringLiteral(
        "INSERT INTO patient_info (id, last_name, first_name, provider_id, archive, incident_nbr) "
        "SELECT 'PT' || g, CASE WHEN g % 5 = 0 THEN 'Abbot' ELSE 'Pat' || lpad(g::text, 4, '0') END, 'Ann', "
        "CASE WHEN g % 2 = 0 THEN 'P1' ELSE 'P2' END, 0, 1 FROM generate_series(1, 400) g"));
    db().Execute(QStringLiteral(
        "INSERT INTO incident_hx (patient_id, incident_nbr, provider_id) SELECT id, 1, provider_id FROM patient_info "
        "WHERE id LIKE 'PT%'"));
    db().Execute(QStringLiteral("INSERT INTO PatientAccess (patientid, providerid) SELECT id, 'P1' FROM patient_info "
                                "WHERE id LIKE 'PT%' AND provider_id = 'P2' AND right(id, 1) IN ('1', '3')"));
    auto e = OpenNew(1, 540, 600);
    for (const std::int16_t access : {2, 0}) {
        SCOPED_TRACE(access);
        vl::core::State().UserAccessType = access;
        const PatientTable whole = ListPatients();
        ASSERT_GT(whole.Count(), frmspatnt::kFirstRows + 50);
        const auto rowOf = [&](const QString& id) {
            for (int row = 0; row < whole.Count(); ++row)
                if (whole.Text(row, PatientTable::Id) == id) return row;
            return -1;
        };
        {
            // Select while the rest is read: the row shown goes to the editor.
            frmspatnt s(e.get());
            ASSERT_TRUE(s.Filling());
            EXPECT_EQ(s.ctList1->ListCount(), frmspatnt::kFirstRows);
            EXPECT_FALSE(s.pnlprogress->isHidden());
            s.ctList1->SetListIndex(3);
            s.cmdselect_Click();
            EXPECT_EQ(e->txtpatients->Tag(), whole.Text(3, PatientTable::Id));
            EXPECT_EQ(e->txtpatients->text(), s.ctList1->CellText(3, 1));
        }  // closed while the rest may still be on its way: nothing is shown
        {
            // Find for a name past the first rows: found in the whole list.
            frmspatnt s(e.get());
            ASSERT_TRUE(s.Filling());
            s.txtfind->setText(QStringLiteral("at0398"));
            s.cmdfind_Click();
            EXPECT_FALSE(s.Filling());
            EXPECT_EQ(s.ctList1->ListCount(), whole.Count());
            EXPECT_EQ(s.ctList1->RowTag(s.ctList1->ListIndex()), "PT398");
            EXPECT_EQ(s.ctList1->ListIndex(), rowOf(QStringLiteral("PT398")));
            EXPECT_TRUE(s.pnlprogress->isHidden());
        }
        {
            // Left to itself the list fills in; the row chosen among the first stays chosen.
            frmspatnt s(e.get());
            s.show();
            s.ctList1->SetListIndex(5);
            const QString chosen = s.ctList1->RowTag(5);
            for (int wait = 0; wait < 1000 && s.Filling(); ++wait) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                QThread::msleep(5);
            }
            ASSERT_FALSE(s.Filling());
            EXPECT_EQ(s.ctList1->ListIndex(), 5);
            EXPECT_EQ(s.ctList1->RowTag(5), chosen);
            ASSERT_EQ(s.ctList1->ListCount(), whole.Count());
            for (int row = 0; row < whole.Count(); ++row) {
                ASSERT_EQ(s.ctList1->RowTag(row), whole.Text(row, PatientTable::Id)) << row;
                ASSERT_EQ(s.ctList1->CellText(row, 1),
                          PatientText(whole.Text(row, PatientTable::LastName),
                                      whole.Text(row, PatientTable::FirstName),
                                      whole.Text(row, PatientTable::MiddleInit)))
                    << row;
            }
            EXPECT_TRUE(s.pnlprogress->isHidden());
        }
    }
    EXPECT_EQ(ui().Pending(), 0);
}

// The rest of the list fails to come: told, and no part of the list is left to pass for the
// whole one.
TEST_F(LookupTest, SearchListWhoseRestCannotBeReadSaysSo) {
    db().Execute(QStringLiteral(
        "INSERT INTO patient_info (id, last_name, first_name, provider_id, archive, incident_nbr) "
        "SELECT 'PT' || g, 'Pat' || lpad(g::text, 4, '0'), 'Ann', 'P1', 0, 1 FROM generate_series(1, 100) g"));
    db().Execute(QStringLiteral(
        "INSERT INTO incident_hx (patient_id, incident_nbr, provider_id) SELECT id, 1, 'P1' FROM patient_info"));
    vl::core::State().UserAccessType = 0;
    auto e = OpenNew(1, 540, 600);
    // Only the whole list's statement joins the two ways in with a plain UNION.
    vl::db::FailNextStatement(QStringLiteral(" UNION SELECT"), QStringLiteral("08006"), QStringLiteral("server gone"));
    frmspatnt s(e.get());
    ASSERT_TRUE(s.Filling());
    EXPECT_EQ(s.ctList1->ListCount(), frmspatnt::kFirstRows);
    ui().ExpectMessage(QStringLiteral("Error loading patient list. server gone"), QStringLiteral("Error"), vl::ui::vbOK);
    s.txtfind->setText(QStringLiteral("Pat0099"));
    s.cmdfind_Click();  // waits for the rest, which failed: told once, no "Name not found."
    EXPECT_EQ(ui().Pending(), 0);
    EXPECT_EQ(s.ctList1->ListCount(), 0);
    EXPECT_TRUE(s.pnlprogress->isHidden());
    // Opened again, the list comes whole.
    s.loadpatients();
    s.FinishFill();
    EXPECT_EQ(s.ctList1->ListCount(), 102);
}

TEST_F(LookupTest, SearchFindWithoutMatchSaysSo) {
    auto e = OpenNew(1, 540, 600);
    frmspatnt s(e.get());
    ui().ExpectMessage(QStringLiteral("Name not found."), QStringLiteral("Find"), vl::ui::vbOK, vl::ui::vbInformation);
    s.cmdfind_Click();
    s.txtfind->setText(QStringLiteral("zzz"));
    ui().ExpectMessage(QStringLiteral("Name not found."), QStringLiteral("Find"), vl::ui::vbOK, vl::ui::vbInformation);
    s.cmdfind_Click();
    // Select without a row leaves the editor alone.
    s.cmdselect_Click();
    EXPECT_TRUE(e->txtpatients->Tag().isEmpty());
}

// A list the server fails to send is told and shown empty, not as a practice without patients.
TEST_F(LookupTest, SearchDialogThatCannotReadTheListSaysSo) {
    AddPatient({.id = QStringLiteral("TO10006"), .last = QStringLiteral("Other"), .first = QStringLiteral("Tom"),
                .provider = QStringLiteral("P2")});
    auto e = OpenNew(1, 540, 600);
    for (const std::int16_t access : {2, 0}) {
        vl::core::State().UserAccessType = access;
        vl::db::FailNextStatement(QStringLiteral("FROM patient_info p WHERE"), QStringLiteral("08006"),
                                  QStringLiteral("server gone"));
        ui().ExpectMessage(QStringLiteral("Error loading patient list. server gone"), QStringLiteral("Error"), vl::ui::vbOK);
        frmspatnt s(e.get());
        EXPECT_EQ(ui().Pending(), 0);
        EXPECT_EQ(s.ctList1->ListCount(), 0);
        EXPECT_TRUE(s.pnlprogress->isHidden());
        s.loadpatients();
        EXPECT_EQ(s.ctList1->ListCount(), access == 2 ? 3 : 2) << access;
    }
}

TEST_F(LookupTest, AlertsOnLeavingThePatientAndTheCheckedInStatus) {
    db().Execute(QStringLiteral("INSERT INTO Patient_Alerts (patient_id, alert_type, Alert, Status) VALUES "
                                "('AS10002', 'Appointment', 'Needs interpreter', 1), ('AS10002', 'Check-In', 'Copay due', 1)"));
    auto e = OpenNew(1, 540, 600);
    e->txtpatients->setText(QStringLiteral("Smith, Ann Q."));
    e->txtpatients->SetTag(QStringLiteral("AS10002"));
    auto alert = [](const char* text) {
        return [text](QDialog* d) {
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("lblalert"))->text(), QLatin1String(text));
            return int(QDialog::Accepted);
        };
    };
    ui().ExpectDialog(QStringLiteral("frmAlert"), alert("Needs interpreter"));
    e->txtpatients_LostFocus();
    e->cbostatus->setCurrentIndex(1);
    e->cbostatus_LostFocus();  // Tentative: nothing
    e->cbostatus->setCurrentIndex(3);
    ui().ExpectDialog(QStringLiteral("frmAlert"), alert("Copay due"));
    e->cbostatus_LostFocus();
    EXPECT_EQ(ui().Pending(), 0);
}

TEST_F(LookupTest, TickingOnlyTheReminderOfAnExistingEntrySavesAndSends) {
    Entry en;
    en.patient = QStringLiteral("AS10002");
    en.text = QStringLiteral("Smith, Ann Q.");
    const std::int32_t key = AddAppt(en);
    auto e = OpenEdit(1, key);
    e->ckemail->click();
    ui().ExpectMessage(QStringLiteral("To: Smith, Ann Q. <ann@example.org>\r\nThis e-mail is to remind you of your "
                                      "appointment on 03/12/2024 at 09:00 AM with Ann Jones."),
                       QStringLiteral("Send e-mail?"), vl::ui::vbYes);
    e->cmdOk->click();
    EXPECT_TRUE(e->Saved());
    EXPECT_EQ(ui().Opened().size(), 1);
    EXPECT_EQ(Row(QStringLiteral("SELECT lastmodifieduid FROM appointments")).Text("lastmodifieduid"), "P1");
}

}  // namespace
}  // namespace vl::editor::test
