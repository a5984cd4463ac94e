/*
 * Copies the table of VAT codes into TabIVA in one transaction, narrowed to the caller's list when
 * one is given. A code that TabIVA already holds is passed over, so rates or descriptions changed
 * by the company survive a second run.
 */
#include "seeds/ShippedVatCodes.h"

#include <QString>

#include "core/FixedDecimal.h"
#include "db/Connection.h"

namespace velmarp::schema {

namespace {

struct ShippedVatCode {
    const char* code;
    const char* description;
    // A whole percentage, turned into a Decimal8 when the row is written.
    int rate;
    int article;
    // At most one of the three is true. The rows with a rate have none and an empty nature; the
    // zero-rate rows have exactly one and a nature.
    bool outOfScope, exempt, notTaxable;
    const char* nature;
};

constexpr ShippedVatCode kCodes[] = {
    {"22", "IVA 22%", 22, 0, false, false, false, ""},
    {"10", "IVA 10%", 10, 0, false, false, false, ""},
    {"4", "IVA 4%", 4, 0, false, false, false, ""},
    {"E10", "Esente art. 10 DPR 633/72", 0, 10, false, true, false, "N4"},
    {"NI8", "Non imponibile art. 8 DPR 633/72", 0, 8, false, false, true, "N3.1"},
    {"E15", "Escluso art. 15 DPR 633/72", 0, 15, true, false, false, "N1"},
    {"FC2", "Fuori campo IVA art. 2 DPR 633/72", 0, 2, true, false, false, "N2.2"},
    {"FORF", "Regime forfettario L. 190/2014", 0, 0, true, false, false, "N2.2"},
    {"FC", "Fuori campo applicazione IVA", 0, 0, true, false, false, "N2.2"},
};

}  // namespace

void AddShippedVatCodes(db::Connection& c, const QStringList& codes) {
    db::Transaction t = c.transaction();
    for (const ShippedVatCode& v : kCodes) {
        const QString code = QString::fromLatin1(v.code);
        // The comparison is exact and case-sensitive: a list of "22" and "E10" adds at most those
        // two rows, and a name that the table lacks is ignored.
        if (!codes.isEmpty() && !codes.contains(code)) continue;
        if (!c.query(QStringLiteral("SELECT Codice_IVA FROM TabIVA WHERE Codice_IVA = ?"), {Value(code)}).isEmpty())
            continue;
        c.execute(QStringLiteral("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota, Indetraib, Articolo, FuoriCampo, "
                                 "Esente, NonImponibile, EscludiElenchi, IntraCEE, Reverse, CessioneIntra, NaturaFE) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {Value(code), Value(QString::fromUtf8(v.description)), Value(Decimal8::fromInt(v.rate)),
                   Value(Decimal8::fromInt(0)), Value(v.article), Value(v.outOfScope), Value(v.exempt),
                   Value(v.notTaxable), Value(false), Value(false), Value(false), Value(false),
                   Value(QString::fromLatin1(v.nature))});
    }
    t.commit();
}

}  // namespace velmarp::schema
