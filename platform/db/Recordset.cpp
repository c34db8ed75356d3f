#include "platform/db/Recordset.h"

#include "platform/db/DbError.h"

namespace vl::db {

void Recordset::SetColumns(QStringList names) {
    names_ = std::move(names);
    index_.clear();
    index_.reserve(names_.size());
    for (int i = 0; i < names_.size(); ++i) {
        const QString key = names_[i].toLower();
        if (!index_.contains(key)) index_.insert(key, i);  // first of duplicate names wins
    }
}

bool Recordset::HasField(const QString& name) const { return index_.contains(name.toLower()); }

const Value& Recordset::Field(const QString& name) const {
    auto it = index_.constFind(name.toLower());
    if (it == index_.constEnd())
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the "
                                     "requested name or ordinal: %1").arg(name));
    return Field(it.value());
}

const Value& Recordset::Field(int index) const {
    if (Eof())
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (index < 0 || index >= FieldCount())
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the "
                                     "requested name or ordinal: %1").arg(index));
    return rows_[pos_][index];
}

}  // namespace vl::db
