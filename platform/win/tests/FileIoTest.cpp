// Files with patient data: 0600 and new folders 0700 whatever the umask, a link at the path
// replaced and never followed, and a failed write leaving nothing behind.
#include "platform/win/FileIo.h"
#include "platform/win/tests/WinTestHelpers.h"
#include "testsupport/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vl::win {
namespace {

using test::ModeOf;
using test::SetMode;

class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old_); }
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    mode_t old_;
};

TEST(PrivateFiles, AreTheOwnersAloneWhateverTheUmask) {
    for (const mode_t mask : {mode_t(022), mode_t(0), mode_t(0277)}) {
        SCOPED_TRACE(QStringLiteral("umask %1").arg(mask, 4, 8, QChar('0')).toStdString());
        vl::test::TempFolder dir;
        ASSERT_TRUE(SetMode(dir.Path(), 0755));
        UmaskGuard umask(mask);

        // New folders and a new file.
        const QString folder = dir.File(QStringLiteral("Documents/2024"));
        QString error;
        ASSERT_TRUE(MakePrivateFolders(folder, &error)) << error.toStdString();
        EXPECT_EQ(ModeOf(dir.File(QStringLiteral("Documents"))), 0700);
        EXPECT_EQ(ModeOf(folder), 0700);
        EXPECT_EQ(ModeOf(dir.Path()), 0755);  // a folder that was there keeps its mode
        const QString path = folder + QStringLiteral("/Schedule.htm");
        ASSERT_TRUE(WritePrivateFile(path, "<p>Doe, Jane</p>", &error)) << error.toStdString();
        EXPECT_EQ(ModeOf(path), 0600);
        EXPECT_EQ(dir.Read(QStringLiteral("Documents/2024/Schedule.htm")), "<p>Doe, Jane</p>");

        // An earlier export that others could read is replaced by one they cannot.
        ASSERT_TRUE(SetMode(path, 0644));
        ASSERT_TRUE(WritePrivateFile(path, "<p>Roe, Rick</p>", &error)) << error.toStdString();
        EXPECT_EQ(ModeOf(path), 0600);
        EXPECT_EQ(dir.Read(QStringLiteral("Documents/2024/Schedule.htm")), "<p>Roe, Rick</p>");

        // A link planted at the path is replaced; what it points at is left alone.
        dir.Write(QStringLiteral("settings.ini"), "Password=secret\n");
        ASSERT_TRUE(SetMode(dir.File(QStringLiteral("settings.ini")), 0644));
        const QString link = folder + QStringLiteral("/Appointments.ics");
        ASSERT_TRUE(QFile::link(dir.File(QStringLiteral("settings.ini")), link));
        ASSERT_TRUE(WritePrivateFile(link, "BEGIN:VCALENDAR\r\n", &error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_EQ(ModeOf(link), 0600);
        EXPECT_EQ(dir.Read(QStringLiteral("settings.ini")), "Password=secret\n");
        EXPECT_EQ(ModeOf(dir.File(QStringLiteral("settings.ini"))), 0644);

        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("Appointments.ics"), QStringLiteral("Schedule.htm")}));
    }
}

TEST(PrivateFiles, AFailedWriteSaysWhyAndLeavesNothing) {
    vl::test::TempFolder dir;
    QString error;
    EXPECT_FALSE(WritePrivateFile(dir.File(QStringLiteral("missing/day.htm")), "x", &error));
    EXPECT_EQ(error, "No such file or directory");

    ASSERT_TRUE(QDir(dir.Path()).mkdir(QStringLiteral("day.htm")));
    EXPECT_FALSE(WritePrivateFile(dir.File(QStringLiteral("day.htm")), "x", &error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("day.htm")});

    // A file where a folder is wanted.
    dir.Write(QStringLiteral("Documents"), "not a folder");
    EXPECT_FALSE(MakePrivateFolders(dir.File(QStringLiteral("Documents/2024")), &error));
    EXPECT_EQ(error, "Cannot create the folder " + dir.File(QStringLiteral("Documents")) + ": Not a directory");
}

}  // namespace
}  // namespace vl::win
