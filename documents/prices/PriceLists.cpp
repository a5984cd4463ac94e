/*
 * Reads list headers, prices an item within a list and finds the list assigned to a client.
 * GetListino lets errors through, while the other two run under RunReportedRead and answer with a
 * number. GetPrezzoListino calls GetListino inside its own reported read, so a failure in the
 * header or the row query is handled in one place and a retry repeats both.
 */
#include "prices/PriceLists.h"

#include "db/Connection.h"
#include "lookups/ReportedRead.h"
#include "prices/PriceListRows.h"

namespace velmarp::documents {

std::optional<PriceListHeader> GetListino(const DocumentContext& context, const QString& codLis) {
    db::Recordset r = context.connection.query(
        QStringLiteral("SELECT Codice, Descrizione, CodVal, Cambio, ValidoDal, ValidoAl, sc1qta, sc1pct, sc2qta, sc2pct, "
                       "sc3qta, sc3pct, flgContratto FROM TabLis WHERE Codice = ?"),
        {Value(codLis)});
    if (r.isEmpty()) return std::nullopt;
    PriceListHeader h;
    h.Codice = r.text(QStringLiteral("Codice"));
    h.Descrizione = r.text(QStringLiteral("Descrizione"));
    h.CodVal = r.text(QStringLiteral("CodVal"));
    h.Cambio = r.decimal(QStringLiteral("Cambio"));
    h.ValidoDal = r.dateTime(QStringLiteral("ValidoDal"));
    h.ValidoAl = r.dateTime(QStringLiteral("ValidoAl"));
    // The column names are built from the index: i = 0 reads sc1qta and sc1pct, i = 2 reads sc3qta
    // and sc3pct. The array keeps this order, on which the search in GetPrezzoListino depends.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        h.breaks[i] = {r.decimal(QStringLiteral("sc%1qta").arg(n)), r.decimal(QStringLiteral("sc%1pct").arg(n))};
    }
    h.flgContratto = r.boolean(QStringLiteral("flgContratto"));
    return h;
}

int GetPrezzoListino(const DocumentContext& context, const QString& codLis, const QString& codArt, Decimal8 quantity,
                     Decimal8& unitPrice, Decimal8& listDiscount) {
    // Carries the −1 out of the lambda, whose own return merely ends the read and counts as
    // success for RunReportedRead.
    int result = 0;
    const int failure = RunReportedRead(context.connection, QStringLiteral("Velmar - Metodo GetPrezzoListino"), [&] {
        const auto header = GetListino(context, codLis);
        if (!header) {
            result = -1;
            return;
        }
        const auto row = FirstPriceListRow(context.connection, codLis, codArt);
        if (!row) return;
        unitPrice = row->Prezzo;
        if (quantity.isZero()) return;
        // The first break that reaches the quantity wins, so the breaks must rise. With 10, 50 and
        // 100, a quantity of 30 takes the second percentage, 100 takes the third, and 101 leaves
        // `listDiscount` as it was.
        for (const QuantityBreak& b : header->breaks) {
            if (b.quantity >= quantity) {
                listDiscount = b.percent;
                return;
            }
        }
    });
    return failure != 0 ? failure : result;
}

// `codLis` stays unchanged both for an unknown client and after a failed read; the return value
// tells the two apart.
int GetListinoCliente(const DocumentContext& context, const QString& codCli, QString& codLis) {
    return RunReportedRead(context.connection, QStringLiteral("Velmar - Metodo GetListinoCliente"), [&] {
        db::Recordset r = context.connection.query(
            QStringLiteral("SELECT cmclcolist FROM TbClient WHERE cmclcodcli = ?"), {Value(codCli)});
        if (!r.isEmpty()) codLis = r.text(QStringLiteral("cmclcolist"));
    });
}

}  // namespace velmarp::documents
