#pragma once
// A client's code replaced by a new one in every table that names it, or,
// when the new code belongs to another client, the two clients merged: all
// of the old client moves to the other one and the old row stays cancelled
// (state -2). One transaction with its audit row: other workstations see
// either the old or the new code, never a client half moved. The accounting
// program's balances (TbSaldCont) are left to it.

#include <QString>
#include <functional>
#include <optional>

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

// The stored code of the client whose code equals `code` ignoring case.
std::optional<QString> StoredClientCode(db::Connection& company, const QString& code);
// The name of a client, empty when there is none.
QString ClientName(db::Connection& company, const QString& code);

// A typed new code in the client code's rule: the mask (when the company has
// one), upper case.
QString NormalisedClientCode(const QString& typed, const QString& mask);
// Why a new code cannot replace `oldCode` (too long, the same code); empty when it can.
QString NewClientCodeRefusal(const QString& oldCode, const QString& newCode);

struct ClientCodeChange {
    QString oldCode;     // the client's stored code
    QString newCode;     // on a merge, the other client's stored code
    bool merge = false;  // what the user agreed to: the new code belongs to another client
};

// Who makes the change (for the audit row) and the company's client control account.
struct CodeChangeStamp {
    QString userName;
    QString workstation;
    QString clientAccount;
};

enum class CodeChangeResult {
    Done,
    // The old client vanished, or the new code appeared or vanished, since the question; nothing changed.
    Stale,
    // The error was shown and everything rolled back.
    Failed,
};

// Called after each table of the cascade, inside the transaction (the table's name).
using CodeChangeStep = std::function<void(const QString& table)>;

// `report` gets the report text; it is complete only when the result is Done.
CodeChangeResult CambiaCodiceCliente(db::Connection& company, const ClientCodeChange& change,
                                     const CodeChangeStamp& stamp, QString& report,
                                     const CodeChangeStep& stepDone = {});

}  // namespace velmarp::registries
