/*
 * Builds the lookup statements for clients, suppliers and services from a key. GetBrowseSql picks
 * the builder by key: partyStatement serves both party tables through a PartyColumns record,
 * servicesSource gives either a view's name or a statement. BrowseList wraps the result in a field
 * list. The column aliases are a contract: the returned field, the search column and the column
 * formats refer to them by name.
 */
#include "browse/BrowseSql.h"

#include "db/Connection.h"

namespace velmarp::registries {

namespace {

// The names of one party table's columns, pasted into the SQL as they are. The two constants below
// are filled by position, so a change in the order of the fields here must be made there too, or
// values appear under the wrong heading.
struct PartyColumns {
    const char* table;
    const char* code;
    const char* name;
    const char* vat;
    const char* fiscal;
    const char* town;
    const char* street;
    const char* province;
};

const PartyColumns kClients{"TbClient", "cmclcodcli", "cmclragsoc", "cmclpiva", "cmclcfiscale",
                            "cmclcitta", "cmclindirizzo", "cmclcodprov"};
const PartyColumns kSuppliers{"TbFornitori", "cmfocodfor", "cmforagsoc", "cmfopiva", "cmfocfiscale",
                              "cmfocitta", "cmfoindirizzo", "cmfocodprov"};

QString partyStatement(db::Connection& c, const PartyColumns& p, bool extended) {
    const db::Dialect& d = c.dialect();
    // The dialect quotes the alias, which is needed for headings with a space or an accent such as
    // "Ragione sociale".
    auto as = [&](const char* column, const QString& alias) {
        return QString::fromLatin1(column) + QStringLiteral(" AS ") + d.identifier(alias);
    };
    QStringList columns = {as(p.code, QStringLiteral("Codice")),          as(p.name, QStringLiteral("Ragione sociale")),
                           as(p.vat, QStringLiteral("PartitaIVA")),       as(p.fiscal, QStringLiteral("CodiceFiscale")),
                           as(p.town, QStringLiteral("Località")),        as(p.street, QStringLiteral("Indirizzo")),
                           as(p.province, QStringLiteral("Prv"))};
    QString sql;
    if (extended) {
        // The extended list takes every party, whatever its state, and so adds a column that names
        // the state; a null state counts as 0 and shows as blank.
        columns << QStringLiteral("(CASE COALESCE(Stato, 0) WHEN 0 THEN '' WHEN -1 THEN 'Bloccato' WHEN -2 THEN "
                                  "'Annullato' WHEN -3 THEN 'non solvente' ELSE '' END) AS Stato");
        sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), QString::fromLatin1(p.table));
    } else {
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                  .arg(columns.join(QStringLiteral(", ")), QString::fromLatin1(p.table), ActivePartyCondition());
    }
    // Sorted by the table's own code column, not by its alias.
    return sql + QStringLiteral(" ORDER BY ") + QString::fromLatin1(p.code);
}

QString servicesSource(db::Connection& c, const QString& customCode) {
    // With an empty customCode the view looked for is plain "qry_brArticoli".
    const QString own = customCode + QStringLiteral("qry_brArticoli");
    // A view that is found is returned by name, not as a statement. It must offer the columns
    // Codice and Descrizione, which GetBrowseSql names as returned and searched.
    for (const QString& view : c.viewNames())
        if (view.compare(own, Qt::CaseInsensitive) == 0) return own;
    // Gruppo: the two levels of the merchandise group, "grMerc1.grMerc2".
    return QStringLiteral("SELECT CodArt AS Codice, Descrizione, PrezzoStd AS Prezzo, CostoStd AS Costo, %1 AS Gruppo, "
                          "Tipologia FROM Articoli WHERE Stato = 0 ORDER BY CodArt")
        .arg(c.dialect().concat({QStringLiteral("grMerc1"), QStringLiteral("'.'"), QStringLiteral("grMerc2")}));
}

}  // namespace

// Blocked (-1) and cancelled (-2) parties stay out. The null test is needed because IN is never
// true for a null state, and the outer brackets let the text be joined to other conditions with
// AND.
QString ActivePartyCondition() { return QStringLiteral("(Stato IS NULL OR Stato IN (0, -3))"); }

QString GetBrowseSql(db::Connection& company, const QString& key, const QString& controlKey, QString& fieldsName,
                     QString& ctlsName, QString& title, QString& browseField, const QString& customCode) {
    const QString k = key.trimmed().toUpper();
    QString sql;
    if (k == QLatin1String("CLIENTI") || k == QLatin1String("CLIENTIEXT")) {
        // The EXT ending alone chooses the extended list: CLIENTI gives active clients, CLIENTIEXT
        // all of them.
        sql = partyStatement(company, kClients, k.endsWith(QLatin1String("EXT")));
        fieldsName = QStringLiteral("codice");
        title = QStringLiteral("Clienti");
        browseField = QStringLiteral("Codice");
    } else if (k == QLatin1String("FORNITORI") || k == QLatin1String("FORNITORIEXT")) {
        sql = partyStatement(company, kSuppliers, k.endsWith(QLatin1String("EXT")));
        fieldsName = QStringLiteral("codice");
        title = QStringLiteral("Fornitori");
        browseField = QStringLiteral("Codice");
    } else if (k == QLatin1String("ARTICOLI")) {
        sql = servicesSource(company, customCode);
        fieldsName = QStringLiteral("Codice");
        title = QStringLiteral("Servizi");
        browseField = QStringLiteral("Descrizione");
    } else {
        return QString();
    }
    ctlsName = controlKey;
    return sql;
}

forms::FieldList BrowseList(db::Connection& company, const QString& key, const QString& targets,
                            const QString& customCode) {
    forms::FieldList list;
    QString ctlsName;
    list.source = GetBrowseSql(company, key, targets, list.fields, ctlsName, list.title, list.browseField, customCode);
    list.targets = targets;
    // Compares as GetBrowseSql does, trimmed and without regard to case, so that " articoli " gets
    // the price formats along with its statement.
    if (key.trimmed().compare(QLatin1String("ARTICOLI"), Qt::CaseInsensitive) == 0) {
        const QString priceFormat = QStringLiteral("#,0.00####");
        list.columnFormats = {{QStringLiteral("Prezzo"), priceFormat}, {QStringLiteral("Costo"), priceFormat}};
    }
    return list;
}

}  // namespace velmarp::registries
