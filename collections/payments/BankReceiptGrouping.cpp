/*
 * Merges open bank receipts that share bank, client, terms, due day and currency into one new
 * receipt. Inside one operation the candidates are read in key order, cut into groups wherever the
 * key changes, and each group of two or more is written as a new registration copied from its
 * first member with the group's sums. The members are then closed and linked to it through
 * IDEffetto, and the candidate query skips linked instalments, so a later run does not group them
 * again.
 */
#include "payments/BankReceiptGrouping.h"

#include "core/Clock.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "duedates/DueDateGeneration.h"
#include "duedates/DueDateRecords.h"
#include "records/OperationResult.h"

namespace velmarp::collections {

namespace {

const QString kTitle = QStringLiteral("Accorpamento effetti");

// One receipt groups instalments of one bank, client, terms, due day and
// currency: amounts of two currencies never add up into one receipt.
QString keyOf(const RibaInstalment& r, const QString& companyCurrency) {
    // A blank currency means the company's own: with company currency EUR, instalments holding ""
    // and "eur" get the same key.
    const QString currency = r.CodVal.trimmed().isEmpty() ? companyCurrency : r.CodVal.trimmed();
    // The control character between the fields keeps neighbours apart: "AB" with "C" and "A" with
    // "BC" would otherwise give one key. The fields follow the ORDER BY of QryRiba, which
    // AccorpaRiba relies on.
    return QStringList{r.BancaAppoggio.toUpper(), r.CodAnag.toUpper(), r.CodPag.toUpper(), r.CodBanca.toUpper(),
                       r.Scadenza.toString(Qt::ISODate), currency.toUpper()}
        .join(QChar(0x1f));
}

QString placeholders(size_t n) {
    QStringList marks;
    // For 3 this builds "?, ?, ?". For 0 it gives an empty text, which would make an IN list
    // invalid, so callers need at least one value.
    for (size_t i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The columns of a table but its automatic number, and an expression for
// each: "?" where `overrides` names the column, else the column itself.
void copyColumns(const db::Connection& c, const QString& table, const QStringList& overrides, QStringList& columns,
                 QStringList& expressions) {
    const db::Dialect& d = c.dialect();
    // Reading the columns from the catalogue means that a column added to the table is copied
    // without a change here. The catalogue's order also fixes the order of the "?" marks, which
    // the caller's values must follow.
    for (const db::ColumnDef& col : c.catalogue()->table(table)->columns) {
        // Skipped so that the database gives the copy a number of its own.
        if (col.autoIncrement) continue;
        const QString name = d.identifier(col.name);
        columns << name;
        expressions << (overrides.contains(col.name, Qt::CaseInsensitive) ? QStringLiteral("?") : name);
    }
}

// The grouped registration: the first instalment's header and row under a
// new number, with the sums of the group; answers the new header's IDRec.
long long writeGroup(const documents::DocumentContext& context, const std::vector<RibaInstalment>& group) {
    // Needs a group that is not empty, and runs within the caller's transaction: number, header,
    // row and the closing of the members must stand or fall together.
    db::Connection& c = context.connection;
    const RibaInstalment& first = group.front();
    std::vector<Value> memberIds;
    QStringList docs, numbers;
    for (const RibaInstalment& r : group) {
        memberIds.push_back(Value(r.IDRec));
        docs << r.Documento;
        // The first member's number is left out because the reference built below already starts
        // from that document.
        if (&r != &first) numbers << QString::number(r.NumDoc);
    }
    // Header totals of every member's document (each header counted once per instalment, as grouped).
    Money tot[8];
    // The position in this list ties each column to its sum in `tot`, both when the headers are
    // read and when the values are bound.
    const char* totals[8] = {"TotImp", "TotIVA", "TotSpese", "TotScad", "c_TotImp", "c_TotIva", "c_TotSpese",
                             "c_TotScad"};
    Money importo, pagato, cImporto, cPagato;
    for (const RibaInstalment& r : group) {
        db::Recordset h = c.query(QStringLiteral("SELECT TotImp, TotIVA, TotSpese, TotScad, c_TotImp, c_TotIva, "
                                                 "c_TotSpese, c_TotScad, Riferimento FROM Scadenze WHERE Esercizio = ? "
                                                 "AND Numero = ?"),
                                  {Value(r.Esercizio), Value(r.Numero)});
        for (int i = 0; i < 8; ++i) tot[i] += h.money(QLatin1String(totals[i]));
        db::Recordset i = c.query(
            QStringLiteral("SELECT Importo, Pagato, c_Importo, c_Pagato FROM ScadRighe WHERE IDRec = ?"),
            {Value(r.IDRec)});
        importo += i.money("Importo");
        pagato += i.money("Pagato");
        cImporto += i.money("c_Importo");
        cPagato += i.money("c_Pagato");
    }
    db::Recordset head = c.query(QStringLiteral("SELECT Riferimento FROM Scadenze WHERE Esercizio = ? AND Numero = ?"),
                                 {Value(first.Esercizio), Value(first.Numero)});
    QString riferimento = head.text("Riferimento").trimmed();
    // With no reference on the first header, documents 12, 15 and 18 give "FT 12-15-18".
    if (riferimento.isEmpty()) riferimento = QStringLiteral("FT ") + QString::number(first.NumDoc);
    for (const QString& n : numbers) riferimento += QLatin1Char('-') + n;

    // The new header keeps the first member's Esercizio, which is not overridden, so its number
    // has to come from that same year.
    const long long numero = TakeRegistrationNumber(context, first.Esercizio);
    QStringList columns, expressions;
    // Columns not named here are taken over from the first member. A name added to this list also
    // needs a value in the loop below, or the marks outnumber the values.
    QStringList overrides{"Numero", "NumRegMag", "NumReg", "CodPag", "Riferimento", "User", "Time"};
    for (const char* t : totals) overrides << QLatin1String(t);
    copyColumns(c, QStringLiteral("Scadenze"), overrides, columns, expressions);
    std::vector<Value> values;
    // Walks the catalogue with the same two filters as copyColumns, so the values come out in the
    // order of the marks. The order of the override list itself does not matter.
    for (const db::ColumnDef& col : c.catalogue()->table(QStringLiteral("Scadenze"))->columns) {
        if (col.autoIncrement || !overrides.contains(col.name, Qt::CaseInsensitive)) continue;
        const QString n = col.name;
        if (n == QLatin1String("Numero")) values.push_back(Value(numero));
        else if (n == QLatin1String("NumRegMag") || n == QLatin1String("NumReg")) values.push_back(Value(0));
        else if (n == QLatin1String("CodPag")) values.push_back(Value(PaymentTypeBankReceipt));
        else if (n == QLatin1String("Riferimento")) values.push_back(Value(riferimento.left(30)));
        else if (n == QLatin1String("User")) values.push_back(Value(context.userName.left(20)));
        else if (n == QLatin1String("Time")) values.push_back(Value(Now()));
        else
            for (int i = 0; i < 8; ++i)
                if (n.compare(QLatin1String(totals[i]), Qt::CaseInsensitive) == 0) values.push_back(Value(tot[i]));
    }
    // These two fill the WHERE of the INSERT, whose marks come after those of the SELECT list, so
    // they must be pushed last.
    values.push_back(Value(first.Esercizio));
    values.push_back(Value(first.Numero));
    c.execute(QStringLiteral("INSERT INTO Scadenze (%1) SELECT %2 FROM Scadenze WHERE Esercizio = ? AND Numero = ?")
                  .arg(columns.join(QStringLiteral(", ")), expressions.join(QStringLiteral(", "))),
              values);
    // The IDRec is given by the database at the insert, so it is read back through the year and
    // the number just taken.
    const long long idEffetto =
        c.query(QStringLiteral("SELECT IDRec FROM Scadenze WHERE Esercizio = ? AND Numero = ?"),
                {Value(first.Esercizio), Value(numero)})
            .integer("IDRec");

    // The same lists served the header; without clearing, its columns and values would run into
    // the row's statement.
    columns.clear();
    expressions.clear();
    // The merged receipt is a single instalment, hence NRata 1, and IDEffetto 0 because it belongs
    // to no other receipt. Due date and bank are copied, which is right for the group since both
    // are part of its key.
    const QStringList rowOverrides{"Numero", "NRata", "Importo", "Pagato", "c_Importo", "c_Pagato", "Note",
                                   "IDEffetto", "User", "Time"};
    copyColumns(c, QStringLiteral("ScadRighe"), rowOverrides, columns, expressions);
    values.clear();
    // The final branch of this chain takes whatever name is left, now only Time: a further
    // override needs its own branch before it, or it would receive the current time.
    for (const db::ColumnDef& col : c.catalogue()->table(QStringLiteral("ScadRighe"))->columns) {
        if (col.autoIncrement || !rowOverrides.contains(col.name, Qt::CaseInsensitive)) continue;
        const QString n = col.name;
        if (n == QLatin1String("Numero")) values.push_back(Value(numero));
        else if (n == QLatin1String("NRata")) values.push_back(Value(1));
        else if (n == QLatin1String("Importo")) values.push_back(Value(importo));
        else if (n == QLatin1String("Pagato")) values.push_back(Value(pagato));
        else if (n == QLatin1String("c_Importo")) values.push_back(Value(cImporto));
        else if (n == QLatin1String("c_Pagato")) values.push_back(Value(cPagato));
        else if (n == QLatin1String("Note")) values.push_back(Value(docs.join(QStringLiteral(", "))));
        else if (n == QLatin1String("IDEffetto")) values.push_back(Value(0));
        else if (n == QLatin1String("User")) values.push_back(Value(context.userName.left(20)));
        else values.push_back(Value(Now()));
    }
    values.push_back(Value(first.IDRec));
    // Must run before the UPDATE below: flg1 is copied from the first member, and once the members
    // are marked the new receipt would be born settled.
    c.execute(QStringLiteral("INSERT INTO ScadRighe (%1) SELECT %2 FROM ScadRighe WHERE IDRec = ?")
                  .arg(columns.join(QStringLiteral(", ")), expressions.join(QStringLiteral(", "))),
              values);

    // The four SET values come first and the members' ids after them, as the marks stand in the
    // statement. IDEffetto takes the IDRec of the new header in Scadenze, not that of its row in
    // ScadRighe.
    std::vector<Value> params{Value(idEffetto), Value(true), Value(context.userName.left(20)), Value(Now())};
    params.insert(params.end(), memberIds.begin(), memberIds.end());
    c.execute(QStringLiteral("UPDATE ScadRighe SET IDEffetto = ?, flg1 = ?, %1 = ?, %2 = ? WHERE IDRec IN (%3)")
                  .arg(c.dialect().identifier(QStringLiteral("User")), c.dialect().identifier(QStringLiteral("Time")),
                       placeholders(memberIds.size())),
              params);
    return idEffetto;
}

}  // namespace

std::vector<RibaInstalment> QryRiba(db::Connection& c, const QDate& dataEmissione, const QString& companyCurrency) {
    std::vector<RibaInstalment> rows;
    // Takes unsettled instalments with a supporting bank, not yet grouped, either not issued or
    // issued on the given day, of clients marked with RaggruppaRiba. The sort puts equal keys side
    // by side, with a blank currency sorted as the company's. Rows are locked only when a
    // transaction is open, so the same query also serves a plain reading.
    c.forEachRow(
        QStringLiteral("SELECT q.IDRec, q.Esercizio, q.Numero, q.NRata, q.CodAnag, q.CodPag, q.CodBanca, "
                       "q.BancaAppoggio, q.Scadenza, q.NumDoc, q.Documento, s.CodVal FROM qry_RIBA q "
                       "INNER JOIN TbClient c ON c.cmclcodcli = q.CodAnag "
                       "INNER JOIN Scadenze s ON s.Esercizio = q.Esercizio AND s.Numero = q.Numero "
                       "WHERE q.BancaAppoggio IS NOT NULL AND q.BancaAppoggio <> '' "
                       "AND q.Saldata = ? AND COALESCE(q.IDEffetto, 0) = 0 "
                       "AND (q.DataEmissione IS NULL OR q.DataEmissione = ?) AND c.RaggruppaRiba = ? "
                       "ORDER BY q.BancaAppoggio, q.CodAnag, q.CodPag, q.CodBanca, q.Scadenza, COALESCE(NULLIF(s.CodVal, ''), ?), q.NumDoc, q.IDRec%1")
            .arg(c.inTransaction() ? c.dialect().forUpdate() : QString()),
        {Value(false), Value(dataEmissione), Value(true), Value(companyCurrency)},
        [&](const db::RowView& v) {
            // The indexes follow the SELECT list by position: a column added in the middle shifts
            // all those after it.
            RibaInstalment r;
            r.IDRec = v.value(0).toInt();
            r.Esercizio = int(v.value(1).toInt());
            r.Numero = v.value(2).toInt();
            r.NRata = int(v.value(3).toInt());
            r.CodAnag = v.value(4).toText();
            r.CodPag = v.value(5).toText();
            r.CodBanca = v.value(6).toText();
            r.BancaAppoggio = v.value(7).toText();
            r.Scadenza = v.value(8).toDateTime().date();
            r.NumDoc = v.value(9).toInt();
            r.Documento = v.value(10).toText();
            r.CodVal = v.value(11).toText();
            rows.push_back(r);
            return true;
        });
    return rows;
}

int AccorpaRiba(const documents::DocumentContext& context, const QDate& dataEmissione) {
    return documents::RunOperationForResult(context.connection, kTitle, [&] {
        // Read under the write lock, so two workstations never group one receipt twice.
        const std::vector<RibaInstalment> rows = QryRiba(context.connection, dataEmissione, context.defaultCurrency);
        std::vector<std::vector<RibaInstalment>> groups;
        QString current;
        for (const RibaInstalment& r : rows) {
            const QString key = keyOf(r, context.defaultCurrency);
            // Comparing with the previous key alone is enough because equal keys arrive together:
            // K1, K1, K2 give a group of two and a group of one. The test on empty() opens the
            // first group.
            if (groups.empty() || key != current) groups.emplace_back();
            current = key;
            groups.back().push_back(r);
        }
        // An instalment alone in its group is left as it is, since a merged copy would add
        // nothing.
        for (const std::vector<RibaInstalment>& group : groups)
            if (group.size() > 1) writeGroup(context, group);
    });
}

}  // namespace velmarp::collections
