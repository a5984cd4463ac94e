#pragma once
// Errors of the data layer. The number is the system's error number (what the
// error reporter knows how to word); the native code is the engine's own
// (SQLite extended result code as text, or the PostgreSQL SQLSTATE); the SQL
// is the statement with its quoted values masked, so it can be shown or
// logged without personal data.

#include <QString>

#include "core/AppError.h"
#include "errors/ErrorNumbers.h"

namespace velmarp::db {

// The system's numbers for the conditions the data layer reports, beside
// those the error reporter words itself (errors/ErrorNumbers.h).
using velmarp::ErrColumnMissing;
using velmarp::ErrPathNotFound;
using velmarp::ErrPathNotValid;
using velmarp::ErrTableMissing;
inline constexpr long ErrTableLockedExclusively = ErrLocked1;
inline constexpr long ErrTableLocked = ErrLocked2;
inline constexpr long ErrOpenedExclusively = ErrExclusive;
inline constexpr long ErrNoCurrentRecord = 3021;
inline constexpr long ErrDuplicateKey = 3022;
inline constexpr long ErrFieldTooSmall = 3163;
inline constexpr long ErrRecordDeleted = 3167;
inline constexpr long ErrRelatedRecordRequired = 3201;
inline constexpr long ErrNullNotAllowed = 3314;
inline constexpr long ErrValidationRule = 3317;
inline constexpr long ErrWrongValueType = 3421;
// Anything else the engine reports: its own text is the description.
inline constexpr long ErrEngine = -2147467259;

class DbError : public AppError {
public:
    DbError(long number, const QString& description, QString nativeCode = {}, QString sql = {})
        : AppError(number, description), nativeCode_(std::move(nativeCode)), sql_(std::move(sql)) {}

    const QString& nativeCode() const { return nativeCode_; }
    const QString& sql() const { return sql_; }

    // True for the lock conditions a retry may cure.
    bool isLockConflict() const {
        return number() == ErrTableLocked || number() == ErrTableLockedExclusively ||
               number() == ErrOpenedExclusively;
    }

private:
    QString nativeCode_;
    QString sql_;
};

// The statement with every quoted text replaced by '?', for messages and logs.
QString MaskSqlValues(const QString& sql);

// Maps an engine failure onto the system's numbers.
DbError SqliteError(int extendedCode, const QString& engineText, const QString& sql);
DbError PostgresError(const QString& sqlState, const QString& engineText, const QString& sql);

}  // namespace velmarp::db
