#pragma once
// The first half of a documents run: the ticked (or ranged) open documents of
// the procedure's source types, sorted and broken into groups (one new
// document per group), and their open rows with the quantities the run
// proposes to take.

#include <QString>
#include <QStringList>
#include <vector>

#include "billing/ParametriGenerazione.h"
#include "docrun/DocRunArrays.h"
#include "records/ServicesContext.h"

namespace velmarp::services {

// A grouping key: the field's name and its value in the previous document.
struct GroupingKey {
    QString name;
    QString previous;
};

// The keys of a run: with grouping by party the twelve party, destination,
// new-document, warehouse, agent, payment, bank and currency keys; without,
// the source type, series, number and fiscal year.
std::vector<GroupingKey> GroupingKeys(bool groupByParty);

// The current document's values of the keys, by lower-case name (texts;
// a Null as its type's default), its override flags and whether its
// destination is invoiced separately.
struct KeyValues {
    std::vector<QString> values;  // in the order of the keys
    int flags = 0;
    bool separateInvoicing = false;
};

// The position (from 1) of the first key that opens a new document; 0 when
// the document joins the previous one. Compared as texts without regard to
// case; a different warehouse opens one unless the override keeps
// warehouses together; the separate-invoicing flag never does by itself; a
// different destination only when the current one is invoiced separately.
int ConfrontoChiaviRaggruppamento(const std::vector<GroupingKey>& keys, const KeyValues& current);

// Reads the source documents (types filled in from the procedure when the
// run has none). Throws on database errors; a generation date outside the
// current fiscal year is answered in `refusal` with no document.
DocSourceArray SelectSourceDocuments(const ServicesContext& context, ParametriGenerazione& run, QString& refusal);

// The same as the billing-run window calls it: errors shown under "Recupero
// documenti da selezione", a refused date shown; false when either stopped it.
bool RecuperoDocumentiDaSelezione(const ServicesContext& context, ParametriGenerazione& run, DocSourceArray& sources);

// Loads the open rows (state below 8) of the source documents. Throws on
// database errors.
DocLineArray LoadSourceRows(const ServicesContext& context, const DocSourceArray& sources);

// The same with errors shown under "Recupero dettaglio documenti".
bool RecuperoDettaglioDocumenti(const ServicesContext& context, const DocSourceArray& sources, DocLineArray& lines);

// The first and last index of the rows of one source document (contiguous by
// construction); both -1 when it has none.
void RicercaRigheDocumento(const DocLineArray& lines, int esercizio, long long numero, int& first, int& last);

}  // namespace velmarp::services
