#include "register/RegisterAccount.h"

#include "db/Connection.h"
#include "db/TypedValue.h"
#include "register/PeriodFilter.h"

namespace velmarp::services {

namespace {

AccountLine saldoLine(const QString& description, const QString& dateText, Money dare, Money avere) {
    AccountLine line;
    line.row.tipoInfo = QStringLiteral("SALDO");
    line.row.id = -1;
    line.row.dare = dare;
    line.row.avere = avere;
    line.descrizione = description;
    line.dateText = dateText;
    return line;
}

}  // namespace

QString AccountStateText(int stato) {
    if (stato == 10) return QStringLiteral("incassato");
    if (stato == 7) return QStringLiteral("parz. incassato");
    if (stato < 7) return QStringLiteral("da incassare");
    return {};
}

QString LinkedInvoiceReference(db::Connection& c, long long idFattura) {
    if (idFattura <= 0) return {};
    const db::Recordset r = c.query(QStringLiteral("SELECT t.Descrizione, m.SerieDoc, m.NumDoc, m.DataDoc "
                                                   "FROM MovMagTestata m LEFT JOIN TipiDoc t ON t.Codice = m.TipoDoc "
                                                   "WHERE m.ID = ?"),
                                    {Value(idFattura)});
    if (r.isEmpty()) return {};
    return r.text(QStringLiteral("Descrizione")) + QLatin1Char(' ') + r.text(QStringLiteral("SerieDoc")) +
           QString::number(r.integer(QStringLiteral("NumDoc"))) + QLatin1Char('-') +
           QString::number(r.dateTime(QStringLiteral("DataDoc")).date().year());
}

std::vector<AccountLine> AccountRows(db::Connection& c, const AccountFilter& filter) {
    QString sql = QStringLiteral(
        "SELECT ID, TipoInfo, Data, Descrizione, Dare, Avere, Residuo, Note, Stato, RifEsercizio, RifNumReg, IDFattura "
        "FROM _Scad_Scheda WHERE TipoAnag = ? AND CodAnag = ?");
    std::vector<Value> params{Value(filter.party.type), Value(filter.party.code)};
    if (filter.excludeCollected) sql += QStringLiteral(" AND Stato < 10");
    AppendPeriod(sql, params, QStringLiteral("Data"), filter.from, filter.to);
    sql += QStringLiteral(" ORDER BY RifEsercizio, RifNumReg, TipoInfo, Data, ID");
    std::vector<AccountLine> lines;
    c.forEachRow(sql, params, [&](const db::RowView& r) {
        AccountLine line;
        line.row.id = db::IntegerOf(r.value(0));
        line.row.tipoInfo = db::TextOf(r.value(1));
        line.data = db::DateTimeOf(r.value(2));
        line.dateText = line.data.date().toString(QStringLiteral("dd/MM/yyyy"));
        line.descrizione = db::TextOf(r.value(3));
        line.row.dare = db::MoneyOf(r.value(4));
        line.row.avere = db::MoneyOf(r.value(5));
        line.row.residuo = db::MoneyOf(r.value(6));
        line.note = db::TextOf(r.value(7));
        line.row.stato = int(db::IntegerOf(r.value(8)));
        line.row.rifEsercizio = int(db::IntegerOf(r.value(9)));
        line.row.rifNumReg = db::IntegerOf(r.value(10));
        line.row.idFattura = db::IntegerOf(r.value(11));
        line.showResiduo = true;
        if (line.row.tipoInfo == QLatin1String("DOC")) line.statoDes = AccountStateText(line.row.stato);
        lines.push_back(std::move(line));
        return true;
    });
    // One look-up per linked invoice, after the rows are read.
    for (AccountLine& line : lines) line.riferimento = LinkedInvoiceReference(c, line.row.idFattura);
    return lines;
}

std::pair<Money, Money> AccountBalanceBefore(db::Connection& c, const RegisterParty& party, const QDate& day) {
    Money dare, avere;
    c.forEachRow(QStringLiteral("SELECT Dare, Avere FROM _Scad_Scheda WHERE TipoAnag = ? AND CodAnag = ? AND Data < ?"),
                 {Value(party.type), Value(party.code), Value(day)}, [&](const db::RowView& r) {
                     dare += db::MoneyOf(r.value(0));
                     avere += db::MoneyOf(r.value(1));
                     return true;
                 });
    return {dare, avere};
}

Account LoadAccount(db::Connection& c, const AccountFilter& filter) {
    Account account;
    if (filter.from.isValid()) {
        const auto [dare, avere] = AccountBalanceBefore(c, filter.party, filter.from);
        if (!dare.isZero() || !avere.isZero())
            account.lines.push_back(saldoLine(QStringLiteral("Saldo al"),
                                              filter.from.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")), dare, avere));
    }
    for (AccountLine& line : AccountRows(c, filter)) account.lines.push_back(std::move(line));
    Money dare, avere;
    for (const AccountLine& line : account.lines) {
        dare += line.row.dare;
        avere += line.row.avere;
    }
    account.lines.push_back(saldoLine(QString(), QStringLiteral("Totali"), dare, avere));
    account.balance = dare - avere;
    // The balance stands on the side that is larger: a credit shows as a negative Avere.
    if (dare < avere) account.lines.push_back(saldoLine(QString(), QStringLiteral("Saldo"), Money(), account.balance));
    else account.lines.push_back(saldoLine(QString(), QStringLiteral("Saldo"), account.balance, Money()));
    return account;
}

}  // namespace velmarp::services
