/*
 * Inserts the groups and their lines, then points each demonstration service at one of them by
 * code.
 */
#include "seeds/GroupSeeds.h"

#include <QString>

#include "core/Value.h"
#include "db/Connection.h"

namespace velmarp::schema {

namespace {

struct GroupRow {
    const char* group;
    const char* line;  // empty on the group's own row
    const char* groupDescription;
    const char* lineDescription;
};

// The group's description is repeated on each of its line rows, so a change of wording has to be
// made in all of them.
const GroupRow kGroups[] = {
    {"FIS", "", "Consulenza fiscale", ""},
    {"FIS", "DICH", "Consulenza fiscale", "Dichiarativi"},
    {"FIS", "CONS", "Consulenza fiscale", "Consulenze"},
    {"CON", "", "Contabilità", ""},
    {"CON", "ORD", "Contabilità", "Contabilità ordinaria"},
    {"VAR", "", "Spese e contributi", ""},
};

struct Placement {
    const char* service;
    const char* group;
    const char* line;
};

const Placement kPlacements[] = {
    {"CONS", "FIS", "CONS"}, {"DICH", "FIS", "DICH"}, {"CONT", "CON", "ORD"}, {"SPESE", "VAR", ""}, {"CPA", "VAR", ""},
};

}  // namespace

void SeedDemoMerchandiseGroups(db::Connection& company) {
    for (const GroupRow& g : kGroups)
        company.execute(QStringLiteral("INSERT INTO GruppiMerceologici (Gruppo, Linea, DesGruppo, DesLinea) "
                                       "VALUES (?, ?, ?, ?)"),
                        {Value(g.group), Value(g.line), Value(QString::fromUtf8(g.groupDescription)),
                         Value(QString::fromUtf8(g.lineDescription))});
    // A service placed in a group without a line, such as CPA in VAR, gets a null grMerc2,
    // although the group's own row holds an empty Linea. An update for a missing service changes
    // no row.
    for (const Placement& p : kPlacements)
        company.execute(QStringLiteral("UPDATE Articoli SET grMerc1 = ?, grMerc2 = ? WHERE CodArt = ?"),
                        {Value(p.group), *p.line ? Value(p.line) : Value::null(), Value(p.service)});
}

}  // namespace velmarp::schema
