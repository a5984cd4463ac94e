#include "BillingRunCandidates.h"

#include <algorithm>

#include "db/TypedValue.h"
#include "procedures/GenerationProcedures.h"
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

std::vector<ServiceCandidate> ReadServiceCandidates(db::Connection& connection) {
    const db::Dialect& d = connection.dialect();
    std::vector<ServiceCandidate> out;
    connection.forEachRow(
        QStringLiteral("SELECT s.ID, s.Codice, p.%1, s.Data, s.CodArt, s.Des, s.Qta, s.Prz, s.Riferimento, "
                       "p.Agente, p.CodTipo, p.CodiceFatt, t.%2 "
                       "FROM (Servizi s INNER JOIN qry_Anagrafiche p "
                       "ON p.TipoControparte = s.Tipo AND p.Codice = s.Codice AND p.Dest = 0) "
                       "LEFT JOIN Tabelle t ON t.Cat = 'TFAT' AND t.Cod = p.CodiceFatt "
                       "WHERE %3 < %4 AND s.Sospeso = %5 "
                       "ORDER BY s.Codice, s.Data, s.ID")
            .arg(d.identifier(QStringLiteral("ragione sociale")), d.identifier(QStringLiteral("Desc")),
                 d.coalesce(QStringLiteral("s.Stato"), QStringLiteral("0")))
            .arg(ServiceBilled)
            .arg(d.boolLiteral(false)),
        {}, [&](const db::RowView& r) {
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

}  // namespace velmarp::services
