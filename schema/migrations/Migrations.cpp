// The numbered migration steps of each database, oldest first. A step does
// only what adding missing objects cannot: renames, type changes, data moves.
// Add a step with the next number; never renumber or change a released one.
#include "Catalogues.h"

namespace velmarp::schema {

const std::vector<db::MigrationStep>& BaseMigrations() {
    static const std::vector<db::MigrationStep> steps = {};
    return steps;
}

const std::vector<db::MigrationStep>& CompanyMigrations() {
    static const std::vector<db::MigrationStep> steps = {
        {2, QStringLiteral("Movimenti contabili: numero di riga come nel programma di contabilità, causali guidate "
                           "con tipo di due caratteri"),
         [](db::MigrationContext& m) {
             m.renameColumn(QStringLiteral("MovimentiContabili"), QStringLiteral("MOVRiga"),
                            QStringLiteral("MOVProgressivo"));
             m.renameColumn(QStringLiteral("MovCoDetConti"), QStringLiteral("dtcriga"), QStringLiteral("DTCProg"));
             m.ensureColumn(QStringLiteral("TbCausGui"), QStringLiteral("TipoCauGui"));
         }},
    };
    return steps;
}

}  // namespace velmarp::schema
