/*
 * Keeps a record of what a document took from the rows of its source documents, and undoes it.
 * RecordSourceTaking stores each taking in MovMagExt under the document's IDRec, and
 * ReadSourceTakings rebuilds them in order. GiveBackSourceTakings locks each source header,
 * subtracts the takings from the source rows, reverses their stock movements, and only then
 * derives the header states from the rows. It writes step by step and undoes nothing itself, so it
 * belongs inside a caller's transaction. ReferringDocument separately names a document that refers
 * to a given one.
 */
#include "records/SourceTakings.h"

#include <algorithm>
#include <set>

#include "core/Clock.h"
#include "db/Connection.h"
#include "db/RowView.h"
#include "db/TypedValue.h"
#include "records/BilledNotes.h"
#include "records/BilledRows.h"
#include "records/DocumentStates.h"
#include "stock/StockLedger.h"

namespace velmarp::documents {

namespace {

// Marks these records among the others of MovMagExt. Writing and reading share it, so with another
// value the takings already stored would no longer be found.
const QString kKind = QStringLiteral("EVASIONE");
// Joins the stock fields in one text column; the order in which RecordSourceTaking joins them is
// the order in which ReadSourceTakings picks them out.
const QChar kSeparator = QLatin1Char('\t');

QString decimalText(Decimal8 d) { return QString::fromStdString(d.toString()); }
// Empty or unreadable text counts as zero rather than failing the whole read.
Decimal8 decimalOf(const QString& text) { return Decimal8::parse(text.toStdString()).value_or(Decimal8()); }
QString dateText(const QDateTime& d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); }
// An invalid date is stored as NULL, and dateText likewise writes it as empty text.
Value dateValue(const QDateTime& d) { return d.isValid() ? Value(d) : Value::null(); }

using SourceKey = std::pair<int, long long>;

// Guards the subtractions of giveBackRow: a source row edited since the taking may hold less than
// is given back, and must not end up with a negative quantity or amount.
Decimal8 notBelowZero(Decimal8 d) { return d.isNegative() ? Decimal8() : d; }
Money notBelowZero(Money m) { return m.isNegative() ? Money() : m; }

// What a document from before the takings were recorded took: its rows'
// quantities and converted taxables, by the source row they refer to.
std::vector<SourceTaking> takingsOfRows(db::Connection& c, int esercizio, long long numero) {
    // Only the source key, quantity and amount can be recovered from the rows. The pending
    // quantity, the dates and the stock movement keep their defaults.
    std::vector<SourceTaking> takings;
    c.forEachRow(QStringLiteral("SELECT RifEsercizio, RifNumero, RifNumRiga, Quantita, c_TotImp FROM MovimentiMagazzino "
                                "WHERE Esercizio = ? AND Numero = ? AND RifEsercizio <> 0 AND RifNumero <> 0 "
                                "ORDER BY NumRiga"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& r) {
                     SourceTaking t;
                     t.esercizio = int(db::IntegerOf(r.value(0)));
                     t.numero = db::IntegerOf(r.value(1));
                     t.numRiga = db::IntegerOf(r.value(2));
                     t.quantity = db::DecimalOf(r.value(3));
                     t.amount = db::MoneyOf(r.value(4));
                     takings.push_back(t);
                     return true;
                 });
    return takings;
}

// Takes a source row's share back; a row that no longer exists or was cancelled is left alone.
void giveBackRow(const DocumentContext& context, const SourceTaking& t) {
    db::Connection& c = context.connection;
    // The row is locked as it is read, because the new values are computed here from the old ones;
    // a change made in between by another workstation would otherwise be overwritten.
    db::Recordset row = c.query(QStringLiteral("SELECT Stato, Qte, Qtp, ImpEvaso, DataEvasione FROM MovimentiMagazzino "
                                               "WHERE Esercizio = ? AND Numero = ? AND NumRiga = ?") +
                                    c.dialect().forUpdate(),
                                {Value(t.esercizio), Value(t.numero), Value(t.numRiga)});
    if (row.isEmpty()) return;
    const int state = int(row.integer(QStringLiteral("Stato")));
    if (state == RowStateCancelled) return;
    // Example: a row with Qte 10 and ImpEvaso 100, from which this document took 4 and 40, keeps 6
    // and 60 and stays partly processed. Giving back 10 and 100 would reopen it.
    const Decimal8 qte = notBelowZero(row.decimal(QStringLiteral("Qte")) - t.quantity);
    const Decimal8 qtp = notBelowZero(row.decimal(QStringLiteral("Qtp")) - t.pending);
    const Money amount = notBelowZero(row.money(QStringLiteral("ImpEvaso")) - t.amount);
    // Both must be zero, since a row can be taken by amount without any quantity. The pending
    // quantity has no say in the state.
    const bool open = qte.isZero() && amount.isZero();
    Value date = row.value(QStringLiteral("DataEvasione"));
    if (open) {
        date = Value::null();
    } else if (db::DateTimeOf(date) == t.processedOn) {
        date = t.processedBefore.isValid() ? Value(t.processedBefore) : Value::null();
    }
    // The row ends either open or partly processed, never done, and Evasa is cleared in both
    // cases.
    c.execute(QStringLiteral("UPDATE MovimentiMagazzino SET Stato = ?, Evasa = ?, Qte = ?, Qtp = ?, ImpEvaso = ?, "
                             "DataEvasione = ?, %1 = ?, Time = ?, Mode = ? "
                             "WHERE Esercizio = ? AND Numero = ? AND NumRiga = ?")
                  .arg(c.dialect().identifier(QStringLiteral("User"))),
              {Value(open ? RowStateOpen : RowStatePartial), Value(false), Value(qte), Value(qtp), Value(amount),
               date, Value(context.userName.left(20)), Value(Now()), Value(1), Value(t.esercizio),
               Value(t.numero), Value(t.numRiga)});
}

// The header's state from its rows: 0 when none is taken, 10 when none is left open, else 7.
void headerFromRows(const DocumentContext& context, const SourceKey& source) {
    db::Connection& c = context.connection;
    // `taken` and `open` are gathered over all the rows, since either alone cannot tell a partly
    // processed document from an untouched or a finished one.
    bool taken = false, open = false;
    c.forEachRow(QStringLiteral("SELECT COALESCE(Stato, 0), Quantita, TotImp FROM MovimentiMagazzino "
                                "WHERE Esercizio = ? AND Numero = ?"),
                 {Value(source.first), Value(source.second)}, [&](const db::RowView& r) {
                     const int state = int(db::IntegerOf(r.value(0)));
                     taken = taken || state == RowStatePartial || state == RowStateDone;
                     // A row with neither quantity nor amount, such as a line of plain text, has
                     // nothing to process and does not hold the document open. Cancelled rows (99)
                     // count neither as taken nor as open, so rows in states 10 and 99 together
                     // give a completed header.
                     open = open || (state < RowStateDone &&
                                     (!db::DecimalOf(r.value(1)).isZero() || !db::MoneyOf(r.value(2)).isZero()));
                     return true;
                 });
    const int state = !taken ? DocStateNew : open ? DocStatePartial : DocStateCompleted;
    c.execute(QStringLiteral("UPDATE MovMagTestata SET Stato = ?, %1 = ?, Time = ?, Mode = ? "
                             "WHERE Esercizio = ? AND Numero = ?")
                  .arg(c.dialect().identifier(QStringLiteral("User"))),
              {Value(state), Value(context.userName.left(20)), Value(Now()), Value(1), Value(source.first),
               Value(source.second)});
}

}  // namespace

// `code` numbers the takings of one document and sets the order in which they are read back.
// Without a Causale there is no stock movement, and its text stays empty.
void RecordSourceTaking(const DocumentContext& context, long long idRec, int code, const SourceTaking& t) {
    db::Connection& c = context.connection;
    const MovimentoMagazzino& m = t.stock;
    const QString stock = m.Causale.isEmpty() ? QString()
                                              : QStringList{m.Articolo, m.Deposito, m.UM, decimalText(m.Quantita),
                                                            decimalText(m.c_Prz), dateText(m.DataDoc)}
                                                    .join(kSeparator);
    // The values follow the column order: Sng1 and Sng2 hold the taken and pending quantities,
    // dbl1 the taking's amount, Dbl2 the stock movement's total. The source key goes into str50a
    // as one text, for example "2024;15;3" for row 3 of document 15 of 2024.
    c.executeDeferred(QStringLiteral("INSERT INTO MovMagExt (IDRec, Tipo, Codice, Sng1, Sng2, dbl1, Dbl2, str10, "
                                     "str50a, str255a, dt1, dt2, %1, Time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                     "?, ?)")
                          .arg(c.dialect().identifier(QStringLiteral("User"))),
                      {Value(idRec), Value(kKind), Value(QString::number(code)), Value(t.quantity), Value(t.pending),
                       Value(t.amount), Value(m.c_TotImp), Value(m.Causale),
                       Value(QStringLiteral("%1;%2;%3").arg(t.esercizio).arg(t.numero).arg(t.numRiga)), Value(stock),
                       dateValue(t.processedOn), dateValue(t.processedBefore), Value(context.userName.left(20)),
                       Value(Now())});
}

// The inverse of RecordSourceTaking; a document with no recorded takings gives an empty list.
std::vector<SourceTaking> ReadSourceTakings(db::Connection& c, long long idRec) {
    std::vector<std::pair<long long, SourceTaking>> numbered;
    c.forEachRow(QStringLiteral("SELECT Codice, Sng1, Sng2, dbl1, Dbl2, str10, str50a, str255a, dt1, dt2 FROM MovMagExt "
                                "WHERE IDRec = ? AND Tipo = ?"),
                 {Value(idRec), Value(kKind)}, [&](const db::RowView& r) {
                     SourceTaking t;
                     // QStringList::value answers an empty string past the end, so a key with
                     // missing parts yields zeros instead of an out-of-range access.
                     const QStringList key = db::TextOf(r.value(6)).split(QLatin1Char(';'));
                     t.esercizio = key.value(0).toInt();
                     t.numero = key.value(1).toLongLong();
                     t.numRiga = key.value(2).toLongLong();
                     t.quantity = db::DecimalOf(r.value(1));
                     t.pending = db::DecimalOf(r.value(2));
                     t.amount = db::MoneyOf(r.value(3));
                     t.processedOn = db::DateTimeOf(r.value(8));
                     t.processedBefore = db::DateTimeOf(r.value(9));
                     t.stock.Causale = db::TextOf(r.value(5));
                     // Causale tells whether a stock movement was recorded; without it the joined
                     // text is not split.
                     if (!t.stock.Causale.isEmpty()) {
                         const QStringList stock = db::TextOf(r.value(7)).split(kSeparator);
                         t.stock.Articolo = stock.value(0);
                         t.stock.Deposito = stock.value(1);
                         t.stock.UM = stock.value(2);
                         t.stock.Quantita = decimalOf(stock.value(3));
                         t.stock.c_Prz = decimalOf(stock.value(4));
                         t.stock.c_TotImp = db::MoneyOf(r.value(4));
                         t.stock.DataDoc = QDateTime::fromString(stock.value(5), Qt::ISODate);
                     }
                     numbered.emplace_back(db::TextOf(r.value(0)).toLongLong(), t);
                     return true;
                 });
    // Codice is stored as text, so the order is made here on its number: sorted as text, "10"
    // would come before "2".
    std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SourceTaking> takings;
    for (auto& [code, t] : numbered) takings.push_back(std::move(t));
    return takings;
}

// Answers 0 when everything was given back, or StockClosed when the stock update refuses a
// movement.
int GiveBackSourceTakings(const DocumentContext& context, int esercizio, long long numero, long long idRec) {
    db::Connection& c = context.connection;
    std::vector<SourceTaking> takings = ReadSourceTakings(c, idRec);
    // Documents without recorded takings fall back on what their own rows say they took.
    if (takings.empty()) takings = takingsOfRows(c, esercizio, numero);
    std::set<SourceKey> sources;
    for (const SourceTaking& t : takings) {
        // The insertion succeeds only the first time a source turns up, so each header is locked
        // once, before any of its rows is touched. The lock lasts as long as the caller's
        // transaction.
        if (sources.insert({t.esercizio, t.numero}).second)
            c.query(QStringLiteral("SELECT Stato FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?") +
                        c.dialect().forUpdate(),
                    {Value(t.esercizio), Value(t.numero)});
        giveBackRow(context, t);
        if (t.stock.Causale.isEmpty()) continue;
        // The reversing movement is the recorded one with quantity, price and total negated: 5
        // pieces for a total of 50 go back as -5 and -50. Article, warehouse, unit and date stay
        // as recorded.
        MovimentoMagazzino back = t.stock;
        back.Quantita = -back.Quantita;
        back.c_Prz = -back.c_Prz;
        back.c_TotImp = -back.c_TotImp;
        // Returning here leaves the rows given back so far already written and the headers not yet
        // updated, so the caller must roll back on this answer.
        if (const int result = AggiornamentoSaldiMagazzino(context, back); result == StockClosed) return result;
    }
    // A second pass, because a header's state depends on all its rows and several takings may
    // touch the same source.
    for (const SourceKey& source : sources) {
        headerFromRows(context, source);
        // What a fee note's rows have been billed no longer counts this document.
        if (IsFeeNote(c, source.first, source.second)) RecordBilledOfRows(c, source.first, source.second, std::pair(esercizio, numero));
    }
    // A credit note gives back what it credited of the fee notes its invoices bill.
    FollowNotesCreditedBy(context, esercizio, numero, true);
    // Headers linked to this document lose the link, so none is left pointing at it.
    c.execute(QStringLiteral("UPDATE MovMagTestata SET Link_TipoDoc = NULL, Link_Esercizio = NULL, Link_Numero = NULL "
                             "WHERE Link_Esercizio = ? AND Link_Numero = ?"),
              {Value(esercizio), Value(numero)});
    return 0;
}

// Answers an empty text when no other document refers to this one, which a caller can use as the
// test. Among several, the one with the highest year and number is named, and the document's
// references to itself are passed over.
QString ReferringDocument(db::Connection& c, int esercizio, long long numero) {
    const db::Recordset r = c.query(
        c.dialect().limit(QStringLiteral("SELECT h.TipoDoc, h.SerieDoc, h.NumDoc, h.DataDoc FROM MovimentiMagazzino m "
                                         "JOIN MovMagTestata h ON h.Esercizio = m.Esercizio AND h.Numero = m.Numero "
                                         "WHERE m.RifEsercizio = ? AND m.RifNumero = ? "
                                         "AND NOT (m.Esercizio = ? AND m.Numero = ?) "
                                         "ORDER BY h.Esercizio DESC, h.Numero DESC"),
                          1),
        {Value(esercizio), Value(numero), Value(esercizio), Value(numero)});
    if (r.isEmpty()) return {};
    // Series and number are joined without a separator: type "FT", series "A" and number 15 give
    // "FT N° A15 del 31/01/2024".
    return QStringLiteral("%1 N° %2%3 del %4")
        .arg(r.text(QStringLiteral("TipoDoc")), r.text(QStringLiteral("SerieDoc")))
        .arg(r.integer(QStringLiteral("NumDoc")))
        .arg(r.dateTime(QStringLiteral("DataDoc")).date().toString(QStringLiteral("dd/MM/yyyy")));
}

}  // namespace velmarp::documents
