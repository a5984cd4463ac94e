/*
 * Answers accounting questions over the caller's connection: balances, credit limits, VAT classes
 * and VAT register numbers, with helpers for paths and numbered file names beside them. The credit
 * check builds on the balance function, which sums open documents for parties and ledger movements
 * for type "O". Register numbers are read under a row lock and stored in the same transaction.
 * Database errors are met in different ways: the credit and supplier checks report them and fall
 * back, the register functions offer a retry, and the other queries let them reach the caller.
 */
#include "accounting/Contab.h"

#include <QDir>

#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "errors/ErrorReporter.h"
#include "files/FileSystem.h"
#include "text/ValueFormat.h"

namespace velmarp {

namespace {

// A SUM without grouping returns one row even when no document matches, and its value is then
// NULL. Only document types in the category set in Ditta are counted.
Money partyOpenAmount(db::Connection& c, const QString& type, const QString& code) {
    const Value sum = c.query(QStringLiteral("SELECT SUM(r.Residuo) AS Residuo FROM MovMagTestata m "
                                             "INNER JOIN TipiDoc t ON m.TipoDoc = t.Codice "
                                             "INNER JOIN TbEsercizi e ON m.Esercizio = e.escznum "
                                             "INNER JOIN Doc_GetResiduoNew r ON r.Esercizio = m.Esercizio AND "
                                             "r.Numero = m.Numero "
                                             "WHERE m.TipoControparte = ? AND m.Contropartita = ? AND t.Categoria = "
                                             "(SELECT MAX(TipoGestioneIncassi) FROM Ditta)"),
                              {Value(type), Value(code)})
                          .value(0);
    return db::MoneyOf(sum);
}

// The condition matching the ledger code at its level; empty for a code of no level.
QString accountCondition(const db::Dialect& d, const QString& code, std::vector<Value>& params) {
    // The code splits into 2, 2 and 3 characters, and trailing zero groups widen the match.
    // "1205003" matches exactly, "1205000" matches codes starting with "1205", "1200000" those
    // starting with "12", and "0000000" gives no condition. Only the exact match adds a parameter.
    const QString master = code.mid(0, 2), account = code.mid(2, 2), sub = code.mid(4, 3);
    if (sub != QStringLiteral("000")) {
        params.emplace_back(code);
        return QStringLiteral("MOVCodiceConto = ?");
    }
    if (account != QStringLiteral("00")) return d.like(QStringLiteral("MOVCodiceConto"), code.left(4), db::LikeMatch::StartsWith);
    if (master != QStringLiteral("00")) return d.like(QStringLiteral("MOVCodiceConto"), code.left(2), db::LikeMatch::StartsWith);
    return QString();
}

// The register's row read under its lock, inside the caller's transaction.
db::Recordset lockedRegister(db::Connection& c, const QString& kind, int year, const QString& series) {
    // The lock lasts until the transaction ends, so two callers can't both read the same last
    // number and hand it out twice.
    return c.query(QStringLiteral("SELECT poultimonumero FROM ProtContatIVA WHERE poanno = ? AND poquale = ? AND "
                                  "poprotocollo = ?") +
                       c.dialect().forUpdate(),
                   {Value(year), Value(kind), Value(series)});
}

// Updates an existing row only and creates none. It must run in the transaction that read the row
// through lockedRegister, or the lock no longer protects the number.
void storeRegisterNumber(db::Connection& c, const QString& kind, int year, const QString& series, long number) {
    c.execute(QStringLiteral("UPDATE ProtContatIVA SET poultimonumero = ? WHERE poanno = ? AND poquale = ? AND "
                             "poprotocollo = ?"),
              {Value(number), Value(year), Value(kind), Value(series)});
}

}  // namespace

// The result comes back in debit and credit, both zeroed first; the return value is 0 on each
// path. For types other than "O" the open documents go into debit, credit stays zero and the dates
// are not applied.
int GetSaldoAnagrafica(db::Connection& c, const QString& type, const QString& code, const QDate& from,
                       const QDate& to, Money& debit, Money& credit) {
    debit = Money();
    credit = Money();
    const QString kind = type.toUpper();
    if (kind != QStringLiteral("O")) {
        debit = partyOpenAmount(c, kind, code);
        return 0;
    }
    // The end is the day after, compared with "<", so movements with a time on the last day count:
    // up to 31 March means before 1 April at 00:00. The dates must come first in the list, as
    // their placeholders precede the account's.
    std::vector<Value> params{Value(LocalDateTime(from)), Value(LocalDateTime(to.addDays(1)))};
    const QString condition = accountCondition(c.dialect(), code, params);
    // The statement below ends in "AND", so without a condition it could not run; the zero amounts
    // are the answer.
    if (condition.isEmpty()) return 0;
    db::Recordset rs = c.query(QStringLiteral("SELECT SUM(MovImportoDare) AS Dare, SUM(MovImportoAvere) AS Avere "
                                              "FROM MovimentiContabili WHERE MOVTipoConto = 'O' AND "
                                              "MOVDataRegistrazione >= ? AND MOVDataRegistrazione < ? AND ") +
                                   condition,
                               params);
    debit = db::MoneyOf(rs.value(0));
    credit = db::MoneyOf(rs.value(1));
    return 0;
}

// Compares a party's balance with its credit limit. message is filled only together with
// kFidoExceeded, and types other than "C" and "F" have no limit to check.
int ControlloFido(db::Connection& c, const QString& type, const QString& code, const QDate& balancesFrom,
                  const QDate& today, QString& message) {
    message.clear();
    try {
        const QString kind = type.toUpper();
        QString sql, prefix;
        int sign = 1;
        if (kind == QStringLiteral("C")) {
            sql = QStringLiteral("SELECT cmclfido FROM TbClient WHERE cmclcodcli = ?");
            prefix = QStringLiteral("Il cliente '%1' ha un debito di ").arg(code);
        } else if (kind == QStringLiteral("F")) {
            sql = QStringLiteral("SELECT Fido FROM TbFornitori WHERE cmfocodfor = ?");
            prefix = QStringLiteral("Il fornitore '%1' ha un credito di ").arg(code);
            sign = -1;
        } else {
            return kFidoOk;
        }
        const Money limit = db::MoneyOf(c.query(sql, {Value(code)}).value(0));
        // A limit of zero means that none is set, not that no debt is allowed, so the balance
        // isn't even read.
        if (limit.units() == 0) return kFidoOk;
        Money debit, credit;
        GetSaldoAnagrafica(c, kind, code, balancesFrom, today, debit, credit);
        // Rounding to cents comes before the comparison. With a limit of 1000.00, a client balance
        // of 1000.004 becomes 1000.00 and passes, while 1000.005 becomes 1000.01 and exceeds it.
        Money balance = (debit - credit).rounded(2, Rounding::HalfUp);
        if (sign < 0) balance = Money() - balance;
        if (balance <= limit) return kFidoOk;
        message = prefix + FormatAsText(Value(balance), QStringLiteral("#,0.00")) +
                  QStringLiteral(" che supera il fido concesso di ") + FormatAsText(Value(limit), QStringLiteral("#,0.00")) +
                  QLatin1Char('.');
        return kFidoExceeded;
    } catch (const std::exception& e) {
        // A check that fails on an error is reported and then answered as within the limit, so the
        // caller isn't stopped by it.
        MngError(e, QStringLiteral("Controllo fido codice anagrafico"));
        message.clear();
        return kFidoOk;
    }
}

// An empty or unknown code gives an empty string, which callers can tell apart from "IM", the
// class of a known code with none of the flags set.
QString GetClasseIva(db::Connection& c, const QString& code) {
    if (code.isEmpty()) return QString();
    db::Recordset rs = c.query(QStringLiteral("SELECT Esente, FuoriCampo, NonImponibile, CessioneINTRA, IntraCEE, "
                                              "Reverse FROM TabIVA WHERE Codice_IVA = ?"),
                               {Value(code)});
    if (rs.isEmpty()) return QString();
    // The order must match the columns of the SELECT, since both are read with the same index. The
    // first flag set wins: a code marked both FuoriCampo and NonImponibile is "FC".
    const char* const classes[] = {"ES", "FC", "NI", "VCEE", "ACEE", "REVC"};
    for (int i = 0; i < 6; ++i)
        if (db::BooleanOf(rs.value(i))) return QString::fromLatin1(classes[i]);
    return QStringLiteral("IM");
}

// Returns the number after the last one stored: 41 in the register gives 42. With peek the
// register is left at 41, so a later call can return 42 again. A missing register, or an error the
// user doesn't retry, gives -1.
long GetProtocolloIva(db::Connection& c, const QString& kind, int year, const QString& series, bool peek) {
    const QString title = QStringLiteral("Recupero numero progressivo di protocollo");
    for (;;) {
        try {
            db::Transaction tx = c.transaction();
            db::Recordset rs = lockedRegister(c, kind, year, series);
            if (rs.isEmpty()) return -1;
            const long next = long(db::IntegerOf(rs.value(0))) + 1;
            if (!peek) {
                storeRegisterNumber(c, kind, year, series, next);
                tx.commit();
            }
            return next;
        } catch (const std::exception& e) {
            // A retry goes round the loop with a new transaction and reads the number again, since
            // another user may have moved it meanwhile.
            if (MngError(e, title) != ErrAnswerRetry) return -1;
        }
    }
}

// Without force the number can only go up: with 50 stored, 45 is ignored and 51 is written. The
// return value is 0 even if nothing had to be written, or the error's number when the user gives
// up.
long SetProtocolloIva(db::Connection& c, const QString& kind, int year, const QString& series, long number, bool force) {
    const QString title = QStringLiteral("Aggiornamento numero progressivo di protocollo");
    for (;;) {
        try {
            db::Transaction tx = c.transaction();
            db::Recordset rs = lockedRegister(c, kind, year, series);
            if (!rs.isEmpty() && (force || number > db::IntegerOf(rs.value(0)))) {
                storeRegisterNumber(c, kind, year, series, number);
                tx.commit();
            }
            return 0;
        } catch (const AppError& e) {
            if (MngError(e, title) != ErrAnswerRetry) return e.number();
        }
    }
}

// Rows keep the order of ProgressivoCauGui, and an unknown code gives an empty vector.
std::vector<GuidedCausalRow> GetCausaleGuidata(db::Connection& c, const QString& code) {
    std::vector<GuidedCausalRow> rows;
    c.forEachRow(QStringLiteral("SELECT ProgressivoCauGui, CodiceCauGui, TipoCauGui FROM TbCausGui WHERE "
                                "CodiceCausaleGuidata = ? ORDER BY ProgressivoCauGui"),
                 {Value(code)}, [&](const db::RowView& row) {
                     rows.push_back({int(db::IntegerOf(row.value(0))), db::TextOf(row.value(1)), db::TextOf(row.value(2))});
                     return true;
                 });
    return rows;
}

// An unknown supplier and a failed query both answer false; only the failure is also reported to
// the user.
bool IsPercipiente(db::Connection& c, const QString& supplierCode) {
    try {
        db::Recordset rs =
            c.query(QStringLiteral("SELECT cmfopercipiente FROM TbFornitori WHERE cmfocodfor = ?"), {Value(supplierCode)});
        return !rs.isEmpty() && db::BooleanOf(rs.value(0));
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Gestione percipiente"));
        return false;
    }
}

QString GetDescrizioneContoExt(db::Connection& c, const QString& type, long number) {
    db::Recordset rs = c.query(QStringLiteral("SELECT Descrizione FROM ContiExt WHERE Tipo = ? AND Prog = ?"),
                               {Value(type), Value(number)});
    return rs.isEmpty() ? QString() : db::TextOf(rs.value(0));
}

// Joining folder, name and extension gives the path back. "docs/inv.2.pdf" splits into "docs/",
// "inv.2" and ".pdf". Only "/" is taken as a separator, so native paths must be converted first.
PathParts SplitPath(const QString& path) {
    PathParts p;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    QString rest = path;
    if (slash >= 0) {
        p.folder = path.left(slash + 1);
        rest = path.mid(slash + 1);
    }
    // A dot before the last slash belongs to a folder: "a.b/file" has no extension. With neither
    // dot nor slash both positions are -1 and the test fails as well.
    if (dot > slash) {
        p.extension = path.mid(dot);
        rest.chop(p.extension.size());
    }
    p.name = rest;
    return p;
}

// Finds the highest number in use after the prefix and returns the next. For "out/FT*.txt" with
// length 8 and FT000007.txt as the highest, the result is "out/FT000008.txt". The file isn't
// created, so the name stays free for others until the caller writes it.
QString GetNextFileName(const QString& pattern, int nameLength) {
    nameLength = std::max(nameLength, 8);
    const PathParts parts = SplitPath(pattern);
    int star = parts.name.indexOf(QLatin1Char('*'));
    const QString prefix = star < 0 ? parts.name : parts.name.left(star);
    const QString glob = prefix + QLatin1Char('*') + (star < 0 ? QString() : parts.name.mid(star + 1));
    long greatest = 0;
    // The separators are converted because SplitPath looks for "/" only. Digits are read from the
    // end of the prefix up to the first other character; a name with none there counts as 0, and
    // with no files numbering starts at 1.
    for (const QString& file : ListFiles(parts.folder + glob + parts.extension)) {
        const QString name = SplitPath(QDir::fromNativeSeparators(file)).name;
        int i = int(prefix.size());
        long number = 0;
        while (i < name.size() && name[i].isDigit()) number = number * 10 + name[i++].digitValue();
        greatest = std::max(greatest, number);
    }
    // The width pads with zeros but never cuts, so a number too long for it makes the name longer.
    // A prefix that already fills the length still leaves one digit.
    const int digits = std::max(1, nameLength - int(prefix.size()));
    return parts.folder + prefix + QStringLiteral("%1").arg(greatest + 1, digits, 10, QLatin1Char('0')) +
           parts.extension;
}

}  // namespace velmarp
