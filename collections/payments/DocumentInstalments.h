#pragma once
// The instalments of one document (the due-date headers that name it by
// NumRegMag), in instalment order, and what each still leaves open: nothing
// once settled (flg1), else its amount less what was paid. The document's
// residual is their sum; the collect dialog's proposal, its allocation and
// re-check, "Interamente incassato" and the spreading of a payment all read
// a document's instalments here, as the collections account's Residuo does.

#include <QString>
#include <map>
#include <utility>
#include <vector>

#include "core/FixedDecimal.h"
#include "db/Connection.h"

namespace velmarp::collections {

struct DocumentInstalment {
    long long idRec = 0;
    int esercizio = 0;
    long long numero = 0;
    Money importo, pagato;                // document currency
    Money companyImporto, companyPagato;  // company currency
    bool settled = false;                 // flg1
    Decimal8 cambio;
    QString codVal;

    Money open() const { return settled ? Money() : companyImporto - companyPagato; }
};

std::vector<DocumentInstalment> ReadDocumentInstalments(db::Connection& c, int esercizio, long long numRegMag);
Money DocumentResidual(db::Connection& c, int esercizio, long long numRegMag);

// A document by its fiscal year and registration number.
using DocumentKey = std::pair<int, long long>;

// The residuals of many documents, read a few hundred documents to a
// statement; a document without instalments has none (zero).
std::map<DocumentKey, Money> DocumentResiduals(db::Connection& c, const std::vector<DocumentKey>& documents);

}  // namespace velmarp::collections
