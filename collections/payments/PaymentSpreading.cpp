/*
 * Spreads one company-currency amount over a document's open instalments, settling them in order
 * and splitting the one it covers only in part. The list is read once at the start; a split
 * changes the rows in the database and hands back a record for the new row, with which the loop
 * can go on. All writes belong to one transaction, committed after the loop, and the final
 * remainder and collected amount are set only after that.
 */
#include "payments/PaymentSpreading.h"

#include "calc/AmountMath.h"
#include "calc/Currencies.h"
#include "calc/NothingOwed.h"
#include "core/Clock.h"
#include "db/Connection.h"
#include "duedates/DueDateRecords.h"
#include "duedates/InstalmentSchedule.h"
#include "payments/DocumentInstalments.h"

namespace velmarp::collections {

namespace {

// The share of an instalment's own-currency amount that `companyPart` pays.
Money InInstalmentCurrency(const documents::DocumentContext& context, const DocumentInstalment& r, Money companyPart) {
    // A rate of zero or one means that the company amount is the instalment's own amount.
    // Otherwise it is divided by the rate: 55.00 at 1.1 gives 50.00.
    if (r.cambio.isZero() || r.cambio == Decimal8::fromInt(1)) return companyPart;
    const int decimals = documents::ReadCurrencyFormat(context, r.codVal).decimals;
    return RoundToDecimals(divide<4>(companyPart, r.cambio, Rounding::HalfUp), decimals);
}

// Cuts the instalment to `kept` (its own currency and company currency) and
// inserts the rest after it, open and unpaid; answers the rest.
DocumentInstalment Split(const documents::DocumentContext& context, const DocumentInstalment& r, Money kept,
                         Money keptCompany) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    c.executeDeferred(QStringLiteral("UPDATE ScadRighe SET Importo = ?, c_Importo = ? WHERE IDRec = ?"),
                      {Value(kept), Value(keptCompany), Value(r.idRec)});
    const QStringList copied{"Esercizio", "Numero",      "NRata", "Tipo",         "DataScad", "CodVal",
                             "Cambio",    "Sollecito",   "DtSollecito", "Note", "BancaAppoggio"};
    db::Recordset source = c.query(
        QStringLiteral("SELECT %1 FROM ScadRighe WHERE IDRec = ?").arg(d.identifiers(copied)), {Value(r.idRec)});
    // The number is read from the database at this point because an earlier split in the same run
    // may have moved this instalment.
    const long long nRata = source.integer(QStringLiteral("NRata"));
    // Makes room for the rest: when instalment 2 of 3 is split, the old 3 becomes 4 and the rest
    // takes 3. This has to come before the insert, or the new row would be moved as well.
    c.executeDeferred(
        QStringLiteral("UPDATE ScadRighe SET NRata = NRata + 1 WHERE Esercizio = ? AND Numero = ? AND NRata > ?"),
        {Value(r.esercizio), Value(r.numero), Value(nRata)});
    QStringList columns = copied;
    std::vector<Value> values;
    for (int i = 0; i < copied.size(); ++i) values.push_back(source.value(i));
    // Index 2 is the place of NRata in `copied`; the two must change together.
    values[2] = Value(nRata + 1);
    DocumentInstalment rest = r;
    // The rest is found by subtraction in both currencies, so the two parts add up exactly to the
    // old amounts, whatever rounding went into `kept`.
    rest.importo = r.importo - kept;
    rest.companyImporto = r.companyImporto - keptCompany;
    rest.pagato = rest.companyPagato = Money();
    rest.settled = false;
    columns << "Importo"
            << "c_Importo"
            << "Pagato"
            << "c_Pagato"
            << "flg1"
            << "User"
            << "Time"
            << "Mode";
    values.insert(values.end(), {Value(rest.importo), Value(rest.companyImporto), Value(Money()), Value(Money()),
                                 Value(false), Value(context.userName.left(20)), Value(Now()), Value(2)});
    c.executeDeferred(QStringLiteral("INSERT INTO ScadRighe (%1) VALUES (%2)")
                          .arg(d.identifiers(columns), db::ParameterMarks(size_t(columns.size()))),
                      values);
    // The key of the new row is looked up by its number, so that the caller can pay or split the
    // rest in turn.
    rest.idRec = c.query(QStringLiteral("SELECT MAX(IDRec) AS IDRec FROM ScadRighe WHERE Esercizio = ? AND Numero = ? "
                                        "AND NRata = ?"),
                         {Value(r.esercizio), Value(r.numero), Value(nRata + 1)})
                     .integer(QStringLiteral("IDRec"));
    return rest;
}

}  // namespace

bool PaysOff(Money open, Money paid) { return documents::NothingOwed(open - paid); }

int RipartisciPagamento(const documents::DocumentContext& context, int esercizio, long long numRegMag, Money importo,
                        const QDate& dataPag, int flags, long long lng1, const QString& note, Money* remainder,
                        std::vector<long long>* settled, Money* collected) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    db::Transaction tx = c.transaction();
    const std::vector<DocumentInstalment> instalments = ReadDocumentInstalments(c, esercizio, numRegMag);
    // Set before the early return, so that a document with nothing open gives the whole amount
    // back.
    if (remainder) *remainder = importo;
    bool anyOpen = false;
    // A settled instalment counts as collected whole, another as far as it was paid.
    Money collectedBefore;
    for (const DocumentInstalment& r : instalments) {
        anyOpen = anyOpen || !r.open().isZero();
        collectedBefore += r.settled ? r.companyImporto : r.companyPagato;
    }
    if (collected) *collected = collectedBefore;
    if (!anyOpen) return PaymentNoOpenInstalments;

    Money left = importo;
    for (const DocumentInstalment& instalment : instalments) {
        if (left.isZero()) break;
        const Money open = instalment.open();
        // An instalment of the opposite sign is passed over: a payment of 50.00 leaves one of
        // -20.00 untouched, and whatever finds no place stays in the remainder.
        if (open.isZero() || open.isNegative() != left.isNegative()) continue;
        DocumentInstalment r = instalment;
        if (!r.companyPagato.isZero()) {
            // A part paid: the instalment keeps that part, settled with its
            // date and link, and the rest follows it as an open instalment.
            DocumentInstalment rest = Split(context, r, r.pagato, r.companyPagato);
            c.executeDeferred(QStringLiteral("UPDATE ScadRighe SET flg1 = ? WHERE IDRec = ?"),
                              {Value(true), Value(r.idRec)});
            // From here the payment goes to the rest. With 100.00 due and 40.00 paid before, the
            // old row is closed at 40.00 and the new one holds 60.00, which is the value `open`
            // already has.
            r = rest;
        }
        // Taken when the money covers the instalment: its full own-currency amount and all that is
        // open in company currency.
        Money paid = r.importo, paidCompany = open;
        if (left.abs() < open.abs()) {
            paidCompany = left;
            paid = InInstalmentCurrency(context, r, left);
            // In another currency the money may pay the whole instalment in
            // its own, or leave less than half a cent of its converted
            // amount: it is then settled whole, no rest of nothing left open.
            if (PaysOff(open, left)) paid = r.importo;
            // An open 110.00 at a rate of 1.1 is 100.00 in its own currency; with 55.00 left, the
            // row is cut to 50.00 and the other 50.00 becomes the next instalment. The cut row
            // keeps its IDRec, so the update below settles the right one.
            if (paid != r.importo) Split(context, r, paid, paidCompany);
        }
        QString sql = QStringLiteral(
                          "UPDATE ScadRighe SET Pagato = ?, c_Pagato = ?, DataPag = ?, flg1 = ?, Lng1 = ?, "
                          "%1 = ?, %2 = ?, Mode = 1")
                          .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time")));
        // The values follow the order of the question marks. Each optional column below adds its
        // text and its value together, and the IDRec for the WHERE must stay last.
        std::vector<Value> values{Value(paid), Value(paidCompany), Value(dataPag),
                                  Value(true), Value(lng1),        Value(context.userName.left(20)),
                                  Value(Now())};
        if (flags & PaymentFlagWriteOff) {
            sql += QStringLiteral(", Tipo = ?");
            values.emplace_back(PaymentTypeWriteOff);
        }
        if (!note.isEmpty()) {
            sql += QStringLiteral(", Note = ?");
            values.emplace_back(note);
        }
        values.emplace_back(r.idRec);
        c.executeDeferred(sql + QStringLiteral(" WHERE IDRec = ?"), values);
        if (settled) settled->push_back(r.idRec);
        // Only the money really used is taken off. Where PaysOff forgave a tiny shortfall, that is
        // all of `left`, which becomes zero and ends the loop.
        left -= paidCompany;
    }
    tx.commit();
    if (remainder) *remainder = left;
    // Whatever the splits, each instalment paid adds to the collected exactly what it took.
    if (collected) *collected = collectedBefore + (importo - left);
    return 0;
}

}  // namespace velmarp::collections
