#include "duedates/PaymentTerms.h"

#include "db/Connection.h"

namespace velmarp::collections {

namespace {

// Whole days kept in a decimal column.
int WholeDays(const db::Recordset& rs, const QString& column) {
    return int(rs.decimal(column).rounded(0, Rounding::HalfUp).units() / Decimal8::scale);
}

}  // namespace

std::optional<TerminiPagamento> LeggiTerminiPagamento(const documents::DocumentContext& context,
                                                      const QString& codice) {
    db::Recordset rs = context.connection.query(
        QStringLiteral("SELECT Cod, str1, Lng1, sng3, Lng2, dt1, Lng3, flg2, flg3, dbl1, sng1, sng2, flg1 FROM Tabelle "
                       "WHERE Cat = 'CP' AND Cod = ?"),
        {Value(codice)});
    if (rs.isEmpty()) return std::nullopt;
    TerminiPagamento t;
    t.Codice = rs.text("Cod");
    t.Tipo = rs.text("str1");
    t.NRate = rs.integer("Lng1") > 0 ? int(rs.integer("Lng1")) : 1;
    t.DataFissaPrimaRata = !rs.decimal("sng3").isZero();
    t.Inizio = int(rs.integer("Lng2"));
    t.DataFissa = rs.dateTime("dt1").date();
    t.Distanza = int(rs.integer("Lng3"));
    t.FineMese = rs.boolean("flg2");
    t.IvaPrimaRata = rs.boolean("flg3");
    t.ggPosticipo = WholeDays(rs, QStringLiteral("dbl1"));
    t.ggPostAgosto = WholeDays(rs, QStringLiteral("sng1"));
    t.ggPostDicembre = WholeDays(rs, QStringLiteral("sng2"));
    t.PianoPagamento = rs.boolean("flg1");
    return t;
}

std::vector<RigaPianoPagamento> LeggiPianoPagamento(const documents::DocumentContext& context, long long numero) {
    db::Recordset rs = context.connection.query(
        QStringLiteral("SELECT TipoPag, DataScad, Importo FROM PianiPagamento WHERE Numero = ? AND Incassato = ? "
                       "ORDER BY Riga"),
        {Value(numero), Value(false)});
    std::vector<RigaPianoPagamento> rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows.push_back({rs.text("TipoPag"), rs.dateTime("DataScad").date(), rs.money("Importo")});
    return rows;
}

}  // namespace velmarp::collections
