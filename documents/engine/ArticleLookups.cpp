/*
 * Makes the small database lookups that are handed out as functions, so their user needs no SQL of
 * its own. Each call runs its query anew, with nothing cached, and gives zero when no row matches.
 */
#include "engine/ArticleLookups.h"

#include "db/Connection.h"

namespace velmarp::documents {

PackageUnitsLookup ArticlePackageUnits(const DocumentContext& context) {
    // The function returned captures the connection's address, not the context, which may be gone
    // by the time it is called. The connection itself must outlive the function.
    db::Connection* c = &context.connection;
    return [c](const QString& article, const QString& unit, bool purchase) {
        // Purchase and sale have separate package codes and quantities; the unit must match the
        // code of the side asked for.
        const QString sql = purchase
                                ? QStringLiteral("SELECT qtaimbacq FROM Articoli WHERE CodArt = ? AND CodImbAcq = ?")
                                : QStringLiteral("SELECT qtaimbven FROM Articoli WHERE CodArt = ? AND CodImbVen = ?");
        db::Recordset r = c->query(sql, {Value(article), Value(unit)});
        return r.isEmpty() ? Decimal8() : r.value(0).toDecimal();
    };
}

ContributionLookup ArticleContributionPercent(const DocumentContext& context) {
    db::Connection* c = &context.connection;
    return [c](const QString& article) {
        db::Recordset r = c->query(QStringLiteral("SELECT PctRicalcolo FROM Articoli WHERE CodArt = ?"), {Value(article)});
        return r.isEmpty() ? Decimal8() : r.value(0).toDecimal();
    };
}

WithholdingShareLookup WithholdingNotSubjectShare(const DocumentContext& context) {
    db::Connection* c = &context.connection;
    return [c](const QString& code) {
        // Tabelle holds several kinds of codes, so the category is part of the key.
        db::Recordset r = c->query(QStringLiteral("SELECT dbl3 FROM Tabelle WHERE Cat = 'RI' AND Cod = ?"), {Value(code)});
        return r.isEmpty() ? Decimal8() : r.value(0).toDecimal();
    };
}

}  // namespace velmarp::documents
