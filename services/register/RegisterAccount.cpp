/*
 * Turns a party's rows of _Scad_Scheda into display lines and works out the balances around them.
 * ReadAccountRows buffers what one query returns, lets AccountSettlement judge the documents from
 * those rows, and then either adds a row to the opening balance or appends it to the caller's
 * lines. Linked invoice references are filled in afterwards, by queries of their own. LoadAccount
 * puts a placeholder line first, has the rows appended behind it, then sums the finished list, so
 * the totals agree with the lines shown.
 */
#include "register/RegisterAccount.h"

#include <algorithm>

#include "db/Connection.h"
#include "db/KeyBatches.h"
#include "db/TypedValue.h"
#include "register/AccountSettlement.h"

namespace velmarp::services {

namespace {

// A line made up here rather than read from the view: ID -1, kind SALDO, no residual shown and no
// date in `data`. The text in dateText may be a date or a label such as "Totali".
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

QString AccountDateText(const QDate& day) {
    if (!day.isValid()) return {};
    const int y = day.year();
    // The digits below give exactly four places to the year, so a year outside 0 to 9999 is left
    // to Qt's formatter.
    if (y < 0 || y > 9999) return day.toString(QStringLiteral("dd/MM/yyyy"));
    const auto digit = [](int n) { return QChar(u'0' + n); };
    // For 5 March 2024 the year digits are 2024 / 1000 = 2, 20 % 10 = 0, 202 % 10 = 2 and 2024 %
    // 10 = 4, giving "05/03/2024". The array has no terminator, so its length of 10 must be passed
    // along.
    const QChar text[] = {digit(day.day() / 10), digit(day.day() % 10),   u'/',
                          digit(day.month() / 10), digit(day.month() % 10), u'/',
                          digit(y / 1000), digit(y / 100 % 10), digit(y / 10 % 10), digit(y % 10)};
    return QString(text, 10);
}

std::unordered_map<long long, QString> LinkedInvoiceReferences(db::Connection& c, std::vector<long long> ids) {
    std::unordered_map<long long, QString> references;
    // Sorting must come first, since both unique and upper_bound rely on it. With 7, 0, 3, 7, -1
    // the list becomes -1, 0, 3, 7, 7, then -1, 0, 3, 7, and cutting everything up to 0 leaves 3,
    // 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ids.erase(ids.begin(), std::upper_bound(ids.begin(), ids.end(), 0LL));
    db::ForKeyBatches(ids, {}, [&](const QString& marks, const std::vector<Value>& params) {
        c.forEachRow(QStringLiteral("SELECT m.ID, t.Descrizione, m.SerieDoc, m.NumDoc, m.DataDoc FROM MovMagTestata m "
                                    "LEFT JOIN TipiDoc t ON t.Codice = m.TipoDoc WHERE m.ID IN (%1)")
                         .arg(marks),
                     params, [&](const db::RowView& r) {
                         // Type "Fattura", series "A", number 12 and a date in 2024 give "Fattura
                         // A12-2024". The LEFT JOIN keeps an invoice whose type is not in TipiDoc.
                         references[db::IntegerOf(r.value(0))] =
                             db::TextOf(r.value(1)) + QLatin1Char(' ') + db::TextOf(r.value(2)) +
                             QString::number(db::IntegerOf(r.value(3))) + QLatin1Char('-') +
                             QString::number(db::DateTimeOf(r.value(4)).date().year());
                         return true;
                     });
    });
    return references;
}

OpeningBalance ReadAccountRows(db::Connection& c, const AccountFilter& filter, std::vector<AccountLine>& lines) {
    const QDate& from = filter.from;
    const QDate& to = filter.to;
    QString sql = QStringLiteral(
        "SELECT ID, TipoInfo, Data, Descrizione, Dare, Avere, Residuo, Note, Stato, RifEsercizio, RifNumReg, IDFattura "
        "FROM _Scad_Scheda a WHERE TipoAnag = ? AND CodAnag = ?");
    std::vector<Value> params{Value(filter.party.type), Value(filter.party.code)};
    // With the first day after the last, rows later than `to` can still be earlier than `from` and
    // belong to the opening balance, so the query must not cut them off.
    if (to.isValid() && (!from.isValid() || from <= to)) {
        sql += QStringLiteral(" AND Data < ?");
        // The bound is the start of the next day, so a row with a time of day on the last day is
        // still included: up to 31 March means before 1 April.
        params.emplace_back(to.addDays(1));
    }
    sql += QStringLiteral(" ORDER BY RifEsercizio, RifNumReg, TipoInfo, Data, ID");
    // The rows before the period and those in it, each with its document.
    struct Read {
        AccountLine line;
        AccountDocument document;
        // Dated before the first day: summed into the opening balance instead of being listed.
        bool opening;
    };
    // Buffered because no row can be judged before the movements of all of them are known.
    std::vector<Read> read;
    c.forEachRow(sql, params, [&](const db::RowView& r) {
        const QDateTime data = db::DateTimeOf(r.value(2));
        bool opening = false;
        if (from.isValid()) {
            if (!data.isValid()) return true;  // neither before the period nor in it
            opening = data.date() < from;
        }
        // Repeats the upper bound for the reversed period, where the query ran without it.
        if (!opening && to.isValid() && data.date() > to) return true;
        Read& row = read.emplace_back();
        row.opening = opening;
        AccountLine& line = row.line;
        line.row.id = db::IntegerOf(r.value(0));
        line.row.tipoInfo = db::TextOf(r.value(1));
        line.data = data;
        line.dateText = AccountDateText(data.date());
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
        row.document = {line.row.rifEsercizio, line.row.rifNumReg};
        return true;
    });
    // What each document, with the credit notes settling it, left open at the
    // period's end: paid means nothing was, whatever the documents' states.
    std::vector<AccountMovement> movements;
    // Rows before the period count too, so a document of February collected in March is seen as
    // paid at the end of March.
    for (const Read& r : read) movements.push_back({r.document, r.line.row.dare, r.line.row.avere});
    const AccountSettlement settlement(c, filter.party, movements);
    OpeningBalance opening;
    // The caller's list may already hold lines, as it does in LoadAccount; the invoice lookup
    // below starts behind them.
    const size_t first = lines.size();
    for (Read& r : read) {
        // Dropping both halves keeps the balance: a document of 100 before the period and its
        // collection of 100 in it would otherwise add 100 to the opening Dare and 100 to the
        // listed Avere, which also nets to zero.
        if (filter.excludeCollected && settlement.paid(r.document)) continue;
        if (r.opening) {
            opening.dare += r.line.row.dare;
            opening.avere += r.line.row.avere;
            continue;
        }
        if (r.line.row.tipoInfo == QLatin1String("DOC")) r.line.statoDes = settlement.stateText(r.document);
        lines.push_back(std::move(r.line));
    }
    // The linked invoices are read together once the rows are read.
    std::vector<long long> linked;
    for (size_t i = first; i < lines.size(); ++i)
        if (lines[i].row.idFattura > 0) linked.push_back(lines[i].row.idFattura);
    if (!linked.empty()) {
        const std::unordered_map<long long, QString> references = LinkedInvoiceReferences(c, std::move(linked));
        for (size_t i = first; i < lines.size(); ++i)
            if (const auto found = references.find(lines[i].row.idFattura); found != references.end())
                lines[i].riferimento = found->second;
    }
    return opening;
}

Account LoadAccount(db::Connection& c, const AccountFilter& filter) {
    Account account;
    // The opening balance leads; its line is dropped when there is none.
    account.lines.push_back(saldoLine(QStringLiteral("Saldo al"), AccountDateText(filter.from.addDays(-1)), {}, {}));
    const OpeningBalance opening = ReadAccountRows(c, filter, account.lines);
    // Both sides must be zero: an opening of 100 Dare and 100 Avere nets to nothing but is still
    // shown.
    if (opening.dare.isZero() && opening.avere.isZero()) {
        account.lines.erase(account.lines.begin());
    } else {
        account.lines.front().row.dare = opening.dare;
        account.lines.front().row.avere = opening.avere;
    }
    Money dare, avere;
    // Runs before the "Totali" line is added, which would otherwise be counted twice. The opening
    // line is part of the sum.
    for (const AccountLine& line : account.lines) {
        dare += line.row.dare;
        avere += line.row.avere;
    }
    account.lines.push_back(saldoLine(QString(), QStringLiteral("Totali"), dare, avere));
    // Dare 300 and Avere 500 give -200, shown on the Avere side; equal sums give a zero on the
    // Dare side.
    account.balance = dare - avere;
    // The balance stands on the side that is larger: a credit shows as a negative Avere.
    if (dare < avere) account.lines.push_back(saldoLine(QString(), QStringLiteral("Saldo"), Money(), account.balance));
    else account.lines.push_back(saldoLine(QString(), QStringLiteral("Saldo"), account.balance, Money()));
    return account;
}

}  // namespace velmarp::services
