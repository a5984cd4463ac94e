/*
 * Turns the rows a run proposes to take into a flat buffer for the user's review, and the reviewed
 * buffer back into take decisions. VisualizzazioneRigheDaEvadere drives it: build the buffer,
 * prepare the non-conformity table, call the dialog, apply the result. Buffer and line array are
 * tied by position alone: after each header the detail rows stand for the document's lines in the
 * same order, so rows must not be dropped, added or reordered in between. The run's input stays
 * unchanged until the dialog confirms.
 */
#include "docrun/RowProcessing.h"

#include "calc/Currencies.h"
#include "core/AppError.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "docrun/NonConformityTable.h"
#include "docrun/SourceSelection.h"
#include "errors/ErrorReporter.h"
#include "types/DocumentType.h"

namespace velmarp::services {

namespace {

// Type X, number 12 and series A give "X N° 12/A del " and the date; without a series the slash
// goes too.
QString documentText(const DocSource& s) {
    return QStringLiteral("%1 N° %2%3 del %4")
        .arg(s.tipoDoc, QString::number(s.numDoc), s.serieDoc.isEmpty() ? QString() : QStringLiteral("/") + s.serieDoc,
             s.dataDoc.date().toString(QStringLiteral("dd/MM/yyyy")));
}

// The sum of both quantities in the year's balance row; an article with no such row counts as
// zero.
Decimal8 availableStock(db::Connection& c, int esercizio, const QString& deposito, const QString& articolo) {
    const db::Recordset r = c.query(QStringLiteral("SELECT GiacInizialeQTA, EsistenzaQTA FROM SaldiMagazzino "
                                                   "WHERE Esercizio = ? AND Deposito = ? AND CodArt = ?"),
                                    {Value(esercizio), Value(deposito), Value(articolo)});
    if (r.isEmpty()) return Decimal8();
    return r.decimal(QStringLiteral("GiacInizialeQTA")) + r.decimal(QStringLiteral("EsistenzaQTA"));
}

bool offersNonConformity(db::Connection& c, const QString& newType) {
    const db::Recordset r = c.query(QStringLiteral("SELECT Flags FROM TipiDocExt WHERE Codice = ? AND Tipo = 'DOC' "
                                                   "ORDER BY CodSub"),
                                    {Value(newType)});
    // Only the first row by CodSub decides; a type with no row offers nothing.
    return !r.isEmpty() && (r.integer(QStringLiteral("Flags")) & documents::DocFlagNonConformity) != 0;
}

}  // namespace

ProcessingBuffer BuildProcessingBuffer(const ServicesContext& context, const DocSourceArray& sources,
                                       const DocLineArray& lines, bool& nonConformity) {
    db::Connection& c = context.connection();
    ProcessingBuffer buffer;
    nonConformity = false;
    for (const DocSource& s : sources) {
        if (!s.richiediEvasione || s.leftOut()) continue;
        ProcessingRow h;
        h.header = true;
        h.document = documentText(s);
        h.code = s.contropartita;
        h.name = s.ragioneSociale;
        h.esercizio = s.esercizio;
        h.numero = s.numero;
        buffer.push_back(h);
        const documents::CurrencyFormat format = documents::ReadCurrencyFormat(context.documents, s.codVal);
        if (offersNonConformity(c, s.newDocTipo)) nonConformity = true;
        // A document with no lines leaves both at -1, so its header stands without details.
        int first = -1, last = -1;
        RicercaRigheDocumento(lines, s.esercizio, s.numero, first, last);
        for (int j = first; j >= 0 && j <= last; ++j) {
            const DocLine& l = lines[size_t(j)];
            ProcessingRow d;
            d.document = QStringLiteral("riga %1").arg(l.numRiga);
            d.documentText = h.document;
            d.code = l.articolo;
            d.name = l.descrizione;
            d.esercizio = l.esercizio;
            d.numero = l.numero;
            d.numRiga = l.numRiga;
            if (!l.toTake.isZero() || !l.articolo.isEmpty()) {
                d.dataCons = l.dataCons;
                d.quantita = l.quantita;
                d.prezzo = l.costounitario;
                d.sc1 = l.sc1;
                d.sc2 = l.sc2;
                d.totImp = l.totImp;
                d.qte = l.qte;
                d.toTake = l.toTake;
                d.state = l.state.value_or(TakeFinal);
                d.codIva = l.codIva;
                d.aliquota = l.aliquota;
                d.um = l.um;
                d.sc3 = l.sc3;
                d.scExtra = l.scExtra;
                d.scVal = l.scVal;
                d.przNetto = l.przNetto;
                d.scInc1 = l.scInc1;
                d.scInc2 = l.scInc2;
                d.um2 = l.um2;
                d.qta2 = l.qta2;
                d.codVal = s.codVal;
                d.amountFormat = format.format;
                d.stock = l.articolo.isEmpty() ? Decimal8() : availableStock(c, l.esercizio, l.deposito, l.articolo);
            } else {
                // A row with neither article nor quantity still takes its place in the buffer, as
                // ApplyProcessingBuffer counts on one detail per line.
                d.descriptive = true;
                d.state = TakeFinal;
            }
            buffer.push_back(d);
        }
    }
    return buffer;
}

void ApplyProcessingBuffer(const ProcessingBuffer& buffer, DocLineArray& lines) {
    int at = -1;
    for (const ProcessingRow& r : buffer) {
        if (r.header) {
            int last = -1;
            // Each header sets the position afresh, so a mismatch in one document does not shift
            // the next; -1 makes the details of a document without lines be skipped.
            RicercaRigheDocumento(lines, r.esercizio, r.numero, at, last);
            continue;
        }
        if (at < 0 || size_t(at) >= lines.size()) continue;
        DocLine& l = lines[size_t(at++)];
        l.take = r.tick && r.state != TakeNone;
        // Lines outside review get just the take flag; their quantities stay as LoadSourceRows set
        // them.
        if (!l.take || !l.review) continue;
        l.toTake = r.toTake;
        l.state = r.state;
        l.um2 = r.um2;
        l.qta2 = r.qta2;
        // Both figures come from the buffer, not from the line. A quantity of 10 with 4 already
        // taken leaves 6: taking 8 counts 6, taking 3 as partial counts 3, and taking 3 as final
        // closes the row and counts 6. A row taken beyond its quantity leaves zero, not a negative
        // rest.
        Decimal8 residual = r.quantita - r.qte;
        if (residual.isNegative()) residual = Decimal8();
        l.taken = (r.toTake >= residual || r.state == TakeFinal) ? residual : r.toTake;
    }
}

bool VisualizzazioneRigheDaEvadere(const ServicesContext& context, DocumentsRunInput& input,
                                   const RowReviewDialog& dialog) {
    try {
        bool nonConformity = false;
        const ProcessingBuffer buffer = BuildProcessingBuffer(context, input.sources, input.lines, nonConformity);
        // Done even with nothing to review, so that entries of an earlier run do not reach this
        // one.
        PrepareNonConformityTable(context, nonConformity);
        if (buffer.empty()) return true;
        RowReviewResult result;
        // An empty dialog function counts as leaving the review.
        if (!dialog || !dialog(buffer, nonConformity, result)) return false;
        ApplyProcessingBuffer(result.buffer, input.lines);
        input.corrections.insert(input.corrections.end(), result.corrections.begin(), result.corrections.end());
        input.nonConformities.insert(input.nonConformities.end(), result.nonConformities.begin(),
                                     result.nonConformities.end());
        return true;
    } catch (const AppError& e) {
        MngError(e, QStringLiteral("Visualizzazione righe di dettaglio da evadere"));
        return false;
    }
}

}  // namespace velmarp::services
