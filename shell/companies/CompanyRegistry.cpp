/*
 * Reads and writes the registrations of companies in the base database and decides whether two
 * locations are the same database. The readers share one SELECT and one row conversion. The search
 * for a company at a location goes through all the installed ones and compares locations rather
 * than stored text, so different spellings of a path can still match.
 */
#include "companies/CompanyRegistry.h"

#include <QFileInfo>

#include "db/Connection.h"
#include "session/DatabaseLocation.h"
#include "session/InitialArchives.h"

namespace velmarp {

namespace {

// Reads by position: the column order of kSelect and the field order of CompanyRecord must both
// change together with this.
CompanyRecord recordOf(const db::RowView& row) {
    return {row.value(0).toText(), row.value(1).toText(), row.value(2).toText(), row.value(3).toText()};
}

const QString kSelect = QStringLiteral("SELECT Codice_Ditta, Denominazione, PercorsoMDB, ReportsPath FROM TabDitte");

// The canonical path resolves links and ".." but is empty for a file that does not exist; the
// absolute path then stands in, so missing files can still be compared.
QString normalisedFile(const QString& path) {
    const QFileInfo info(path.trimmed());
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

std::optional<CompanyRecord> FindCompany(db::Connection& base, const QString& code) {
    std::optional<CompanyRecord> found;
    base.forEachRow(kSelect + QStringLiteral(" WHERE Codice_Ditta = ?"), {Value(code)}, [&](const db::RowView& row) {
        found = recordOf(row);
        // False ends the reading after the first row.
        return false;
    });
    return found;
}

std::vector<CompanyRecord> InstalledCompanies(db::Connection& base) {
    std::vector<CompanyRecord> all;
    base.forEachRow(kSelect + QStringLiteral(" ORDER BY Codice_Ditta"), {}, [&](const db::RowView& row) {
        all.push_back(recordOf(row));
        return true;
    });
    return all;
}

// Also true when no company is installed at all.
bool OnlyDemoCompanies(db::Connection& base) {
    for (const CompanyRecord& c : InstalledCompanies(base))
        if (!IsDemoCompany(c.code)) return false;
    return true;
}

bool SameLocation(const QString& a, const QString& b) {
    // An empty location matches nothing, not even another empty one, so companies without an
    // archive do not appear to share a database.
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty()) return false;
    if (IsServerLocation(a) != IsServerLocation(b)) return false;
    if (IsServerLocation(a)) {
        const db::ConnectionSettings x = LocationSettings(a);
        const db::ConnectionSettings y = LocationSettings(b);
        // On servers the case of the database name is ignored, while host and port must be equal.
        return x.database.compare(y.database, Qt::CaseInsensitive) == 0 && x.host == y.host && x.port == y.port;
    }
    return normalisedFile(a) == normalisedFile(b);
}

QString CompanyAtLocation(db::Connection& base, const QString& location, const QString& exceptCode) {
    for (const CompanyRecord& c : InstalledCompanies(base)) {
        if (!exceptCode.isEmpty() && c.code.compare(exceptCode, Qt::CaseInsensitive) == 0) continue;
        if (SameLocation(c.archive, location)) return c.code;
    }
    return QString();
}

QString ArchiveInUseMessage(const QString& location, const QString& change) {
    return QStringLiteral("L'archivio %1 è in uso e non può essere %2.").arg(location, change);
}

void RegisterCompany(db::Connection& base, const CompanyRecord& company, const QString& userName) {
    db::Transaction tx = base.transaction();
    base.execute(QStringLiteral("INSERT INTO TabDitte (Codice_Ditta, Denominazione, CampoUnione, PercorsoMDB, "
                                "ReportsPath) VALUES (?, ?, ?, ?, ?)"),
                 {Value(company.code), Value(company.name), Value(company.code + QLatin1Char(' ') + company.name),
                  Value(company.archive), Value(company.reports)});
    // The user is added only when different from the Administrator, whatever the case, so the same
    // account does not get two rows.
    QStringList users{kAdministratorAccount};
    if (!userName.isEmpty() && userName.compare(kAdministratorAccount, Qt::CaseInsensitive) != 0) users << userName;
    for (const QString& user : users) {
        // Clears an access row that may remain for this code, so the insert below does not add a
        // second one.
        base.execute(QStringLiteral("DELETE FROM TbUtenti2 WHERE Codice_Utente_UT2 = ? AND Codice_Ditta_UT2 = ?"),
                     {Value(user), Value(company.code)});
        base.execute(QStringLiteral("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) "
                                    "VALUES (?, ?, ?)"),
                     {Value(user), Value(company.code), Value(company.name)});
    }
    tx.commit();
}

}  // namespace velmarp
