/*
 * Builds the editor's action menu as one vector of entries, flattens it into the strings the popup
 * takes, and splits extension keys that carry a "$" suffix. The order of the pushes is the order
 * on screen, and each optional group pushes its own separator first, so a missing group leaves no
 * stray line. No state is kept between calls.
 */
#include "actions/DocActions.h"

#include "KeyRights.h"
#include "ProgramHost.h"

namespace velmarp::documents {

namespace {

bool granted(const QString& key) { return !host::KeyDenied(key); }

// The "-" fills both key and caption, and the icon stays empty, so a separator takes one position
// in each of the flattened lists.
const DocAction kSeparator{QStringLiteral("-"), QStringLiteral("-"), QString()};

}  // namespace

std::vector<DocAction> GetAzioni(bool typeKeepsDueDates, const QStringList& extensionAnswers) {
    std::vector<DocAction> list;
    if (granted(QStringLiteral("zaru\\servizi")))
        list.push_back({QStringLiteral("doc\\impservizi"), QStringLiteral("Importa servizi cliente..."),
                        QStringLiteral("servizi")});
    list.push_back({QStringLiteral("doc\\expdetail"), QStringLiteral("Esporta dettaglio documento..."), QString()});
    list.push_back({QStringLiteral("doc\\impdetail"), QStringLiteral("Importa dettaglio documento..."), QString()});
    list.push_back(kSeparator);
    list.push_back({QStringLiteral("archivi\\dest"), QStringLiteral("Nuovo recapito diverso..."), QString()});
    if (host::MayWrite(QStringLiteral("vendite\\docmgr"))) {
        list.push_back(kSeparator);
        list.push_back({QStringLiteral("vendite\\doccambianumero"), QStringLiteral("Modifica numero documento..."), QString()});
        list.push_back({QStringLiteral("vendite\\docbloccadettaglio"), QStringLiteral("Blocca documento..."), QString()});
        list.push_back({QStringLiteral("vendite\\docsbloccadettaglio"), QStringLiteral("Sblocca documento..."), QString()});
    }
    if (typeKeepsDueDates) {
        list.push_back(kSeparator);
        list.push_back({QStringLiteral("vendite\\docdeletescad"), QStringLiteral("Elimina scadenza documento..."), QString()});
    }
    if (!extensionAnswers.isEmpty()) {
        list.push_back(kSeparator);
        for (const QString& answer : extensionAnswers) {
            const QStringList parts = answer.split(QLatin1Char(';'));
            // value() gives an empty string for a missing part, so "key;caption" yields an entry
            // without icon, and parts after the third are dropped.
            list.push_back({parts.value(0), parts.value(1), parts.value(2)});
        }
    }
    return list;
}

DocActionLists ActionLists(const std::vector<DocAction>& actions) {
    DocActionLists lists;
    for (const DocAction& a : actions) {
        // Empty texts get their ";" too, which keeps the three lists aligned: the nth item of each
        // belongs to the nth entry.
        lists.keys += a.key + QLatin1Char(';');
        lists.captions += a.caption + QLatin1Char(';');
        lists.icons += a.icon + QLatin1Char(';');
    }
    return lists;
}

ExtensionAction SplitExtensionKey(const QString& key) {
    const int dollar = key.indexOf(QLatin1Char('$'));
    if (dollar < 0) return {key, false};
    // The compared part still includes the "$": "x$SaveBefore" gives "x" and true, while "x$OTHER"
    // is cut to "x" as well but gives false.
    return {key.left(dollar), key.mid(dollar).compare(QStringLiteral("$SAVEBEFORE"), Qt::CaseInsensitive) == 0};
}

}  // namespace velmarp::documents
