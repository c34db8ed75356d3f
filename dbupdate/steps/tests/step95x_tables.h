#pragma once
// Tables of a 9.0 product database that steps 950 to 960, the symptom and goal links and
// the DSM section dialog read or change but that the base schema of db/base does not
// carry, created here in their 9.0 shape (columns the other content steps' tests use are
// included, so both fixtures can share one database).

#include "platform/db/Connection.h"

#include <QByteArray>
#include <QString>

namespace vl::test {

void CreateNineZeroDsmTables(vl::db::Connection& conn);

// The passphrase the tests encipher their lists with.
inline const QString kTestPassphrase = QStringLiteral("Kx7#pQ2mRt9vL");

// A small ICD-10 list in the content file's plain form (Windows-1252, CR LF).
QByteArray SmallIcd10List();

}  // namespace vl::test
