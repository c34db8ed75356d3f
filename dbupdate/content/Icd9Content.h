#pragma once
// The ICD-9-CM diagnosis list that ships beside the update program (ICD9Diagnosis.txt:
// Windows-1252 text, CR LF lines, TAB-separated, field 1 the code, field 2 its title) and
// its load into ICD9CMDiagnosis.

#include "dbupdate/runner/Runner.h"
#include "platform/db/Connection.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace vl::dbupdate {

inline constexpr const char* kIcd9FileName = "ICD9Diagnosis.txt";

struct Icd9Code {
    QString code;
    QString description;
};

struct Icd9CodeList {
    std::vector<Icd9Code> rows;  // in file order
    int shortLines = 0;          // lines with fewer than three fields (skipped)
    bool loaded = false;         // a load was attempted
    bool fileFound = false;
    QString path;                // the file read (or looked for)
    QString readError;           // the file is there but could not be read
};

// Reads the file. Every byte decodes (Windows-1252), so no line is lost for its encoding;
// lines end with CR LF (a lone CR or LF ends one too). Never throws.
Icd9CodeList ReadIcd9File(const QString& path);

// ICD9Diagnosis.txt in the program's folder, beside the other content files.
QString Icd9FilePath();

// The window's work list, ICD9CodeList: filled by LoadICDs at start-up and after each
// connect, read by step 905.
Icd9CodeList& ICD9CodeList();
void LoadICDs();
void LoadICDs(const QString& path);

// (row index, percentage) after which the progress bar moves: five stages of n / 5 rows.
std::vector<std::pair<int, int>> Icd9ProgressPoints(int rowCount);

struct Icd9LoadResult {
    int inserted = 0;
    int refused = 0;  // code or description too long for its column, or not storable text
    bool failed = false;
    QString error;    // failed: the database's description
    QString errorCode;  // failed: its SQLSTATE
};

// Copies the list into ICD9CMDiagnosis in one transaction (COPY): either every storable
// row is there afterwards or none is. Rows the table cannot hold are left out and
// counted. `progress` receives the stage percentages. Never throws for a database failure.
Icd9LoadResult CopyIcd9Codes(vl::db::Connection& conn, const Icd9CodeList& list,
                             const std::function<void(int)>& progress = {});

// Step 905's load of the window's list: the copy above, with a notice when lines or rows
// were left out. A list that is missing or empty, or a copy that fails, throws DbError:
// the run stops without its stamp, so the next run (still 9.x) loads the codes.
Icd9LoadResult InsertICDCodes(const StepContext& ctx);

}  // namespace vl::dbupdate
