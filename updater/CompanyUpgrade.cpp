/*
 * Takes one company database through the whole upgrade and turns every standard exception on the
 * way into a result code and an error text. UpgradeCompany waits for other sessions, opens and
 * holds the database, then hands the connection to the CompanyUpgrade class. Its run() does what
 * must stay outside a transaction (backup, repair, the version test, the SQLite foreign key
 * switch), and transaction() does the rest and commits last. The result object is filled along the
 * way, so its log and last version remain readable after a failure.
 */
#include "CompanyUpgrade.h"

#include <QHash>

#include "Catalogues.h"
#include "CatalogueObjects.h"
#include "DataSteps.h"
#include "VersionText.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "db/DatabaseUse.h"
#include "db/DbError.h"
#include "db/PlannerStatistics.h"
#include "db/Transaction.h"
#include "db/schema/LiveSchema.h"
#include "db/schema/SchemaChange.h"
#include "db/schema/SchemaDiff.h"
#include "db/schema/SchemaTools.h"

namespace velmarp::updater {

namespace {

// Carries the upgrade's own findings as an exception, so that they leave by the same rollback path
// as a database error.
class UpgradeFailure : public AppError {
public:
    explicit UpgradeFailure(const QString& message) : AppError(db::ErrEngine, message) {}
};

// Counts equal violation texts instead of keeping a set, so that one more row breaking an already
// broken relation can still be noticed.
QHash<QString, int> countViolations(db::Connection& c) {
    QHash<QString, int> counts;
    for (const QString& v : db::SqliteForeignKeyViolations(c)) ++counts[v];
    return counts;
}

// The delete comes first so that applying the same version again leaves one 'UPD' row with the new
// date, not two. Rows of other versions stay. "Desc" goes through the dialect because it is a
// reserved word in SQL.
void writeMarker(db::Connection& c, const QString& version) {
    const QDateTime now = Now();
    c.execute(QStringLiteral("DELETE FROM Tabelle WHERE Cat = 'UPD' AND Cod = ?"), {Value(version)});
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, Dt1) VALUES ('UPD', ?, ?, ?)")
                  .arg(c.dialect().identifier(QStringLiteral("Desc"))),
              {Value(version),
               Value(QStringLiteral("Aggiornamento eseguito in data ") + now.date().toString(QStringLiteral("dd/MM/yyyy"))),
               Value(now)});
}

// Nothing but the relations left out may remain between the database and the catalogue.
void checkComplete(db::Connection& c, const db::SchemaCatalogue& catalogue, const QStringList& leftOut) {
    db::SchemaDifferences diff = db::CompareWithCatalogue(catalogue, db::DescribeDatabase(c), c.engine());
    // The relations left out are known to be missing and already logged, so they are taken from
    // the differences before the test; otherwise a company with orphan rows could not be upgraded
    // at all.
    std::erase_if(diff.missingRelations, [&](const db::RelationDef& r) { return leftOut.contains(r.name, Qt::CaseInsensitive); });
    if (!diff.isEmpty())
        throw UpgradeFailure(QStringLiteral("L'archivio non corrisponde allo schema dopo l'aggiornamento: ") +
                             diff.describe().join(QStringLiteral("; ")));
}

// One upgrade run on a connection already held. It keeps references, not copies, so the options,
// the progress callback and the result must outlive it; UpgradeCompany uses it as a temporary
// within one statement.
class CompanyUpgrade {
public:
    CompanyUpgrade(db::Connection& c, UpgradeType type, const UpgradeOptions& options, const UpgradeProgress& progress,
                   CompanyUpgradeResult& result)
        : c_(c),
          type_(type),
          options_(options),
          progress_(progress),
          result_(result),
          catalogue_(options.catalogue ? *options.catalogue : schema::CompanyCatalogue()),
          steps_(options.steps ? *options.steps : schema::CompanyMigrations()) {}

    // The order matters: the backup comes before anything that can alter the file, and the applied
    // version is read before transaction() writes the new marker, which would otherwise be the one
    // found. A Quick upgrade differs from a Full one only by skipping the repair.
    void run() {
        c_.setCatalogue(&catalogue_);  // amounts and dates read by their columns' types
        if (options_.backup) {
            report(UpgradePhase::Backup, QStringLiteral("backup archivio in corso..."));
            options_.backup(c_);
        }
        if (type_ == UpgradeType::Full) {
            report(UpgradePhase::Repair, QStringLiteral("riparazione archivio in corso..."));
            const db::MaintenanceResult repair = db::RepairArchive(c_);
            if (!repair.ok) throw UpgradeFailure(repair.summary + QLatin1Char(' ') + repair.findings.join(QStringLiteral("; ")));
        }
        const AppliedVersion applied = LastAppliedVersion(c_, options_.installedVersion);
        result_.lastApplied = applied.text;
        result_.versionUnrecorded = applied.fromInstalled;
        bool rebuild = NeedsDueDateRebuild(applied);
        if (!applied.parts)
            result_.log << QStringLiteral("Versione applicata non riconosciuta ('%1'): l'archivio delle scadenze non "
                                          "viene ricostruito")
                               .arg(applied.text);
        // The question is put only when a rebuild is due, and before the transaction opens, so
        // that no changes hang on the user's answer.
        if (rebuild && options_.confirmRebuild) rebuild = options_.confirmRebuild(c_);
        // Without a rebuild callback the flag goes false, which is why transaction() can call
        // options_.rebuildDueDates without testing it.
        rebuild = rebuild && options_.rebuildDueDates;

        const bool sqlite = c_.engine() == db::Engine::SQLite;
        if (sqlite) c_.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        try {
            transaction(rebuild);
        } catch (...) {
            if (sqlite) c_.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
            throw;
        }
        if (sqlite) c_.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        // Set only after the commit, so a rebuild that was rolled back is not reported as done.
        result_.rebuilt = rebuild;
    }

private:
    void report(UpgradePhase phase, const QString& status) {
        if (progress_) progress_(phase, status);
    }

    void transaction(bool rebuild) {
        db::Transaction tx = c_.transaction();
        const bool sqlite = c_.engine() == db::Engine::SQLite;
        // Taken before the first change: rows already orphaned in the company's data must not be
        // blamed on the upgrade.
        const QHash<QString, int> violationsBefore = sqlite ? countViolations(c_) : QHash<QString, int>();
        DataStepContext data;
        // Must be asked before UpgradeDatabase adds the column, since afterwards a new column and
        // an old one look alike. A database without TbClient answers false.
        data.adhocPriceListAdded = db::TableExists(c_, QStringLiteral("TbClient")) &&
                                   !db::ColumnExists(c_, QStringLiteral("TbClient"), QStringLiteral("cmcllistinoadhoc"));
        data.postcodeFile = options_.postcodeFile;

        report(UpgradePhase::Steps, QStringLiteral("aggiornamento tabelle in corso..."));
        DropWorkTables(c_);
        DropCatalogueViews(c_, catalogue_);
        QStringList leftOut;
        // The callback gets the catalogue's objects to be created and may still remove some.
        // Relations the rows would break are taken out here, each with a log line, instead of
        // letting their creation fail the whole upgrade.
        db::UpgradeDatabase(c_, catalogue_, steps_, {}, [&](db::SchemaCatalogue& objects) {
            report(UpgradePhase::Relations, QStringLiteral("aggiornamento relazioni in corso..."));
            for (const BrokenRelation& broken : RelationsBrokenByRows(c_, objects)) {
                // checkComplete compares with catalogue_, where these relations still stand, so
                // their names have to be carried over to it.
                leftOut << broken.name;
                result_.log << QStringLiteral("Relazione %1 non creata: %2 righe non hanno la riga collegata")
                                   .arg(broken.name)
                                   .arg(broken.rows);
                std::erase_if(objects.relations, [&](const db::RelationDef& r) { return r.name == broken.name; });
            }
        });

        report(UpgradePhase::DataSteps, QStringLiteral("aggiornamento dati in corso..."));
        result_.log << RunDataSteps(c_, data);
        if (rebuild) {
            report(UpgradePhase::Rebuild, QStringLiteral("Generazione archivio scadenze in corso..."));
            options_.rebuildDueDates(c_, [&](const QString& status) { report(UpgradePhase::Rebuild, status); });
        }
        report(UpgradePhase::Marker, QStringLiteral("aggiornamento versione in corso..."));
        // Written inside the transaction, so the version row exists only if everything else was
        // kept too.
        writeMarker(c_, options_.versionText.isEmpty() ? ProgramVersionText() : options_.versionText);

        report(UpgradePhase::Check, QStringLiteral("verifica archivio in corso..."));
        checkComplete(c_, catalogue_, leftOut);
        if (sqlite) {
            QStringList added;
            // Only a higher count stops the upgrade: 2 rows before and 2 after pass, 2 before and
            // 3 after do not. A violation not seen before counts from 0.
            for (auto [violation, count] : countViolations(c_).asKeyValueRange())
                if (count > violationsBefore.value(violation)) added << violation;
            if (!added.isEmpty())
                throw UpgradeFailure(QStringLiteral("L'aggiornamento lascerebbe righe senza la riga collegata: ") +
                                     added.join(QStringLiteral("; ")));
        }
        // Both checks come before this line, so whatever they throw still undoes the steps, the
        // data and the marker.
        tx.commit();
    }

    db::Connection& c_;
    UpgradeType type_;
    const UpgradeOptions& options_;
    const UpgradeProgress& progress_;
    CompanyUpgradeResult& result_;
    const db::SchemaCatalogue& catalogue_;
    const std::vector<db::MigrationStep>& steps_;
};

}  // namespace

QString CompanyInUseMessage() {
    return QStringLiteral("Attenzione: l'archivio dell'azienda risulta aperto da una o più postazioni di rete. "
                          "E' necessario chiudere tutte le applicazioni che accedono all'archivio!");
}

// Two try blocks tell the failures apart: an exception while testing, opening or holding the
// database gives UpgradeNotOpened, one during the upgrade UpgradeFailed.
CompanyUpgradeResult UpgradeCompany(const db::ConnectionSettings& settings, UpgradeType type,
                                    const UpgradeOptions& options, const UpgradeProgress& progress) {
    CompanyUpgradeResult result;
    std::unique_ptr<db::Connection> c;
    // The progress callback may be empty, and calling an empty std::function throws, hence the
    // test.
    const auto sessionsEnding = [&] {
        if (progress)
            progress(UpgradePhase::SessionsEnding,
                     QStringLiteral("attesa della chiusura dell'archivio sulle altre postazioni..."));
    };
    try {
        if (db::DatabaseInUse(settings, options.sessionsEndingWait, sessionsEnding)) {
            result.result = UpgradeInUse;
            result.error = CompanyInUseMessage();
            return result;
        }
        c = db::OpenConnection(settings);
        // Another workstation may open the company between the test above and this point; failing
        // to get the hold is therefore answered just like finding it in use.
        if (!db::HoldCompanyExclusively(*c)) {
            result.result = UpgradeInUse;
            result.error = CompanyInUseMessage();
            return result;
        }
    } catch (const std::exception& e) {
        result.result = UpgradeNotOpened;
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    try {
        CompanyUpgrade(*c, type, options, progress, result).run();
        db::KeepPlannerStatistics(*c);
    } catch (const std::exception& e) {
        result.result = UpgradeFailed;
        result.error = QString::fromUtf8(e.what());
        result.rebuilt = false;
    }
    return result;
}

}  // namespace velmarp::updater
