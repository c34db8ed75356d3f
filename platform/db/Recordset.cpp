#include "platform/db/Recordset.h"

#include "platform/db/DbError.h"

namespace vl::db {

namespace {

inline char16_t Fold(char16_t c) {
    if (c < 128) return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
    return QChar(c).toCaseFolded().unicode();
}

unsigned FoldedHash(QStringView s) {
    unsigned h = 2166136261u;
    for (QChar c : s) h = (h ^ Fold(c.unicode())) * 16777619u;
    return h;
}

bool FoldedEqual(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (Fold(a[i].unicode()) != Fold(b[i].unicode())) return false;
    return true;
}

[[noreturn]] void ThrowNotFound(const QString& what) {
    throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the "
                                 "requested name or ordinal: %1").arg(what));
}

}  // namespace

RecordsetColumns::RecordsetColumns(QStringList names) : names_(std::move(names)) {
    std::size_t size = 4;
    while (size < 2 * static_cast<std::size_t>(names_.size())) size *= 2;
    slots_.assign(size, 0);
    hashes_.resize(names_.size());
    for (int i = 0; i < names_.size(); ++i) {
        hashes_[i] = FoldedHash(names_[i]);
        if (Find(names_[i]) >= 0) continue;  // first of duplicate names wins
        std::size_t s = hashes_[i] & (size - 1);
        while (slots_[s]) s = (s + 1) & (size - 1);
        slots_[s] = i + 1;
    }
}

int RecordsetColumns::Find(QStringView name) const {
    const unsigned h = FoldedHash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = h & mask; slots_[s]; s = (s + 1) & mask) {
        const int col = slots_[s] - 1;
        if (hashes_[col] == h && FoldedEqual(names_[col], name)) return col;
    }
    return -1;
}

void Recordset::SetColumns(QStringList names) {
    SetColumns(std::make_shared<const RecordsetColumns>(std::move(names)));
}

void Recordset::SetColumns(std::shared_ptr<const RecordsetColumns> columns) {
    columns_ = std::move(columns);
    cols_ = columns_ ? columns_->Count() : 0;
    cells_.clear();
    rows_ = pos_ = 0;
}

void Recordset::AddRow(std::vector<Value> row) {
    row.resize(cols_);
    for (Value& v : row) cells_.push_back(std::move(v));
    ++rows_;
}

const Value& Recordset::Field(const QString& name) const {
    const int col = columns_ ? columns_->Find(name) : -1;
    if (col < 0) ThrowNotFound(name);
    return Field(col);
}

const Value& Recordset::Field(int index) const {
    if (Eof())
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (index < 0 || index >= cols_) ThrowNotFound(QString::number(index));
    return cells_[pos_ * static_cast<std::size_t>(cols_) + index];
}

}  // namespace vl::db
