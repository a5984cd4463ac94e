#pragma once
// The database-server passwords a run of a program may send. The one the
// workstation holds (its secret store) belongs to the server of the location
// it was stored for, the base database's; it is sent to that server only, and
// only with TLS settings no weaker than that location's (HeldPasswordServes).
// A location on any other server, or on that server with weaker TLS settings,
// gets its own password: asked once through `ask`, where a box may be shown,
// and kept for the run; where none may be (no `ask`), it connects without one
// and the server's refusal is the error reported. A file needs no password.
//
// Copies share what was typed, so every context handed one asks at most once
// for each server.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "db/ConnectionSettings.h"

namespace velmarp {

class ServerPasswords {
public:
    using Text = std::function<QString()>;
    // The server's password for a location, nullopt when the box was cancelled;
    // `heldFor` is the location the held password was stored for.
    using Asker = std::function<std::optional<QString>(const QString& location, const QString& heldFor)>;

    // No held password: every server connects without one.
    ServerPasswords();
    // The held password (read when it is needed) of the location it was stored for, `heldLocation`.
    ServerPasswords(Text heldLocation, Text heldPassword, Asker ask = {});
    // A fixed held location and password, for a run that asks nothing.
    static ServerPasswords Held(const QString& heldLocation, const QString& heldPassword);

    // The password to send to the location's server; nullopt when the user
    // cancelled the box that asks for it (nothing may then be connected).
    std::optional<QString> find(const QString& location) const;
    // The same; a cancelled box throws an AppError (the archive cannot be
    // reached) that names the server.
    QString passwordFor(const QString& location) const;
    // The location's connection settings with the password its server gets.
    db::ConnectionSettings settingsFor(const QString& location) const;

    // A password typed for the location's server elsewhere, kept for the run.
    void keep(const QString& location, const QString& password) const;
    // The password typed for the location's server, when it is not the held one's.
    std::optional<QString> typedFor(const QString& location) const;
    // Forgets what was typed for the location's server (it was refused).
    void forget(const QString& location) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Asks the user for a server's password in a password box under `title`.
ServerPasswords::Asker ServerPasswordBox(const QString& title);
// The box's question. On the server of the held password's location (reached
// with weaker TLS settings, or another root certificate) it first says that
// the connection is less protected than the one the password was kept for.
QString ServerPasswordQuestion(const QString& location, const QString& heldFor);

}  // namespace velmarp
