#pragma once
// Errors of the data layer. The number is the system's error number (what the
// error reporter knows how to word); the native code is the engine's own
// (SQLite extended result code as text, or the PostgreSQL SQLSTATE); the SQL
// is the statement with its quoted values masked, so it can be shown or
// logged without personal data.

#include <QString>

#include "core/AppError.h"

namespace velmarp::db {

// The system's numbers for the conditions the data layer reports.
enum DbErrorNumber : long {
    ErrNoCurrentRecord = 3021,
    ErrDuplicateKey = 3022,
    ErrPathNotValid = 3024,
    ErrPathNotFound = 3044,
    ErrTableMissing = 3078,
    ErrFieldTooSmall = 3163,
    ErrRecordDeleted = 3167,
    ErrRelatedRecordRequired = 3201,
    ErrTableLockedExclusively = 3261,
    ErrTableLocked = 3262,
    ErrColumnMissing = 3265,
    ErrNullNotAllowed = 3314,
    ErrValidationRule = 3317,
    ErrOpenedExclusively = 3356,
    ErrWrongValueType = 3421,
    // Anything else the engine reports: its own text is the description.
    ErrEngine = -2147467259,
};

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
