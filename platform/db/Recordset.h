#pragma once
// A static, read-only set of rows, fetched whole. Fields are found by name without
// regard to case.

#include "platform/db/Value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace vl::db {

class Recordset {
public:
    Recordset() = default;

    bool Eof() const { return pos_ >= rows_.size(); }
    bool Bof() const { return rows_.empty(); }
    void MoveNext() { if (pos_ < rows_.size()) ++pos_; }
    void MoveFirst() { pos_ = 0; }
    long RecordCount() const { return static_cast<long>(rows_.size()); }
    long AbsolutePosition() const { return static_cast<long>(pos_); }

    int FieldCount() const { return static_cast<int>(names_.size()); }
    const QString& FieldName(int i) const { return names_.at(i); }
    bool HasField(const QString& name) const;

    // The current row's field. Throws DbError for an unknown name or when at end of rows.
    const Value& Field(const QString& name) const;
    const Value& Field(int index) const;
    // Shorthands of the look-up convention.
    QString Text(const QString& name) const { return Field(name).toText(); }
    long long Int(const QString& name) const { return Field(name).toInt(); }
    bool Switch(const QString& name) const { return Field(name).toSwitch(); }

    // Built by the connection.
    void SetColumns(QStringList names);
    void AddRow(std::vector<Value> row) { rows_.push_back(std::move(row)); }
    void Reserve(std::size_t n) { rows_.reserve(n); }

private:
    QStringList names_;
    QHash<QString, int> index_;  // lower-case name -> column
    std::vector<std::vector<Value>> rows_;
    std::size_t pos_ = 0;
};

}  // namespace vl::db
