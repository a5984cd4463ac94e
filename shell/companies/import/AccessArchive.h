#pragma once
// Reading an old Access archive (".mdb") with mdbtools, for import only.
// Values come typed: yes/no, whole numbers, exact currency, dates read with
// an explicit format, text; what the library cannot read faithfully
// (embedded objects, attachments, truncated long text, unreadable dates or
// decimals) is flagged instead of stored. The library reports damaged pages
// only on standard error and then behaves as if the table or catalogue ended
// there: what it writes is collected, and a catalogue read with complaints
// makes the archive unreadable.

#include <memory>

#include "companies/import/ArchiveSource.h"

namespace velmarp {

class AccessArchive final : public ArchiveSource {
public:
    // Throws ImportError for a missing or unreadable file.
    static std::unique_ptr<AccessArchive> open(const QString& path);
    ~AccessArchive() override;

    QStringList tableNames() override;
    QStringList columnNames(const QString& table) override;
    void readRows(const QString& table, const std::function<bool(const std::vector<Value>&)>& onRow,
                  const std::function<void(const FlaggedValue&)>& flag) override;
    std::optional<int> storedRowCount(const QString& table) override;
    QStringList readerMessages() const override;

private:
    struct Handle;
    explicit AccessArchive(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

}  // namespace velmarp
