/*
 * Decides whether the session profile may view, write, delete or administer under a command key,
 * and words the refusal. Each level becomes a rank, so a check is one number comparison and the
 * stricter of two levels is the one ranked higher. A key is read through Host() in its full and
 * shorter forms, then combined with the key that reached the operation and the one held by the
 * scope object. Refusal texts walk the same forms again to name the row that refuses.
 */
#include "KeyRights.h"

#include <QStringList>
#include <exception>

#include "ProgramHost.h"
#include "RightLevels.h"
#include "core/Prompt.h"

namespace velmarp::host {

namespace {

// From the most open; a level not listed allows nothing.
int rank(const QString& level) {
    static const QStringList order{QString(), QStringLiteral("full"),  QStringLiteral("delete"), QStringLiteral("edit"),
                                   QStringLiteral("print"), QStringLiteral("view"), QStringLiteral("none")};
    // Trimming and lower-casing let a stored "FULL" rank 1; an empty level ranks 0.
    const qsizetype i = order.indexOf(level.trimmed().toLower());
    // The seven listed levels take 0 to 6, so an unlisted value gets 7, behind even "none".
    return i < 0 ? int(order.size()) : int(i);
}

const QString kDocumentKeyPrefix = QStringLiteral("documenti\\");

// The key of the innermost ReachedBy alive (interface thread only).
QString reachedByScope;

bool check(bool allowed, const QString& title, const QString& key, const QString& needed, const QString& reachedBy) {
    // The text is built only on refusal, because building it reads the rights again.
    if (!allowed) ShowMessage(OperationDeniedText(key, needed, reachedBy), title, PromptIcon::Warning);
    return allowed;
}

// A key's own form and its shorter ones down to "group\view", longest first.
QStringList formsOf(const QString& key) {
    const QStringList parts = key.split(QLatin1Char('\\'));
    QStringList forms{key};
    // Stops at two parts: "a\b\c\d" gives itself, "a\b\c" and "a\b", while "a\b" gives only
    // itself.
    for (qsizetype n = parts.size() - 1; n >= 2; --n) forms << parts.first(n).join(QLatin1Char('\\'));
    return forms;
}

// One form's level, a document type's falling back to the row of every type.
QString formLevel(const QString& form, const std::function<QStringList(const QString&)>& rights) {
    QString level = rights(form).value(0).trimmed().toLower();
    // The shared row is read only when the form's own level is empty, so a type's own "full"
    // stands even if "documenti\0" is stricter.
    if (const QString fallback = FallbackRightsKey(form); level.isEmpty() && !fallback.isEmpty())
        level = rights(fallback).value(0).trimmed().toLower();
    return level;
}

QStringList hostRights(const QString& form) { return Host().KeyRights(form); }

}  // namespace

QString FallbackRightsKey(const QString& key) {
    const QString allTypes = kDocumentKeyPrefix + QLatin1Char('0');
    // A deeper key such as "documenti\5\1" has no fallback itself; its shorter form "documenti\5"
    // does.
    if (!key.startsWith(kDocumentKeyPrefix, Qt::CaseInsensitive) || key.compare(allTypes, Qt::CaseInsensitive) == 0 ||
        key.count(QLatin1Char('\\')) != 1)
        return {};
    return allTypes;
}

QString StrictestFormLevel(const QString& key, const std::function<QStringList(const QString&)>& rights) {
    // Starts at the empty level, rank 0, so whatever restriction a form carries replaces it.
    QString level = QString();
    for (const QString& form : formsOf(key)) level = StricterLevel(level, formLevel(form, rights));
    return level;
}

QString RefusingForm(const QString& key, const QString& needed,
                     const std::function<QStringList(const QString&)>& rights) {
    for (const QString& form : formsOf(key)) {
        // With "edit" needed (3), "delete" (2) passes and the loop goes on, while "view" (5)
        // refuses.
        if (rank(formLevel(form, rights)) <= rank(needed)) continue;
        // A document type without a row of its own is refused by the row of every type.
        const QString fallback = FallbackRightsKey(form);
        return !fallback.isEmpty() && rights(form).value(0).trimmed().isEmpty() ? fallback : form;
    }
    return {};
}

QString RefusedCommand(const QString& key, const QString& needed) {
    QString command = Host().KeyCaption(key);
    if (command.isEmpty()) command = key;
    return QStringLiteral("Comando: %1\nAbilitazione richiesta: %2").arg(command, MapRightLevel(needed));
}

QString KeyDeniedText(const QString& key, const QString& needed) {
    return kKeyDenied + QLatin1Char('\n') + RefusedCommand(key, needed);
}

QString OperationRefusedCommand(const QString& key, const QString& needed, const QString& reachedBy) {
    // The operation's own key comes first, so it is the one named when several refuse.
    for (const QString& candidate : {key, reachedBy, reachedByScope}) {
        if (candidate.isEmpty()) continue;
        try {
            if (const QString form = RefusingForm(candidate, needed, hostRights); !form.isEmpty())
                return RefusedCommand(form, needed);
        } catch (const std::exception&) {
            break;  // rights that cannot be read: the key itself is named
        }
    }
    // Also reached when no candidate refuses, so the text always names a command.
    return RefusedCommand(key, needed);
}

QString OperationDeniedText(const QString& key, const QString& needed, const QString& reachedBy) {
    return kKeyDenied + QLatin1Char('\n') + OperationRefusedCommand(key, needed, reachedBy);
}

QString KeyLevel(const QString& key) {
    try {
        return StrictestFormLevel(key, hostRights);
    } catch (const std::exception&) {
        return QStringLiteral("none");  // rights that cannot be read allow nothing
    }
}

// Each test compares with the least open level it accepts: "print" (4) passes here (5) but not for
// writing (3).
bool LevelMayView(const QString& level) { return rank(level) <= rank(QStringLiteral("view")); }
bool LevelMayWrite(const QString& level) { return rank(level) <= rank(QStringLiteral("edit")); }
bool LevelMayDelete(const QString& level) { return rank(level) <= rank(QStringLiteral("delete")); }
bool LevelMayAdminister(const QString& level) { return rank(level) <= rank(QStringLiteral("full")); }

QString StricterLevel(const QString& a, const QString& b) {
    // On equal ranks the first level is kept.
    return rank(a) >= rank(b) ? a.trimmed().toLower() : b.trimmed().toLower();
}

QString OperationLevel(const QString& key, const QString& reachedBy) {
    QString level = KeyLevel(key);
    // Other keys can only tighten the level; an empty one is skipped and restricts nothing.
    for (const QString& other : {reachedBy, reachedByScope})
        if (!other.isEmpty()) level = StricterLevel(level, KeyLevel(other));
    return level;
}

ReachedBy::ReachedBy(const QString& key) : previous_(reachedByScope) {
    // An empty key leaves an outer object's key in force.
    if (!key.isEmpty()) reachedByScope = key;
}

// Puts back the outer key, so nested objects must end in reverse order of creation.
ReachedBy::~ReachedBy() { reachedByScope = previous_; }

bool MayWrite(const QString& key, const QString& reachedBy) { return LevelMayWrite(OperationLevel(key, reachedBy)); }
bool MayDelete(const QString& key, const QString& reachedBy) { return LevelMayDelete(OperationLevel(key, reachedBy)); }
bool MayAdminister(const QString& key, const QString& reachedBy) {
    return LevelMayAdminister(OperationLevel(key, reachedBy));
}

// The level named here must match the threshold MayWrite tests, or the message could name the
// wrong row.
bool CheckMayWrite(const QString& key, const QString& title, const QString& reachedBy) {
    return check(MayWrite(key, reachedBy), title, key, QStringLiteral("edit"), reachedBy);
}
bool CheckMayDelete(const QString& key, const QString& title, const QString& reachedBy) {
    return check(MayDelete(key, reachedBy), title, key, QStringLiteral("delete"), reachedBy);
}
bool CheckMayAdminister(const QString& key, const QString& title, const QString& reachedBy) {
    return check(MayAdminister(key, reachedBy), title, key, QStringLiteral("full"), reachedBy);
}

}  // namespace velmarp::host
