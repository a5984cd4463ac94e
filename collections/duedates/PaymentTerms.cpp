/*
 * Loads payment terms and payment plans from the database into plain structures, turning stored
 * decimals and missing counts into values ready for date arithmetic. Unknown terms come back as
 * nullopt, while a plan with no open rows comes back as an empty list.
 */
#include "duedates/PaymentTerms.h"

#include "db/Connection.h"

namespace velmarp::collections {

namespace {

// Whole days kept in a decimal column.
int WholeDays(const db::Recordset& rs, const QString& column) {
    // Rounding comes before the division by the scale, which would otherwise drop the fraction:
    // 2.5 becomes 3, not 2.
    return int(rs.decimal(column).rounded(0, Rounding::HalfUp).units() / Decimal8::scale);
}

}  // namespace

std::optional<TerminiPagamento> LeggiTerminiPagamento(const documents::DocumentContext& context,
                                                      const QString& codice) {
    db::Recordset rs = context.connection.query(
        QStringLiteral("SELECT Cod, Tipo, NRate, Rateazione, Inizio, DataFissa, distanza, finemese, IVAPrimaRata, "
                       "ggPosticipo, ggPostAgosto, ggPostDicembre, PianoPagamento FROM qry_Pagamenti WHERE Cod = ?"),
        {Value(codice)});
    if (rs.isEmpty()) return std::nullopt;
    TerminiPagamento t;
    t.Codice = rs.text("Cod");
    t.Tipo = rs.text("Tipo");
    // Zero or a negative count reads as one instalment, so NRate is at least 1 for whoever divides
    // by it or loops on it.
    t.NRate = rs.integer("NRate") > 0 ? int(rs.integer("NRate")) : 1;
    // Only zero or not zero matters here; the size of Rateazione is not kept.
    t.DataFissaPrimaRata = !rs.decimal("Rateazione").isZero();
    t.Inizio = int(rs.integer("Inizio"));
    t.DataFissa = rs.dateTime("DataFissa").date();
    t.Distanza = int(rs.integer("distanza"));
    t.FineMese = rs.boolean("finemese");
    t.IvaPrimaRata = rs.boolean("IVAPrimaRata");
    t.ggPosticipo = WholeDays(rs, QStringLiteral("ggPosticipo"));
    t.ggPostAgosto = WholeDays(rs, QStringLiteral("ggPostAgosto"));
    t.ggPostDicembre = WholeDays(rs, QStringLiteral("ggPostDicembre"));
    t.PianoPagamento = rs.boolean("PianoPagamento");
    return t;
}

std::vector<RigaPianoPagamento> LeggiPianoPagamento(const documents::DocumentContext& context, long long numero) {
    // Collected rows are left out by the query, so the amounts returned add up to what is still
    // open, not to the whole plan.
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
