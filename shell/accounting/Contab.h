#pragma once
// Small accounting services on the company database: balances of a party or
// of a ledger account, the credit-limit check, the class of a VAT code, the
// payment types, VAT protocol numbers, guided causals, withholding-tax
// subjects, extended accounts and numbered file names.

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/FixedDecimal.h"
#include "tables/PaymentTypes.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp {

// Type "C" client or "F" supplier: the debit total is the open amount of the
// party's documents of the company's collection category (the dates play no
// part). Type "O", a ledger account: the debit and credit of its movements
// between the dates, the code matched at its level (sub-account, account or
// master). Answers 0.
int GetSaldoAnagrafica(db::Connection& company, const QString& type, const QString& code, const QDate& from,
                       const QDate& to, Money& debit, Money& credit);

inline constexpr int kFidoOk = 0;
inline constexpr int kFidoExceeded = 9;
// The balance of the client ("C") or supplier ("F") from `balancesFrom` to
// `today` against its credit limit: 9 with the message when it exceeds it,
// else 0 (no limit, other types, or an error, which is shown).
int ControlloFido(db::Connection& company, const QString& type, const QString& code, const QDate& balancesFrom,
                  const QDate& today, QString& message);

// "ES", "FC", "NI", "VCEE", "ACEE", "REVC" by the first flag set, "IM" when
// none; empty for an empty or unknown code.
QString GetClasseIva(db::Connection& company, const QString& code);

// The next protocol number of a VAT register (taken unless peeking), under
// the register's lock; -1 when there is no such register or on an error.
long GetProtocolloIva(db::Connection& company, const QString& kind, int year, const QString& series, bool peek);
// Stores the number when forced or greater than the last one; 0, or the
// number of the error.
long SetProtocolloIva(db::Connection& company, const QString& kind, int year, const QString& series, long number,
                      bool force);

struct GuidedCausalRow {
    int row = 0;
    QString account;
    QString accountType;
};
std::vector<GuidedCausalRow> GetCausaleGuidata(db::Connection& company, const QString& code);

// Whether the supplier is subject to withholding tax; false when unknown.
bool IsPercipiente(db::Connection& company, const QString& supplierCode);

QString GetDescrizioneContoExt(db::Connection& company, const QString& type, long number);

struct PathParts {
    QString folder;     // up to and including the last "/"
    QString name;
    QString extension;  // from the last "." after the last "/", the "." included
};
PathParts SplitPath(const QString& path);

// The next free numbered file for a pattern with one "*" (the number's
// place): the greatest number among the existing files + 1, with leading
// zeros to fill the name length (at least 8). A pattern without "*" numbers
// after the whole name.
QString GetNextFileName(const QString& pattern, int nameLength);

}  // namespace velmarp
