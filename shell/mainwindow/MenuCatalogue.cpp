/*
 * Turns the `Features` and `Rights` tables into the list of menu entries for one profile.
 * ReadProfileMenu first lets MenuRightsConnection choose the database, then filters in two stages:
 * the SQL picks rows by parent and profile, and the row callback drops those whose level does not
 * allow viewing.
 */
#include "mainwindow/MenuCatalogue.h"

#include "KeyRights.h"
#include "db/Connection.h"

namespace velmarp {

// Both tables have to come from the same database, since the menu query joins them; a company
// database holding just one of the two is passed over.
db::Connection& MenuRightsConnection(db::Connection& base, db::Connection* company) {
    if (company) {
        const QStringList tables = company->tableNames();
        if (tables.contains(QStringLiteral("Features"), Qt::CaseInsensitive) &&
            tables.contains(QStringLiteral("Rights"), Qt::CaseInsensitive))
            return *company;
    }
    return base;
}

std::vector<MenuEntry> ReadProfileMenu(db::Connection& base, db::Connection* company, const QString& profile,
                                       bool* fromCompany) {
    db::Connection& c = MenuRightsConnection(base, company);
    if (fromCompany) *fromCompany = &c != &base;
    // The left join leaves Profilo null when no right has the key. A heading whose key has a right
    // for profile A but none for B is therefore missing for B, while a heading with no right at
    // all is listed for both.
    const QString sql = QStringLiteral(
        "SELECT f.ID, f.mnuName, f.mnuParent, f.Chiave, f.Descrizione, f.BeginGroup, f.OnToolbar, f.ImageID, "
        "r.Abilitazione "
        "FROM Features f LEFT JOIN Rights r ON f.Chiave = r.Chiave "
        "WHERE COALESCE(f.mnuParent, '') <> '' AND "
        "(r.Profilo = ? OR (r.Profilo IS NULL AND COALESCE(f.mnuName, '') <> '')) "
        "ORDER BY f.ID");
    std::vector<MenuEntry> rows;
    c.forEachRow(sql, {Value(profile)}, [&rows](const db::RowView& row) {
        // The profile's level as every check reads it: "none" or a value that is no level hides the entry.
        if (!host::LevelMayView(row.value(8).toText())) return true;
        MenuEntry e;
        e.ID = int(row.value(0).toInt());
        e.mnuName = row.value(1).toText();
        e.mnuParent = row.value(2).toText();
        e.Chiave = row.value(3).toText();
        e.Descrizione = row.value(4).toText();
        e.BeginGroup = row.value(5).toBool();
        e.OnToolbar = row.value(6).toBool();
        e.ImageID = row.value(7).toText();
        e.Abilitazione = row.value(8).toText();
        rows.push_back(std::move(e));
        return true;
    });
    return rows;
}

}  // namespace velmarp
