/*
 * Guards released schema catalogues with two comparisons. The first hashes the frozen texts of the
 * released versions and compares them with the recorded digests, so that the baseline itself does
 * not drift. The second loads the frozen folder matching the current catalogue's version and lists
 * whatever the current one has dropped or altered; an empty list passes.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "Catalogues.h"
#include "db/schema/CatalogueText.h"

using namespace velmarp;
using namespace velmarp::db;

// A released catalogue is frozen under fixtures/schema/v<N> by
// scripts/freeze-schema.sh, with the hash of its texts in schema/released.sha256.
// Databases of that version exist in offices, so the catalogue may only add
// to it: a column that changes or goes, or a table, index, relation or view
// that goes, needs a migration step N+1 and a new freeze. Definitions of
// indexes, relations and views may change: every upgrade makes them again.

namespace {

const QString kFrozen = QStringLiteral(VELMARP_TESTS_DIR "/fixtures/schema");

QString frozenFolder(int version, const QString& kind) { return QStringLiteral("%1/v%2/%3").arg(kFrozen).arg(version).arg(kind); }

// Makes one digest over the contents of the folder's schema files. They are read in name order
// because the digest depends on the order of the bytes; the file names themselves are not hashed.
// A missing folder gives the digest of no input, not an error. EXPECT is used since a fatal
// assertion needs a function returning void.
QString hashOfFolder(const QString& folder) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.schema")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        hash.addData(f.readAll());
    }
    return QString::fromLatin1(hash.result().toHex());
}

// kind, version -> hash
std::vector<std::tuple<QString, int, QString>> releasedHashes() {
    std::vector<std::tuple<QString, int, QString>> out;
    QFile f(QStringLiteral(VELMARP_TESTS_DIR "/../schema/released.sha256"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        // A usable line has exactly three fields: kind, version and digest. Blank lines fall short
        // of that, and lines starting with # are skipped.
        if (parts.size() == 3 && !line.startsWith('#')) out.emplace_back(parts[0], parts[1].toInt(), parts[2]);
    }
    return out;
}

// Walks the released side only, so new tables and columns do not show up. The result has one
// Italian phrase for each loss or change.
QStringList whatTheCurrentCatalogueChanged(const SchemaCatalogue& released, const SchemaCatalogue& current) {
    QStringList changed;
    for (const TableDef& t : released.tables) {
        const TableDef* now = current.table(t.name);
        if (!now) {
            changed << "tabella " + t.name + " tolta";
            // The rest of the loop reads through now, which is null here.
            continue;
        }
        for (const ColumnDef& c : t.columns) {
            const ColumnDef* col = now->column(c.name);
            // A difference in type, size, nullability, auto-increment or default counts as a
            // change, a widening included: a size of 40 grown to 60 is reported.
            if (!col)
                changed << "colonna " + t.name + "." + c.name + " tolta";
            else if (col->type != c.type || col->size != c.size || col->nullable != c.nullable ||
                     col->autoIncrement != c.autoIncrement || !(col->defaultValue == c.defaultValue))
                changed << "colonna " + t.name + "." + c.name + " cambiata";
        }
        // Matched by name without regard to case, so a respelled name is not taken for a loss.
        for (const IndexDef& i : t.indexes) {
            const bool kept = std::any_of(now->indexes.begin(), now->indexes.end(), [&](const IndexDef& n) {
                return n.name.compare(i.name, Qt::CaseInsensitive) == 0;
            });
            if (!kept) changed << "indice " + t.name + "." + i.name + " tolto";
        }
    }
    for (const RelationDef& r : released.relations)
        if (std::none_of(current.relations.begin(), current.relations.end(),
                         [&](const RelationDef& n) { return n.name.compare(r.name, Qt::CaseInsensitive) == 0; }))
            changed << "relazione " + r.name + " tolta";
    for (const ViewDef& v : released.views)
        if (!current.view(v.name)) changed << "vista " + v.name + " tolta";
    return changed;
}

}  // namespace

TEST(CatalogueReleaseTest, FrozenTextsAreTheReleasedOnes) {
    const auto hashes = releasedHashes();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(hashes.empty());
    for (const auto& [kind, version, hash] : hashes)
        EXPECT_EQ(hashOfFolder(frozenFolder(version, kind)), hash)
            << kind.toStdString() << " v" << version << ": a released catalogue text was changed";
}

TEST(CatalogueReleaseTest, CatalogueOnlyAddsToItsReleasedVersion) {
    struct Kind {
        const char* name;
        const SchemaCatalogue& catalogue;
    };
    for (const Kind& kind : {Kind{"base", schema::BaseCatalogue()}, Kind{"company", schema::CompanyCatalogue()}}) {
        SCOPED_TRACE(kind.name);
        // The baseline is the folder of the version the code declares now, so raising a version
        // makes the test look for a new frozen folder at once.
        const QString folder = frozenFolder(kind.catalogue.version, QString::fromLatin1(kind.name));
        // A missing folder ends the whole test: if it is the base one, the company catalogue is
        // not compared in that run.
        ASSERT_TRUE(QDir(folder).exists()) << "migration step " << kind.catalogue.version
                                           << " has no frozen catalogue: run scripts/freeze-schema.sh "
                                           << kind.catalogue.version;
        const QStringList changed = whatTheCurrentCatalogueChanged(LoadCatalogueFolder(folder), kind.catalogue);
        EXPECT_TRUE(changed.isEmpty()) << changed.join('\n').toStdString()
                                       << "\nA change to released objects needs migration step "
                                       << kind.catalogue.version + 1 << " and scripts/freeze-schema.sh "
                                       << kind.catalogue.version + 1;
    }
}
