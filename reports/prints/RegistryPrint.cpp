/*
 * Turns the choices of the registry window into what the report needs: file, record selection
 * formula, sort field and subtitle. One pass collects the formula's conditions and a second builds
 * the subtitle from the same filters, so a new filter has to be added to both. Nothing is read
 * from the database here.
 */
#include "prints/RegistryPrint.h"

#include "core/Value.h"
#include "engine/FormulaLiteral.h"

namespace velmarp::reports {

QString RegistryCaption(QChar mode) {
    switch (mode.toUpper().unicode()) {
    case 'F': return QStringLiteral("Stampa anagrafica fornitori");
    case 'A': return QStringLiteral("Stampa anagrafica agenti");
    default: return QStringLiteral("Stampa anagrafica clienti");
    }
}

RegistryPrintRequest RegistryRequest(const RegistrySelection& s) {
    // A mode other than F or A, in either case, counts as clients. Agents are rows of the supplier
    // table, so they share its code and name columns with the suppliers.
    const bool clients = s.mode.toUpper() != QLatin1Char('F') && s.mode.toUpper() != QLatin1Char('A');
    const bool agents = s.mode.toUpper() == QLatin1Char('A');
    const QString table = clients ? QStringLiteral("TbClient") : QStringLiteral("TbFornitori");
    auto field = [&](const char* name) { return QStringLiteral("{%1.%2}").arg(table, QLatin1String(name)); };
    auto text = [](const QString& v) { return FormulaText(v.trimmed()); };
    QStringList parts;
    const QString code = field(clients ? "cmclcodcli" : "cmfocodfor");
    if (!s.codeFrom.trimmed().isEmpty()) parts << code + QStringLiteral(" >= ") + text(s.codeFrom);
    if (!s.codeTo.trimmed().isEmpty()) parts << code + QStringLiteral(" <= ") + text(s.codeTo);
    if (clients) {
        if (!s.zoneFrom.trimmed().isEmpty()) parts << field("CodZona") + QStringLiteral(" >= ") + text(s.zoneFrom);
        if (!s.zoneTo.trimmed().isEmpty()) parts << field("CodZona") + QStringLiteral(" <= ") + text(s.zoneTo);
        if (!s.agent.trimmed().isEmpty()) parts << field("CmClCoAgent") + QStringLiteral(" = ") + text(s.agent);
    }
    if (!s.typology.trimmed().isEmpty()) parts << field("CodTipo") + QStringLiteral(" = ") + text(s.typology);
    // The state condition is added for each mode and value, so the formula is never empty and the
    // join below needs no fallback.
    parts << field("Stato") + QStringLiteral(" = ") + QString::number(s.state);
    if (agents) {
        parts << field("cmfoFlagAgente") + QStringLiteral(" = true");
    } else if (!clients) {
        // An unticked box excludes the parties with that flag. A supplier that is both agent and
        // carrier therefore appears only when both boxes are ticked.
        if (!s.recipients) parts << field("cmfopercipiente") + QStringLiteral(" = false");
        if (!s.agents) parts << field("cmfoFlagAgente") + QStringLiteral(" = false");
        if (!s.carriers) parts << field("cmfoFlagSpedizioniere") + QStringLiteral(" = false");
    }

    QString subTitle;
    if (!s.codeFrom.trimmed().isEmpty()) subTitle += QStringLiteral("DaCodice='%1'; ").arg(s.codeFrom.trimmed());
    if (!s.codeTo.trimmed().isEmpty()) subTitle += QStringLiteral("ACodice='%1'; ").arg(s.codeTo.trimmed());
    if (clients) {
        if (!s.zoneFrom.trimmed().isEmpty()) subTitle += QStringLiteral("DaZona=%1; ").arg(s.zoneFrom.trimmed());
        if (!s.zoneTo.trimmed().isEmpty()) subTitle += QStringLiteral("AZona=%1; ").arg(s.zoneTo.trimmed());
        // The filter tests the agent's code, but the subtitle shows the name.
        if (!s.agent.trimmed().isEmpty()) subTitle += QStringLiteral("Agente='%1'; ").arg(s.agentName.trimmed());
    }
    if (!s.typology.trimmed().isEmpty()) subTitle += QStringLiteral("Tipologia=%1; ").arg(s.typologyName.trimmed());
    // The state is named when it is not the usual one, for every registry.
    if (s.state != 0) subTitle += QStringLiteral("Stato=%1; ").arg(s.stateText);

    RegistryPrintRequest r;
    // Either zone bound alone is enough to choose the zone report; the other modes share one file.
    r.file = !clients ? QStringLiteral("fornitori.rpt")
             : (!s.zoneFrom.trimmed().isEmpty() || !s.zoneTo.trimmed().isEmpty()) ? QStringLiteral("clienti.zona.rpt")
                                                                                  : QStringLiteral("clienti.rpt");
    r.selection = parts.join(QStringLiteral(" AND "));
    r.sortField = field(clients ? (s.byName ? "cmclragsoc" : "cmclcodcli") : (s.byName ? "cmforagsoc" : "cmfocodfor"));
    r.subTitle = subTitle;
    return r;
}

}  // namespace velmarp::reports
