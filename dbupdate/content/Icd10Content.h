#pragma once
// The ICD-10-CM code list that ships enciphered beside the update program
// (ICD910Diagnoses_e.txt, see Cipher.h) and its load into the ICD10 table.
//
// The plain list is Windows-1252 text, CR LF lines, TAB-separated: field 0 the ICD-10-CM
// code, 1 the matching ICD-9-CM code, 2 the short and 3 the long description; later fields
// are not used. It is deciphered in memory only: no plain copy is ever written to disk.

#include "dbupdate/runner/Runner.h"
#include "platform/db/Connection.h"

#include <QByteArray>
#include <functional>
#include <QString>
#include <vector>

namespace vl::dbupdate {

inline constexpr const char* kIcd10EncipheredFileName = "ICD910Diagnoses_e.txt";
// The line count the progress panel reckons with (the shipped list's size).
inline constexpr int kIcd10ProgressLines = 90741;

inline const QString kIcd10PreparingText = QStringLiteral(
    "Preparing to update for ICD-9/ICD-10 Diagnoses. Please be patient. This may take several minutes.");

struct Icd10Code {
    QString icd10Code;
    QString icd9Code;
    QString shortDesc;
    QString longDesc;
};

// ICD910Diagnoses_e.txt in the program's own folder.
QString Icd10FilePath();

// Reads and deciphers the enciphered file. Throws DbError (no SQLSTATE) with a sentence
// for the update's failure message when the file is missing or unreadable or does not
// decipher with the passphrase.
QByteArray DecryptICDFile(const QString& sfilename, const QString& passphrase);

// Splits the plain list. Blank lines are passed over; every other line must have at least
// four fields, a code in ICD-10 form ("F32.9", "R41.83", "Z00.00") in the first, and fit
// the ICD10 columns (codes 10, descriptions 255 characters). False, with a sentence naming
// the first bad line in *error and no rows, when the text is not such a list.
bool ParseIcd10List(const QByteArray& plain, std::vector<Icd10Code>* rows, QString* error);

// The panel's percentage after line n (counted from 1): n * 100 / 90741 rounded to the
// nearest whole number, halves to the even one; never above 100.
int Icd10Progress(long long n);

// Copies the rows into ICD10 in one transaction, in list order (so ID follows the list),
// giving `progress` the percentage of the last line copied after every five percent. Throws DbError when the copy fails;
// nothing of it stays then.
void CopyIcd10Codes(vl::db::Connection& conn, const std::vector<Icd10Code>& rows,
                    const std::function<void(int)>& progress = {});

// The whole load of step 955: the notice (unless silent), the passphrase from the
// installation settings ([Content] ICD10Passphrase), deciphering, checking and copying.
// `encipheredFile` empty: Icd10FilePath(). Throws DbError under the failure rule; ICD10
// then holds nothing of this load.
void LoadIcd10Content(const StepContext& ctx, const QString& encipheredFile = QString());

}  // namespace vl::dbupdate
