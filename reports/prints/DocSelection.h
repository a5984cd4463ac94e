#pragma once
// The documents the document print window selects: one document type over a
// period, with ranges of numbers and clients, series, states, category,
// typology, administrator, visit day, and the services, groups and lines
// their rows name. The condition reads the header as "h" (MovMagTestata) and
// the party's main row as "a" (qry_Anagrafiche); every value enters it
// through the dialect's literal builders.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmarp::db {
class Dialect;
}

namespace velmarp::reports {

struct DocSelection {
    QString tipoDoc;
    QDate from, to;
    std::optional<long long> numberFrom, numberTo;
    QString serie;
    QString clientFrom, clientTo;
    QString states;                 // "0,7"; empty: every state (a pro-forma note's read from its money)
    QString agentFrom, agentTo, zoneFrom, zoneTo;
    QString category, typology, administrator;
    QString service, group, line;
    int visitDay = 0;               // 1 domenica ... 7 sabato; 0: none
    QString rowStates;              // detail list only: "0,7"; empty: every row
    bool orderByClient = false;     // else by document
};

// The weekday of a visit-day position (1 = "domenica"); empty outside 1..7.
QString VisitDayName(int day);
// The states of a filter entry ("0,7: Nuovo + Parz. pagato" gives "0,7");
// empty for "(tutti)" or no entry.
QString StatesOfEntry(const QString& entry);

// The header's condition (WHERE text without the keyword). Service, group
// and line select the documents that hold a matching row.
QString DocSelectionCondition(const DocSelection& selection, const db::Dialect& dialect);
// The rows' own condition over "r" (MovimentiMagazzino) and "ar" (Articoli):
// service, group, line and, with `withRowStates`, the row states; "1 = 1" when none.
QString DocRowCondition(const DocSelection& selection, const db::Dialect& dialect, bool withRowStates);
// The ORDER BY terms of the chosen order, ending with the registration key.
QString DocSelectionOrder(const DocSelection& selection, const db::Dialect& dialect);
// " - Categoria: X - Tipologia: Y - Articolo: Z - Visita: lunedì", the set parts.
QString DocSelectionDescription(const DocSelection& selection);
// The FROM clause every print type starts from: the header and its party.
QString DocSelectionFrom();

}  // namespace velmarp::reports
