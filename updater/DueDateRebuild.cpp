/*
 * Deletes a company's due dates and writes them anew from its documents. After the deletion,
 * RebuildDueDates passes each document of the category set in Ditta to rebuildDocument, which
 * takes a number from the 'SCAD' counter, writes the Scadenze header, turns the old collections
 * into instalments and hands these to insertInstalments. Instalments are worked out in company
 * currency and converted as they are written. RebuildDueDates itself asks nothing, so a caller
 * that has to respect the user's answer calls MayReplaceDueDates first.
 */
#include "DueDateRebuild.h"

#include "core/FixedDecimal.h"
#include "core/Prompt.h"
#include "db/Recordset.h"
#include "db/Transaction.h"

namespace velmarp::updater {

namespace {

using db::Connection;

// takeNumber and the clearing in RebuildDueDates must use the same counter name, or numbering
// would not restart.
const QString kCounter = QStringLiteral("SCAD");

// The 'SCAD' counter of the fiscal year holds the next number; a missing row
// (or one at 0) hands out 1.
int64_t takeNumber(Connection& c, int64_t year) {
    db::Recordset row = c.query(QStringLiteral("SELECT CTUltimoNumero FROM Contatori WHERE CTEsercizio = ? AND CTQuale = ?"),
                                {Value(year), Value(kCounter)});
    if (row.isEmpty()) {
        c.execute(QStringLiteral("INSERT INTO Contatori (CTEsercizio, CTQuale, CTUltimoNumero) VALUES (?, ?, 2)"),
                  {Value(year), Value(kCounter)});
        return 1;
    }
    // A stored 7 is handed out and 8 written back; a stored 0 is raised to 1 and 2 written back,
    // the same outcome as a missing row.
    const int64_t number = std::max<int64_t>(row.integer(QStringLiteral("CTUltimoNumero")), 1);
    c.execute(QStringLiteral("UPDATE Contatori SET CTUltimoNumero = ? WHERE CTEsercizio = ? AND CTQuale = ?"),
              {Value(number + 1), Value(year), Value(kCounter)});
    return number;
}

// Company-currency amounts in the document's currency, to its decimals.
class Currency {
public:
    // A zero rate cannot divide, so it counts as 1 and amounts change only by rounding. A currency
    // that TabValut does not list gets two decimals.
    Currency(Connection& c, const QString& code, Decimal8 rate) : rate_(rate.isZero() ? Decimal8::fromInt(1) : rate) {
        db::Recordset rs = c.query(QStringLiteral("SELECT Decimali FROM TabValut WHERE Codice_Valuta = ?"), {Value(code)});
        decimals_ = rs.isEmpty() ? 2 : int(rs.integer(QStringLiteral("Decimali")));
    }
    // The quotient is rounded to four decimals and then to the currency's own, half up both times:
    // 100 at a rate of 3 gives 33.3333, then 33.33 with two decimals or 33 with none.
    Money fromCompany(Money amount) const {
        return divide<4>(amount, rate_, Rounding::HalfUp).rounded(decimals_, Rounding::HalfUp);
    }

private:
    Decimal8 rate_;
    int decimals_ = 2;
};

// The caller chooses the year: the stored label takes it from the document's date, the status line
// from esczanno. Number 12 of series A dated 5 March 2019 ends in "2019-12A del 05/03/2019".
QString documentLabel(const QString& typeDescription, int64_t year, const db::Recordset& d) {
    return QStringLiteral("%1 %2-%3%4 del %5")
        .arg(typeDescription)
        .arg(year)
        .arg(d.integer(QStringLiteral("NumDoc")))
        .arg(d.text(QStringLiteral("SerieDoc")),
             d.dateTime(QStringLiteral("DataDoc")).date().toString(QStringLiteral("dd/MM/yyyy")));
}

// One ScadRighe row before it is written; `settled` decides whether the paid columns repeat the
// amount or hold zero.
struct Instalment {
    Money amount;  // company currency
    Value paidOn;
    bool settled = true;
    // The ID of the invoice linked to the collection; 0 on a settled instalment without one, null
    // on the open one.
    Value invoice = Value(0);
    Value note;
};

// Numbers the instalments from 1 in the order of the vector, so the caller decides the sequence.
// Each takes the document's date as its due date.
void insertInstalments(Connection& c, const db::Recordset& d, int64_t number, const Currency& currency,
                       const std::vector<Instalment>& instalments) {
    int n = 0;
    for (const Instalment& i : instalments) {
        const Money plain = currency.fromCompany(i.amount);
        c.execute(QStringLiteral("INSERT INTO ScadRighe (Esercizio, Numero, NRata, Tipo, DataScad, Importo, c_Importo, "
                                 "Pagato, c_Pagato, DataPag, CodVal, Cambio, flg1, Lng1, Note) "
                                 "VALUES (?, ?, ?, 'RD', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {d.value(QStringLiteral("Esercizio")), Value(number), Value(++n), d.value(QStringLiteral("DataDoc")),
                   Value(plain), Value(i.amount), Value(i.settled ? plain : Money()),
                   Value(i.settled ? i.amount : Money()), i.paidOn, d.value(QStringLiteral("CodVal")),
                   d.value(QStringLiteral("Cambio")), Value(i.settled), i.invoice, i.note});
    }
}

// Worked through: a total of 1220 with 200 withheld leaves 1020 to collect. Collections of 300 and
// 400 give two settled instalments and, unless the document is closed, an unsettled third of 320.
void rebuildDocument(Connection& c, const db::Recordset& d) {
    const int64_t year = d.integer(QStringLiteral("Esercizio"));
    const int64_t number = takeNumber(c, year);
    const Currency currency(c, d.text(QStringLiteral("CodVal")), d.decimal(QStringLiteral("Cambio")));
    const Money withholding = d.money(QStringLiteral("c_TotRit"));
    // The c_ columns subtract the withholding as it stands, the others need it in the document's
    // currency. It comes off the taxable amount and the total, while the tax is copied unchanged.
    const Money withholdingPlain = currency.fromCompany(withholding);
    const Money dare = d.money(QStringLiteral("c_Totale")) - withholding;
    const QDateTime date = d.dateTime(QStringLiteral("DataDoc"));
    // NumRegMag keeps the document's own number as the link back to MovMagTestata; Numero is the
    // one just taken from the counter.
    c.execute(QStringLiteral("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag, Tipo, CodAnag, CodPag, CodBanca, DataIni, "
                             "CodVal, Cambio, TotImp, TotIVA, TotScad, c_TotImp, c_TotIva, c_TotScad, SerieDoc, NumDoc, "
                             "DataDoc, Documento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {Value(year), Value(number), d.value(QStringLiteral("Numero")), d.value(QStringLiteral("TipoControparte")),
               d.value(QStringLiteral("Contropartita")), d.value(QStringLiteral("CodPag")),
               d.value(QStringLiteral("CodBanca")), d.value(QStringLiteral("DataDoc")), d.value(QStringLiteral("CodVal")),
               d.value(QStringLiteral("Cambio")), Value(d.money(QStringLiteral("Imponibile")) - withholdingPlain),
               d.value(QStringLiteral("Imposta")), Value(d.money(QStringLiteral("Totale")) - withholdingPlain),
               Value(d.money(QStringLiteral("c_Imponibile")) - withholding), d.value(QStringLiteral("c_Imposta")),
               Value(dare), d.value(QStringLiteral("SerieDoc")), d.value(QStringLiteral("NumDoc")),
               d.value(QStringLiteral("DataDoc")),
               Value(documentLabel(d.text(QStringLiteral("DesTipo")), date.date().year(), d))});

    // A closed document gets no open instalment, even when its collections add up to less than the
    // amount due.
    const bool closed = d.integer(QStringLiteral("Stato")) == 10;
    std::vector<Instalment> instalments;
    Money collected;
    // Fattura comes back null when no invoice matches, and the collection still counts. Sorting by
    // date and then ID keeps the numbering of same-day collections stable.
    db::Recordset old = c.query(
        QStringLiteral("SELECT p.Avere, p.Data, p.Descrizione, (SELECT t.ID FROM MovMagTestata t WHERE t.Esercizio = "
                       "p.RifEsercizio2 AND t.Numero = p.RifNumReg2) AS Fattura FROM ServiziPag p WHERE p.TipoInfo = "
                       "'INCASSO' AND p.RifEsercizio = ? AND p.RifNumReg = ? ORDER BY p.Data, p.ID"),
        {Value(year), d.value(QStringLiteral("Numero"))});
    for (old.moveFirst(); !old.eof(); old.moveNext()) {
        const Money paid = old.money(QStringLiteral("Avere"));
        collected += paid;
        const Value invoice = old.value(QStringLiteral("Fattura"));
        instalments.push_back({paid, old.value(QStringLiteral("Data")), true, invoice.isNull() ? Value(0) : invoice,
                               closed ? old.value(QStringLiteral("Descrizione")) : Value::null()});
    }
    // Closed without recorded collections counts as paid in full on the document's date.
    if (closed && instalments.empty()) instalments.push_back({dare, Value(date), true, Value(0), Value::null()});
    if (!closed) {
        // Collections that reach or exceed the amount due leave nothing open, so a document that
        // is not closed, has no collections and has nothing due ends up with a header and no
        // instalments.
        const Money remainder = (dare - collected).rounded(2, Rounding::HalfUp);
        if (remainder > Money()) instalments.push_back({remainder, Value::null(), false, Value::null(), Value::null()});
    }
    insertInstalments(c, d, number, currency, instalments);
}

}  // namespace

bool CompanyHasDueDates(Connection& c) {
    return !c.query(c.dialect().limit(QStringLiteral("SELECT Numero FROM Scadenze ORDER BY Esercizio, Numero"), 1)).isEmpty();
}

QString ReplaceDueDatesQuestion() {
    return QStringLiteral("Attenzione: l'archivio contiene già delle scadenze!\r\nEliminare le scadenze esistenti per "
                          "rigenerarle dall'attuale situazione incassi?");
}

// The question appears only when there is something to replace; an empty archive answers true
// without a prompt.
bool MayReplaceDueDates(Connection& company, const QString& title) {
    return !CompanyHasDueDates(company) || AskYesNo(ReplaceDueDatesQuestion(), title);
}

void RebuildDueDates(Connection& c, const std::function<void(const QString& status)>& status) {
    // Deletion and rebuild share this transaction, and an exception on the way leaves before the
    // commit at the end is reached.
    db::Transaction tx = c.transaction();
    c.execute(QStringLiteral("DELETE FROM ScadRighe"));
    c.execute(QStringLiteral("DELETE FROM Scadenze"));
    // With the counter rows of every year gone, takeNumber starts again from 1 in each fiscal year
    // instead of continuing after the deleted numbers.
    c.execute(QStringLiteral("DELETE FROM Contatori WHERE CTQuale = ?"), {Value(kCounter)});
    db::Recordset company = c.query(
        c.dialect().limit(QStringLiteral("SELECT TipoGestioneIncassi FROM Ditta ORDER BY DtCodice_Ditta"), 1));
    const QString category = company.isEmpty() ? QString() : company.text(QStringLiteral("TipoGestioneIncassi"));
    // The sort order decides the numbers: within a year the earliest document gets the lowest. The
    // inner joins drop a document whose type or fiscal year has no row.
    db::Recordset documents = c.query(
        QStringLiteral("SELECT h.Esercizio, h.Numero, h.TipoControparte, h.Contropartita, h.CodPag, h.CodBanca, h.CodVal, "
                       "h.Cambio, h.Stato, h.Imponibile, h.Imposta, h.Totale, h.c_Imponibile, h.c_Imposta, h.c_Totale, "
                       "h.c_TotRit, h.SerieDoc, h.NumDoc, h.DataDoc, t.Descrizione AS DesTipo, e.esczanno "
                       "FROM MovMagTestata h JOIN TipiDoc t ON t.Codice = h.TipoDoc "
                       "JOIN TbEsercizi e ON e.escznum = h.Esercizio WHERE t.Categoria = ? "
                       "ORDER BY h.Esercizio, h.DataDoc, h.SerieDoc, h.NumDoc, h.Numero"),
        {Value(category)});
    for (documents.moveFirst(); !documents.eof(); documents.moveNext()) {
        // The callback is empty by default, and calling an empty std::function throws.
        if (status)
            status(QStringLiteral("Generazione archivio scadenze in corso...\n(") +
                   documentLabel(documents.text(QStringLiteral("DesTipo")), documents.integer(QStringLiteral("esczanno")),
                                 documents) +
                   QLatin1Char(')'));
        rebuildDocument(c, documents);
    }
    // The flag goes to all four categories, whichever one was rebuilt above.
    c.execute(QStringLiteral("UPDATE TipiDoc SET FlgScadenze = ? WHERE Categoria IN ('PF', 'FA', 'PA', 'NC')"), {Value(true)});
    tx.commit();
}

}  // namespace velmarp::updater
