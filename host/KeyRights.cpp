#include "KeyRights.h"

#include <QStringList>
#include <exception>

#include "ProgramHost.h"
#include "core/Prompt.h"

namespace velmarp::host {

namespace {

// From the most open; a level not listed allows nothing.
int rank(const QString& level) {
    static const QStringList order{QString(), QStringLiteral("full"),  QStringLiteral("delete"), QStringLiteral("edit"),
                                   QStringLiteral("print"), QStringLiteral("view"), QStringLiteral("none")};
    const qsizetype i = order.indexOf(level.trimmed().toLower());
    return i < 0 ? int(order.size()) : int(i);
}

const QString kDocumentKeyPrefix = QStringLiteral("documenti\\");

bool check(bool allowed, const QString& title) {
    if (!allowed) ShowMessage(kKeyDenied, title, PromptIcon::Warning);
    return allowed;
}

}  // namespace

QString FallbackRightsKey(const QString& key) {
    const QString allTypes = kDocumentKeyPrefix + QLatin1Char('0');
    if (!key.startsWith(kDocumentKeyPrefix, Qt::CaseInsensitive) || key.compare(allTypes, Qt::CaseInsensitive) == 0)
        return {};
    return allTypes;
}

QString KeyLevel(const QString& key) {
    try {
        QString level = Host().KeyRights(key).value(0).trimmed().toLower();
        if (const QString fallback = FallbackRightsKey(key); level.isEmpty() && !fallback.isEmpty())
            level = Host().KeyRights(fallback).value(0).trimmed().toLower();
        return level;
    } catch (const std::exception&) {
        return QStringLiteral("none");  // rights that cannot be read allow nothing
    }
}

bool LevelMayWrite(const QString& level) { return rank(level) <= rank(QStringLiteral("edit")); }
bool LevelMayDelete(const QString& level) { return rank(level) <= rank(QStringLiteral("delete")); }
bool LevelMayAdminister(const QString& level) { return rank(level) <= rank(QStringLiteral("full")); }

QString StricterLevel(const QString& a, const QString& b) {
    return rank(a) >= rank(b) ? a.trimmed().toLower() : b.trimmed().toLower();
}

bool MayWrite(const QString& key) { return LevelMayWrite(KeyLevel(key)); }
bool MayDelete(const QString& key) { return LevelMayDelete(KeyLevel(key)); }
bool MayAdminister(const QString& key) { return LevelMayAdminister(KeyLevel(key)); }

bool CheckMayWrite(const QString& key, const QString& title) { return check(MayWrite(key), title); }
bool CheckMayDelete(const QString& key, const QString& title) { return check(MayDelete(key), title); }
bool CheckMayAdminister(const QString& key, const QString& title) { return check(MayAdminister(key), title); }

}  // namespace velmarp::host
