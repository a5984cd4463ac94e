#pragma once
// The kinds of statistic the statistics window offers: the revenue (or, for
// suppliers, the purchases) by party, zone, typology, service or group, and
// the agents' commissions; each with its grouping code, template and title.

#include <QString>
#include <optional>
#include <vector>

namespace velmarp::reports {

enum class StatMode { Statistics = 0, Commissions = 1 };

struct StatKind {
    int code = 0;            // the grouping code the computation reads
    QString caption;         // the entry of "Tipo stampa"
    QString file;            // the template
    QString title;
    QString subtitle;        // empty: none
};

// "Cliente", "Fornitore" or "Nominativo" for the party types C, F and N.
QString PartyWord(QChar partyType);
// The entries of "Tipo stampa" in their order.
std::vector<StatKind> StatKinds(StatMode mode, QChar partyType);
// A kind by its grouping code, also the three an extension may ask for (2, 3, 6).
std::optional<StatKind> StatKindOf(StatMode mode, int code, QChar partyType);

}  // namespace velmarp::reports
