#pragma once
// The one rule for what the session profile may do with a command key, asked
// by every operation that writes when it runs, however it was reached (menu,
// typed key, popup entry, task-panel alias, action menu, component), and by
// the dispatcher before it carries a key out.
//
// Levels, from the most open: "" (a row whose level is empty, or no row for a
// key the menu catalogue does not list: allowed, as the menus allow it),
// "full", "delete", "edit", "print", "view", "none". Opening needs "view" or
// more, writing "edit" or more, deleting "delete" or more, administering
// (users, profiles, companies) "full". Any other stored value allows nothing.
// A key the catalogue lists without a row for the profile reads as "none" for
// every profile but "Administrators" (the program host's KeyRights).

#include <QString>
#include <QStringList>
#include <functional>

namespace velmarp::host {

// The key the schedule's writes are checked under: the instalments' actions
// and editor, and every engine that writes due dates for the user.
inline const QString kDueDatesRightsKey = QStringLiteral("contab\\scadenzeexec");

// The key whose row stands for `key` when the profile has none of its own:
// "documenti\0" for a document type's "documenti\<type>" (the one row the
// menus carry for every type), else empty.
QString FallbackRightsKey(const QString& key);

// The strictest level, lower case, of `key` and of each of its shorter forms
// down to "group\view", each form's row read by `rights`; a document type's
// key ("documenti\<type>") without a level of its own takes that of "documenti\0".
QString StrictestFormLevel(const QString& key, const std::function<QStringList(const QString&)>& rights);

// The session profile's level on a key, lower case. A key with arguments is
// held to the strictest of its forms down to "group\view", so a window
// reached by "zaru\servizi\0\000002" takes the stricter of "zaru\servizi\0"
// and "zaru\servizi". A document type's key ("documenti\<type>") without a
// row of its own takes the level of "documenti\0". Rights that cannot be
// read answer "none".
QString KeyLevel(const QString& key);

bool LevelMayView(const QString& level);
bool LevelMayWrite(const QString& level);
bool LevelMayDelete(const QString& level);
bool LevelMayAdminister(const QString& level);

// Of two levels, the one that allows less.
QString StricterLevel(const QString& a, const QString& b);

// The level for an operation that writes under `key` and was reached by
// `reachedBy` (a sub-key such as "vendite\bloccadettaglio" or the key that
// opened its window; empty when there is none) and by the key of any
// ReachedBy alive: the strictest of them.
QString OperationLevel(const QString& key, const QString& reachedBy = QString());

// While one is alive, every check is held as well to the key it names: a
// window reached by a sub-key sets it around the operations it hands its
// work to, which do not know how the window was reached.
class ReachedBy {
public:
    explicit ReachedBy(const QString& key);
    ~ReachedBy();
    ReachedBy(const ReachedBy&) = delete;
    ReachedBy& operator=(const ReachedBy&) = delete;

private:
    QString previous_;
};

// Of `key`'s forms, read as StrictestFormLevel reads them, the longest whose
// own level does not reach `needed` ("view", "edit", "delete", "full"): the
// row the profile lacks. Empty when every form reaches it.
QString RefusingForm(const QString& key, const QString& needed,
                     const std::function<QStringList(const QString&)>& rights);

// What a refusal tells: kKeyDenied, then the command the profile lacks, as
// the profiles editor names it (its key when it names none), and the level
// the operation needs: KeyDeniedText(key, needed) ends with
// RefusedCommand(key, needed).
QString KeyDeniedText(const QString& key, const QString& needed);
QString RefusedCommand(const QString& key, const QString& needed);

// The same for an operation under `key` reached by `reachedBy` (and any
// ReachedBy alive): it names the first of them whose level does not reach
// `needed`, by the form of it that refuses.
QString OperationDeniedText(const QString& key, const QString& needed, const QString& reachedBy = QString());
QString OperationRefusedCommand(const QString& key, const QString& needed, const QString& reachedBy = QString());

bool MayWrite(const QString& key, const QString& reachedBy = QString());
bool MayDelete(const QString& key, const QString& reachedBy = QString());
bool MayAdminister(const QString& key, const QString& reachedBy = QString());

// The same, telling the user OperationDeniedText under `title` when refused.
bool CheckMayWrite(const QString& key, const QString& title = QString(), const QString& reachedBy = QString());
bool CheckMayDelete(const QString& key, const QString& title = QString(), const QString& reachedBy = QString());
bool CheckMayAdminister(const QString& key, const QString& title = QString(), const QString& reachedBy = QString());

}  // namespace velmarp::host
