/*
 * Fills the work table behind the printed document lists, with rows marked by the caller's idpc.
 * FillDocList clears the earlier rows of that idpc, runs the select that selectOf builds for the
 * list type, and writes one numbered line per result row with amounts, their formatted texts and
 * running totals. DocListTypeOf gives the template and title for the same type number, and
 * DocListDataSelection the text that describes the selection.
 */
#include "prints/DocListFill.h"

#include <array>

#include "core/Value.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "db/TableInserter.h"
#include "db/TypedValue.h"
#include "db/WorkTables.h"
#include "text/ValueFormat.h"

namespace velmarp::reports {

namespace {

const QString kTable = QStringLiteral("zTEMP_StampaDoc");

// The header columns every list copies, as the select names them.
const char* const kHeaderColumns[] = {"Esercizio", "Numero", "TipoDoc", "DesTipo", "SerieDoc", "NumDoc",
                                      "DataDoc", "TipoMov", "Stato", "Causale", "Deposito", "Contropartita",
                                      "RagSoc", "Riferimento", "CodZona", "CodAgente"};
// Read by name from the select and also used as work table columns, so each name must match a
// column or alias in the type 2 select. The aliases StatoRiga and DesTipo keep the row's Stato and
// the type's Descrizione apart from the columns of the same name.
const char* const kRowColumns[] = {"NumRiga", "StatoRiga", "Articolo", "Descrizione", "UM", "Quantita",
                                   "c_Prz", "CodIVA", "c_TotImp", "c_TotIva", "c_TotRiga", "CodRit",
                                   "AliqRit", "Qte", "Qtp", "DataCons", "Evasa", "DataEvasione"};
// The six amounts with their formatted and running columns.
const std::array<const char*, 6> kAmounts = {"Imponibile", "Imposta", "Totale", "TotImpRit", "TotRit", "Contributo"};

QString headerSelect(const db::Dialect& d) {
    return QStringLiteral(
               "h.Esercizio, h.Numero, h.TipoDoc, t.Descrizione AS DesTipo, h.SerieDoc, h.NumDoc, h.DataDoc, "
               "h.TipoMov, h.Stato, h.Causale, h.Deposito, h.Contropartita, a.%1 AS RagSoc, h.Riferimento, "
               "h.CodZona, h.CodAgente, h.c_Imponibile, h.c_Imposta, h.c_Totale, h.c_TotImpRit, h.c_TotRit")
        .arg(d.identifier(QStringLiteral("ragione sociale")));
}

// Types 2 to 5 change the basic select, and other numbers use it as it is. The order matters
// beyond the look of the list, since line numbers and running totals follow it.
QString selectOf(int listType, const DocSelection& s, const db::Dialect& d) {
    QString columns = headerSelect(d);
    QString from = DocSelectionFrom();
    QString order = DocSelectionOrder(s, d);
    switch (listType) {
    case 2:
        columns += QStringLiteral(
            ", r.NumRiga, r.Stato AS StatoRiga, r.Articolo, r.Descrizione, r.UM, r.Quantita, r.c_Prz, r.CodIVA, "
            "r.c_TotImp, r.c_TotIva, r.c_TotRiga, r.CodRit, r.AliqRit, r.Qte, r.Qtp, r.DataCons, r.Evasa, "
            "r.DataEvasione");
        // A document without (matching) rows still gives its one line.
        from += QStringLiteral(" LEFT JOIN (MovimentiMagazzino r LEFT JOIN Articoli ar ON ar.CodArt = r.Articolo) "
                               "ON r.Esercizio = h.Esercizio AND r.Numero = h.Numero AND ") +
                DocRowCondition(s, d, true);
        order += QStringLiteral(", r.NumRiga");
        break;
    case 3:
        // The Contropartita comes first so that the documents of one customer stand together.
        order = QStringLiteral("h.Contropartita, h.Esercizio, h.SerieDoc, h.NumDoc, h.Numero");
        break;
    case 4:
    case 5:
        columns += QStringLiteral(", dc.TotContributo AS c_Contributo");
        // A left join keeps documents that have no contribution; their c_Contributo is then Null,
        // which FillDocList shows as an empty text.
        from += QStringLiteral(" LEFT JOIN Doc_Contributi dc ON dc.Esercizio = h.Esercizio AND dc.Numero = h.Numero");
        break;
    default: break;
    }
    // The four parts go in with one arg call, which replaces all markers in a single pass; with
    // chained calls, a "%1" inside a condition would be taken for a marker.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
        .arg(columns, from, DocSelectionCondition(s, d), order);
}

}  // namespace

// A number outside 1 to 5 gives nullopt. FillDocList does not make this check itself and would
// fill such a list like type 1.
std::optional<DocListType> DocListTypeOf(int listType) {
    switch (listType) {
    case 1: return DocListType{QStringLiteral("documenti.elenco.rpt"), QStringLiteral("Elenco documenti")};
    case 2: return DocListType{QStringLiteral("documenti.dettaglio.rpt"), QStringLiteral("Dettaglio documenti")};
    case 3:
        return DocListType{QStringLiteral("documenti.segnala.rpt"), QStringLiteral("Segnalazione documenti a cliente")};
    case 4: return DocListType{QStringLiteral("documenti.elenco.prof.rpt"), QStringLiteral("Elenco documenti")};
    case 5:
        return DocListType{QStringLiteral("documenti.elenco.cli.rpt"), QStringLiteral("Elenco documenti per cliente")};
    default: return std::nullopt;
    }
}

int FillDocList(db::Connection& c, const QString& idpc, int listType, const DocSelection& s,
                const QString& currencyFormat) {
    const db::Dialect& d = c.dialect();
    db::ClearWorkRows(c, kTable, idpc);
    db::Recordset source = c.query(selectOf(listType, s, d));
    // The values of each line are pushed in exactly this order, so a change here needs the same
    // change in the loop below. There are 2 + 16 + 24 = 42 columns, and 60 with the 18 row columns
    // of type 2.
    QStringList columns{QStringLiteral("IDPC"), QStringLiteral("ID")};
    for (const char* name : kHeaderColumns) columns << QString::fromLatin1(name);
    if (listType == 2)
        for (const char* name : kRowColumns) columns << QString::fromLatin1(name);
    for (const char* amount : kAmounts) {
        const QString a = QString::fromLatin1(amount);
        // Each amount takes four columns: for Totale they are c_Totale, fmtTotale, c_Totale2 and
        // fmtTotale2, the last two for the running total.
        columns << QStringLiteral("c_") + a << QStringLiteral("fmt") + a << QStringLiteral("c_") + a + QLatin1Char('2')
                << QStringLiteral("fmt") + a + QLatin1Char('2');
    }
    db::TableInserter lines(c, kTable, columns);
    std::array<Money, 6> running{};
    int line = 0;
    for (source.moveFirst(); !source.eof(); source.moveNext()) {
        const db::Recordset& r = source;
        std::vector<Value> values{Value(idpc), Value(++line)};
        for (const char* name : kHeaderColumns) values.push_back(r.value(QString::fromLatin1(name)));
        if (listType == 2)
            for (const char* name : kRowColumns) values.push_back(r.value(QString::fromLatin1(name)));
        for (size_t i = 0; i < kAmounts.size(); ++i) {
            const QString column = QStringLiteral("c_") + QString::fromLatin1(kAmounts[i]);
            // A missing amount (no contribution) counts as 0 and shows as an empty text.
            const Value stored = r.hasField(column) ? r.value(column) : Value::null();
            const bool missing = stored.isNull() || stored.isEmpty();
            const Money amount = db::MoneyOf(stored);
            // Two lines with 100 and 50 give running totals of 100 and 150; a missing amount
            // repeats the total of the line before.
            running[i] = running[i] + amount;
            values.push_back(Value(amount));
            values.push_back(Value(missing ? QString() : FormatAsText(Value(amount), currencyFormat)));
            values.push_back(Value(running[i]));
            values.push_back(Value(FormatAsText(Value(running[i]), currencyFormat)));
        }
        lines.add(values);
    }
    lines.flush();
    // The last line number is also the count of lines written, so 0 means that the selection found
    // nothing and the earlier rows are gone.
    return line;
}

QString DocListDataSelection(const QString& typeDescription, const DocSelection& s) {
    const QString day = QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("Tipo documenti: ") + typeDescription + QStringLiteral("  -  Dal ") + s.from.toString(day) +
           QStringLiteral(" al ") + s.to.toString(day) + DocSelectionDescription(s);
}

}  // namespace velmarp::reports
