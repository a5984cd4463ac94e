/*
 * Recalculates stored documents at two levels: the amounts of a single row, and the header totals
 * summed from the rows. The row functions only compute and fill in fields, leaving the saving to
 * the caller. The header functions run as one operation: they read the header for update, read the
 * rows, pass both through SumDocument and write the result back. The two header functions pass
 * different rules, so they can reach different totals for the same rows. Company-currency figures
 * are converted from the finished document-currency ones.
 */
#include "calc/StoredDocumentCalc.h"

#include <QDate>

#include "calc/Currencies.h"
#include "calc/DocumentTotals.h"
#include "core/Clock.h"
#include "core/Withholding.h"
#include "db/Connection.h"
#include "lookups/WithholdingCodes.h"
#include "records/OperationResult.h"
#include "text/RoundValue.h"

namespace velmarp::documents {

namespace {

const QString kTotalsTitle = QStringLiteral("Ricalcolo totale documento");

struct StoredHeader {
    long long id = 0;
    QString codVal;
    Decimal8 cambio;
    QDateTime dataReg;
    bool vatInclusive = false;
};

// Reads the header with the dialect's for-update clause, so that it stays reserved while the
// totals are worked out and written in the same transaction. Without a header there is no value,
// and both callers then end without writing.
std::optional<StoredHeader> readHeader(db::Connection& c, int esercizio, long long numero) {
    db::Recordset h = c.query(QStringLiteral("SELECT ID, CodVal, Cambio, DataReg, flgIVAIncl FROM MovMagTestata "
                                             "WHERE Esercizio = ? AND Numero = ?%1")
                                  .arg(c.dialect().forUpdate()),
                              {Value(esercizio), Value(numero)});
    if (h.isEmpty()) return std::nullopt;
    return StoredHeader{h.integer(QStringLiteral("ID")), h.text(QStringLiteral("CodVal")),
                        h.decimal(QStringLiteral("Cambio")), h.dateTime(QStringLiteral("DataReg")),
                        h.boolean(QStringLiteral("flgIVAIncl"))};
}

// The rows by NumRiga with their amounts rounded to the currency's decimals.
std::vector<TotalsRow> readRows(db::Connection& c, int esercizio, long long numero, int decimals) {
    std::vector<TotalsRow> rows;
    // The order by NumRiga matters: SumDocument takes a code's rate and spelling from its last
    // row. The left join keeps rows whose withholding code is not in Tabelle; their dbl3 is null
    // and the share left out stays at its default.
    c.forEachRow(QStringLiteral("SELECT m.TotImp, m.TotRiga, m.CodIVA, m.Aliquota, m.CodRit, m.AliqRit, m.Quantita, "
                                "w.dbl3 FROM MovimentiMagazzino m LEFT JOIN Tabelle w ON w.Cat = 'RI' AND "
                                "w.Cod = m.CodRit WHERE m.Esercizio = ? AND m.Numero = ? ORDER BY m.NumRiga"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& r) {
                     TotalsRow row;
                     row.taxable = RoundAmount(r.value(0).toMoney(), decimals, AmountRounding::HalfUp);
                     row.gross = RoundAmount(r.value(1).toMoney(), decimals, AmountRounding::HalfUp);
                     row.vatCode = r.value(2).toText();
                     row.vatRate = r.value(3).toDecimal();
                     row.withholdingCode = r.value(4).toText();
                     // A rate left on a row without a withholding code is ignored.
                     row.withholdingRate = row.withholdingCode.isEmpty() ? Decimal8() : r.value(5).toDecimal();
                     row.quantity = r.value(6).toDecimal();
                     if (!row.withholdingCode.isEmpty() && !r.value(7).isNull())
                         row.withholdingNotSubject = r.value(7).toDecimal();
                     rows.push_back(row);
                     return true;
                 });
    return rows;
}

// The names go through the dialect because words like User may be reserved in SQL. The caller
// binds three values in this order: user name, time, mode.
QString auditColumns(const db::Dialect& d) {
    return QStringLiteral("%1 = ?, %2 = ?, %3 = ?")
        .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time")),
             d.identifier(QStringLiteral("Mode")));
}

// Replaces the whole VAT summary of a document: the old rows go first, since inserting before the
// delete would lose the new ones too. An entry with an empty code gets no row here, even when its
// amounts are in the header totals.
void writeVatSummary(const DocumentContext& context, long long id, const std::vector<SummaryEntry>& vat,
                     Decimal8 cambio) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    c.executeDeferred(QStringLiteral("DELETE FROM MovMagExt WHERE IDRec = ? AND Tipo = 'IVA'"), {Value(id)});
    for (const SummaryEntry& e : vat) {
        if (e.code.isEmpty()) continue;
        c.executeDeferred(
            QStringLiteral("INSERT INTO MovMagExt (IDRec, Tipo, Codice, Sng1, dbl1, Dbl2, c_Dbl1, c_Dbl2, %1, %2, %3) "
                           "VALUES (?, 'IVA', ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(d.identifier(QStringLiteral("User")), d.identifier(QStringLiteral("Time")),
                     d.identifier(QStringLiteral("Mode"))),
            {Value(id), Value(e.code), Value(e.rate), Value(e.taxable), Value(e.amount),
             Value(Converted(e.taxable, cambio)), Value(Converted(e.amount, cambio)), Value(context.userName.left(20)),
             Value(Now()), Value(1)});
    }
}

}  // namespace

// The comparison with this day is strict: a document registered on 20 January 2002 has its rate
// read again, one of 21 January keeps the stored rate.
QDate EuroRateCutover() { return QDate(2002, 1, 21); }

RowAmounts CalcDocRiga(const RowAmountInputs& row, Decimal8 cambio, int decimals) {
    RowAmounts a;
    a.totImp = RowAmount(row.quantity, row.price, {row.sc1, row.sc2}, Decimal8(), {row.scInc1, row.scInc2}, decimals);
    a.totIva = PercentOf(a.totImp, row.vatRate, decimals, AmountRounding::HalfUp);
    a.totRiga = a.totImp + a.totIva;
    a.aliqRit = row.withholding ? row.withholdingRate : Decimal8();
    a.cPrz = ConvertedPrice(row.price, cambio);
    a.cTotImp = Converted(a.totImp, cambio);
    a.cTotIva = Converted(a.totIva, cambio);
    a.cTotRiga = Converted(a.totRiga, cambio);
    // Row withholding starts from the converted taxable at the full places of Money, while the
    // header rounds the withholding of each code's sum to the currency's decimals before
    // converting. The rows' c_TotRit may therefore not add up exactly to the header's.
    a.cTotRit = WithholdingOn(a.cTotImp, a.aliqRit, row.withholding ? row.withholdingNotSubject : Decimal8(),
                              Money::places)
                    .amount;
    return a;
}

// Takes a reader function instead of a recordset, so that any source able to answer by these field
// names can use the same calculation. The share left out is looked up in `codes` only for a row
// with a withholding code.
RowAmountInputs ReadRowAmountInputs(const std::function<Value(const char*)>& field, const QString& withholdingCode,
                                    WithholdingCodes& codes) {
    RowAmountInputs in;
    in.quantity = field("Quantita").toDecimal();
    in.price = field("Costounitario").toDecimal();
    in.sc1 = field("sc1").toDecimal();
    in.sc2 = field("sc2").toDecimal();
    in.scInc1 = field("scInc1").toDecimal();
    in.scInc2 = field("scInc2").toDecimal();
    in.vatRate = field("Aliquota").toDecimal();
    in.withholding = !withholdingCode.isEmpty();
    if (in.withholding) {
        in.withholdingRate = field("AliqRit").toDecimal();
        in.withholdingNotSubject = codes.notSubject(withholdingCode);
    }
    return in;
}

// AliqRit appears only for a row without a withholding code, to clear it; a row with a code keeps
// the rate it was calculated from.
std::vector<std::pair<const char*, Value>> RowAmountFields(const RowAmountInputs& in, const RowAmounts& a) {
    std::vector<std::pair<const char*, Value>> fields{
        {"TotImp", Value(a.totImp)},     {"TotIVA", Value(a.totIva)},     {"TotRiga", Value(a.totRiga)},
        {"c_Prz", Value(a.cPrz)},        {"c_TotImp", Value(a.cTotImp)}, {"c_TotIva", Value(a.cTotIva)},
        {"c_TotRiga", Value(a.cTotRiga)}};
    if (!in.withholding) fields.emplace_back("AliqRit", Value(Decimal8()));
    fields.emplace_back("c_TotRit", Value(a.cTotRit));
    return fields;
}

void RecalcDocRiga(db::Recordset& row, Decimal8 cambio, int decimals, WithholdingCodes& codes) {
    const RowAmountInputs in =
        ReadRowAmountInputs([&](const char* name) { return row.value(QString::fromLatin1(name)); },
                            row.value(QStringLiteral("CodRit")).toText(), codes);
    // All inputs have been read before the first field is set, so no written amount feeds back
    // into the calculation.
    for (const auto& [name, value] : RowAmountFields(in, CalcDocRiga(in, cambio, decimals)))
        row.setValue(QString::fromLatin1(name), value);
}

int RecalcDocTotals(const DocumentContext& context, int esercizio, long long numero, Money& totDocCalc, Money* asks) {
    Money total, withheld;
    const int failure = RunOperationForResult(context.connection, kTotalsTitle, [&] {
        db::Connection& c = context.connection;
        // Cleared inside the operation, so that a body run more than once does not keep figures of
        // an earlier pass.
        total = withheld = Money();
        const std::optional<StoredHeader> header = readHeader(c, esercizio, numero);
        // A missing header counts as success: the caller gets 0 and a total of zero.
        if (!header) return;
        const int decimals = ReadCurrencyFormat(context, header->codVal).decimals;
        TotalsRules rules;
        rules.decimals = decimals;
        rules.vatRounding = VatRoundingFor(header->codVal);
        rules.skipZeroTaxable = true;
        rules.emptyVatCodeIsEntry = false;
        // Prices with VAT: the taxable of a code comes back out of its gross sum, as the editor saved it.
        rules.vatInclusive = header->vatInclusive;
        const DocumentTotals t = SumDocument(readRows(c, esercizio, numero, decimals), rules);
        Decimal8 cambio = header->cambio;
        // The rate has to be settled before the update, because Cambio and the amounts converted
        // with it are written together. A document with no counted row, without a valid
        // registration date or with a currency missing from the table keeps its stored rate.
        if (t.anyRow && header->dataReg.isValid() && header->dataReg.date() < EuroRateCutover()) {
            if (const auto rate = ReadExchangeRate(context, header->codVal)) cambio = *rate;
        }
        // The three audit placeholders stand between the last amount and the WHERE keys, and the
        // values follow that order.
        c.executeDeferred(
            QStringLiteral("UPDATE MovMagTestata SET Cambio = ?, Imponibile = ?, Imposta = ?, Totale = ?, "
                           "c_Imponibile = ?, c_Imposta = ?, c_Totale = ?, c_TotImpRit = ?, c_TotRit = ?, %1 "
                           "WHERE Esercizio = ? AND Numero = ?")
                .arg(auditColumns(c.dialect())),
            {Value(cambio), Value(t.taxable), Value(t.tax), Value(t.total), Value(Converted(t.taxable, cambio)),
             Value(Converted(t.tax, cambio)), Value(Converted(t.total, cambio)),
             Value(Converted(t.withholdingTaxable, cambio)), Value(Converted(t.withholdingAmount, cambio)),
             Value(context.userName.left(20)), Value(Now()), Value(1), Value(esercizio), Value(numero)});
        writeVatSummary(context, header->id, t.vat, cambio);
        total = t.total;
        withheld = t.withholdingAmount;
    });
    // The caller's variables change only on success. With a taxable of 100.00, VAT of 22.00 and
    // withholding of 20.00, `totDocCalc` is 122.00 and `asks` is 102.00.
    if (failure == 0) {
        totDocCalc = total;
        if (asks) *asks = total - withheld;
    }
    return failure;
}

bool DocRecalc(const DocumentContext& context, int esercizio, long long numero) {
    return RunOperationForResult(context.connection, kTotalsTitle, [&] {
               db::Connection& c = context.connection;
               const std::optional<StoredHeader> header = readHeader(c, esercizio, numero);
               if (!header) return;
               // Unlike RecalcDocTotals, this keeps the defaults of TotalsRules for the other two
               // rules. Rows with a zero taxable count, so their quantity reaches TotQta, and rows
               // without a VAT code form an entry of their own, taxed at the rate of its last row.
               TotalsRules rules;
               rules.decimals = ReadCurrencyFormat(context, header->codVal).decimals;
               rules.vatRounding = VatRoundingFor(header->codVal);
               rules.vatInclusive = header->vatInclusive;
               const DocumentTotals t = SumDocument(readRows(c, esercizio, numero, rules.decimals), rules);
               const Decimal8 cambio = header->cambio;
               c.execute(QStringLiteral("UPDATE MovMagTestata SET Imponibile = ?, Imposta = ?, Totale = ?, "
                                        "c_Imponibile = ?, c_Imposta = ?, c_Totale = ?, c_TotImpRit = ?, c_TotRit = ?, "
                                        "TotQta = ? WHERE Esercizio = ? AND Numero = ?"),
                         {Value(t.taxable), Value(t.tax), Value(t.total), Value(Converted(t.taxable, cambio)),
                          Value(Converted(t.tax, cambio)), Value(Converted(t.total, cambio)),
                          Value(Converted(t.withholdingTaxable, cambio)),
                          Value(Converted(t.withholdingAmount, cambio)), Value(t.quantity), Value(esercizio),
                          Value(numero)});
           }) == 0;
}

}  // namespace velmarp::documents
