#pragma once
// A company database for the due-date tests, on either engine: fiscal year 1
// (2026) in euro, the shipped payment terms, document types, and documents
// stored and totalled by the documents core.

#include <QDate>
#include <QString>
#include <string>
#include <vector>

#include "records/DocumentContext.h"
#include "support/DbTestSupport.h"

namespace velmarp::test {

inline Money M(const char* text) { return *Money::parse(text); }
inline Decimal8 D(const char* text) { return *Decimal8::parse(text); }

struct TermsRow {
    const char* code;
    const char* type = "RD";
    int instalments = 1;
    int start = 0;
    int apart = 0;
    bool monthEnd = false;
    bool vatOnFirst = false;
    int postpone = 0;
    int august = 0;
    int december = 0;
    QDate fixedDate = {};
    bool plan = false;
};

struct DocRow {
    const char* qta;
    const char* prezzo;
    const char* vatRate = "22";
    const char* withholdingRate = "0";
};

struct StoredDoc {
    long long numero;
    QDate date;
    const char* codPag;
    std::vector<DocRow> rows;
    const char* tipoDoc = "FATT";
    const char* currency = "EUR";
    const char* cambio = "1";
    const char* party = "000001";
    const char* partyType = "C";
    const char* bank = "";
    long long plan = 0;
};

class CollectionsDatabase {
public:
    explicit CollectionsDatabase(db::Engine engine);
    db::Connection& connection() { return database_.connection(); }
    documents::DocumentContext& context() { return context_; }
    TestDatabase& database() { return database_; }

    void addTerms(const TermsRow& terms);
    void addCurrency(const QString& code, const QString& format, const char* cambio, const char* cambioEur = "0");
    void addPlanRow(long long plan, int row, const QDate& date, const char* amount, bool collected = false);
    // Header and rows, row amounts and header totals as the documents core computes them.
    void storeDocument(const StoredDoc& doc);

    // The instalments of the document's due dates in number order, one text
    // each: "n type yyyy-MM-dd amount company-amount" with " paid p/cp" when
    // something was paid and " settled" when flagged so.
    std::vector<std::string> instalments(long long numRegMag, int esercizio = 1);
    // The number of the document's due-date registration; 0 when none.
    long long registration(long long numRegMag, int esercizio = 1);

private:
    TestDatabase database_;
    documents::DocumentContext context_;
};

}  // namespace velmarp::test
