/*
 * Fills zTEMP_Statistiche with the rows of a statistic or a commission list for one workstation.
 * LevelsOf turns the mode and code into grouping levels, and these drive the SQL text, the group
 * keys and the columns left blank. Statistics other than code 5 are summed by the database in
 * ReadSummedGroups; code 5 and the commissions are read row by row in ReadGroups, which merges
 * neighbours with equal keys. FillStatistic then walks the ordered groups once, adding running
 * totals, shares and margins. It depends on the groups arriving in the order of their levels.
 */
#include "prints/StatFill.h"

#include <array>
#include <map>

#include "core/FixedDecimal.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "db/TableInserter.h"
#include "db/TypedValue.h"
#include "db/WorkTables.h"
#include "text/ValueFormat.h"

namespace velmarp::reports {

namespace {

const QString kTable = QStringLiteral("zTEMP_Statistiche");
const QString kCosts = QStringLiteral("zTEMP_StatisticheRif");

bool in(int code, std::initializer_list<int> codes) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

// What the grouping of a code takes.
struct Levels {
    // Each flag switches one grouping column on. The same flags are read for the order, the keys,
    // the select list and the output, so a new level has to be handled in all of them.
    bool zone = false, typology = false, party = false, service = false, agent = false, document = false;
};

// Statistics code 3 groups by zone, party and service; commission code 4 by zone, agent and
// document. The agent level belongs to every commission code. A code found in none of the sets
// still gives a valid result, with just the levels that are fixed for its mode.
Levels LevelsOf(const StatFilter& f) {
    Levels l;
    if (f.mode == StatMode::Statistics) {
        l.zone = in(f.code, {2, 3});
        l.typology = in(f.code, {7, 8, 12});
        l.party = in(f.code, {0, 1, 2, 3, 5, 7, 8, 12});
        l.service = in(f.code, {1, 3, 4, 6, 8, 9, 10, 11});
    } else {
        l.zone = in(f.code, {3, 4});
        l.agent = true;
        l.party = in(f.code, {0, 2, 3});
        l.document = in(f.code, {1, 2, 4});
    }
    return l;
}

// The width of the list's descriptions of a document and of a typology
// (DesDoc, DesTipo); the typologies' own descriptions may be longer.
constexpr int kDescriptionWidth = 60;

// "column between from and to", "at least from" or "at most to".
void addRange(QStringList& parts, const QString& column, const QString& from, const QString& to,
              const db::Dialect& d) {
    // A bound of blanks counts as open, and with both open no condition is added.
    const QString a = from.trimmed(), b = to.trimmed();
    if (!a.isEmpty() && !b.isEmpty())
        parts << QStringLiteral("%1 BETWEEN %2 AND %3").arg(column, d.textLiteral(a), d.textLiteral(b));
    else if (!a.isEmpty()) parts << QStringLiteral("%1 >= %2").arg(column, d.textLiteral(a));
    else if (!b.isEmpty()) parts << QStringLiteral("%1 <= %2").arg(column, d.textLiteral(b));
}

QString rowConditions(const StatFilter& f, const db::Dialect& d, const QString& contribution) {
    QStringList parts;
    addRange(parts, QStringLiteral("r.Articolo"), f.serviceFrom, f.serviceTo, d);
    if (!f.group.trimmed().isEmpty()) parts << QStringLiteral("ar.grMerc1 = ") + d.textLiteral(f.group.trimmed());
    if (!f.line.trimmed().isEmpty()) parts << QStringLiteral("ar.grMerc2 = ") + d.textLiteral(f.line.trimmed());
    // A plain comparison with a null service is neither true nor false in SQL and would drop the
    // row; COALESCE keeps the rows that have no service.
    if (!contribution.isEmpty())
        parts << QStringLiteral("COALESCE(r.Articolo, '') <> ") + d.textLiteral(contribution);
    return parts.join(QStringLiteral(" AND "));
}

// The first condition is present in both of its branches, so the result is never empty and can
// follow WHERE directly. It uses the aliases of fromOf: h for the header, k for the cause, a for
// the party and r and ar for the row and its service.
QString conditions(const StatFilter& f, const db::Dialect& d, bool headersOnly, const QString& contribution) {
    QStringList parts;
    // A chosen document type replaces the cause's Statistiche flag, so its documents are counted
    // even when their cause is not marked for statistics.
    if (!f.tipoDoc.trimmed().isEmpty()) parts << QStringLiteral("h.TipoDoc = ") + d.textLiteral(f.tipoDoc.trimmed());
    else parts << QStringLiteral("k.Statistiche = ") + d.boolLiteral(true);
    const QChar type = f.partyType.toUpper();
    // Another letter, or none, leaves both party types in.
    if (type == QLatin1Char('C') || type == QLatin1Char('F'))
        parts << QStringLiteral("h.TipoControparte = ") + d.textLiteral(QString(type));
    addRange(parts, QStringLiteral("h.Contropartita"), f.codeFrom, f.codeTo, d);
    // With the last day alone, the bound is the start of the day after it: 31 December becomes
    // "before 1 January", which keeps documents whose date carries a time on the last day.
    if (f.from.isValid() && f.to.isValid()) parts << d.daysBetween(QStringLiteral("h.DataDoc"), f.from, f.to);
    else if (f.from.isValid()) parts << QStringLiteral("h.DataDoc >= ") + d.dateLiteral(f.from);
    else if (f.to.isValid()) parts << QStringLiteral("h.DataDoc < ") + d.dateLiteral(f.to.addDays(1));
    if (!f.serie.trimmed().isEmpty()) parts << QStringLiteral("h.SerieDoc = ") + d.textLiteral(f.serie.trimmed());
    // When one bound is given, the other is filled with ten blanks or ten z. This condition reads
    // the alias a, so ReadSummedGroups tests the same two fields to decide whether the registry is
    // joined.
    if (!f.typeFrom.isEmpty() || !f.typeTo.isEmpty())
        parts << QStringLiteral("COALESCE(a.CodTipo, '') BETWEEN %1 AND %2")
                     .arg(d.textLiteral(f.typeFrom.isEmpty() ? QString(10, QLatin1Char(' ')) : f.typeFrom),
                          d.textLiteral(f.typeTo.isEmpty() ? QStringLiteral("zzzzzzzzzz") : f.typeTo));
    addRange(parts, QStringLiteral("h.CodAgente"), f.agentFrom, f.agentTo, d);
    addRange(parts, QStringLiteral("h.CodZona"), f.zoneFrom, f.zoneTo, d);
    // The amounts of a document picked through its rows stay those of the whole header, not of the
    // matching rows alone.
    if (headersOnly) {
        // The extended totals read the headers: the row filters pick the documents holding such a row.
        const QString rows = rowConditions(f, d, QString());
        if (!rows.isEmpty())
            parts << QStringLiteral("EXISTS (SELECT 1 FROM MovimentiMagazzino r LEFT JOIN Articoli ar ON ar.CodArt = "
                                    "r.Articolo WHERE r.Esercizio = h.Esercizio AND r.Numero = h.Numero AND %1)")
                         .arg(rows);
    } else {
        const QString rows = rowConditions(f, d, contribution);
        if (!rows.isEmpty()) parts << rows;
    }
    return parts.join(QStringLiteral(" AND "));
}

// ReadGroups merges only neighbouring rows, so this order must list the levels in the sequence
// keyOf uses. Document year, number and row number come last and settle the order inside a group.
QString orderOf(const StatFilter& f) {
    const Levels l = LevelsOf(f);
    QStringList order;
    if (f.mode == StatMode::Statistics) order << QStringLiteral("h.TipoControparte");
    if (l.zone) order << QStringLiteral("COALESCE(h.CodZona, '')");
    if (l.typology) order << QStringLiteral("COALESCE(a.CodTipo, '')");
    if (l.agent) order << QStringLiteral("COALESCE(h.CodAgente, '')") << QStringLiteral("h.TipoControparte");
    if (l.party) order << QStringLiteral("h.Contropartita");
    if (l.service) order << QStringLiteral("COALESCE(r.Articolo, '')");
    if (l.document) order << QStringLiteral("h.TipoDoc, h.SerieDoc, h.NumDoc, h.DataDoc");
    order << QStringLiteral("h.Esercizio, h.Numero");
    // Code 5 reads headers without joining the rows, so the alias r does not exist in its query.
    if (!(f.mode == StatMode::Statistics && f.code == 5)) order << QStringLiteral("r.NumRiga");
    return order.join(QStringLiteral(", "));
}

QString fromOf(const StatFilter& f, bool headersOnly, const db::Dialect& d, bool withParty = true) {
    // Typology descriptions sit in Tabelle under one category for suppliers and another for
    // clients; a party type other than F takes the clients' one.
    const QString typologies = f.partyType.toUpper() == QLatin1Char('F') ? QStringLiteral("TF") : QStringLiteral("TC");
    QString from = QStringLiteral("MovMagTestata h");
    if (!headersOnly)
        from += QStringLiteral(" INNER JOIN MovimentiMagazzino r ON r.Esercizio = h.Esercizio AND r.Numero = h.Numero "
                               "LEFT JOIN Articoli ar ON ar.CodArt = r.Articolo");
    from += QStringLiteral(
                " LEFT JOIN TabCauMagaz k ON k.Codice = h.Causale"
                " LEFT JOIN TabZone z ON z.Codice_Zona = h.CodZona"
                " LEFT JOIN TbFornitori ag ON ag.cmfocodfor = h.CodAgente"
                " LEFT JOIN TipiDoc t ON t.Codice = h.TipoDoc");
    // Without the party, the aliases a and tc are missing, and the caller must not name them in
    // its columns, keys or conditions. Dest = 0 is also the condition of the separate name query
    // in ReadSummedGroups, so both ways take the name from the same registry rows.
    if (withParty)
        from += QStringLiteral(
                    " LEFT JOIN qry_Anagrafiche a ON a.TipoControparte = h.TipoControparte AND a.Codice = h.Contropartita"
                    " AND a.Dest = 0"
                    " LEFT JOIN Tabelle tc ON tc.Cat = %1 AND tc.Cod = a.CodTipo")
                    .arg(d.textLiteral(typologies));
    return from;
}

// One group of the statistic, as it becomes a row of the work table.
struct Group {
    // The fields that belong to no level of the statistic hold whatever the reader found and are
    // blanked when the row is written.
    QString partyType, party, name, zone, zoneName, typology, typologyName, service, description, unit;
    QString agent, agentName, docType, docTypeName, serie;
    long long number = 0;
    Value date;
    Decimal8 quantity;
    Money value, commission;
    std::array<Money, 6> totals{};   // the extended totals (code 5)
    QString key;
};

// Two rows belong to the same group when these texts are equal. The separator, a control
// character, keeps neighbouring parts apart: "A" with "BC" and "AB" with "C" would otherwise give
// the same key. Most codes are raised to upper case so that a difference in case does not split a
// group.
QString keyOf(const Levels& l, const StatFilter& f, const Group& g) {
    QStringList parts;
    if (f.mode == StatMode::Statistics) parts << g.partyType;
    if (l.zone) parts << g.zone.toUpper();
    if (l.typology) parts << g.typology.toUpper();
    if (l.agent) parts << g.agent.toUpper() << g.partyType;
    if (l.party) parts << g.party.toUpper();
    if (l.service) parts << g.service.toUpper();
    if (l.document) parts << g.docType << g.serie << QString::number(g.number) << g.date.toText();
    return parts.join(QChar(0x1f));
}

// The sign comes from the document's cause: an amount of 50 counts as 50, as -50, or not at all
// for a sign of 0.
Money Signed(Money amount, int sign) { return sign > 0 ? amount : sign < 0 ? -amount : Money(); }
Decimal8 Signed(Decimal8 amount, int sign) { return sign > 0 ? amount : sign < 0 ? -amount : Decimal8(); }

// The statistics (all codes but the extended totals) grouped by the database
// itself: the sums of the signed quantities and amounts of each group.
std::vector<Group> ReadSummedGroups(db::Connection& c, const StatFilter& f, const QString& contribution) {
    const db::Dialect& d = c.dialect();
    const Levels l = LevelsOf(f);
    // The parties' registry is joined only where the typology needs it; the
    // names of the other groups are read once afterwards.
    const bool withParty = l.typology || !f.typeFrom.isEmpty() || !f.typeTo.isEmpty();
    // The SQL counterpart of Signed: the amount is added, subtracted or counted as 0. A document
    // whose cause is not found falls into ELSE, as its sign is null. The two forms must stay alike
    // for the statistics to agree with each other.
    auto signedSum = [](const QString& column) {
        return QStringLiteral("SUM(CASE WHEN k.Segno > 0 THEN %1 WHEN k.Segno < 0 THEN -%1 ELSE 0 END)").arg(column);
    };
    // The party type leads each grouping, so a client and a supplier with the same code stay two
    // groups.
    QStringList keys{QStringLiteral("h.TipoControparte")};
    QStringList columns{QStringLiteral("h.TipoControparte")};
    if (l.zone) {
        keys << QStringLiteral("COALESCE(h.CodZona, '')");
        // GROUP BY allows only keys and aggregates in the select list. MIN is used to carry the
        // description along with its code, not to choose among values.
        columns << QStringLiteral("COALESCE(h.CodZona, '') AS CodZona, MIN(z.Descrizione_Zona) AS DesZona");
    }
    if (l.typology) {
        keys << QStringLiteral("COALESCE(a.CodTipo, '')");
        columns << QStringLiteral("COALESCE(a.CodTipo, '') AS CodTipo, MIN(tc.%1) AS DesTipo")
                       .arg(d.identifier(QStringLiteral("Desc")));
    }
    if (l.party) {
        keys << QStringLiteral("h.Contropartita");
        columns << (withParty ? QStringLiteral("h.Contropartita, MIN(a.%1) AS RagSoc")
                                    .arg(d.identifier(QStringLiteral("ragione sociale")))
                              : QStringLiteral("h.Contropartita"));
    }
    if (l.service) {
        keys << QStringLiteral("COALESCE(r.Articolo, '')");
        // InCatalogo is null when the service is not in Articoli, which tells the reader below to
        // fall back on the description of the document rows. Those may differ within a group, and
        // MIN settles on one of them.
        columns << QStringLiteral("COALESCE(r.Articolo, '') AS Articolo, MIN(ar.CodArt) AS InCatalogo, "
                                  "MIN(ar.Descrizione) AS DesArt, MIN(r.Descrizione) AS DesRiga, MIN(ar.CodUM) AS CodUM");
    }
    columns << signedSum(QStringLiteral("r.Quantita")) + QStringLiteral(" AS Qta")
            << signedSum(QStringLiteral("r.c_TotImp")) + QStringLiteral(" AS Valore");
    // The four texts go in with one arg call, which replaces the markers in a single pass. Chained
    // calls would look for markers again in the text already put in, such as a code containing
    // "%2". Ordering by the grouping keys gives the level order that the running totals need.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 GROUP BY %4 ORDER BY %4")
                            .arg(columns.join(QStringLiteral(", ")), fromOf(f, false, d, withParty),
                                 conditions(f, d, false, f.excludeContribution ? contribution : QString()),
                                 keys.join(QStringLiteral(", ")));
    std::vector<Group> groups;
    c.forEachRow(sql, {}, [&](const db::RowView& r) {
        Group g;
        // The columns depend on the levels, so one that was not selected gives an empty text
        // instead of being read.
        auto text = [&](const char* name) {
            const int i = r.fieldIndex(QString::fromLatin1(name));
            return i >= 0 ? r.value(i).toText() : QString();
        };
        g.partyType = text("TipoControparte");
        g.party = text("Contropartita");
        g.name = text("RagSoc");
        g.zone = text("CodZona");
        g.zoneName = text("DesZona");
        g.typology = text("CodTipo");
        g.typologyName = text("DesTipo");
        g.service = text("Articolo");
        // The description of the rows is cut to 255 characters; one from the catalogue is taken
        // whole.
        g.description = !text("InCatalogo").isEmpty() ? text("DesArt") : text("DesRiga").left(255);
        g.unit = text("CodUM");
        g.quantity = db::DecimalOf(r.value(QStringLiteral("Qta")));
        g.value = db::MoneyOf(r.value(QStringLiteral("Valore")));
        g.key = keyOf(l, f, g);
        groups.push_back(std::move(g));
        return true;
    });
    if (l.party && !withParty) {
        // One pass over the registry serves all groups. The keys join type and code in upper case,
        // and emplace keeps the first name if a key comes twice. A party not found keeps its empty
        // name.
        std::map<QString, QString> names;
        c.forEachRow(QStringLiteral("SELECT TipoControparte, Codice, %1 FROM qry_Anagrafiche WHERE Dest = 0 "
                                    "ORDER BY TipoControparte, Codice")
                         .arg(d.identifier(QStringLiteral("ragione sociale"))),
                     {}, [&](const db::RowView& r) {
                         names.emplace(r.value(0).toText().toUpper() + QChar(0x1f) + r.value(1).toText().toUpper(),
                                       r.value(2).toText());
                         return true;
                     });
        for (Group& g : groups) {
            const auto found = names.find(g.partyType.toUpper() + QChar(0x1f) + g.party.toUpper());
            if (found != names.end()) g.name = found->second;
        }
    }
    return groups;
}

// The groups of the selection, in the order of the grouping columns.
std::vector<Group> ReadGroups(db::Connection& c, const StatFilter& f, const QString& contribution) {
    const db::Dialect& d = c.dialect();
    // Code 5 takes its amounts from the document headers; the commissions need the single rows,
    // since the commission percentage belongs to the row.
    const bool headers = f.mode == StatMode::Statistics && f.code == 5;
    const Levels l = LevelsOf(f);
    QString columns = QStringLiteral(
                          "h.TipoControparte, h.Contropartita, a.%1 AS RagSoc, h.CodZona, z.Descrizione_Zona AS DesZona, "
                          "a.CodTipo, tc.%2 AS DesTipo, h.CodAgente, ag.cmforagsoc AS Nominativo, h.TipoDoc, "
                          "t.Descrizione AS DesTipoDoc, h.SerieDoc, h.NumDoc, h.DataDoc, k.Segno")
                          .arg(d.identifier(QStringLiteral("ragione sociale")), d.identifier(QStringLiteral("Desc")));
    // The contribution has no column of its own in the header, so a subquery adds up the
    // document's amounts for that service.
    if (headers)
        columns += QStringLiteral(", h.c_Imponibile, h.c_Imposta, h.c_Totale, h.c_TotImpRit, h.c_TotRit, "
                                  "(SELECT SUM(g.c_TotImp) FROM Doc_GetTotArt g WHERE g.Esercizio = h.Esercizio AND "
                                  "g.Numero = h.Numero AND g.Articolo = %1) AS Contributo")
                       .arg(d.textLiteral(contribution));
    else
        columns += QStringLiteral(", r.Articolo, ar.Descrizione AS DesArt, r.Descrizione AS DesRiga, ar.CodUM, "
                                  "r.Quantita, r.c_TotImp, r.pctProvv");
    // The order is that of the levels, which the merging of neighbours below relies on.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                            .arg(columns, fromOf(f, headers, d),
                                 conditions(f, d, headers, f.excludeContribution ? contribution : QString()),
                                 orderOf(f));
    std::vector<Group> groups;
    const Decimal8 hundred = Decimal8::fromInt(100);
    c.forEachRow(sql, {}, [&](const db::RowView& r) {
        Group g;
        g.partyType = r.value(QStringLiteral("TipoControparte")).toText();
        g.party = r.value(QStringLiteral("Contropartita")).toText();
        g.name = r.value(QStringLiteral("RagSoc")).toText();
        g.zone = r.value(QStringLiteral("CodZona")).toText();
        g.zoneName = r.value(QStringLiteral("DesZona")).toText();
        g.typology = r.value(QStringLiteral("CodTipo")).toText();
        g.typologyName = r.value(QStringLiteral("DesTipo")).toText();
        g.agent = r.value(QStringLiteral("CodAgente")).toText();
        g.agentName = r.value(QStringLiteral("Nominativo")).toText();
        g.docType = r.value(QStringLiteral("TipoDoc")).toText();
        g.docTypeName = r.value(QStringLiteral("DesTipoDoc")).toText();
        g.serie = r.value(QStringLiteral("SerieDoc")).toText();
        g.number = db::IntegerOf(r.value(QStringLiteral("NumDoc")));
        g.date = r.value(QStringLiteral("DataDoc"));
        const int sign = int(db::IntegerOf(r.value(QStringLiteral("Segno"))));
        if (headers) {
            // The positions matter: FillStatistic writes them as Valore to Valore6 in this order,
            // so index 0 goes to Valore and index 5 to Valore6.
            const char* const amounts[] = {"c_Imponibile", "Contributo", "c_Imposta", "c_Totale", "c_TotImpRit", "c_TotRit"};
            for (size_t i = 0; i < 6; ++i)
                g.totals[i] = Signed(db::MoneyOf(r.value(QString::fromLatin1(amounts[i]))), sign);
        } else {
            g.service = r.value(QStringLiteral("Articolo")).toText();
            const QString catalogue = r.value(QStringLiteral("DesArt")).toText();
            // The test is for null, not for empty: a service of the catalogue with an empty
            // description keeps it, and only one outside the catalogue takes the text of the row.
            g.description = !r.value(QStringLiteral("DesArt")).isNull()
                                ? catalogue
                                : r.value(QStringLiteral("DesRiga")).toText().left(255);
            g.unit = r.value(QStringLiteral("CodUM")).toText();
            g.quantity = Signed(db::DecimalOf(r.value(QStringLiteral("Quantita"))), sign);
            g.value = Signed(db::MoneyOf(r.value(QStringLiteral("c_TotImp"))), sign);
            // The percentage is divided by 100 first: 5 gives 0.05, and a value of 200 then earns
            // 10. Each row is rounded to four places before the sum, because rows of one group may
            // carry different percentages. The value is already signed, so the commission takes
            // its sign.
            const Decimal8 rate = divide<8>(db::DecimalOf(r.value(QStringLiteral("pctProvv"))), hundred, Rounding::HalfUp);
            g.commission = multiply<4>(g.value, rate, Rounding::HalfUp);
        }
        g.key = keyOf(l, f, g);
        // Only the last group is compared, which is enough because the query's order puts equal
        // keys next to each other. The names, date and other texts stay those of the group's first
        // row.
        if (!groups.empty() && groups.back().key == g.key) {
            Group& last = groups.back();
            last.quantity += g.quantity;
            last.value += g.value;
            last.commission += g.commission;
            for (size_t i = 0; i < 6; ++i) last.totals[i] += g.totals[i];
        } else {
            groups.push_back(std::move(g));
        }
        return true;
    });
    return groups;
}

// Running sums of one level, reset when its key changes.
template <class T>
struct Level {
    QString key;
    T sum{};
    void add(const QString& k, T v) {
        // With key A and values 10 and 20 the sum runs 10, 30; a following 5 under key B starts
        // again at 5. A level that is not in use passes an empty key throughout, which equals the
        // initial one, so its sum never restarts and runs over the whole list.
        if (k.compare(key, Qt::CaseInsensitive) != 0) {
            key = k;
            sum = T{};
        }
        sum += v;
    }
};

QString money(Money m, const QString& format) { return FormatAsText(Value(m), format); }

}  // namespace

// Each part ends with "; ", the last one included, and a filter left open adds nothing. Codes 100
// to 200 with series A give "Da codice 100 a codice 200; Serie A; ".
QString StatSelectionDescription(const StatFilter& f) {
    const QString day = QStringLiteral("dd/MM/yyyy");
    QString text;
    const QString a = f.codeFrom.trimmed(), b = f.codeTo.trimmed();
    if (!a.isEmpty() && !b.isEmpty()) text += QStringLiteral("Da codice %1 a codice %2; ").arg(a, b);
    else if (!a.isEmpty()) text += QStringLiteral("Da codice %1; ").arg(a);
    else if (!b.isEmpty()) text += QStringLiteral("A codice %1; ").arg(b);
    if (f.from.isValid() && f.to.isValid())
        text += QStringLiteral("Dal %1 al %2; ").arg(f.from.toString(day), f.to.toString(day));
    else if (f.from.isValid()) text += QStringLiteral("Dal %1; ").arg(f.from.toString(day));
    else if (f.to.isValid()) text += QStringLiteral("Fino al %1; ").arg(f.to.toString(day));
    if (!f.serie.trimmed().isEmpty()) text += QStringLiteral("Serie %1; ").arg(f.serie.trimmed());
    return text;
}

// Takes the first service by code with TipoZaru 2. Without one, the code RIT2 and the percentage
// "0" stand in, so the caller has a code to compare with in both cases.
ContributionService ContributionServiceOf(db::Connection& c) {
    ContributionService s{QStringLiteral("RIT2"), QStringLiteral("0")};
    const db::Recordset found = c.query(
        c.dialect().limit(QStringLiteral("SELECT CodArt, PctRicalcolo FROM Articoli WHERE TipoZaru = 2 ORDER BY CodArt"), 1));
    if (found.isEmpty()) return s;
    s.code = found.value(0).toText();
    s.percentText = FormatAsText(Value(db::DecimalOf(found.value(1))), QStringLiteral("General Number"));
    return s;
}

// Replaces the workstation's rows and answers how many were written. The groups are read
// completely before the old rows are cleared, and the totals of the whole list are known before
// the first row is built.
int FillStatistic(db::Connection& c, const QString& idpc, const StatFilter& f, const QString& currencyFormat) {
    const QString contribution = ContributionServiceOf(c).code;
    const bool summed = f.mode == StatMode::Statistics && f.code != 5;
    const std::vector<Group> groups = summed ? ReadSummedGroups(c, f, contribution) : ReadGroups(c, f, contribution);
    const Levels l = LevelsOf(f);
    const bool statistics = f.mode == StatMode::Statistics;
    db::ClearWorkRows(c, kTable, idpc);

    // The reference costs of the margins.
    std::map<QString, Money> costs;
    // Margins exist for statistics code 6 alone, and only with a reference cost from 1 up. Choice
    // 11 reads Dbl1, and the others read the standard cost.
    const bool margins = statistics && f.code == 6 && f.referenceCost >= 1;
    if (margins) {
        db::ClearWorkRows(c, kCosts, idpc);
        const QString cost = f.referenceCost == 11 ? QStringLiteral("Dbl1") : QStringLiteral("CostoStd");
        std::vector<std::pair<QString, Money>> services;
        c.forEachRow(QStringLiteral("SELECT CodArt, %1 FROM Articoli ORDER BY CodArt").arg(cost), {},
                     [&](const db::RowView& r) {
                         services.emplace_back(r.value(0).toText(), db::DecimalOf(r.value(1)).to<4>(Rounding::HalfUp));
                         return true;
                     });
        db::TableInserter costRows(c, kCosts, {QStringLiteral("IDPC"), QStringLiteral("CodArt"), QStringLiteral("Costo")});
        // The costs of the whole catalogue go both to the work table and to the map, where the
        // rows below look them up in upper case.
        for (const auto& [code, m] : services) {
            costs[code.toUpper()] = m;
            costRows.add({Value(idpc), Value(code), Value(m)});
        }
        costRows.flush();
    }
    // The service groups and lines with their descriptions.
    std::map<QString, std::array<QString, 4>> serviceGroups;
    // The commissions write empty group and line columns, so the catalogue is not read for them.
    if (statistics)
        c.forEachRow(QStringLiteral("SELECT ar.CodArt, ar.grMerc1, ar.grMerc2, g.DesGruppo, l.DesLinea FROM Articoli ar "
                                    "LEFT JOIN GruppiMerceologici g ON g.Gruppo = ar.grMerc1 AND g.Linea = '' "
                                    "LEFT JOIN GruppiMerceologici l ON l.Gruppo = ar.grMerc1 AND l.Linea = ar.grMerc2 "
                                    "ORDER BY ar.CodArt"),
                     {}, [&](const db::RowView& r) {
                         serviceGroups[r.value(0).toText().toUpper()] = {r.value(1).toText(), r.value(2).toText(),
                                                                          r.value(3).toText(), r.value(4).toText()};
                         return true;
                     });
    // The percentages below divide by these totals, so they need a pass of their own before the
    // rows are built. For code 5 both stay zero, as its amounts are in the array of totals.
    Money totalValue;
    Decimal8 totalQuantity;
    for (const Group& g : groups) {
        totalValue += g.value;
        totalQuantity += g.quantity;
    }

    // The values further down are matched to these names by position, starting with IDPC and ID. A
    // column added here needs its value at the same place there.
    db::TableInserter lines(c, QStringLiteral("zTEMP_Statistiche"),
                            QStringList{
        "IDPC", "ID", "CodAgente", "Nominativo", "CodZona", "DesZona", "CodTipo", "DesTipo", "TipoControparte",
        "Contropartita", "RagSoc", "DesDoc", "TipoDoc", "SerieDoc", "NumDoc", "DataDoc", "Articolo", "Descrizione",
        "UM", "Gruppo", "Linea", "DesGruppo", "DesLinea", "Qta", "Valore", "Provv", "fmtValore", "fmtProvv", "Qta2",
        "Valore2", "Provv2", "fmtValore2", "fmtProvv2", "Qta3", "Valore3", "Provv3", "fmtValore3", "fmtProvv3",
        "Qta4", "Valore4", "Provv4", "fmtValore4", "fmtProvv4", "Qta5", "Valore5", "Pct5", "fmtValore5", "Qta6",
        "Valore6", "fmtValore6", "Tipo", "SubAgente", "CostoRif", "ValoreRif", "Margine", "PctMargine",
        "QtaArrotondata"});
    Decimal8 allQuantity;
    Money allValue;
    // In the statistics the outer level is the zone or, without one, the typology. The commissions
    // use agent, party and zone, each with a sum for the value and one for the commission.
    Level<Decimal8> partyQuantity, outerQuantity;
    Level<Money> partyValue, outerValue, agentValue, agentCommission, partyCommission, zoneValue, zoneCommission;
    int id = 0;
    for (const Group& g : groups) {
        // Without a party level the key stays empty, so the party sum runs on over the whole list
        // instead of restarting. The type is part of the key because a client and a supplier may
        // share a code.
        const QString partyKey = l.party ? g.partyType + g.party : QString();
        const QString outerKey = l.zone ? g.zone : l.typology ? g.typology : QString();
        std::vector<Value> v{Value(idpc), Value(++id)};
        const bool counts = statistics && f.code != 5;
        // The other codes write zero in the running quantities.
        const bool quantities = statistics && in(f.code, {1, 3, 4, 6, 8});
        Value qty2 = Value(Decimal8()), qty3 = Value(Decimal8()), qty4 = Value(Decimal8());
        Money value2, value3, value4, commission2, commission3, commission4;
        if (statistics) {
            if (quantities) {
                // The sum is taken before it is copied, so each row carries the totals up to and
                // including itself and the last row of a level holds that level's total. Three
                // groups of 4, 6 and 5, the third for another party, give 4, 10, 15 overall and 4,
                // 10, 5 by party.
                allQuantity += g.quantity;
                partyQuantity.add(partyKey, g.quantity);
                outerQuantity.add(outerKey, g.quantity);
                qty2 = Value(allQuantity);
                qty3 = Value(partyQuantity.sum);
                qty4 = Value(outerQuantity.sum);
            }
            if (counts) {
                allValue += g.value;
                partyValue.add(partyKey, g.value);
                outerValue.add(outerKey, g.value);
                value2 = allValue;
                value3 = partyValue.sum;
                value4 = outerValue.sum;
            }
        } else {
            // The second set of columns holds the agent's sums here, not those of the whole list
            // as in the statistics. The key includes the party type, so an agent's clients and
            // suppliers are summed apart.
            agentValue.add(g.agent + QChar(0x1f) + g.partyType, g.value);
            agentCommission.add(g.agent + QChar(0x1f) + g.partyType, g.commission);
            const QString zoneKey = l.zone ? g.zone : QString();
            // The party level restarts with the agent too.
            const QString partyOfAgent = g.agent + QChar(0x1f) + partyKey;
            partyValue.add(partyOfAgent, g.value);
            partyCommission.add(partyOfAgent, g.commission);
            zoneValue.add(zoneKey, g.value);
            zoneCommission.add(zoneKey, g.commission);
            value2 = agentValue.sum;
            commission2 = agentCommission.sum;
            value3 = partyValue.sum;
            commission3 = partyCommission.sum;
            value4 = zoneValue.sum;
            commission4 = zoneCommission.sum;
        }
        const bool extended = statistics && f.code == 5;
        const Money value = extended ? g.totals[0] : g.value;
        // The columns that otherwise hold running sums carry the document amounts for code 5.
        if (extended) {
            value2 = g.totals[1];
            value3 = g.totals[2];
            value4 = g.totals[3];
        }
        QString desDoc;
        if (!statistics) {
            QString number;
            // The number is shown only when documents are a level, since otherwise a group may
            // span several of them. Type "Fattura", number 12 and series A give "Fattura n. 12/A";
            // the suffix takes 8 characters, which leaves 52 of the 60 to the type.
            if (l.document && g.number != 0)
                number = QStringLiteral(" n. ") + QString::number(g.number) +
                         (g.serie.isEmpty() ? QString() : QStringLiteral("/") + g.serie);
            // The number is kept whole: a long type description gives way to it.
            desDoc = g.docTypeName.left(kDescriptionWidth - int(number.size())) + number;
        }
        const auto groupOf = serviceGroups.find(g.service.toUpper());
        // A service not found, or a statistic without services, gives four empty texts.
        const std::array<QString, 4> sg = groupOf != serviceGroups.end() ? groupOf->second : std::array<QString, 4>{};
        // Qta5, Valore5 and Pct5 start as null and stay so when they do not apply, while Qta6,
        // Valore6 and ValoreRif start at zero.
        Value qty5, value5, pct5, qty6 = Value(Decimal8()), value6 = Value(Money()), valueRif = Value(Money());
        if (extended) {
            value5 = Value(g.totals[4]);
            value6 = Value(g.totals[5]);
        }
        // The percentage statistics: each group's share of the whole value.
        if (statistics && in(f.code, {10, 11, 12}) && !totalValue.isZero())
            pct5 = Value(divide<8>(Money::fromUnits(g.value.units() * 100), totalValue, Rounding::HalfUp));
        // Codes 10 and 11 also carry the whole value and quantity on each row. The share
        // multiplies by 100 before dividing, which keeps the digits: 5 of 20 is 500 / 20 = 25.
        // With a total of zero the share stays null, as nothing can be divided.
        if (statistics && in(f.code, {10, 11})) {
            valueRif = Value(totalValue);
            qty6 = Value(totalQuantity);
            if (!totalQuantity.isZero())
                qty5 = Value(divide<8>(Decimal8::fromUnits(g.quantity.units() * 100), totalQuantity, Rounding::HalfUp));
        }
        Money costRif, margin;
        Decimal8 marginPercent;  // of the value, to two places; 0 on no value
        if (margins) {
            // A service without a cost counts as costing 0, so its margin is its whole value. For
            // 10 pieces at a cost of 6 sold for 80, the reference is 60, the margin 20 and the
            // percentage 20 * 100 / 80 = 25. A value of zero leaves the percentage at 0.
            const auto found = costs.find(g.service.toUpper());
            costRif = found != costs.end() ? found->second : Money();
            const Money reference = multiply<4>(costRif, g.quantity, Rounding::HalfUp);
            valueRif = Value(reference);
            margin = g.value - reference;
            if (!g.value.isZero())
                marginPercent =
                    divide<8>(margin.timesInt(100), g.value, Rounding::HalfUp).rounded(2, Rounding::HalfUp);
        }
        const bool groupsByService = l.service;
        // The order is that of the column list above. Fields whose level is not grouped are
        // blanked, because ReadGroups fills them from the first row of the group and they would
        // show one row's data for the whole. The commissions keep the zone and agent in any case,
        // and the party also when documents are a level, as a document belongs to one party.
        v.insert(v.end(),
                 {Value(statistics ? QString() : g.agent), Value(statistics ? QString() : g.agentName),
                  Value(l.zone || !statistics ? g.zone : QString()), Value(l.zone || !statistics ? g.zoneName : QString()),
                  Value(l.typology ? g.typology : QString()),
                  Value(l.typology ? g.typologyName.left(kDescriptionWidth) : QString()),
                  Value(g.partyType), Value(l.party || (l.document && !statistics) ? g.party : QString()),
                  Value(l.party || (l.document && !statistics) ? g.name : QString()), Value(desDoc),
                  Value(l.document ? g.docType : QString()), Value(l.document ? g.serie : QString()),
                  Value(l.document ? g.number : 0LL), l.document ? g.date : Value::null(),
                  Value(groupsByService ? g.service : QString()), Value(groupsByService ? g.description : QString()),
                  Value(groupsByService ? g.unit : QString()), Value(statistics ? sg[0] : QString()),
                  Value(statistics ? sg[1] : QString()), Value(statistics ? sg[2] : QString()),
                  Value(statistics ? sg[3] : QString()), Value(extended ? Decimal8() : g.quantity), Value(value),
                  Value(g.commission), Value(money(value, currencyFormat)), Value(money(g.commission, currencyFormat)),
                  qty2, Value(value2), Value(commission2), Value(money(value2, currencyFormat)),
                  Value(money(commission2, currencyFormat)), qty3, Value(value3), Value(commission3),
                  Value(money(value3, currencyFormat)), Value(money(commission3, currencyFormat)), qty4, Value(value4),
                  Value(commission4), Value(money(value4, currencyFormat)), Value(money(commission4, currencyFormat)),
                  qty5, value5, pct5,
                  Value(value5.isNull() || value5.isEmpty() ? QString() : money(db::MoneyOf(value5), currencyFormat)),
                  qty6, value6, Value(extended ? money(db::MoneyOf(value6), currencyFormat) : QString()), Value(0),
                  Value(QString()), Value(costRif), valueRif, Value(margin), Value(marginPercent),
                  Value(g.quantity.rounded(2, Rounding::HalfUp))});
        lines.add(v);
    }
    lines.flush();
    // The last ID equals the number of rows written, 0 when nothing was selected.
    return id;
}

}  // namespace velmarp::reports
