// The shipped treatment-planner library read from its Jet file through libmdb, refusing values
// that would be cut short.
#include "dbupdate/content/PlannerMdbSource.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <memory>

#include <mdbtools.h>

namespace vl::dbupdate {

namespace {

// The header keeps the handle as void*, so only this file needs mdbtools.h; this casts it back.
MdbHandle* Handle(void* p) { return static_cast<MdbHandle*>(p); }

// Decides in ReadTable whether a value is parsed as a number; column types not listed here are
// passed on as text.
bool IsNumberType(int type) {
    switch (type) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return true;
    default:
        return false;
    }
}

// These types are tried as integers first. Money, numeric and floating types can carry decimals
// and go straight to double.
bool IsWholeNumberType(int type) {
    return type == MDB_BOOL || type == MDB_BYTE || type == MDB_INT || type == MDB_LONGINT;
}

// Frees the table definition on every way out of ReadTable, including its many throws.
struct TableDeleter {
    void operator()(MdbTableDef* t) const {
        if (t) mdb_free_tabledef(t);
    }
};

}  // namespace

// A size below libmdb's own default is raised to MDB_BIND_SIZE, so a caller can enlarge the
// buffers but not shrink them below it.
PlannerMdbSource::PlannerMdbSource(QString path, std::size_t bindSize)
    : path_(std::move(path)), bindSize_(bindSize < MDB_BIND_SIZE ? MDB_BIND_SIZE : bindSize) {}

PlannerMdbSource::~PlannerMdbSource() { Close(); }

// Drops any file opened before, so it can be called again. The member handle is set only as the
// last step; after a failed open the source counts as closed and ReadTable refuses to run.
void PlannerMdbSource::Open() {
    Close();
    const QFileInfo info(path_);
    if (!info.isFile())
        throw PlannerError(QStringLiteral("Could not find file '%1'.").arg(QFileInfo(path_).absoluteFilePath()));
    if (!info.isReadable())
        throw PlannerError(QStringLiteral("The file '%1' cannot be read.").arg(info.absoluteFilePath()));
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    MdbHandle* mdb = mdb_open(name.constData(), MDB_NOFLAGS);
    if (!mdb)
        throw PlannerError(
            QStringLiteral("The file '%1' is not a treatment-planner database that can be read.").arg(info.absoluteFilePath()));
    // Has to come before any ReadTable, which allocates its column buffers from the handle's bind
    // size.
    mdb_set_bind_size(mdb, bindSize_);
    lastBindSize_ = mdb->bind_size;
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        // The member does not hold this handle yet, so Close() would not release it.
        mdb_close(mdb);
        throw PlannerError(QStringLiteral("The table list of '%1' cannot be read.").arg(info.absoluteFilePath()));
    }
    mdb_ = mdb;
}

void PlannerMdbSource::Close() noexcept {
    if (mdb_) mdb_close(Handle(mdb_));
    mdb_ = nullptr;
}

// Looks up the columns, binds a buffer to each and then fetches row by row. Each returned row has
// one value per requested field, in the order of the fields, and the whole table is held in
// memory.
std::vector<PlannerRow> PlannerMdbSource::ReadTable(const QString& table, const QStringList& fields) {
    if (!mdb_) throw PlannerError(QStringLiteral("The treatment-planner content file is not open."));
    MdbHandle* mdb = Handle(mdb_);
    QByteArray tableName = table.toUtf8();
    std::unique_ptr<MdbTableDef, TableDeleter> def(mdb_read_table_by_name(mdb, tableName.data(), MDB_TABLE));
    if (!def) throw PlannerError(QStringLiteral("The table '%1' is not in the treatment-planner content file.").arg(table));
    if (!mdb_read_columns(def.get()))
        throw PlannerError(QStringLiteral("The columns of the table '%1' cannot be read.").arg(table));

    struct Bound {
        int type = 0;
        std::unique_ptr<char[]> buffer;
        int length = 0;
    };
    // Sized once and never grown: libmdb keeps the addresses of each buffer and length and writes
    // through them on every fetch, so moving the elements would leave it with dangling pointers.
    std::vector<Bound> bound(fields.size());
    for (int f = 0; f < fields.size(); ++f) {
        int found = -1;
        // Names are compared without regard to case, and the first match ends the search.
        for (unsigned i = 0; i < def->num_cols && found < 0; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
            if (QString::fromUtf8(col->name).compare(fields.at(f), Qt::CaseInsensitive) == 0) found = static_cast<int>(i);
        }
        if (found < 0)
            throw PlannerError(QStringLiteral("The field '%1' is not in the table '%2' of the treatment-planner content file.")
                                   .arg(fields.at(f), table));
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, found));
        bound[f].type = col->col_type;
        bound[f].buffer = std::make_unique<char[]>(mdb->bind_size);
        // libmdb numbers columns from 1 here.
        if (mdb_bind_column(def.get(), found + 1, bound[f].buffer.get(), &bound[f].length) == -1)
            throw PlannerError(QStringLiteral("The field '%1' of the table '%2' cannot be read.").arg(fields.at(f), table));
    }

    std::vector<PlannerRow> rows;
    mdb_rewind_table(def.get());
    // Each fetch overwrites the same buffers, so the values are converted into the row's own
    // storage before the next one.
    while (mdb_fetch_row(def.get())) {
        PlannerRow row;
        row.reserve(bound.size());
        for (int f = 0; f < fields.size(); ++f) {
            const Bound& b = bound[f];
            const std::size_t length = std::strlen(b.buffer.get());
            // Text that fills the buffer cannot be told from text that was cut, so it is refused.
            // With a bind size of 1048576 the longest value accepted is 1048574 bytes.
            if (length + 1 >= mdb->bind_size)
                throw PlannerError(
                    QStringLiteral("A value of the field '%1' in the table '%2' is longer than %3 bytes and would be cut.")
                        .arg(fields.at(f), table)
                        .arg(mdb->bind_size - 1));
            const QString text = QString::fromUtf8(b.buffer.get(), static_cast<qsizetype>(length));
            if (text.isEmpty()) {
                row.emplace_back();  // libmdb gives Null as the empty text
            } else if (IsNumberType(b.type)) {
                bool ok = false;
                if (IsWholeNumberType(b.type)) {
                    const long long n = text.toLongLong(&ok);
                    if (ok) row.emplace_back(n);
                }
                // Still false for types that are not whole numbers, and for whole-number text that
                // does not parse as a long long; both are tried as double. "12" in a long integer
                // column stays the integer 12, "12.5" in a double column becomes 12.5.
                if (!ok) {
                    const double d = text.toDouble(&ok);
                    if (!ok)
                        throw PlannerError(QStringLiteral("The field '%1' of the table '%2' holds '%3', which is no number.")
                                               .arg(fields.at(f), table, text));
                    row.emplace_back(d);
                }
            } else {
                row.emplace_back(text);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace vl::dbupdate
