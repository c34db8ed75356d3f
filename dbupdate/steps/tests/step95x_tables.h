#pragma once
// What the tests of steps 950 to 960, the symptom and goal links and the DSM section dialog
// need beyond the base schema of db/base (which holds the 9.0 tables they change) when they
// do not run step 907 first.

#include "platform/db/Connection.h"

#include <QByteArray>
#include <QString>

namespace vl::test {

// The note-history table that step 907 makes, made with its own text when it is missing.
void CreateNineZeroDsmTables(vl::db::Connection& conn);

// The passphrase the tests encipher their lists with.
inline const QString kTestPassphrase = QStringLiteral("Kx7#pQ2mRt9vL");

// A small ICD-10 list in the content file's plain form (Windows-1252, CR LF).
QByteArray SmallIcd10List();

}  // namespace vl::test
