/*
 * Finds the password for a database location by trying the held password, then one typed earlier
 * for that server, then the asker. Locations that are not on a server need none and get an empty
 * text. Typed passwords live in the shared state, which is why const methods can add and remove
 * them.
 */
#include "db/ServerPasswords.h"

#include <QHash>

#include "core/AppError.h"
#include "core/InputBox.h"
#include "db/DatabaseLocation.h"
#include "errors/ErrorNumbers.h"

namespace velmarp {

struct ServerPasswords::State {
    Text heldLocation;
    Text heldPassword;
    Asker ask;
    QHash<QString, QString> typed;  // by server
};

ServerPasswords::ServerPasswords() : state_(std::make_shared<State>()) {}

ServerPasswords::ServerPasswords(Text heldLocation, Text heldPassword, Asker ask)
    : state_(std::make_shared<State>(State{std::move(heldLocation), std::move(heldPassword), std::move(ask), {}})) {}

ServerPasswords ServerPasswords::Held(const QString& heldLocation, const QString& heldPassword) {
    // The lambdas capture copies, so the texts outlive the arguments.
    return ServerPasswords([heldLocation] { return heldLocation; }, [heldPassword] { return heldPassword; });
}

// An empty text and nullopt differ: the text is used as the password, while nullopt, which comes
// back when the asker gives no answer, makes passwordFor throw.
std::optional<QString> ServerPasswords::find(const QString& location) const {
    if (!IsServerLocation(location)) return QString();
    // Asked for on each server lookup, so a changed setting counts from the next one.
    const QString held = state_->heldLocation ? state_->heldLocation() : QString();
    if (HeldPasswordServes(location, held)) return state_->heldPassword ? state_->heldPassword() : QString();
    if (const std::optional<QString> typed = typedFor(location)) return typed;
    if (!state_->ask) return QString();
    const std::optional<QString> typed = state_->ask(location, held);
    // Remembered before any connection has tried it, so a wrong password is returned again until
    // forget removes it or keep replaces it.
    if (typed) keep(location, *typed);
    return typed;
}

QString ServerPasswords::passwordFor(const QString& location) const {
    if (const std::optional<QString> password = find(location)) return *password;
    throw AppError(ErrPathNotFound, QStringLiteral("Password del server %1 non indicata: l'archivio %2 non viene aperto.")
                                        .arg(LocationSettings(location).host, location));
}

db::ConnectionSettings ServerPasswords::settingsFor(const QString& location) const {
    return LocationSettings(location, passwordFor(location));
}

void ServerPasswords::keep(const QString& location, const QString& password) const {
    // Keyed by server, so archives on the same one share a password.
    if (IsServerLocation(location)) state_->typed.insert(ServerOf(location), password);
}

std::optional<QString> ServerPasswords::typedFor(const QString& location) const {
    if (!IsServerLocation(location)) return std::nullopt;
    const auto it = state_->typed.constFind(ServerOf(location));
    if (it == state_->typed.constEnd()) return std::nullopt;
    return it.value();
}

void ServerPasswords::forget(const QString& location) const {
    // Drops only the typed password; the held one is unaffected.
    if (IsServerLocation(location)) state_->typed.remove(ServerOf(location));
}

ServerPasswords::Asker ServerPasswordBox(const QString& title) {
    return [title](const QString& location, const QString& heldFor) {
        return PasswordBox(ServerPasswordQuestion(location, heldFor), title);
    };
}

QString ServerPasswordQuestion(const QString& location, const QString& heldFor) {
    const QString host = LocationSettings(location).host;
    const QString question = QStringLiteral("Password per il server %1:").arg(host);
    // The asker is reached only after the held password was refused for this location, so a match
    // on the server means the user is owed the reason.
    if (!SameServer(location, heldFor)) return question;
    return QStringLiteral("La connessione indicata al server %1 è meno protetta di quella per cui è stata conservata "
                          "la password, che perciò non viene inviata.\n")
               .arg(host) +
           question;
}

}  // namespace velmarp
