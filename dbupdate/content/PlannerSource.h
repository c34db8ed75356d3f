#pragma once
// The treatment-planner library as the update program reads it: seven tables of the
// publisher's content file, every row in the order the file gives them. The copy into the
// product database reads through this interface, so it works the same on the shipped
// Jet file (PlannerMdbSource.h) and on rows held in memory.

#include "platform/db/Value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace vl::dbupdate {

// A content file that cannot be opened or read: the description says why.
class PlannerError : public std::runtime_error {
public:
    explicit PlannerError(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    const QString& Description() const { return description_; }

private:
    QString description_;
};

using PlannerRow = std::vector<vl::db::Value>;

class PlannerSource {
public:
    virtual ~PlannerSource() = default;
    // Throws PlannerError when the content cannot be opened.
    virtual void Open() = 0;
    // Every row of the table with the named fields, in that order (names compare without
    // regard to case). Throws PlannerError for a missing table or field.
    virtual std::vector<PlannerRow> ReadTable(const QString& table, const QStringList& fields) = 0;
    // Never throws.
    virtual void Close() noexcept = 0;
};

// The library held in memory: tables of named fields and rows of values.
class PlannerMemorySource : public PlannerSource {
public:
    struct Table {
        QStringList fields;
        std::vector<PlannerRow> rows;
    };

    // A source whose Open() fails with this description (a file that is not there).
    static PlannerMemorySource Unopenable(const QString& description);

    void SetTable(const QString& name, Table table);
    bool IsOpen() const { return open_; }
    int OpenCount() const { return openCount_; }
    // The tables read so far, in order.
    const QStringList& TablesRead() const { return read_; }

    void Open() override;
    std::vector<PlannerRow> ReadTable(const QString& table, const QStringList& fields) override;
    void Close() noexcept override { open_ = false; }

private:
    QHash<QString, Table> tables_;  // by lower-case name
    QString openError_;
    bool open_ = false;
    int openCount_ = 0;
    QStringList read_;
};

}  // namespace vl::dbupdate
