#pragma once
// Import of a company from the previous version: its installation folder (or
// an archive chosen directly) lists the old companies; the chosen one's
// Access archive is converted into a new company database of ours and
// registered for the Administrator and the user.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "companies/import/ArchiveConversion.h"
#include "companies/import/PathMapping.h"
#include "db/ServerPasswords.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp {

struct OldCompany {
    QString code;
    QString name;
    QString archive;  // the old Access archive, its Windows path mapped
};

// The old base archive named by the previous installation's configuration
// ("VELMARP.INI", else "VELMAR.INI", [Percorsi] Archivio_BASE); empty, after
// the message, when the folder holds neither or names none.
QString OldBaseArchive(const QString& installationFolder, const PathMappings& mappings);

// The companies an Access archive offers: the registered companies of an old
// base archive (ordered by name), or the one company of a company archive
// (its Ditta row). Throws ImportError for an archive it cannot read.
std::vector<OldCompany> CompaniesOfArchive(const QString& archive, const PathMappings& mappings);

struct ImportContext {
    db::Connection& base;
    QString baseLocation;     // where the new database goes: beside it on its server,
    QString companiesFolder;  // or in this folder for files
    QString reportsFolder;    // the imported company's reports folder
    ServerPasswords passwords;  // what each database server gets
    QString userName;         // the session's user, who gets access to the company
    PathMappings mappings;
};

struct ImportOutcome {
    bool imported = false;
    QString location;  // the new database
    ConversionReport report;
};

// Opens an archive to import; the default reads old Access archives.
using ArchiveOpener = std::function<std::unique_ptr<ArchiveSource>(const QString& archive)>;

// Refused (after the message) to a profile that does not administer the
// archives ("tools\config_archivi"). Checks the code and the registered
// databases before anything is written; a database already at the target is
// replaced only after its own question, which names it;
// builds the database under a temporary name, converts the archive into it
// and upgrades it through the program's upgrade engine (its notes join the
// report); registers it only when all of that is done. Every refusal or
// failure shows its message and leaves the base database and any existing
// database unchanged.
ImportOutcome ImportCompany(const OldCompany& company, ImportContext& ctx, const ArchiveOpener& open = {});

}  // namespace velmarp
