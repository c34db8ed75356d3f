#pragma once
// The publisher's treatment-planner library in its shipped form, TreatmentPlanner.mdb
// (a Jet database), read with mdbtools' libmdb, read-only.
//
// libmdb hands every value over as text through a buffer of a fixed size per column; its
// default (16 KiB) would cut long memo descriptions, so the buffer is raised to
// kPlannerMemoBindSize. A value that still fills the whole buffer is refused rather than
// stored cut short.
//
// libmdb reads the file without its database password, so the program needs no copy of
// that secret.

#include "dbupdate/content/PlannerSource.h"

#include <QString>
#include <cstddef>

namespace vl::dbupdate {

inline constexpr const char* kPlannerFileName = "TreatmentPlanner.mdb";
// Bytes per value, terminating zero included.
inline constexpr std::size_t kPlannerMemoBindSize = 1024 * 1024;

class PlannerMdbSource : public PlannerSource {
public:
    explicit PlannerMdbSource(QString path, std::size_t bindSize = kPlannerMemoBindSize);
    ~PlannerMdbSource() override;
    PlannerMdbSource(const PlannerMdbSource&) = delete;
    PlannerMdbSource& operator=(const PlannerMdbSource&) = delete;

    const QString& Path() const { return path_; }
    // The buffer size asked for, and the one libmdb reported for the file after the last
    // open (also when the open failed later on; 0 before libmdb accepted any file).
    std::size_t BindSize() const { return bindSize_; }
    std::size_t LastBindSize() const { return lastBindSize_; }

    void Open() override;
    std::vector<PlannerRow> ReadTable(const QString& table, const QStringList& fields) override;
    void Close() noexcept override;

private:
    QString path_;
    std::size_t bindSize_;
    std::size_t lastBindSize_ = 0;
    void* mdb_ = nullptr;  // MdbHandle*
};

}  // namespace vl::dbupdate
