/*
 * Builds MovimentiMagazzino rows from their inputs and the amounts CalcDocRiga works out, then
 * hands them to a table inserter that holds them until flush().
 */
#include "records/DocumentRowWriter.h"

namespace velmarp::documents {

namespace {

// The inserter pairs names and values by position, so a column added or moved here needs the same
// change in the value list of add().
const QStringList& rowColumns() {
    static const QStringList columns{
        "Esercizio", "Numero", "NumRiga", "TipoDoc", "Stato", "Deposito", "Causale", "Articolo", "Descrizione",
        "UM", "Quantita", "Costounitario", "sc1", "sc2", "Contropartita", "TipoZaru", "DataRif", "CodIVA",
        "Aliquota", "CodRit", "AliqRit", "TotImp", "TotIVA", "TotRiga", "c_Prz", "c_TotImp", "c_TotIva",
        "c_TotRiga", "c_TotRit", "User", "Time", "Mode"};
    return columns;
}

}  // namespace

DocumentRowWriter::DocumentRowWriter(const DocumentContext& context)
    : user_(context.userName.left(20)),
      withholdingCodes_(context.connection),
      inserter_(context.connection, QStringLiteral("MovimentiMagazzino"), rowColumns()) {}

// Returns the calculated amounts at once, so a caller can total a document before its rows are
// flushed.
RowAmounts DocumentRowWriter::add(const NewDocumentRow& row, Decimal8 cambio, int decimals, const QDateTime& stamp) {
    RowAmountInputs in;
    in.quantity = row.quantita;
    in.price = row.costounitario;
    in.sc1 = row.sc1;
    in.sc2 = row.sc2;
    in.vatRate = row.aliquota;
    in.withholding = !row.codRit.isEmpty();
    in.withholdingRate = row.aliqRit;
    // The lookup is made just for rows with a withholding code; the others keep the default of
    // RowAmountInputs.
    if (in.withholding) in.withholdingNotSubject = withholdingCodes_.notSubject(row.codRit);
    const RowAmounts a = CalcDocRiga(in, cambio, decimals);
    // In the order of rowColumns().
    values_ = {Value(row.esercizio), Value(row.numero), Value(row.numRiga), Value(row.tipoDoc), Value(0),
               Value(row.deposito), Value(row.causale), Value(row.articolo), Value(row.descrizione), Value(row.um),
               Value(row.quantita), Value(row.costounitario), Value(row.sc1), Value(row.sc2), Value(row.contropartita),
               Value(row.tipoZaru), row.dataRif.isValid() ? Value(row.dataRif) : Value::null(), Value(row.codIva),
               Value(row.aliquota), Value(row.codRit), Value(a.aliqRit), Value(a.totImp), Value(a.totIva),
               Value(a.totRiga), Value(a.cPrz), Value(a.cTotImp), Value(a.cTotIva), Value(a.cTotRiga),
               Value(a.cTotRit), Value(user_), Value(stamp), Value(2)};
    inserter_.add(values_);
    return a;
}

}  // namespace velmarp::documents
