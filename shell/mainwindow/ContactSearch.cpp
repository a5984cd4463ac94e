/*
 * Searches the party tables by name with a single UNION ALL query and turns each row into a
 * ContactHit. SearchContacts builds one SELECT for each table the database has, giving them all
 * the same column layout, and ContactHitCommand later turns a chosen hit into a command key. The
 * column lists in kParties, the aliases and the field pointers that receive the row are matched by
 * position, so a change to one has to be made in all of them.
 */
#include "mainwindow/ContactSearch.h"

#include "db/Connection.h"

namespace velmarp {

namespace {

struct PartyTable {
    const char* table;
    const char* type;  // a literal type, or empty to read the column TipoAnag
    // TipoAnag is not listed: CodAnag, RagSoc, Loc, Tel1, Tel2, cellulare, Fax, email, ind.
    const char* columns[9];
};

// A row's position here becomes its Blocco number and with it the order of the results.
const PartyTable kParties[] = {
    {"TbClient", "C",
     {"cmclcodcli", "cmclRagSoc", "cmclcitta", "cmclTelef1", "cmclTelef2", "cellulare", "cmclfax", "cmclemail",
      "cmclindirizzo"}},
    {"TbFornitori", "F",
     {"cmfocodfor", "cmfoRagSoc", "cmfocitta", "cmfoTelef1", "cmfoTelef2", "cellulare", "cmfoFax", "cmfoemail",
      "cmfoindirizzo"}},
    {"Anagrafiche", "",
     {"CodAnag", "RagSoc", "Loc", "Tel1", "Tel2", "Cellulare", "Fax", "Email", "Ind"}},
};

const char* const kAliases[9] = {"CodAnag", "RagSoc", "Loc", "Tel1", "Tel2", "cellulare", "Fax", "email", "ind"};

bool hasColumn(const std::vector<db::LiveColumn>& columns, const QString& name) {
    for (const db::LiveColumn& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

std::vector<ContactHit> SearchContacts(db::Connection& company, const QString& text) {
    std::vector<ContactHit> hits;
    // An empty text would be contained in every name and return the whole address book.
    if (text.isEmpty()) return hits;
    const db::Dialect& d = company.dialect();
    const QStringList tables = company.tableNames();
    QStringList blocks;
    int block = 0;
    for (const PartyTable& party : kParties) {
        // Counted before the tables are tested, so a number stays tied to its table: without
        // TbFornitori, Anagrafiche is still block 3.
        ++block;
        const QString table = QString::fromLatin1(party.table);
        if (!tables.contains(table, Qt::CaseInsensitive)) continue;
        const std::vector<db::LiveColumn> live = company.columns(table);
        const QString nameColumn = QString::fromLatin1(party.columns[1]);
        // Without a name column there is nothing to search or sort by, so the table is left out.
        if (!hasColumn(live, nameColumn)) continue;
        QStringList select{QString::number(block) + QStringLiteral(" AS Blocco")};
        select << (*party.type ? d.textLiteral(QString::fromLatin1(party.type)) + QStringLiteral(" AS TipoAnag")
                               : QStringLiteral("TipoAnag"));
        // Each SELECT of a UNION must have the same number of columns, so a missing column is
        // replaced by an empty literal and never dropped.
        for (int i = 0; i < 9; ++i) {
            const QString column = QString::fromLatin1(party.columns[i]);
            // A column the table lacks shows as empty.
            select << (hasColumn(live, column) ? column : d.textLiteral(QString())) + QStringLiteral(" AS ") +
                          QString::fromLatin1(kAliases[i]);
        }
        blocks << QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                      .arg(select.join(QStringLiteral(", ")), table, d.like(nameColumn, text, db::LikeMatch::Contains));
    }
    if (blocks.isEmpty()) return hits;
    // The sort applies to the whole union, which is why it names the aliases and not the tables'
    // own columns.
    const QString sql = blocks.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY Blocco, RagSoc, CodAnag");
    company.forEachRow(sql, {}, [&hits](const db::RowView& row) {
        ContactHit h;
        h.TipoAnag = row.value(1).toText();
        QString* fields[9] = {&h.CodAnag, &h.RagSoc, &h.Loc, &h.Tel1, &h.Tel2, &h.cellulare, &h.Fax, &h.email, &h.ind};
        // Result columns 0 and 1 are Blocco and TipoAnag, so field i is at 2 + i: cellulare, i =
        // 5, is read from column 7.
        for (int i = 0; i < 9; ++i) *fields[i] = row.value(2 + i).toText();
        hits.push_back(std::move(h));
        return true;
    });
    return hits;
}

// Type "c" with code "00012" gives "archivi\clienti\00012".
QString ContactHitCommand(const ContactHit& hit) {
    const QString type = hit.TipoAnag.toUpper();
    QString prefix;
    if (type == QLatin1String("C")) prefix = QStringLiteral("archivi\\clienti\\");
    else if (type == QLatin1String("F")) prefix = QStringLiteral("archivi\\fornitori\\");
    else if (type == QLatin1String("A")) prefix = QStringLiteral("archivi\\anag_a\\");
    else if (type == QLatin1String("X")) prefix = QStringLiteral("archivi\\anag_x\\");
    else if (type == QLatin1String("O")) prefix = QStringLiteral("archivi\\anag_o\\");
    return prefix.isEmpty() ? QString() : prefix + hit.CodAnag;
}

}  // namespace velmarp
