/*
 * Adds the shipped invoicing types ('TFAT') and a saved view ('VIEW') to `Tabelle` when the
 * company lacks them. Both functions go through one helper that looks up the category and code and
 * builds the INSERT from the columns it is given, so rows already there are left unchanged.
 */
#include "seeds/ShippedCodedRows.h"

#include "core/Value.h"
#include "db/Connection.h"
#include "seeds/CodedRowLookup.h"

namespace velmarp::schema {

namespace {

struct InvoicingType {
    const char* code;
    const char* description;
    int months;  // invoice every so many months; 0 = free invoicing
};

const InvoicingType kInvoicingTypes[] = {
    {"LIB", "Fatturazione libera", 0},       {"MEN", "Fatturazione mensile", 1},
    {"BIM", "Fatturazione bimestrale", 2},   {"TRIM", "Fatturazione trimestrale", 3},
    {"SEM", "Fatturazione semestrale", 6},   {"ANN", "Fatturazione annuale", 12},
};

// `columns` and `values` must match in number and order, without `Cat` and `Cod`, which are put in
// front here. `values` is taken by copy because it is extended.
void insertWhenMissing(db::Connection& c, const QString& cat, const QString& cod, const QStringList& columns,
                       std::vector<Value> values) {
    if (CodedRowExists(c, cat, cod)) return;
    QStringList names{QStringLiteral("Cat"), QStringLiteral("Cod")};
    for (const QString& column : columns) names << c.dialect().identifier(column);
    values.insert(values.begin(), {Value(cat), Value(cod)});
    // Counted after the two keys were added: `Desc` and `Lng1` make four values, so "?, " three
    // times and a final "?".
    const QString marks = QStringLiteral("?, ").repeated(int(values.size()) - 1) + QLatin1Char('?');
    c.execute(QStringLiteral("INSERT INTO Tabelle (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")), marks), values);
}

}  // namespace

void AddShippedInvoicingTypes(db::Connection& c) {
    for (const InvoicingType& t : kInvoicingTypes)
        insertWhenMissing(c, QStringLiteral("TFAT"), QString::fromLatin1(t.code), {QStringLiteral("Desc"), QStringLiteral("Lng1")},
                          {Value(t.description), Value(t.months)});
}

void AddShippedSavedViews(db::Connection& c) {
    // The doubled backslash is C++ escaping; a single one is stored.
    insertWhenMissing(c, QStringLiteral("VIEW"), QStringLiteral("Servizi"),
                      {QStringLiteral("Desc"), QStringLiteral("memo1"), QStringLiteral("memo2")},
                      {Value("Elenco servizi"), Value("qry_brServizi"),
                       Value("zaru\\anagservizi$grd:codice;Anagrafica servizio;anagservizi")});
}

}  // namespace velmarp::schema
