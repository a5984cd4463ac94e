#pragma once
// The accounting causals of the accounting program that shares the company
// database, reduced to one kind code; the VAT register of a kind; the default
// bank of a client or supplier.

#include <QString>

#include "records/DocumentContext.h"

namespace velmarp::collections {

// Kind codes of accounting causals.
inline constexpr int KindIssuedInvoice = 0;
inline constexpr int KindReceivedAdvance = 15;

struct CausaleContabile {
    QString CodCauCont;
    QString DesCauCont;
    int Tipo = 0;  // kind code; 0 also for a causal that does not exist
};

CausaleContabile GetCausaleContabile(const documents::DocumentContext& context, const QString& codCauCont);

// "E" for kinds of issued documents, "R" for received ones, else empty.
QString GetTipoRegistroIva(int kind);

// The bank code of the party's default bank row (the first by its order of
// entry); empty when it has none. The party type is compared upper-case.
QString GetBancaPredefinita(const documents::DocumentContext& context, const QString& tipo, const QString& codAnag);

}  // namespace velmarp::collections
