#pragma once
// The one procedure that carries out command keys: menus, toolbar, task
// panel, search, status bar, windows and extensions all send their keys here.
// Each subsystem registers the views it carries out (registerCommands from
// app/); a known view that nobody registered answers that the function is not
// yet available. A key whose rights level for the session profile does not
// let it open (NONE, or a value that is no level) is refused wherever it
// comes from; a document type without a row of its own is held to
// "documenti\0".

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "ProgramHost.h"
#include "dispatch/CommandKey.h"

namespace velmarp {

struct Command {
    CommandKey key;
    // Level (upper case), locked and hidden flags of "group\view" for the
    // session profile; three empty texts when the profile has no row. The
    // level is the strictest of the key's forms (and of its alias's target).
    QStringList rights;
};

// Carries the command out; the answer is RunCommand's (true: handled).
using CommandHandler = std::function<bool(const Command&)>;
// The command key (without arguments) that a key with arguments names, read
// as well: "zaru\servizi\00\000002" names "zaru\servizi\0", so no spelling
// of its arguments gets past the row of the key it opens.
using KeyNamer = std::function<QString(const CommandKey&)>;

inline const QString kNotYetAvailable =
    QStringLiteral("Funzione non ancora disponibile in questa versione del programma.");
inline const QString kCommandTitle = QStringLiteral("Esecuzione procedura");

class Dispatcher {
public:
    // Reads level, locked and hidden of a key for the session profile.
    using RightsReader = std::function<QStringList(const QString& key)>;

    explicit Dispatcher(RightsReader rights, std::function<void()> resetHint = {});

    // The view "*" takes every view of the group without a handler of its own.
    void registerCommand(const QString& group, const QString& view, CommandHandler handler, KeyNamer names = {});
    bool hasHandler(const QString& group, const QString& view) const;

    // True when the group is one the program knows (whether or not its view
    // did anything), false for any other group and for a refused key.
    bool RunCommand(const QString& key);

    // The level, lower case, a key is held to, its forms' rows read by
    // `rights` (the session profile's, or another profile's for a member that
    // asks): the strictest of the key's forms, of those of the group it is
    // redirected to and of the key its view names, whatever its spelling
    // (letter case, arguments, a trailing "\"). RunCommand refuses the key
    // when this level, read for the session profile, does not let it open.
    QString KeyLevel(const QString& key, const RightsReader& rights) const;

    // What RunCommand tells when it refuses the key: the command whose row
    // keeps it from opening (of the key's forms, those of the group it is
    // redirected to and of the key its view names) and the level it needs.
    QString RefusalText(const QString& key) const;

private:
    // The key read as well as `key` by KeyLevel: its redirected form, then the one its view names.
    QStringList keysHeldTo(const CommandKey& key) const;
    const CommandHandler* handlerFor(const QString& group, const QString& view) const;
    QStringList rightsOf(const QString& key) const;
    QString levelOf(const CommandKey& key, const RightsReader& rights) const;
    bool runHandler(const CommandHandler& handler, const Command& command);

    RightsReader rights_;
    std::function<void()> resetHint_;
    QHash<QString, CommandHandler> handlers_;  // "group\view"
    QHash<QString, KeyNamer> namers_;          // "group\view"
};

}  // namespace velmarp
