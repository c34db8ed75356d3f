#pragma once
// The practice-link scripts: kind 0 the practice-link columns, kinds 1 to 6 the HL7
// staging tables that the practice-management link (and, for orphan records, a
// laboratory interface) fills. The update program only creates these tables.

#include <QString>

namespace vl::dbupdate {

inline constexpr int kFirstHl7Kind = 1;
inline constexpr int kLastHl7Kind = 6;

// Kind 0: the practice-link column script (eight statements in one batch); kinds 1 to 6:
// the creation text of one HL7 table each; any other kind: "".
QString PracticeLinkSQL(const int& kind);

// The table that kind 1 to 6 creates ("" for any other kind).
QString Hl7TableName(int kind);

// One column change of the practice-link script, so each can be guarded on its own.
struct PracticeLinkColumn {
    const char* table;
    const char* column;
    const char* type;
    bool changeType;  // the column exists already and takes the type (patient_additional.race)
};
// The eight changes of kind 0, in script order.
const PracticeLinkColumn* PracticeLinkColumns(int* count);

}  // namespace vl::dbupdate
