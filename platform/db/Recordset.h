#pragma once
// A static, read-only set of rows, fetched whole. Fields are found by name without
// regard to case.

#include "platform/db/Value.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace vl::db {

// The column names of a result and their look-up table. One set is shared by every
// recordset a repeated statement returns.
class RecordsetColumns {
public:
    explicit RecordsetColumns(QStringList names);
    int Count() const { return static_cast<int>(names_.size()); }
    const QStringList& Names() const { return names_; }
    // The first column of this name in any letter case, or -1.
    int Find(QStringView name) const;
    int Find(QLatin1StringView name) const;

private:
    QStringList names_;
    std::vector<int> slots_;  // open addressing: column + 1, 0 for an empty slot
    std::vector<unsigned> hashes_;
};

class Recordset {
public:
    Recordset() = default;

    bool Eof() const { return pos_ >= rows_; }
    bool Bof() const { return rows_ == 0; }
    void MoveNext() { if (pos_ < rows_) ++pos_; }
    void MoveFirst() { pos_ = 0; }
    long RecordCount() const { return static_cast<long>(rows_); }
    long AbsolutePosition() const { return static_cast<long>(pos_); }

    int FieldCount() const { return cols_; }
    const QString& FieldName(int i) const { return columns_->Names().at(i); }
    bool HasField(const QString& name) const { return Column(name) >= 0; }
    bool HasField(const char* name) const { return Column(name) >= 0; }

    // The current row's field. Throws DbError for an unknown name or when at end of rows.
    // A name written in the code is looked up as it stands, without making a QString of it.
    const Value& Field(const QString& name) const;
    const Value& Field(const char* name) const;
    const Value& Field(int index) const;
    // Shorthands of the look-up convention.
    QString Text(const QString& name) const { return Field(name).toText(); }
    QString Text(const char* name) const { return Field(name).toText(); }
    long long Int(const QString& name) const { return Field(name).toInt(); }
    long long Int(const char* name) const { return Field(name).toInt(); }
    bool Switch(const QString& name) const { return Field(name).toSwitch(); }
    bool Switch(const char* name) const { return Field(name).toSwitch(); }

    // Built by the connection: the columns first, then each row's values in column order.
    void SetColumns(QStringList names);
    void SetColumns(std::shared_ptr<const RecordsetColumns> columns);
    void Reserve(std::size_t rows) { cells_.reserve(rows * static_cast<std::size_t>(cols_)); }
    void AddRow(std::vector<Value> row);
    void AddValue(Value v) { cells_.push_back(std::move(v)); }
    void EndRow() { ++rows_; }

private:
    int Column(const QString& name) const;
    int Column(const char* name) const;

    std::shared_ptr<const RecordsetColumns> columns_;
    int cols_ = 0;
    std::vector<Value> cells_;  // row after row
    std::size_t rows_ = 0;
    std::size_t pos_ = 0;
};

}  // namespace vl::db
