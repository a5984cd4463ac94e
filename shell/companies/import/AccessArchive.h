#pragma once
// Reading an old Access archive (".mdb") with mdbtools, for import only.
// Values come typed: yes/no, whole numbers, exact currency, dates read with
// an explicit format, text; what the library cannot read faithfully
// (embedded objects, attachments, truncated long text, unreadable dates or
// decimals) is flagged instead of stored.

#include <memory>

#include "companies/import/ArchiveSource.h"
#include "core/AppError.h"

namespace velmarp {

// An archive that cannot be read; the description says so in Italian.
class ImportError : public AppError {
public:
    explicit ImportError(const QString& description) : AppError(ErrorNumber, description) {}
    static constexpr long ErrorNumber = 3343;  // unrecognised database format
};

class AccessArchive final : public ArchiveSource {
public:
    // Throws ImportError for a missing or unreadable file.
    static std::unique_ptr<AccessArchive> open(const QString& path);
    ~AccessArchive() override;

    QStringList tableNames() override;
    QStringList columnNames(const QString& table) override;
    void readRows(const QString& table, const std::function<bool(const std::vector<Value>&)>& onRow,
                  const std::function<void(const FlaggedValue&)>& flag) override;

private:
    struct Handle;
    explicit AccessArchive(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

}  // namespace velmarp
