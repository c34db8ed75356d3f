/*
 * Fills a scratch Ledgora database and links the product database to it: Settings gets its host
 * and name, and ZAZudiRazez the provider pairing. The caller owns the returned database and holds
 * it for as long as a test uses the link.
 */
#pragma once
// A practice linked to a Ledgora database: two Ledgora providers, Harper paired with the
// product's AHARPER, and one appointment of Harper's today and a week later.
#include "platform/db/Connection.h"
#include "testsupport/TestDatabase.h"

#include <QDate>
#include <QDateTime>
#include <memory>

namespace vl::shell::test {

inline std::unique_ptr<vl::test::TestDatabase> MakeLedgoraSite(vl::db::Connection& product, const QDate& today) {
    auto ledgora = std::make_unique<vl::test::TestDatabase>(QStringLiteral("vl_ledgora"));
    vl::db::Connection& lg = ledgora->Conn();
    lg.Execute("INSERT INTO DefaultFieldValues (dfltfieldname, DfltValue) VALUES ('DBID', 'LG1')");
    lg.Execute("INSERT INTO Providers (ProvId, ProvLastName, ProvFirstName) VALUES (11, 'Harper', 'Alice'), "
               "(12, 'Reyes', 'Carmen')");
    lg.Execute("INSERT INTO Clients (ClntId, ClntLastName, ClntFirstName) VALUES (1, 'Smith', 'John')");
    lg.Execute("INSERT INTO TransactionCodes (TranId, TranName, TranType) VALUES (1, '90834', 'C')");
    // Offsets 0 and 7 give visits at 9:00 today and a week on, so a step of one day finds an empty
    // calendar.
    for (int d : {0, 7})
        lg.Execute("INSERT INTO ClientTransactions (ClntID, TranID, ProvId, CtrnDate, CtrnTime, CtrnDuration) "
                   "VALUES (1, 1, 11, ?, ?, 45)",
                   {today.addDays(d), QDateTime(today.addDays(d), QTime(9, 0))});
    const vl::db::ConnectionParams p = vl::db::ConnectionParams::Parse(ledgora->ConnectionString());
    // An UPDATE needs a Settings row to be there already; on an empty table it would change
    // nothing and raise no error.
    product.Execute("UPDATE Settings SET LGServer = ?, LGDatabaseName = ?", {p.host, p.database});
    // 'LG1' and 11 have to match the DBID and Harper's ProvId inserted above.
    product.Execute("INSERT INTO ZAZudiRazez (LGDataList, LGDatabase, LGDataValue, VLDataValue) VALUES (1, 'LG1', 11, 'AHARPER')");
    return ledgora;
}

}  // namespace vl::shell::test
