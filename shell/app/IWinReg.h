#pragma once
// Text values under one key of the settings store: a root, a key path below
// it and a section below that. The user root is the user's own store; the
// machine-wide root is read-only for the program.

#include <QDateTime>
#include <QString>

#include "core/AppError.h"

namespace velmarp {

class RegistryError : public AppError {
public:
    RegistryError(long number, const QString& source, const QString& description)
        : AppError(number, description), source_(source) {}
    const QString& source() const { return source_; }

private:
    QString source_;
};

enum class RegRoot { CurrentUser, LocalMachine };

class IWinReg {
public:
    IWinReg();

    RegRoot regRoot = RegRoot::CurrentUser;
    QString RegName;                              // key path below the root
    QString SecName = QStringLiteral("Settings");  // section
    QString RegCode;                              // coding key of GetCode/PutCode; empty: none

    QString GetString(const QString& key, const QString& def) const;
    bool GetBool(const QString& key, bool def) const;
    QDateTime GetDate(const QString& key, const QDateTime& def) const;
    double GetDouble(const QString& key, double def) const;
    int GetInteger(const QString& key, int def) const;
    long GetLong(const QString& key, long def) const;
    QString GetCode(const QString& key, const QString& def) const;

    void PutString(const QString& key, const QString& value);
    void PutBool(const QString& key, bool value);
    void PutDate(const QString& key, const QDateTime& value);
    void PutDouble(const QString& key, double value);
    void PutLong(const QString& key, long value);
    void PutCode(const QString& key, const QString& value);

private:
    QString keyPath(const QString& source) const;
    QString read(const QString& key, const QString& def) const;
};

}  // namespace velmarp
