// ReadIniString / WriteIniString: the Windows profile-string behaviour as one table of cases.
#include "platform/win/ProfileString.h"
#include "platform/win/tests/WinTestHelpers.h"
#include "testsupport/TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>
#include <optional>

namespace vl::win {
namespace {

using vl::test::TempFolder;

enum class Op { Read, Write };

// One row of the table. The value asked for in read is checked for both operations, so a write is
// also read back through ReadIniString.
struct IniCase {
    const char* name;
    std::optional<QByteArray> before;  // file bytes, nullopt = no file
    Op op;
    QString section, key, value;  // value: for writes
    QString read;                 // the answer of ReadIniString(section, key) afterwards
    // Left empty in read rows, where the file is compared with before instead.
    std::optional<QByteArray> after;  // file bytes after a write
};

// Longer than the 499 characters that a read returns, so the cut shows.
const QString k600 = QString(600, 'x');

// The shared sample of the write cases: comments, blanks around "=", LF and CR LF line
// ends, a blank line, and bytes that are not ASCII (0xE9 = é, 0x81 unassigned in 1252).
const QByteArray kSample =
    "; Veltrane configuration\r\n"
    "[SQLServer]\r\n"
    "DataSource = pgserver \r\n"
    "InitialCatalog=VeltraneStd\n"
    "; the remembered user\r\n"
    "\r\n"
    "[USER]\r\n"
    "UID=jdoe\r\n"
    "Note=caf\xE9 \x81\r\n";

// Names match without regard to case or surrounding blanks, and the first match wins. Blanks are
// trimmed before one matching pair of quotes is removed, so blanks inside the quotes stay. A
// missing file, section or key reads as "", just like an empty value. A write keeps the key's
// spelling in the file but drops the blanks around "=": writing "datasource" turns "DataSource =
// pgserver " into "DataSource=pg2". A new key goes right after the section's last key, before
// comments and blank lines that follow, and ends in CR LF even in a file with LF ends.
std::vector<IniCase> Cases() {
    // Literals are split after some hex escapes, as in "\xE9" "e", because an escape takes in
    // every hex digit that follows it. Without a byte order mark the bytes are Windows-1252, so
    // 0x80 is the euro sign. Turning a file to UTF-8 converts the old text too: 0xE9 becomes C3 A9
    // and 0x81 becomes C2 81. A file with the mark keeps it even when the new value would fit the
    // code page. In a value, CR LF becomes one space, not two.
    return {
        // Reading.
        {"SectionAndKeyIgnoreCase", QByteArray("[SQLServer]\r\nDataSource=pg1\r\n"), Op::Read,
         "sqlserver", "DATASOURCE", {}, "pg1", {}},
        {"NamesAndValueTrimmed", QByteArray("  [ SQLServer ]  \r\n\t DataSource =  pg1 \t\r\n"),
         Op::Read, "SQLServer", " DataSource ", {}, "pg1", {}},
        {"DoubleQuotesStripped", QByteArray("[A]\r\nk=\"  spaced  \"\r\n"), Op::Read, "A", "k",
         {}, "  spaced  ", {}},
        {"SingleQuotesStripped", QByteArray("[A]\r\nk='x'\r\n"), Op::Read, "A", "k", {}, "x", {}},
        {"UnmatchedQuoteKept", QByteArray("[A]\r\nk=\"x\r\n"), Op::Read, "A", "k", {}, "\"x", {}},
        {"ValueCutAt499", QByteArray("[A]\r\nk=" + k600.toLatin1() + "\r\n"), Op::Read, "A", "k",
         {}, QString(499, 'x'), {}},
        {"MissingFile", std::nullopt, Op::Read, "A", "k", {}, "", {}},
        {"MissingSection", QByteArray("[A]\r\nk=1\r\n"), Op::Read, "B", "k", {}, "", {}},
        {"MissingKey", QByteArray("[A]\r\nk=1\r\n"), Op::Read, "A", "j", {}, "", {}},
        {"EmptyValue", QByteArray("[A]\r\nk=\r\n"), Op::Read, "A", "k", {}, "", {}},
        {"KeyOfAnotherSection", QByteArray("[A]\r\nk=1\r\n[B]\r\nj=2\r\n"), Op::Read, "B", "k",
         {}, "", {}},
        {"KeyBeforeAnySection", QByteArray("k=0\r\n[A]\r\nj=1\r\n"), Op::Read, "A", "k", {}, "", {}},
        {"FirstOfTwoKeys", QByteArray("[A]\r\nk=1\r\nK=2\r\n"), Op::Read, "A", "k", {}, "1", {}},
        {"FirstOfTwoSections", QByteArray("[A]\r\nk=1\r\n[a]\r\nk=2\r\n"), Op::Read, "A", "k",
         {}, "1", {}},
        {"CommentIsNoKey", QByteArray("[A]\r\n;k=1\r\n"), Op::Read, "A", ";k", {}, "", {}},
        {"Windows1252Read", QByteArray("[A]\r\nk=Ren\xE9" "e \x80 \x93q\x94\r\n"), Op::Read, "A", "k",
         {}, QString::fromUtf8("Renée € “q”"), {}},
        {"LfOnlyAndNoFinalLineEnd", QByteArray("[A]\nj=0\nk=1"), Op::Read, "A", "k", {}, "1", {}},
        {"Utf8BomIgnored", QByteArray("\xEF\xBB\xBF[A]\r\nk=1\r\n"), Op::Read, "A", "k", {}, "1", {}},

        // Writing.
        {"WriteCreatesFile", std::nullopt, Op::Write, "USER", "UID", "jdoe", "jdoe",
         QByteArray("[USER]\r\nUID=jdoe\r\n")},
        {"WriteReplacesKeepingOtherLines", kSample, Op::Write, "user", "uid", "asmith", "asmith",
         QByteArray(kSample).replace("UID=jdoe", "UID=asmith")},
        {"WriteReplacesKeyWithBlanks", kSample, Op::Write, "SQLSERVER", "datasource", "pg2", "pg2",
         QByteArray(kSample).replace("DataSource = pgserver ", "DataSource=pg2")},
        {"WriteAddsKeyAfterLastKeyOfSection", kSample, Op::Write, "SQLServer", "Port", "5432",
         "5432", QByteArray(kSample).replace("VeltraneStd\n", "VeltraneStd\nPort=5432\r\n")},
        {"WriteAddsKeyAtEndOfLastSection", kSample, Op::Write, "USER", "Password", "x", "x",
         kSample + "Password=x\r\n"},
        {"WriteAddsSectionAtEnd", kSample, Op::Write, "PrintLayout", "TitleFontBold", "False",
         "False", kSample + "[PrintLayout]\r\nTitleFontBold=False\r\n"},
        {"WriteAfterLastLineWithoutLineEnd", QByteArray("[A]\nk=1"), Op::Write, "A", "j", "2", "2",
         QByteArray("[A]\nk=1\r\nj=2\r\n")},
        {"WriteSectionAfterLastLineWithoutLineEnd", QByteArray("[A]\nk=1"), Op::Write, "B", "j",
         "2", "2", QByteArray("[A]\nk=1\r\n[B]\r\nj=2\r\n")},
        {"WriteIntoEmptySection", QByteArray("[A]\r\n[B]\r\nk=1\r\n"), Op::Write, "A", "k", "0",
         "0", QByteArray("[A]\r\nk=0\r\n[B]\r\nk=1\r\n")},
        {"Windows1252Write", kSample, Op::Write, "USER", "Name", QString::fromUtf8("Renée €"),
         QString::fromUtf8("Renée €"), kSample + "Name=Ren\xE9" "e \x80\r\n"},
        // A value the code page cannot hold: the file becomes UTF-8 with a byte order mark,
        // every character of it kept (é, the unassigned 0x81); a UTF-8 file stays UTF-8.
        {"CharacterOutsideWindows1252", std::nullopt, Op::Write, "A", "k",
         QString::fromUtf8("a\u0416b"), QString::fromUtf8("a\u0416b"), QByteArray("\xEF\xBB\xBF[A]\r\nk=a\xD0\x96" "b\r\n")},
        {"NonLatinValueTurnsTheFileToUtf8", kSample, Op::Write, "General", "Notice", QString::fromUtf8("Zoë 张"),
         QString::fromUtf8("Zoë 张"),
         "\xEF\xBB\xBF" + QByteArray(kSample).replace("caf\xE9 \x81", "caf\xC3\xA9 \xC2\x81") +
             "[General]\r\nNotice=Zo\xC3\xAB \xE5\xBC\xA0\r\n"},
        {"Utf8FileStaysUtf8", QByteArray("\xEF\xBB\xBF[General]\r\nNotice=Zo\xC3\xAB \xE5\xBC\xA0\r\n"), Op::Write,
         "General", "Notice", QString::fromUtf8("Renée"), QString::fromUtf8("Renée"),
         QByteArray("\xEF\xBB\xBF[General]\r\nNotice=Ren\xC3\xA9" "e\r\n")},
        {"Utf8Read", QByteArray("\xEF\xBB\xBF[General]\r\nNotice=Zo\xC3\xAB \xE5\xBC\xA0\r\n"), Op::Read, "General",
         "Notice", {}, QString::fromUtf8("Zoë 张"), {}},
        {"LineBreakInValue", std::nullopt, Op::Write, "A", "k", "one\r\ntwo\nthree", "one two three",
         QByteArray("[A]\r\nk=one two three\r\n")},
        {"WriteEmptyValue", QByteArray("[A]\r\nk=1\r\n"), Op::Write, "A", "k", "", "",
         QByteArray("[A]\r\nk=\r\n")},
    };
}

// Holds no state; it only ties the parameter type to the tests below.
class IniCaseTest : public ::testing::TestWithParam<IniCase> {};

// Each row gets a folder of its own, so the rows can run in any order and a file left by one
// cannot help another.
TEST_P(IniCaseTest, Behaves) {
    const IniCase& c = GetParam();
    TempFolder dir;
    const QString file = dir.File("veltrane.ini");
    // Without before no file is made, which is how the rows for a missing file and for creating
    // one begin.
    if (c.before) dir.Write("veltrane.ini", *c.before);

    if (c.op == Op::Write) {
        EXPECT_TRUE(WriteIniString(file, c.section, c.key, c.value));
    }
    // The names are those of the row, often in another case than in the file, so this also shows
    // that a written key is found again.
    EXPECT_EQ(ReadIniString(file, c.section, c.key), c.read);

    if (c.op == Op::Read) {
        // A read never writes or creates the file.
        if (c.before) {
            // Whole bytes are compared, so even a changed line end or a lost byte order mark would
            // show.
            EXPECT_EQ(dir.Read("veltrane.ini"), *c.before);
        } else {
            EXPECT_FALSE(QFile::exists(file));
        }
    } else if (c.after) {
        // Comments, blank lines and mixed line ends around the changed line are part of this
        // comparison, not just the new value.
        EXPECT_EQ(dir.Read("veltrane.ini"), *c.after);
    }
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores; GoogleTest stops at start-up otherwise.
INSTANTIATE_TEST_SUITE_P(Ini, IniCaseTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileString, WriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    TempFolder dir;
    const QString file = dir.Write("dezazida.ini", "[General]\r\nNotice=a\r\n");
    // 0640 differs from both 0644, usual for a new file, and 0600, usual for a temporary one, so a
    // mode that was not carried over would be noticed.
    ASSERT_TRUE(test::SetMode(file, 0640));
    ASSERT_TRUE(WriteIniString(file, "General", "Notice", "b"));
    EXPECT_EQ(test::ModeOf(file), 0640);
    // Hidden files are listed too, since a leftover temporary file could start with a dot.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"dezazida.ini"});
}

TEST(ProfileString, WriteFailsWithoutFolderOrWithBadNames) {
    TempFolder dir;
    // The missing folder is not created; the write reports failure instead.
    EXPECT_FALSE(WriteIniString(dir.File("missing/veltrane.ini"), "A", "k", "v"));
    const QString file = dir.File("a.ini");
    EXPECT_FALSE(WriteIniString(file, "", "k", "v"));
    EXPECT_FALSE(WriteIniString(file, "A", "", "v"));
    // These names could not be read back as written: "]" would end the section header early, and
    // "k=j" with the value "v" would read as key "k" with the value "j=v".
    EXPECT_FALSE(WriteIniString(file, "A]", "k", "v"));
    EXPECT_FALSE(WriteIniString(file, "A", "k=j", "v"));
    // A line break is refused in a key, whereas in a value it is turned into a space.
    EXPECT_FALSE(WriteIniString(file, "A", "k\nj", "v"));
    // The refused calls must not leave even an empty file behind.
    EXPECT_FALSE(QFile::exists(file));
}

// Putting a new file in place of the link would lose the link and leave real.ini with its old
// value, so both are checked.
TEST(ProfileString, WriteThroughSymbolicLinkKeepsTheLink) {
    TempFolder dir;
    const QString target = dir.Write("real.ini", "[A]\r\nk=1\r\n");
    const QString link = dir.File("link.ini");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(WriteIniString(link, "A", "k", "2"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(dir.Read("real.ini"), QByteArray("[A]\r\nk=2\r\n"));
}

}  // namespace
}  // namespace vl::win
