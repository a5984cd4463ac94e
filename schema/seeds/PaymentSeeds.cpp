/*
 * Adds the shipped payment types and terms to the coded table `Tabelle`, types under 'TP' and
 * terms under 'CP'. Both loops look up the category and code first and insert only what is
 * missing, so they can be run again on a filled company. A term names its type by code in `str1`,
 * which is why the types are added before the terms.
 */
#include "seeds/PaymentSeeds.h"

#include "core/Value.h"
#include "db/Connection.h"
#include "seeds/CodedRowLookup.h"

namespace velmarp::schema {

namespace {

struct PaymentType {
    const char* code;
    const char* description;
};

const PaymentType kTypes[] = {
    {"RD", "Rimessa diretta"}, {"RB", "Ricevuta bancaria"}, {"BO", "Bonifico bancario"},
    {"AS", "Assegno"},         {"CO", "Contanti"},          {"AB", "Abbuono passivo"},
    {"PA", "Pagato"},
};

// Terms counted in days from the document date (a multiple of 30 counts as
// calendar months).
struct PaymentTerms {
    const char* code;
    const char* description;
    // Code of an entry in `kTypes`, written to `str1`.
    const char* type;
    // Goes to `Lng1`; the two day counts that follow go to `Lng2` and `Lng3`, and `monthEnd` to
    // `flg2`.
    int instalments;
    int firstAfterDays;
    int daysApart;
    bool monthEnd;
};

// RB306090 has 3 instalments, the first after 30 days and the others 30 apart, giving 30, 60 and
// 90. A term with one instalment leaves `daysApart` at 0.
const PaymentTerms kTerms[] = {
    {"RD", "Rimessa diretta", "RD", 1, 0, 0, false},
    {"BB", "Bonifico bancario 30 gg d.f.", "BO", 1, 30, 0, false},
    {"BO30FM", "Bonifico bancario 30 gg f.m.", "BO", 1, 30, 0, true},
    {"BO3060", "Bonifico bancario 30/60 gg f.m.", "BO", 2, 30, 30, true},
    {"RB30FM", "Ri.Ba. 30 gg f.m.", "RB", 1, 30, 0, true},
    {"RB3060", "Ri.Ba. 30/60 gg f.m.", "RB", 2, 30, 30, true},
    {"RB306090", "Ri.Ba. 30/60/90 gg f.m.", "RB", 3, 30, 30, true},
    {"PAG", "Pagato", "PA", 1, 0, 0, false},
};

}  // namespace

// The filter is tested before the lookup, so a type that was not asked for costs no query. A code
// in `codes` that is not in `kTypes` adds nothing and raises no error.
void AddShippedPaymentTypes(db::Connection& company, const QStringList& codes) {
    const QString desc = company.dialect().identifier(QStringLiteral("Desc"));
    for (const PaymentType& t : kTypes)
        if ((codes.isEmpty() || codes.contains(QLatin1String(t.code))) &&
            !CodedRowExists(company, QStringLiteral("TP"), QString::fromLatin1(t.code)))
            company.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1) VALUES ('TP', ?, ?)").arg(desc),
                            {Value(t.code), Value(t.description)});
}

void SeedPaymentTerms(db::Connection& company) {
    const QString desc = company.dialect().identifier(QStringLiteral("Desc"));
    AddShippedPaymentTypes(company);
    // Only the code decides whether a term exists: a row the company has changed keeps its own
    // description and days. `flg1` stands last in the column list, so the two closing false values
    // go to `flg3` and `flg1`.
    for (const PaymentTerms& t : kTerms)
        if (!CodedRowExists(company, QStringLiteral("CP"), QString::fromLatin1(t.code)))
            company.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, str1, Lng1, Lng2, Lng3, flg2, flg3, flg1) "
                                           "VALUES ('CP', ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                .arg(desc),
                            {Value(t.code), Value(t.description), Value(t.type), Value(t.instalments),
                             Value(t.firstAfterDays), Value(t.daysApart), Value(t.monthEnd), Value(false), Value(false)});
}

}  // namespace velmarp::schema
