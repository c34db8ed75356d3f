// The sources of the treatment-planner library: the shipped Jet file through libmdb (as far
// as a file can be made here) and the in-memory library.
#include "dbupdate/content/PlannerContent.h"
#include "dbupdate/content/PlannerMdbSource.h"
#include "platform/win/Environment.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>
#include <mdbtools.h>

using namespace vl::dbupdate;

namespace {

QString OpenError(PlannerSource& source) {
    try {
        source.Open();
    } catch (const PlannerError& e) {
        return e.Description();
    }
    return QString();
}

// The first page of a Jet 4 file and nothing of its table list: libmdb accepts the header,
// so the open gets as far as the bind size and then finds no tables.
QByteArray JetHeaderOnly() {
    QByteArray bytes(4096 * 4, '\0');
    bytes.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4));
    bytes.replace(4, 15, "Standard Jet DB");
    bytes[0x14] = 1;
    return bytes;
}

TEST(PlannerMdbSourceTest, FilesThatAreNoContentFile) {
    vl::test::TempFolder folder;
    struct Case {
        const char* name;
        QByteArray bytes;
        bool write;
        const char* error;  // the description's beginning
    } cases[] = {
        {"missing.mdb", {}, false, "Could not find file '"},
        {"garbage.mdb", QByteArray(5000, '\x5a'), true, "The file '"},
        {"empty.mdb", QByteArray(), true, "The table list of '"},
        {"header.mdb", JetHeaderOnly(), true, "The table list of '"},
    };
    for (Case& c : cases) {
        const QString path = c.write ? folder.Write(c.name, c.bytes) : folder.File(c.name);
        PlannerMdbSource source(path);
        const QString error = OpenError(source);
        EXPECT_TRUE(error.startsWith(c.error)) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(c.name)) << error.toStdString();
        EXPECT_THROW(source.ReadTable("Goal", {"GroupId"}), PlannerError) << c.name;
        source.Close();  // closing again is harmless
    }
}

TEST(PlannerMdbSourceTest, MemoBufferIsRaised) {
    static_assert(kPlannerMemoBindSize > MDB_BIND_SIZE);
    vl::test::TempFolder folder;
    PlannerMdbSource source(folder.Write("header.mdb", JetHeaderOnly()));
    EXPECT_EQ(source.BindSize(), kPlannerMemoBindSize);
    EXPECT_EQ(source.LastBindSize(), 0u);
    OpenError(source);
    // libmdb took the larger buffer for the file it opened.
    EXPECT_EQ(source.LastBindSize(), kPlannerMemoBindSize);
    // A smaller size than libmdb's own is never asked for.
    EXPECT_EQ(PlannerMdbSource(folder.File("x.mdb"), 100).BindSize(), static_cast<std::size_t>(MDB_BIND_SIZE));
}

TEST(PlannerMdbSourceTest, DefaultSourceIsTheFileBesideTheProgram) {
    vl::win::SetProgramFolderOverride(QString("/opt/veltrane"));
    SetPlannerSourceFactory({});
    auto source = MakePlannerSource();
    auto* mdb = dynamic_cast<PlannerMdbSource*>(source.get());
    ASSERT_NE(mdb, nullptr);
    EXPECT_EQ(mdb->Path(), "/opt/veltrane/TreatmentPlanner.mdb");
    EXPECT_EQ(OpenError(*mdb), "Could not find file '/opt/veltrane/TreatmentPlanner.mdb'.");
    vl::win::SetProgramFolderOverride(std::nullopt);
}

TEST(PlannerMemorySourceTest, FieldsByNameAndMissingOnes) {
    PlannerMemorySource source;
    source.SetTable("Problem", {{"GroupId", "ProblemNumber", "Description"}, {{1, 2, "Anger"}, {3, 4}}});
    EXPECT_THROW(source.ReadTable("Problem", {"GroupId"}), PlannerError);  // not open yet
    source.Open();
    const auto rows = source.ReadTable("PROBLEM", {"description", "GROUPID"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].toText(), "Anger");
    EXPECT_EQ(rows[0][1].toInt(), 1);
    EXPECT_TRUE(rows[1][0].isNull());  // a short row reads Null
    try {
        source.ReadTable("Problem", {"GroupId", "IsCustom"});
        ADD_FAILURE();
    } catch (const PlannerError& e) {
        EXPECT_EQ(e.Description(), "The field 'IsCustom' is not in the table 'Problem' of the treatment-planner content.");
    }
    EXPECT_THROW(source.ReadTable("Goal", {"GroupId"}), PlannerError);
    EXPECT_EQ(source.TablesRead(), QStringList{"PROBLEM"});
}

}  // namespace
