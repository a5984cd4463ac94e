#pragma once
// Adds rows to stored documents in a run of many (billing runs): each row's
// amounts are calculated as the editor calculates them, and the row is
// stamped as added. The rows are kept until flush() writes them, many to a
// statement, so a caller flushes before it reads them back.

#include <QDateTime>
#include <QString>

#include "calc/StoredDocumentCalc.h"
#include "db/TableInserter.h"
#include "lookups/WithholdingCodes.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

// A new MovimentiMagazzino row before its amounts.
struct NewDocumentRow {
    int esercizio = 0;
    long long numero = 0;
    long long numRiga = 0;
    QString tipoDoc, deposito, causale;
    QString articolo, descrizione, um, contropartita;
    Decimal8 quantita, costounitario, sc1, sc2;
    int tipoZaru = 0;
    QDateTime dataRif;  // invalid: none
    QString codIva;
    Decimal8 aliquota;
    QString codRit;     // empty: no withholding
    Decimal8 aliqRit;
};

class DocumentRowWriter {
public:
    explicit DocumentRowWriter(const DocumentContext& context);

    // Keeps the row with state 0, stamped by the context's user at `stamp`.
    RowAmounts add(const NewDocumentRow& row, Decimal8 cambio, int decimals, const QDateTime& stamp);
    // Writes the rows kept.
    void flush() { inserter_.flush(); }

private:
    QString user_;
    WithholdingCodes withholdingCodes_;
    db::TableInserter inserter_;
    std::vector<Value> values_;
};

}  // namespace velmarp::documents
