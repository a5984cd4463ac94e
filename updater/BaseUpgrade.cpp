#include "BaseUpgrade.h"

#include "Catalogues.h"
#include "db/Transaction.h"
#include "seeds/MenuCatalogueSeed.h"

namespace velmarp::updater {

void UpgradeBaseAndMenus(db::Connection& base) {
    // As for a company: SQLite rebuilds tables with the relations' checks off,
    // which it allows only outside a transaction.
    const bool sqlite = base.engine() == db::Engine::SQLite;
    if (sqlite) base.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    try {
        db::Transaction tx = base.transaction();
        schema::UpgradeBaseDatabase(base);
        schema::SeedMenuCatalogue(base, QString::fromLatin1(AdministratorsProfile));
        tx.commit();
    } catch (...) {
        if (sqlite) base.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        throw;
    }
    if (sqlite) base.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
}

}  // namespace velmarp::updater
