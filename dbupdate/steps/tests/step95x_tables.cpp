// The tables the tests of steps 950 to 960 need beside the base schema, and a small ICD-10
// list.
#include "dbupdate/steps/tests/step95x_tables.h"

#include "dbupdate/probes/Probes.h"
#include "dbupdate/steps/Step907.h"

namespace vl::test {

void CreateNineZeroDsmTables(vl::db::Connection& conn) {
    // Step 907 makes the history table, with the history columns steps 950 to 960 read.
    if (!vl::dbupdate::IsTableThere(&conn, "EM_PFSH")) conn.Execute(vl::dbupdate::EMPFSHTable());
}

QByteArray SmallIcd10List() {
    // 0xE9 is "é" in Windows-1252; the apostrophe and comma must come through unchanged.
    return QByteArray("F32.9\t296.20\tMajor depressive disorder, single episode, unsp\t"
                      "Major depressive disorder, single episode, unspecified\r\n"
                      "F42\t300.3\tObsessive-compulsive disorder\tObsessive-compulsive disorder\r\n"
                      "Z63.0\tV61.10\tProblems in relationship with spouse or partner\t"
                      "Partner's relational problems, caf\xE9 note\r\n");
}

}  // namespace vl::test
