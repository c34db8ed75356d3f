// Tests of user rights from the access strings, the password scramble, and the password and
// record-right checks through the database.
#include "core/rights.h"
#include "core/scrambler.h"
#include "core/tests/CoreTest.h"

#include <gtest/gtest.h>

namespace vl::core {
namespace {

using test::kTestMaskBase;
using test::kTestShift;

// Checks run in three layers. The rights tests feed a user type and an access string to a pure
// derivation and compare the levels it returns. The scrambler tests pass fixed constants, so their
// stored bytes can be worked out by hand, and one test takes the constants from the installation
// settings instead. The RightsDb tests write rows to the passwords table and then call the checks
// that read them back, with the signed-in user taken from State(). Since that state outlives a
// single call, the tests set the fields they depend on before each check.
TEST(UserRights, AccessStringsToLevels) {
    // The note level is the sixth digit and the scheduler level comes from the ninth, so an
    // eight-digit string still yields a note level: "11111211" gives note 2 but no scheduler
    // right. Ninth digits 1 to 3 are the level itself; 4 to 6 are the same levels with all
    // providers added, so 5 gives level 2 and all = 1.
    struct Case { int type; const char* access; int level; int all; int note; };
    const Case cases[] = {
        {0, "", 0, 0, 0},
        {0, "1111", 0, 0, 0},          // shorter than nine digits
        {0, "11111211", 0, 0, 2},
        {0, "111112110", 0, 0, 2},
        {0, "111112111", 1, 0, 2},
        {0, "111112112", 2, 0, 2},
        {0, "111112113", 3, 0, 2},
        {0, "111112114", 1, 1, 2},
        {0, "111112115", 2, 1, 2},
        {0, "111112116", 3, 1, 2},
        {0, "111112117", 0, 0, 2},     // 7 to 9 are no defined level
        {0, "111112118", 0, 0, 2},
        {0, "111112119", 0, 0, 2},
        {0, "11111211x", 0, 0, 2},
        {1, "111110113", 3, 0, 0},
        {2, "", 3, 1, 0},              // the administrator
        {2, "000005000", 3, 1, 5},
    };
    // Type 2 gets level 3 and all providers whatever the string holds, even an empty one, yet its
    // note level is still read from the sixth digit, as "000005000" giving 5 shows.
    for (const Case& c : cases) {
        const UserRights r = DeriveUserRights(c.type, c.access);
        EXPECT_EQ(r.SchedulerAccess, c.level) << c.type << " '" << c.access << "'";
        EXPECT_EQ(r.AllProvidersAccess, c.all) << c.type << " '" << c.access << "'";
        EXPECT_EQ(r.NoteAccess, c.note) << c.type << " '" << c.access << "'";
    }
}

TEST(UserRights, CaptionsAndWriterChecks) {
    EXPECT_EQ(AccessCaption(1), "  Access: Read Only");
    EXPECT_EQ(AccessCaption(3), "  Access: Write-Delete");
    EXPECT_EQ(AccessCaption(0), "");
    ResetState();
    // Each level includes the rights below it, but the check is no plain "at least" comparison:
    // level 9 is undefined and must grant nothing.
    struct Case { int level; bool read, write, del; };
    const Case cases[] = {{0, false, false, false}, {1, true, false, false},
                          {2, true, true, false},   {3, true, true, true},
                          {9, false, false, false}};
    for (const Case& c : cases) {
        State().SchedulerAccess = static_cast<std::int16_t>(c.level);
        EXPECT_EQ(HasSchedulerRight(SchedulerRight::Read), c.read) << c.level;
        EXPECT_EQ(HasSchedulerRight(SchedulerRight::Write), c.write) << c.level;
        EXPECT_EQ(HasSchedulerRight(SchedulerRight::Delete), c.del) << c.level;
    }
    // The scheduler state is shared by the whole process, so the level left by the last case is
    // cleared for the tests that follow.
    ResetState();
}

// Golden pairs under shift 5 and mask base 90 (mask 85), as the product's other programs
// store them.
TEST(Scrambler, GoldenPairs) {
    // Odd positions, counted from 1, add the shift and even ones subtract it; the result is then
    // XORed with 85. "a" is 97, plus 5 is 102, XOR 85 is 51, or hex 33. In "PZ" both 80 + 5 and 90
    // - 5 equal 85, so both bytes become zero: a stored password may consist of NUL bytes and must
    // be handled by length.
    struct Case { QString clear; QByteArray stored; };
    const Case cases[] = {
        {"", QByteArray()},
        {"a", QByteArray::fromHex("33")},
        {"secret", QByteArray::fromHex("2d353d383f3a")},
        {"Pass word1", QByteArray::fromHex("00092d3b702721383c79")},
        {"PZ", QByteArray::fromHex("0000")},
        {QString::fromUtf8("Zürich€"), QByteArray::fromHex("0aa222313d36d0")},
    };
    for (const Case& c : cases) {
        const auto stored = ScrambleText(kTestShift, kTestMaskBase, c.clear);
        // An assertion rather than an expectation, because the next line dereferences the result.
        ASSERT_TRUE(stored.has_value()) << c.clear.toStdString();
        EXPECT_EQ(stored->toHex(), c.stored.toHex()) << c.clear.toStdString();
        const auto back = UnscrambleText(kTestShift, kTestMaskBase, c.stored);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.clear);
    }
    // One changed character changes one stored byte.
    const QByteArray a = *ScrambleText(kTestShift, kTestMaskBase, "secret");
    // Each byte depends on its own character and position alone. Here the fifth character changes
    // from "e" to "a", and the fifth byte goes from 3f to 33 while the others stay.
    const QByteArray b = *ScrambleText(kTestShift, kTestMaskBase, "secrat");
    int differing = 0;
    for (int i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    EXPECT_EQ(differing, 1);
}

TEST(Scrambler, CharactersThatCannotBeEncodedFailTheCall) {
    // The shift must keep a code within one byte, so the same character can pass or fail by
    // position: 251 + 5 is 256 and does not fit, while 251 - 5 is 246 and does. At the low end 4 -
    // 5 is negative.
    const QString cases[] = {
        QString::fromUtf8("\u00fb"),        // 251 at an odd position: above 255 - 5
        QString::fromUtf8("a\u00fb") + "x", // fine: 251 at an even position
        QString("a") + QChar(4),            // 4 at an even position: below the shift
        QString::fromUtf8("\u0100"),        // outside Windows-1252
        QString("a") + QChar(0x81),         // a code Windows-1252 leaves unassigned
        QString::fromUtf8("\U0001F600"),    // outside the code page, two UTF-16 units
        QString(255, 'a'),                  // longer than 254 characters
    };
    const bool encodable[] = {false, true, false, false, false, false, false};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(ScrambleText(kTestShift, kTestMaskBase, cases[i]).has_value(), encodable[i]) << i;
    // The longest text accepted; the 255 characters in the table above are one too many.
    EXPECT_TRUE(ScrambleText(kTestShift, kTestMaskBase, QString(254, 'a')).has_value());
    // Stored bytes no scramble produced: a code unassigned in Windows-1252 after unscrambling.
    const QByteArray bad(1, static_cast<char>((0x81 + kTestShift) ^ (kTestMaskBase - kTestShift)));
    // At position 1 the stored byte is 0x81 + 5 = 0x86, XOR 0x55 = 0xD3. Reversing that gives
    // 0x81, which has no character, so the call returns no value rather than a substitute.
    EXPECT_FALSE(UnscrambleText(kTestShift, kTestMaskBase, bad).has_value());
}

TEST(Scrambler, NeedsTheInstallationConstants) {
    // The default settings carry no scrambler constants, which leaves the shift without a value.
    vl::win::InstallSettings none = vl::win::InstallSettings::Defaults();
    vl::win::SetInstallSettingsOverride(none);
    EXPECT_FALSE(ScrambleShift().has_value());
    // This form is given the shift but takes the mask base from the settings, so it fails although
    // the shift itself was passed.
    EXPECT_FALSE(ScrambleText(kTestShift, "secret").has_value());
    vl::win::SetInstallSettingsOverride(test::TestInstallSettings());
    EXPECT_EQ(ScrambleShift(), kTestShift);
    EXPECT_EQ(ScrambleText(kTestShift, "secret")->toHex(), "2d353d383f3a");
    // Drops the override, which would otherwise stay in force for later tests.
    vl::win::SetInstallSettingsOverride(std::nullopt);
}

class RightsDb : public test::CoreDbTest {};

TEST_F(RightsDb, StoredPasswordsWithNulBytesCheckThroughTheDatabase) {
    // "PZ9" is stored as 00 00 6b. Its leading NUL bytes show whether writing, reading and
    // comparing use the full length; code that stopped at the first NUL would see an empty
    // password.
    AddUser("bob", 0, "111112112", *ScrambleText(kTestShift, kTestMaskBase, "PZ9"));
    AddUser("amy", 0, "111112112", *ScrambleText(kTestShift, kTestMaskBase, "secret"));
    AddUser("nopw", 0, "111112112");
    const QByteArray read = db().Query("SELECT pswd_password FROM passwords WHERE pswd_user_id = 'bob'")
                                .Field("pswd_password").toBytes();
    EXPECT_EQ(read.toHex(), ScrambleText(kTestShift, kTestMaskBase, "PZ9")->toHex());
    EXPECT_EQ(read.at(0), '\0');

    EXPECT_EQ(CheckUserPassword("bob", "PZ9"), PasswordCheck::Match);
    EXPECT_EQ(CheckUserPassword("BOB", "PZ9"), PasswordCheck::Match) << "user ids compare without case";
    // "PZ" scrambles to 00 00, a prefix of what is stored for bob, so only a comparison that
    // includes the length can tell the two apart.
    EXPECT_EQ(CheckUserPassword("bob", "PZ"), PasswordCheck::NoMatch);
    EXPECT_EQ(CheckUserPassword("bob", "pz9"), PasswordCheck::NoMatch);
    EXPECT_EQ(CheckUserPassword("amy", "secret"), PasswordCheck::Match);
    // The first character cannot be scrambled, as 251 + 5 exceeds a byte. Such an entry counts as
    // a wrong password, not as a failed check.
    EXPECT_EQ(CheckUserPassword("amy", QString::fromUtf8("\u00fbsecret")), PasswordCheck::NoMatch);
    // A user without a stored password is not let in by an empty entry.
    EXPECT_EQ(CheckUserPassword("nopw", ""), PasswordCheck::NoMatch);
    EXPECT_EQ(CheckUserPassword("nobody", "x"), PasswordCheck::NoUser);
}

TEST_F(RightsDb, PasswordCheckFailuresAreNoMatch) {
    AddUser("amy", 0, "111112112", *ScrambleText(kTestShift, kTestMaskBase, "secret"));
    // Makes one statement containing this text fail. Failed is a result of its own, so a caller
    // can tell a broken look-up from a wrong password.
    vl::db::FailNextStatement("FROM passwords");
    EXPECT_EQ(CheckUserPassword("amy", "secret"), PasswordCheck::Failed);

    vl::db::FailNextStatement("FROM passwords");
    ui().ExpectMessage("Error validating password for selected user.", "Veltrane", vl::ui::vbOK,
                       vl::ui::vbExclamation);
    // The validating form turns Failed into the message expected above and returns false. The
    // injected failure is used up by this call, so the same password passes on the next line
    // without a message.
    EXPECT_FALSE(ValidateUserPassword("amy", "secret"));
    EXPECT_TRUE(ValidateUserPassword("amy", "secret"));

    vl::win::SetInstallSettingsOverride(vl::win::InstallSettings::Defaults());
    EXPECT_EQ(CheckUserPassword("amy", "secret"), PasswordCheck::Failed) << "no scrambler constants";
}

TEST_F(RightsDb, PatientRecordRights) {
    // The second argument is the patient's own provider, which makes JS1 drown's patient and JS2
    // someone else's.
    AddPatient("JS1", "drown");
    AddPatient("JS2", "other");
    db().Execute("INSERT INTO PatientAccess (patientid, providerid) VALUES ('JS2', 'granted')");
    struct Case { const char* user; int type; const char* access; const char* patient; bool sees; };
    // The record right is the fifth digit and is needed along with a link to the patient: being
    // the patient's provider, having a PatientAccess row, or seeing all patients. "1111" ends
    // before that digit and therefore grants nothing.
    const Case cases[] = {
        {"drown", 0, "111110111", "JS1", true},    // own patient, record digit 1
        {"drown", 0, "111100111", "JS1", false},   // own patient, record digit 0
        {"drown", 0, "111110111", "JS2", false},   // someone else's patient
        {"granted", 0, "111130111", "JS2", true},  // a PatientAccess row
        {"seer", 1, "111130111", "JS2", true},     // sees all patients
        {"seer4", 1, "111140111", "JS2", false},   // digit 4 is no record right
        {"admin", 2, "111100111", "JS1", false},   // the administrator needs the digit too
        {"shorty", 1, "1111", "JS1", false},
    };
    for (const Case& c : cases) {
        // Emptying the table lets one user id return with another access string, as drown does
        // three times, and leaves a single account per case.
        db().Execute("DELETE FROM passwords");
        AddUser(c.user, c.type, c.access);
        State().UserId = c.user;
        EXPECT_EQ(CanUserSeePatient(c.patient), c.sees) << c.user << " " << c.access << " " << c.patient;
    }
    // A signed-in id without an account row is refused.
    State().UserId = "nobody";
    EXPECT_FALSE(CanUserSeePatient("JS1"));
    State().UserId = "seer";
    // This account passed for JS2 in the table above, so the refusal below can only come from the
    // injected failure.
    db().Execute("DELETE FROM passwords");
    AddUser("seer", 1, "111130111");
    vl::db::FailNextStatement("FROM passwords");
    EXPECT_FALSE(CanUserSeePatient("JS1")) << "a failed look-up refuses";
}

TEST_F(RightsDb, NoteDigitAndLedgerSwitch) {
    AddUser("amy", 0, "111114111", vl::db::Value(), 1);
    AddUser("bob", 0, "", vl::db::Value(), 0);
    // Only the id is filled in here; the ledger check must read such a row as no right.
    db().Execute("INSERT INTO passwords (pswd_user_id) VALUES ('nul')");
    EXPECT_EQ(GetNoteAccess("amy"), 4);
    EXPECT_EQ(GetNoteAccess("bob"), 0);
    EXPECT_EQ(GetNoteAccess("nobody"), 0);
    EXPECT_TRUE(CanUseLGLedger("amy"));
    EXPECT_FALSE(CanUseLGLedger("bob"));
    EXPECT_FALSE(CanUseLGLedger("nul"));
    EXPECT_FALSE(CanUseLGLedger("nobody"));
    // Puts the levels derived from the account into the shared state: "111114111" ends in 1 and
    // has 4 as its sixth digit.
    ApplyUserRights(ReadUserAccount("amy").value, false);
    EXPECT_EQ(State().SchedulerAccess, 1);
    EXPECT_EQ(State().NoteAccess, 4);
    AddUser("root", 2, "111112000");
    ApplyUserRights(ReadUserAccount("root").value, false);
    EXPECT_EQ(State().UserAccessType, 2);
    // The ninth digit of root is 0, so level 3 and all providers come from the user type alone.
    EXPECT_EQ(State().SchedulerAccess, 3);
    EXPECT_EQ(State().AllProvidersAccess, 1);
    EXPECT_EQ(State().NoteAccess, 2);
    // With the flag set the note level becomes 3 in place of the 2 that the sixth digit gives.
    ApplyUserRights(ReadUserAccount("root").value, true);
    EXPECT_EQ(State().NoteAccess, 3);

    // A missing account and a failed read are separate outcomes, and the failed one carries an
    // error text.
    const Lookup<UserAccount> missing = ReadUserAccount("nobody");
    EXPECT_TRUE(missing.NotFound());
    vl::db::FailNextStatement("FROM passwords");
    const Lookup<UserAccount> failed = ReadUserAccount("amy");
    EXPECT_TRUE(failed.Failed());
    EXPECT_FALSE(failed.error.isEmpty());
}

}  // namespace
}  // namespace vl::core
