/*
 * Keeps the e-invoice file counter in a single Contatori row and converts the number typed for it.
 * Reading and storing each use a transaction of their own making, and neither advances the number:
 * the caller must store the next one.
 */
#include "company/EInvoiceCounter.h"

#include "db/Connection.h"

namespace velmarp {

namespace {

const QString kKind = QStringLiteral("FTEL");

// Signs, inner blanks and decimal points are refused. A number too large for long long also clears
// ok, through toLongLong.
long long wholeNumber(const QString& typed, bool& ok) {
    const QString t = typed.trimmed();
    ok = !t.isEmpty();
    for (const QChar c : t)
        if (!c.isDigit()) ok = false;
    return ok ? t.toLongLong(&ok) : 0;
}

}  // namespace

std::optional<long long> StoredEInvoiceCounter(db::Connection& company) {
    const db::Recordset rs = company.query(
        QStringLiteral("SELECT CTUltimoNumero FROM Contatori WHERE CTEsercizio = 0 AND CTQuale = ?"), {Value(kKind)});
    if (rs.isEmpty()) return std::nullopt;
    return rs.integer(QStringLiteral("CTUltimoNumero"));
}

long long PeekEInvoiceCounter(db::Connection& company) {
    db::Transaction tx = company.transaction();
    // The dialect's locking clause holds an existing row until the commit.
    db::Recordset rs = company.query(
        QStringLiteral("SELECT CTUltimoNumero FROM Contatori WHERE CTEsercizio = 0 AND CTQuale = ?") +
            company.dialect().forUpdate(),
        {Value(kKind)});
    long long number = 1;
    if (rs.isEmpty())
        company.execute(QStringLiteral("INSERT INTO Contatori (CTEsercizio, CTQuale, CTUltimoNumero) VALUES (0, ?, 1)"),
                        {Value(kKind)});
    else
        number = rs.integer(QStringLiteral("CTUltimoNumero"));
    tx.commit();
    return number;
}

void StoreEInvoiceCounter(db::Connection& company, long long number) {
    db::Transaction tx = company.transaction();
    const int64_t changed = company.execute(
        QStringLiteral("UPDATE Contatori SET CTUltimoNumero = ? WHERE CTEsercizio = 0 AND CTQuale = ?"),
        {Value(number), Value(kKind)});
    // No row changed is taken to mean that the counter does not exist yet.
    if (changed == 0)
        company.execute(QStringLiteral("INSERT INTO Contatori (CTEsercizio, CTQuale, CTUltimoNumero) VALUES (0, ?, ?)"),
                        {Value(kKind), Value(number)});
    tx.commit();
}

QString EInvoiceCounterHex(const QString& typed) {
    bool ok = false;
    const long long n = wholeNumber(typed, ok);
    // "15" gives "0000F". Padding never shortens, so "1048576" gives the six digits "100000"; the
    // upper limit is checked only in ParseEInvoiceCounter.
    return QString::number(ok ? n : 0, 16).toUpper().rightJustified(5, QLatin1Char('0'));
}

long long ParseEInvoiceCounter(const QString& typed) {
    bool ok = false;
    const long long n = wholeNumber(typed, ok);
    return ok && n >= 1 && n <= kEInvoiceCounterMax ? n : -1;
}

}  // namespace velmarp
