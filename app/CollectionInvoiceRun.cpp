/*
 * Carries a collection's invoice request through the documents run and turns the outcome into the
 * collection's own types. One entry point only lists the sources that the run accepts; the other
 * selects them again, applies the request's payment terms, grouping and lines, generates, and
 * reads the invoice back from the run's result table. Nothing is kept between the two calls, so
 * the second doesn't rely on the first having been made. Its failures leave as AppError, with the
 * reason as the message.
 */
#include "CollectionInvoiceRun.h"

#include "core/AppError.h"
#include "db/Connection.h"
#include "docrun/DocumentsGeneration.h"
#include "docrun/SourceSelection.h"
#include "files/Workstation.h"

namespace velmarp {

namespace {

services::ServicesContext servicesContext(const documents::DocumentContext& context) {
    return services::ServicesContext{context, WorkstationName()};
}

// Listing and generating both take their parameters from here, so a value changed here changes
// which documents are offered and which are invoiced alike.
services::ParametriGenerazione selection(const QString& procedure, const std::vector<long long>& ids,
                                         const QDateTime& date) {
    services::ParametriGenerazione run;
    run.procedure = procedure;
    run.servicesRun = 0;
    run.groupByParty = -1;
    run.generationDate = date;
    run.ids = ids;
    run.selectByIds = true;
    return run;
}

// Copies the line field by field, so a field added to both types must be added here too or it
// reaches the run with its initial value. Only take has no counterpart in the request: it is set
// on each line passed on.
services::DocLine docLine(const host::CollectionInvoiceLine& l) {
    services::DocLine d;
    d.esercizio = l.esercizio;
    d.numero = l.numero;
    d.numRiga = l.numRiga;
    d.take = true;
    d.articolo = l.articolo;
    d.um = l.um;
    d.quantita = l.quantita;
    d.review = l.review;
    d.dataCons = l.dataCons;
    d.qte = l.qte;
    d.toTake = l.toTake;
    d.state = l.state;
    d.taken = l.taken;
    d.deposito = l.deposito;
    d.descrizione = l.descrizione;
    d.costounitario = l.costounitario;
    d.sc1 = l.sc1;
    d.sc2 = l.sc2;
    d.codIva = l.codIva;
    d.aliquota = l.aliquota;
    d.totImp = l.totImp;
    d.sc3 = l.sc3;
    d.scExtra = l.scExtra;
    d.scVal = l.scVal;
    d.przNetto = l.przNetto;
    d.scInc1 = l.scInc1;
    d.scInc2 = l.scInc2;
    d.um2 = l.um2;
    d.qta2 = l.qta2;
    d.gross = l.gross;
    return d;
}

}  // namespace

std::vector<host::CollectionSource> SelectCollectionSourcesByDocumentsRun(const documents::DocumentContext& context,
                                                                          const QString& procedure,
                                                                          const std::vector<long long>& ids,
                                                                          const QDateTime& date, QString* refusal) {
    services::ParametriGenerazione run = selection(procedure, ids, date);
    QString refused;
    const services::DocSourceArray sources = services::SelectSourceDocuments(servicesContext(context), run, refused);
    // Written even when there is no refusal, which clears any older text of the caller's; a null
    // pointer means the reason is not wanted.
    if (refusal) *refusal = refused;
    std::vector<host::CollectionSource> answer;
    // Sources marked as left out are dropped, so the answer can be empty without any refusal.
    for (const services::DocSource& s : sources)
        if (!s.leftOut()) answer.push_back({s.esercizio, s.numero, s.richiediEvasione, s.newDocTipo, s.newDocSerie});
    return answer;
}

host::CollectionInvoice GenerateCollectionInvoiceByDocumentsRun(const documents::DocumentContext& context,
                                                                const host::CollectionInvoiceRequest& request) {
    const services::ServicesContext ctx = servicesContext(context);
    services::ParametriGenerazione run = selection(request.procedure, request.ids, request.date);
    QString refusal;
    services::DocumentsRunInput input;
    input.sources = services::SelectSourceDocuments(ctx, run, refusal);
    // Tested before the empty list, so that the run's own reason wins over the general message
    // below.
    if (!refusal.isEmpty()) throw AppError(-1, refusal);
    if (input.sources.empty())
        throw AppError(-1, QStringLiteral("I documenti da incassare non sono più elaborabili dalla procedura scelta."));
    // The invoice made at collection gets the company's payment terms for collected documents.
    if (!request.codPag.isEmpty()) {
        // Terms given by the request replace those of every source. With an empty codPag each
        // source keeps its own and termsGiven is not touched.
        for (services::DocSource& s : input.sources) s.codPag = request.codPag;
        input.termsGiven = true;
    }
    // The loop starts at 1 because source 0 opens the invoice and is the one the others are
    // compared with. Of three sources, 1 and 2 lose their group break and join source 0.
    if (request.oneInvoice)
        for (size_t i = 1; i < input.sources.size(); ++i) {
            // An invoice prices one way: its notes' prices all include VAT or none does.
            if (input.sources[i].vatInclusive != input.sources[0].vatInclusive)
                throw AppError(-1, QStringLiteral("Documenti con prezzi IVA inclusa e documenti con prezzi IVA esclusa "
                                                  "non possono comporre un'unica fattura."));
            input.sources[i].groupBreak = false;
        }
    for (const host::CollectionInvoiceLine& l : request.lines) input.lines.push_back(docLine(l));
    input.generationDate = request.date;

    services::DocumentsRunCollaborators with = services::StandardDocumentsRunCollaborators();
    with.progress = [](int, const QString&, double) {};
    const services::DocumentsRunOutcome outcome = services::GenerateDocuments(ctx, input, with);
    if (outcome.error) throw AppError(outcome.error->number, outcome.error->description);
    // Row 0 of the buffer is not an invoice, so at least two rows are needed before there is one
    // to read.
    if (outcome.result != services::DocumentsRunDone || outcome.buffer.size() < 2) {
        QString why = outcome.stopMessage;
        // Documents changed by another workstation take precedence over the stop message; the
        // general text serves only when both are empty.
        if (!outcome.leftOut.isEmpty())
            why = QStringLiteral("Documenti modificati nel frattempo da un'altra postazione:\n") +
                  outcome.leftOut.join(QLatin1Char('\n'));
        if (why.isEmpty()) why = QStringLiteral("Nessuna fattura generata per i documenti incassati.");
        throw AppError(-1, why);
    }
    // Columns are read by position, so this must follow the layout of the run's buffer. Only the
    // first invoice row names the result, even when more rows follow.
    const std::vector<Value>& first = outcome.buffer[1];
    host::CollectionInvoice invoice;
    invoice.esercizio = int(first[6].toInt());
    invoice.numero = first[13].toInt();
    invoice.label = first[11].toText();
    invoice.notices = outcome.notices;
    // Row 0 is skipped here as well: a buffer of four rows gives three result rows.
    invoice.resultRows.assign(outcome.buffer.begin() + 1, outcome.buffer.end());
    db::Recordset h = context.connection.query(
        QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
        {Value(invoice.esercizio), Value(invoice.numero)});
    // When no header matches, the invoice is still returned, with the id it was constructed with.
    if (!h.isEmpty()) invoice.id = h.value(0).toInt();
    return invoice;
}

}  // namespace velmarp
