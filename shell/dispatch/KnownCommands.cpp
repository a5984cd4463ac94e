/*
 * Answers questions about command keys from one static table that maps a group to the set of its
 * views. The group test, the view test and the key listing read the same table, so a view added
 * there is at once accepted and listed. RedirectedGroup works from two small sets of its own.
 * Comparisons are case-sensitive and the stored names are lower case, so callers have to pass
 * lower-case text.
 */
#include "dispatch/KnownCommands.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace velmarp {

namespace {

const QString kAnyView = QStringLiteral("*");

// The table is built on the first call and is constant afterwards, so iterators into it stay valid
// for the life of the program.
const QHash<QString, QSet<QString>>& Views() {
    static const QHash<QString, QSet<QString>> views = [] {
        QHash<QString, QSet<QString>> v;
        auto add = [&v](const char* group, const QStringList& list) {
            v.insert(QString::fromLatin1(group), QSet<QString>(list.begin(), list.end()));
        };
        add("window", {kAnyView});
        add("app", {"setupprinter", "setupfont", "logoff", "quit", "memo", "search"});
        add("pop", {"cut", "copy", "paste"});
        add("archivi", {"clienti", "anag_a", "anag_x", "anag_o", "azienda", "dest", "stampaclienti",
                        "stampafornitori", "stampaagenti", "cambiocodice", "rub2anag"});
        add("tabelle", {"generali"});
        add("contab", {"modf24", "regf24", "certificazioni", "scadview", "scadenzeexec", "parametri", "numregriba",
                       "numregass"});
        add("zaru", {"anagservizi", "servizi", "servizibyid", "importentratel", "utilita", "certif", "docprtprof",
                     "serviziauto", "docpdf", "updlistini", "gestioneincassi", "updiva", "updcpa"});
        add("magazzino", {"grmer", "listini", "numerazione", "prtarticoli"});
        add("documenti", {kAnyView});
        add("vendite", {"docauto", "docprt", "tipidoc", "statistiche", "provvigioni", "docmgr", "doccambianumero",
                        "bloccadettaglio", "sbloccadettaglio", "docinviato"});
        add("view", {kAnyView});
        add("tools", {"nuovo_esercizio", "cambia_esercizio", "config_archivi", "cambia_azienda", "usrmgr",
                      "controlpanel", "memo"});
        add("help", {"guida", "velmarupdate", "about"});
        add("activex", {kAnyView});
        add("manutenzione", {"compact", "repair", "backup", "senddb", "deletetmp"});
        add("sys", {"loadmnudocs"});
        return v;
    }();
    return views;
}

}  // namespace

bool IsCommandGroup(const QString& group) { return Views().contains(group); }

bool IsCommandView(const QString& group, const QString& view) {
    const auto it = Views().constFind(group);
    if (it == Views().constEnd()) return false;
    // A starred group needs some view text: ("documenti", "") is false, while ("window", "") is
    // true. Other groups need an exact entry, as ("pop", "cut") has.
    return it->contains(kAnyView) ? !view.isEmpty() || group == QLatin1String("window") : it->contains(view);
}

QStringList KnownCommandKeys() {
    QStringList keys;
    for (auto group = Views().constBegin(); group != Views().constEnd(); ++group)
        for (const QString& view : group.value()) keys << group.key() + QLatin1Char('\\') + view;
    return keys;
}

// ("zaru", "docprt") gives "vendite" and ("zaru", "servizi") gives empty. The redirected views are
// not in zaru's own table entry, so IsCommandView refuses them under "zaru"; a caller has to ask
// here first.
QString RedirectedGroup(const QString& group, const QString& view) {
    if (group != QLatin1String("zaru")) return {};
    static const QSet<QString> sales{"docauto", "docprt", "statistiche", "tipidoc", "docmgr"};
    static const QSet<QString> stock{"prtarticoli", "listini", "grmer", "causali"};
    if (sales.contains(view)) return QStringLiteral("vendite");
    if (stock.contains(view)) return QStringLiteral("magazzino");
    return {};
}

}  // namespace velmarp
