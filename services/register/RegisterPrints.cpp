/*
 * Fills the work tables behind the register's printouts. Each fill runs inside db::RunOperation,
 * whose result is its answer, and starts with prepare, so rows of an earlier print are gone before
 * new ones are written. The services sheet is read from Servizi with its own query, the
 * collections sheet takes its rows from ReadAccountRows so that it follows the same filtering as
 * the grid, and the instalments are copied within the database. Both sheets number their rows from
 * 1 in reading order.
 */
#include "register/RegisterPrints.h"

#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/TypedValue.h"
#include "register/PeriodFilter.h"
#include "db/WorkTables.h"
#include "db/schema/DatabaseCreation.h"

namespace velmarp::services {

namespace {

const QString kTitle = QStringLiteral("Stampa servizi");

QString timeText(const QDateTime& t) { return t.isValid() ? t.time().toString(QStringLiteral("hh:mm")) : QString(); }

// The table must exist before it can be cleared. Called inside the operation, so that clearing and
// refilling belong together.
void prepare(db::Connection& c, const QString& table, const QString& idpc) {
    db::EnsureWorkTable(c, table);
    db::ClearWorkRows(c, table, idpc);
}

}  // namespace

bool FillServicesSheet(const documents::DocumentContext& context, const ServiceListFilter& filter) {
    db::Connection& c = context.connection;
    return db::RunOperation(c, kTitle, [&] {
        prepare(c, kServicesSheetTable, context.workstation);
        const auto party = LoadPartyDetails(c, filter.party);
        // An unknown party ends the fill normally, after the clearing: the sheet is empty, and
        // this alone does not count as a failure.
        if (!party) return;
        // GruppiMerceologici is joined twice, as g for the description of the group and as l for
        // that of the line. All joins are LEFT, so a service whose code is not in the catalogue is
        // still printed.
        QString sql = QStringLiteral(
            "SELECT s.Data, s.HRInizio, s.HRFine, s.CodArt, s.Des, s.Riferimento, s.UM, s.Qta, s.Prz, s.CodIVA, "
            "s.Aliquota, s.Stato, s.TipoZaru, s.Sospeso, s.Note, a.grMerc1, a.grMerc2, g.DesGruppo, l.DesLinea "
            "FROM ((Servizi s LEFT JOIN Articoli a ON a.CodArt = s.CodArt) "
            "LEFT JOIN GruppiMerceologici g ON g.Gruppo = a.grMerc1 AND g.Linea = '') "
            "LEFT JOIN GruppiMerceologici l ON l.Gruppo = a.grMerc1 AND l.Linea = a.grMerc2 AND a.grMerc2 <> '' "
            "WHERE s.Tipo = ? AND s.Codice = ? AND s.Sospeso = ?");
        std::vector<Value> params{Value(filter.party.type), Value(filter.party.code), Value(false)};
        AppendPeriod(sql, params, QStringLiteral("s.Data"), filter.from, filter.to);
        if (filter.excludeBilled) sql += QStringLiteral(" AND s.Stato < 10");
        sql += QStringLiteral(" ORDER BY s.Data, s.ID");
        // Collected first, so the reading is over before the inserts start on the same connection.
        std::vector<std::vector<Value>> rows;
        c.forEachRow(sql, params, [&](const db::RowView& r) {
            const QString des = db::TextOf(r.value(4));
            const QString note = db::TextOf(r.value(14));
            // The order is that of the INSERT's column list below, not of the SELECT: each code is
            // followed by its description, hence 15, 17, 16, 18. The size is taken before the row
            // is added, so the first row gets ID 1.
            rows.push_back({Value(context.workstation), Value(qint64(rows.size() + 1)), Value(filter.party.type),
                            Value(filter.party.code), Value(party->name.left(60)), Value(party->address.left(120)),
                            r.value(0), Value(timeText(db::DateTimeOf(r.value(1)))),
                            Value(timeText(db::DateTimeOf(r.value(2)))), r.value(3), Value(des.left(255)), r.value(5),
                            Value(db::TextOf(r.value(15))), Value(db::TextOf(r.value(17)).left(60)),
                            Value(db::TextOf(r.value(16))), Value(db::TextOf(r.value(18)).left(60)), r.value(6),
                            r.value(7), r.value(8), r.value(9), r.value(10), r.value(11), r.value(12), r.value(13),
                            Value((des + QStringLiteral(" - ") + note).left(255)), Value(note.left(255))});
            return true;
        });
        const QString insert = QStringLiteral(
            "INSERT INTO zTEMP_StampaServizi (IDPC, ID, Tipo, Codice, RagSoc, Ind, Data, HrInizio, HrFine, CodArt, Des, "
            "Riferimento, grMerc1, grMerc1Des, grMerc2, grMerc2Des, UM, Qta, Prz, CodIva, Aliquota, Stato, TipoZaru, "
            "Sospeso, DescNote, Note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const auto& row : rows) c.execute(insert, row);
    });
}

bool FillCollectionsSheet(const documents::DocumentContext& context, const AccountFilter& filter) {
    db::Connection& c = context.connection;
    return db::RunOperation(c, kTitle, [&] {
        prepare(c, kCollectionsSheetTable, context.workstation);
        struct Line {
            QString kind;
            QDateTime data;
            QString des, riferimento;
            Money dare, avere;
        };
        std::vector<Line> lines;
        std::vector<AccountLine> rows;
        const OpeningBalance opening = ReadAccountRows(c, filter, rows);
        // A non-zero opening implies a valid first day, since ReadAccountRows counts rows as
        // opening only then; the day before it can therefore be computed here.
        if (!opening.dare.isZero() || !opening.avere.isZero())
            lines.push_back({QStringLiteral("SALDO"), QDateTime(filter.from.addDays(-1), QTime(0, 0)), {}, {},
                             opening.dare, opening.avere});
        // A note, where there is one, is printed in place of the description.
        for (const AccountLine& a : rows)
            lines.push_back({a.row.tipoInfo, a.data, a.note.isEmpty() ? a.descrizione : a.note, a.riferimento,
                             a.row.dare, a.row.avere});
        const QString insert = QStringLiteral(
            "INSERT INTO zTEMP_StampaIncassi (IDPC, ID, Tipo, Codice, TipoInfo, Data, Des, Dare, Avere, Residuo, "
            "Riferimento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Money balance;
        long long id = 0;
        for (const Line& l : lines) {
            // Residuo receives this running sum and not the view's own residual: an opening Dare
            // of 100, a collection of 40 and a document of 50 give 100, 60 and 110.
            balance += l.dare - l.avere;
            c.execute(insert, {Value(context.workstation), Value(++id), Value(filter.party.type),
                               Value(filter.party.code), Value(l.kind), Value(l.data), Value(l.des.left(255)),
                               Value(l.dare), Value(l.avere), Value(balance), Value(l.riferimento.left(50))});
        }
    });
}

bool FillInstallmentSelection(const documents::DocumentContext& context, const std::vector<long long>& documentIds,
                              const QString& table) {
    db::Connection& c = context.connection;
    return db::RunOperation(c, kTitle, [&] {
        prepare(c, table, context.workstation);
        // The first mark is the workstation, selected as a constant into each row; the second is
        // the header's IDRec. Instalments are tied to their header by Esercizio and Numero, hence
        // the join. A document with three instalments, one of them paid, adds two rows.
        const QString insert =
            QStringLiteral("INSERT INTO %1 (IDPC, IDRata) SELECT ?, r.IDRec FROM ScadRighe r INNER JOIN Scadenze s "
                           "ON s.Esercizio = r.Esercizio AND s.Numero = r.Numero "
                           "WHERE s.IDRec = ? AND COALESCE(r.c_Pagato, 0) = 0 ORDER BY r.NRata, r.IDRec")
                .arg(table);
        // One statement per document keeps the order of the list. An empty list leaves the
        // workstation with no selection, because the old one is already cleared.
        for (long long id : documentIds) c.execute(insert, {Value(context.workstation), Value(id)});
    });
}

}  // namespace velmarp::services
