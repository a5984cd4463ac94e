#include "BillingRunCandidates.h"

#include <algorithm>

#include "db/TypedValue.h"
#include "parties/PartyJoin.h"
#include "procedures/GenerationProcedures.h"
#include "records/BilledRows.h"
#include "records/ServiceStates.h"

namespace velmarp::services {

std::vector<GenerationProcedureItem> ReadGenerationProcedures(db::Connection& connection) {
    const db::Dialect& d = connection.dialect();
    std::vector<GenerationProcedureItem> items;
    connection.forEachRow(QStringLiteral("SELECT Cod, %1 FROM Tabelle WHERE Cat = ? ORDER BY Cod")
                              .arg(d.identifier(QStringLiteral("Desc"))),
                          {Value(ProcedureCategory)}, [&](const db::RowView& r) {
        bool ok = false;
        const int code = db::TextOf(r.value(0)).trimmed().toInt(&ok);
        if (ok) items.push_back({code, db::TextOf(r.value(1))});
        return true;
    });
    std::stable_sort(items.begin(), items.end(),
                     [](const GenerationProcedureItem& a, const GenerationProcedureItem& b) { return a.code < b.code; });
    return items;
}

std::optional<ProcedureKind> ReadProcedureKind(db::Connection& connection, int code) {
    std::optional<ProcedureKind> kind;
    connection.forEachRow(QStringLiteral("SELECT flg1, Memo1 FROM Tabelle WHERE Cat = ? AND Cod = ? ORDER BY Cod"),
                          {Value(ProcedureCategory), Value(QString::number(code))}, [&](const db::RowView& r) {
        kind = ProcedureKind{db::BooleanOf(r.value(0)), ParseTypeList(db::TextOf(r.value(1)))};
        return false;
    });
    return kind;
}

std::vector<ServiceCandidate> ReadServiceCandidates(db::Connection& connection, const QString& partyType) {
    const db::Dialect& d = connection.dialect();
    const registries::PartyJoin party(QStringLiteral("s.Tipo"), QStringLiteral("s.Codice"));
    std::vector<ServiceCandidate> out;
    connection.forEachRow(
        QStringLiteral("SELECT s.ID, s.Codice, %1, s.Data, s.CodArt, s.Des, s.Qta, s.Prz, s.Riferimento, "
                       "%2, %3, %4, t.%5 FROM Servizi s%6 LEFT JOIN Tabelle t ON t.Cat = 'TFAT' AND t.Cod = %4 "
                       "WHERE s.Tipo = ? AND %7 < %8 AND s.Sospeso = %9 AND ")
                .arg(party.column(QStringLiteral("ragione sociale")), party.column(QStringLiteral("Agente")),
                     party.column(QStringLiteral("CodTipo")), party.column(QStringLiteral("CodiceFatt")),
                     d.identifier(QStringLiteral("Desc")), party.joins(),
                     d.coalesce(QStringLiteral("s.Stato"), QStringLiteral("0")), QString::number(ServiceBilled),
                     d.boolLiteral(false)) +
            party.found() + QStringLiteral(" ORDER BY s.Codice, s.Data, s.ID"),
        {Value(partyType)}, [&](const db::RowView& r) {
            ServiceCandidate c;
            c.id = db::IntegerOf(r.value(0));
            c.codAnag = db::TextOf(r.value(1));
            c.ragSoc = db::TextOf(r.value(2));
            c.data = db::DateTimeOf(r.value(3));
            c.codArt = db::TextOf(r.value(4));
            c.des = db::TextOf(r.value(5));
            c.qta = db::DecimalOf(r.value(6));
            c.totImp = multiply<8>(c.qta, db::DecimalOf(r.value(7)), Rounding::HalfUp);
            c.riferimento = db::TextOf(r.value(8));
            c.codAgente = db::TextOf(r.value(9));
            c.codTipo = db::TextOf(r.value(10));
            const QString fatt = db::TextOf(r.value(11));
            if (!fatt.isEmpty()) c.tipoFatt = fatt + QLatin1Char('-') + db::TextOf(r.value(12));
            out.push_back(c);
            return true;
        });
    return out;
}

std::vector<DocumentCandidate> ReadDocumentCandidates(db::Connection& connection, const QStringList& sourceTypes) {
    std::vector<DocumentCandidate> out;
    if (sourceTypes.isEmpty()) return out;
    const db::Dialect& d = connection.dialect();
    std::vector<Value> params(sourceTypes.begin(), sourceTypes.end());
    const registries::PartyJoin party(QStringLiteral("h.TipoControparte"), QStringLiteral("h.Contropartita"));
    connection.forEachRow(
        QStringLiteral("SELECT h.ID, h.Esercizio, h.TipoDoc, h.SerieDoc, h.NumDoc, h.DataDoc, h.Stato, h.Contropartita, "
                       "h.NrDest, %1, h.Riferimento, h.Pratica, h.Causale, h.c_Totale, h.CodPag, h.CodBanca, "
                       "cp.str1, h.CodAgente, %2, %3, t.%4 FROM MovMagTestata h%5 "
                       "LEFT JOIN qry_TabCP cp ON cp.Cod = h.CodPag LEFT JOIN qry_TabTFAT t ON t.Cod = %3 "
                       "WHERE h.TipoDoc IN (%6) AND (%7 < 10 OR %8) AND ")
                .arg(party.column(QStringLiteral("ragione sociale")), party.column(QStringLiteral("CodTipo")),
                     party.column(QStringLiteral("CodiceFatt")), d.identifier(QStringLiteral("Desc")), party.joins(),
                     db::ParameterMarks(params.size()), d.coalesce(QStringLiteral("h.Stato"), QStringLiteral("0")),
                     documents::CollectedNoteLeftToBill(d)) +
            party.found() + QStringLiteral(" ORDER BY h.Esercizio, h.DataDoc, h.TipoDoc, h.SerieDoc, h.NumDoc, h.ID"),
        params, [&](const db::RowView& r) {
            DocumentCandidate c;
            c.id = db::IntegerOf(r.value(0));
            c.esercizio = int(db::IntegerOf(r.value(1)));
            c.tipoDoc = db::TextOf(r.value(2));
            c.serieDoc = db::TextOf(r.value(3));
            c.numDoc = db::IntegerOf(r.value(4));
            c.dataDoc = db::DateTimeOf(r.value(5));
            c.stato = int(db::IntegerOf(r.value(6)));
            c.codAnag = db::TextOf(r.value(7));
            c.nrDest = int(db::IntegerOf(r.value(8)));
            c.ragSoc = db::TextOf(r.value(9));
            c.riferimento = db::TextOf(r.value(10));
            c.pratica = db::TextOf(r.value(11));
            c.causale = db::TextOf(r.value(12));
            c.cTotale = db::MoneyOf(r.value(13));
            c.codPag = db::TextOf(r.value(14));
            c.codBanca = db::TextOf(r.value(15));
            c.tipoPag = db::TextOf(r.value(16));
            c.codAgente = db::TextOf(r.value(17));
            c.codTipo = db::TextOf(r.value(18));
            const QString fatt = db::TextOf(r.value(19));
            if (!fatt.isEmpty()) c.tipoFatt = fatt + QLatin1Char('-') + db::TextOf(r.value(20));
            out.push_back(c);
            return true;
        });
    return out;
}

}  // namespace velmarp::services
