/*
 * Turns a DocSelection into the SQL pieces the document prints share: the FROM clause, the WHERE
 * condition, the row condition and the order, plus a text describing some of the filters. The
 * pieces fit together through fixed aliases: h, a and t come from DocSelectionFrom, while r and ar
 * belong to the statement or subquery that reads the rows. A blank filter adds no condition,
 * except for the document type and the period, which are part of the condition whatever they hold.
 * No state is kept between calls.
 */
#include "prints/DocSelection.h"

#include "db/Dialect.h"

namespace velmarp::reports {

namespace {

// "column between from and to", "at least from" or "at most to", by the bounds given.
void addRange(QStringList& parts, const QString& column, const QString& from, const QString& to) {
    // The bounds arrive as finished literals, an empty string meaning no bound, and both ends are
    // included: 10 and 20 give "h.NumDoc BETWEEN 10 AND 20", 20 alone as `to` gives "h.NumDoc <=
    // 20".
    if (!from.isEmpty() && !to.isEmpty()) parts << QStringLiteral("%1 BETWEEN %2 AND %3").arg(column, from, to);
    else if (!from.isEmpty()) parts << QStringLiteral("%1 >= %2").arg(column, from);
    else if (!to.isEmpty()) parts << QStringLiteral("%1 <= %2").arg(column, to);
}

// A blank value must come back as an empty string and not as a quoted empty literal, since
// addRange takes emptiness for a missing bound.
QString text(const db::Dialect& d, const QString& value) {
    return value.trimmed().isEmpty() ? QString() : d.textLiteral(value.trimmed());
}

// "0,7" as "IN (0, 7)"; empty when the list holds no number.
QString statesIn(const QString& states, const db::Dialect& d) {
    // Parts that are not whole numbers are dropped, so "0,x,7" gives "IN (0, 7)".
    QStringList numbers;
    for (const QString& part : states.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok) numbers << d.integerLiteral(n);
    }
    return numbers.isEmpty() ? QString() : QStringLiteral("IN (%1)").arg(numbers.join(QStringLiteral(", ")));
}

// The instalments of the header's document that meet `condition` exist.
QString instalments(const QString& condition) {
    // Instalments are tied to the document by year and by NumRegMag, the header's Numero. The
    // aliases s and r live only inside this subquery, and `condition` may use both.
    return QStringLiteral("EXISTS (SELECT 1 FROM Scadenze s JOIN ScadRighe r ON r.Esercizio = s.Esercizio AND "
                          "r.Numero = s.Numero WHERE s.Esercizio = h.Esercizio AND s.NumRegMag = h.Numero AND %1)")
        .arg(condition);
}

// The states of a document of the list: a pro-forma note's ("Nuovo", "Parz.
// pagato", "Pagato") speak of its money and are read from its instalments,
// since the note's own state also says that the documents run billed it
// whatever is still owed: new while all of it is owed, partly paid while
// some of it came in and some is owed, paid once nothing is owed. A note
// without instalments and any other document keep their own state.
QString statesCondition(const QString& states, const db::Dialect& d) {
    const QString in = statesIn(states, d);
    if (in.isEmpty()) return QString();
    // The three tests combine into the money states. With one instalment settled (flg1 true) and
    // one not, `open` and `collected` both hold, which is state 7; a single unsettled one with
    // c_Pagato 50 gives 7 as well. Unsettled with nothing paid is 0, and all settled is 10, as
    // `open` fails.
    const QString any = instalments(QStringLiteral("1 = 1"));
    const QString open = instalments(QStringLiteral("r.flg1 = ") + d.boolLiteral(false));
    const QString collected = instalments(
        QStringLiteral("(r.flg1 = %1 OR r.c_Pagato <> 0)").arg(d.boolLiteral(true)));
    QStringList paid;
    for (const QString& part : states.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int state = part.trimmed().toInt();
        if (state == 0) paid << QStringLiteral("(%1 AND NOT %2)").arg(open, collected);
        else if (state == 7) paid << QStringLiteral("(%1 AND %2)").arg(open, collected);
        else if (state == 10) paid << QStringLiteral("NOT ") + open;
    }
    // A document whose type is not found has a NULL Categoria. Without COALESCE the NOT below
    // would be NULL too, and the document would drop out instead of being judged by its own state.
    const QString note = QStringLiteral("COALESCE(t.Categoria, '') = 'PF' AND ") + any;
    // When no money state is asked for, "1 = 0" shuts out the notes with instalments: a filter of
    // "5" then finds only other documents with Stato 5.
    return QStringLiteral("((NOT (%1) AND h.Stato %2) OR (%1 AND (%3)))")
        .arg(note, in, paid.isEmpty() ? QStringLiteral("1 = 0") : paid.join(QStringLiteral(" OR ")));
}

// The row states are left out on purpose: they narrow the rows of the detail list, not the
// documents selected.
bool hasRowFilter(const DocSelection& s) {
    return !s.service.trimmed().isEmpty() || !s.group.trimmed().isEmpty() || !s.line.trimmed().isEmpty();
}

}  // namespace

QString VisitDayName(int day) {
    static const char* const kDays[] = {"domenica", "lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato"};
    return day >= 1 && day <= 7 ? QString::fromUtf8(kDays[day - 1]) : QString();
}

QString StatesOfEntry(const QString& entry) {
    // An entry without a colon, such as "(tutti)", gives an empty text, which statesCondition
    // takes as no filter.
    const int colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0) return {};
    return entry.left(colon).trimmed();
}

QString DocSelectionFrom() {
    // LEFT JOINs keep a document whose party or type is missing. Dest = 0 picks the party's main
    // row, so that other rows of the same party cannot repeat the document.
    return QStringLiteral(
        "MovMagTestata h LEFT JOIN qry_Anagrafiche a ON a.TipoControparte = h.TipoControparte "
        "AND a.Codice = h.Contropartita AND a.Dest = 0 LEFT JOIN TipiDoc t ON t.Codice = h.TipoDoc");
}

QString DocRowCondition(const DocSelection& s, const db::Dialect& d, bool withRowStates) {
    QStringList parts;
    if (!s.service.trimmed().isEmpty()) parts << QStringLiteral("r.Articolo = ") + text(d, s.service);
    if (!s.group.trimmed().isEmpty()) parts << QStringLiteral("ar.grMerc1 = ") + text(d, s.group);
    if (!s.line.trimmed().isEmpty()) parts << QStringLiteral("ar.grMerc2 = ") + text(d, s.line);
    if (withRowStates) {
        const QString in = statesIn(s.rowStates, d);
        if (!in.isEmpty()) parts << QStringLiteral("r.Stato ") + in;
    }
    // "1 = 1" lets callers put the result after an AND without testing for emptiness.
    return parts.isEmpty() ? QStringLiteral("1 = 1") : parts.join(QStringLiteral(" AND "));
}

QString DocSelectionCondition(const DocSelection& s, const db::Dialect& d) {
    QStringList parts;
    parts << QStringLiteral("h.TipoDoc = ") + d.textLiteral(s.tipoDoc.trimmed());
    parts << d.daysBetween(QStringLiteral("h.DataDoc"), s.from, s.to);
    // The numbers are optionals, so a bound of 0 is a real bound and gives "h.NumDoc >= 0".
    addRange(parts, QStringLiteral("h.NumDoc"), s.numberFrom ? d.integerLiteral(*s.numberFrom) : QString(),
             s.numberTo ? d.integerLiteral(*s.numberTo) : QString());
    if (!s.serie.trimmed().isEmpty()) parts << QStringLiteral("h.SerieDoc = ") + text(d, s.serie);
    addRange(parts, QStringLiteral("h.Contropartita"), text(d, s.clientFrom), text(d, s.clientTo));
    const QString states = statesCondition(s.states, d);
    if (!states.isEmpty()) parts << states;
    addRange(parts, QStringLiteral("h.CodAgente"), text(d, s.agentFrom), text(d, s.agentTo));
    addRange(parts, QStringLiteral("h.CodZona"), text(d, s.zoneFrom), text(d, s.zoneTo));
    // Category, typology and visit day are read from the party's row, so setting one also excludes
    // documents without a party row; agent and zone above come from the header itself.
    if (!s.category.trimmed().isEmpty()) parts << QStringLiteral("a.CodCat = ") + text(d, s.category);
    if (!s.typology.trimmed().isEmpty()) parts << QStringLiteral("a.CodTipo = ") + text(d, s.typology);
    if (!s.administrator.trimmed().isEmpty()) parts << QStringLiteral("h.CodAdmin = ") + text(d, s.administrator);
    // One and the same row must meet service, group and line together. EXISTS keeps the document
    // single however many rows match, where a join would repeat it.
    if (hasRowFilter(s))
        parts << QStringLiteral("EXISTS (SELECT 1 FROM MovimentiMagazzino r LEFT JOIN Articoli ar ON ar.CodArt = "
                                "r.Articolo WHERE r.Esercizio = h.Esercizio AND r.Numero = h.Numero AND %1)")
                     .arg(DocRowCondition(s, d, false));
    if (s.visitDay >= 1 && s.visitDay <= 7) parts << QStringLiteral("a.ggVisita = ") + d.integerLiteral(s.visitDay);
    return parts.join(QStringLiteral(" AND "));
}

QString DocSelectionOrder(const DocSelection& s, const db::Dialect& d) {
    const QString document = QStringLiteral("h.Esercizio, h.TipoDoc, h.SerieDoc, h.NumDoc, h.Numero");
    if (!s.orderByClient) return document;
    // The client code after the name keeps two clients of the same name apart. The column name
    // holds a space and so needs the dialect's quoting.
    return QStringLiteral("a.%1, h.Contropartita, ").arg(d.identifier(QStringLiteral("ragione sociale"))) + document;
}

QString DocSelectionDescription(const DocSelection& s) {
    // Each part brings its own leading " - ", so the text can follow another directly: category A
    // with visit day 2 gives " - Categoria: A - Visita: lunedì".
    QString text;
    if (!s.category.trimmed().isEmpty()) text += QStringLiteral(" - Categoria: ") + s.category.trimmed();
    if (!s.typology.trimmed().isEmpty()) text += QStringLiteral(" - Tipologia: ") + s.typology.trimmed();
    if (!s.service.trimmed().isEmpty()) text += QStringLiteral(" - Articolo: ") + s.service.trimmed();
    if (s.visitDay >= 1 && s.visitDay <= 7) text += QStringLiteral(" - Visita: ") + VisitDayName(s.visitDay);
    return text;
}

}  // namespace velmarp::reports
