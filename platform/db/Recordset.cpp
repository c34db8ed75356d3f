// Recordset's rows and its columns' look-up by name without regard to case.
#include "platform/db/Recordset.h"

#include "platform/db/DbError.h"

namespace vl::db {

namespace {

// Finds columns through a hash table built once in the RecordsetColumns constructor and shared
// read-only by recordsets. Hashing and comparing both go through the same case folding, so names
// that differ in case alone reach the same slot. Recordset turns a name into a column number, then
// indexes one flat vector of cells at the current row. Columns have to be set before rows are
// added, because their count is the row stride.
inline char16_t Fold(char16_t c) {
    if (c < 128) return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
    return QChar(c).toCaseFolded().unicode();
}

template <typename View>
unsigned FoldedHash(View s) {
    // FNV-1a over folded UTF-16 units, so a Latin-1 view and a QString of the same name hash
    // alike.
    unsigned h = 2166136261u;
    for (qsizetype i = 0; i < s.size(); ++i) h = (h ^ Fold(s.at(i).unicode())) * 16777619u;
    return h;
}

template <typename View>
bool FoldedEqual(QStringView a, View b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (Fold(a[i].unicode()) != Fold(b.at(i).unicode())) return false;
    return true;
}

bool IsAscii(const char* s) {
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80) return false;
    return true;
}

[[noreturn]] void ThrowNotFound(const QString& what) {
    throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the "
                                 "requested name or ordinal: %1").arg(what));
}

}  // namespace

RecordsetColumns::RecordsetColumns(QStringList names) : names_(std::move(names)) {
    // A power of two lets a mask replace the modulo. At least twice the name count keeps half the
    // slots empty, which is what ends a probe for an unknown name: 3 names give 8 slots.
    std::size_t size = 4;
    while (size < 2 * static_cast<std::size_t>(names_.size())) size *= 2;
    slots_.assign(size, 0);
    hashes_.resize(names_.size());
    for (int i = 0; i < names_.size(); ++i) {
        hashes_[i] = FoldedHash(names_[i]);
        if (Find(QStringView(names_[i])) >= 0) continue;  // first of duplicate names wins
        std::size_t s = hashes_[i] & (size - 1);
        while (slots_[s]) s = (s + 1) & (size - 1);
        slots_[s] = i + 1;
    }
}

namespace {

template <typename View>
int FindIn(View name, const QStringList& names, const std::vector<int>& table, const std::vector<unsigned>& hashes) {
    const unsigned h = FoldedHash(name);
    const std::size_t mask = table.size() - 1;
    for (std::size_t s = h & mask; table[s]; s = (s + 1) & mask) {
        const int col = table[s] - 1;
        if (hashes[col] == h && FoldedEqual(names[col], name)) return col;
    }
    return -1;
}

}  // namespace

int RecordsetColumns::Find(QStringView name) const { return FindIn(name, names_, slots_, hashes_); }
int RecordsetColumns::Find(QLatin1StringView name) const { return FindIn(name, names_, slots_, hashes_); }

int Recordset::Column(const QString& name) const { return columns_ ? columns_->Find(QStringView(name)) : -1; }

int Recordset::Column(const char* name) const {
    if (!columns_ || !name) return -1;
    // Plain ASCII reads the same as Latin-1 and UTF-8, so no QString is needed. Other bytes must
    // be decoded first, or one letter would count as several.
    if (IsAscii(name)) return columns_->Find(QLatin1StringView(name));
    return columns_->Find(QStringView(QString::fromUtf8(name)));
}

void Recordset::SetColumns(QStringList names) {
    SetColumns(std::make_shared<const RecordsetColumns>(std::move(names)));
}

void Recordset::SetColumns(std::shared_ptr<const RecordsetColumns> columns) {
    columns_ = std::move(columns);
    cols_ = columns_ ? columns_->Count() : 0;
    cells_.clear();
    // Old rows go too, since their cells were laid out for the previous column count.
    rows_ = pos_ = 0;
}

void Recordset::AddRow(std::vector<Value> row) {
    // A short row is padded with Null and a long one cut, keeping every later row at its computed
    // offset.
    row.resize(cols_);
    for (Value& v : row) cells_.push_back(std::move(v));
    ++rows_;
}

const Value& Recordset::Field(const QString& name) const {
    const int col = Column(name);
    // The name is checked before the position, so an unknown name reports as not found even at end
    // of rows.
    if (col < 0) ThrowNotFound(name);
    return Field(col);
}

const Value& Recordset::Field(const char* name) const {
    const int col = Column(name);
    if (col < 0) ThrowNotFound(QString::fromUtf8(name));
    return Field(col);
}

const Value& Recordset::Field(int index) const {
    if (Eof())
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (index < 0 || index >= cols_) ThrowNotFound(QString::number(index));
    // With 3 columns, row 2 and column 1 is cell 2 * 3 + 1 = 7.
    return cells_[pos_ * static_cast<std::size_t>(cols_) + index];
}

}  // namespace vl::db
