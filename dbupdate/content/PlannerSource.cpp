// The treatment-planner library held in memory, for tests and for a library that cannot be
// opened.
#include "dbupdate/content/PlannerSource.h"

namespace vl::dbupdate {

// Serves tables from a hash keyed by lower-case name and records opens and reads, so that a caller
// can check afterwards what was touched. SetTable fills the hash, and ReadTable gives rows only
// after a successful Open. A source made with an error text throws it at each Open.
PlannerMemorySource PlannerMemorySource::Unopenable(const QString& description) {
    PlannerMemorySource source;
    source.openError_ = description;
    return source;
}

void PlannerMemorySource::SetTable(const QString& name, Table table) { tables_[name.toLower()] = std::move(table); }

void PlannerMemorySource::Open() {
    // Counted before the error check, so a failed attempt shows in OpenCount too.
    ++openCount_;
    if (!openError_.isEmpty()) throw PlannerError(openError_);
    open_ = true;
}

std::vector<PlannerRow> PlannerMemorySource::ReadTable(const QString& table, const QStringList& fields) {
    if (!open_) throw PlannerError(QStringLiteral("The treatment-planner content is not open."));
    auto it = tables_.constFind(table.toLower());
    if (it == tables_.constEnd())
        throw PlannerError(QStringLiteral("The table '%1' is not in the treatment-planner content.").arg(table));
    std::vector<int> columns;
    for (const QString& field : fields) {
        int found = -1;
        for (int i = 0; i < it->fields.size() && found < 0; ++i)
            if (it->fields.at(i).compare(field, Qt::CaseInsensitive) == 0) found = i;
        if (found < 0)
            throw PlannerError(
                QStringLiteral("The field '%1' is not in the table '%2' of the treatment-planner content.")
                    .arg(field, table));
        columns.push_back(found);
    }
    // Noted only once the table and its fields are found; a read that throws leaves no entry.
    read_ << table;
    std::vector<PlannerRow> rows;
    rows.reserve(it->rows.size());
    for (const PlannerRow& source : it->rows) {
        PlannerRow row;
        // A row shorter than the field list gives an empty Value for the cells it lacks.
        for (int c : columns) row.push_back(c < static_cast<int>(source.size()) ? source[c] : vl::db::Value());
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace vl::dbupdate
