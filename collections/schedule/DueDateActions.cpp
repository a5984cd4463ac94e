/*
 * Turns an action word and a list of instalment identifiers into one UPDATE on ScadRighe.
 * EseguiAzioneScadenza checks the word, the list, the user's rights and the confirmation in that
 * order, then calls ApplicaAzioneRate inside an operation. ApplicaAzioneRate asks and checks
 * nothing about rights itself, because the instalment editor's save also calls it within its own
 * transaction. For "-SALDO" the affected documents are found and locked before the UPDATE, and
 * their state is restored after it.
 */
#include "schedule/DueDateActions.h"

#include <set>
#include <utility>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "records/OperationResult.h"
#include "records/ProformaCollections.h"
#include "schedule/CollectedDocument.h"

namespace velmarp::collections {

namespace {

const QString kTitle = QStringLiteral("Azione su scadenza");

struct ActionText {
    const char* word;
    const char* question;  // before the choice; empty: no question
};

// Words are compared after toUpper, so they must be upper case here. A word added to this table
// also needs a branch in ApplicaAzioneRate, which otherwise changes nothing and answers 0. "VIEW"
// is absent because it asks no question and writes nothing.
const ActionText kActions[] = {
    {"SOLLECITA", "Sollecitare "},         {"-SOLLECITA", "Annullare il sollecito registrato per "},
    {"SOSPENDI", "Sospendere "},           {"-SOSPENDI", "Riprendere "},
    {"-SALDO", "Annullare il saldo per "},
};

const ActionText* findAction(const QString& word) {
    for (const ActionText& a : kActions)
        if (word == QLatin1String(a.word)) return &a;
    return nullptr;
}

// Three identifiers give "?, ?, ?". Zero would leave an empty IN (), so callers pass at least one.
QString placeholders(size_t n) {
    QStringList marks;
    for (size_t i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The documents whose state follows their collections among those of the
// listed instalments that "-SALDO" reopens (settled, not through an
// accounting registration), their headers locked before the instalments change.
std::set<std::pair<int, long long>> lockDocumentsReopened(db::Connection& c, const std::vector<long long>& ids) {
    // The flag comes first because its mark precedes the IN list in the statement; the values must
    // follow the order of the marks.
    std::vector<Value> params{Value(false)};
    for (long long id : ids) params.push_back(Value(id));
    // Instalments of the same due-date header collapse into one entry, and the set visits the
    // headers in ascending year and number, however the identifiers were listed.
    std::set<std::pair<int, long long>> dueDates;
    c.forEachRow(QStringLiteral("SELECT Esercizio, Numero FROM ScadRighe WHERE flg1 <> ? AND COALESCE(RifNumReg, 0) = 0 "
                                "AND IDRec IN (%1) ORDER BY Esercizio, Numero")
                     .arg(placeholders(ids.size())),
                 params, [&](const db::RowView& r) {
                     dueDates.insert({int(r.value(0).toInt()), r.value(1).toInt()});
                     return true;
                 });
    // Two due-date headers may lead to the same document; the set has its state restored once.
    std::set<std::pair<int, long long>> notes;
    for (const auto& [esercizio, scadenza] : dueDates)
        if (const auto note = LockCollectedDocument(c, esercizio, scadenza)) notes.insert(*note);
    return notes;
}

int refuse(const QString& text) {
    ShowMessage(text, kTitle, PromptIcon::Warning);
    return ActionRefused;
}

}  // namespace

// "12, 15" gives 12 and 15. "12,,15", "12,-3" and an empty text fail, and identifiers already read
// are dropped so that a bad list is never applied in part. Duplicates are kept, which does no harm
// in an IN list.
bool ParseInstalmentIds(const QString& text, std::vector<long long>& ids) {
    ids.clear();
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        bool ok = false;
        const long long id = trimmed.toLongLong(&ok);
        // toLongLong accepts a leading plus, so "+5" has to be turned away separately.
        if (!ok || id <= 0 || trimmed.startsWith(QLatin1Char('+'))) {
            ids.clear();
            return false;
        }
        ids.push_back(id);
    }
    return !ids.empty();
}

bool MayChangeInstalments() { return host::MayWrite(host::kDueDatesRightsKey); }

long long ApplicaAzioneRate(const documents::DocumentContext& context, const std::vector<long long>& ids,
                            const QString& azione) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    const QString word = azione.toUpper();
    // The statement is put together from these pieces, and its values must be pushed in the order
    // of its marks: those of `set`, user, time, the identifiers, then those of `only`.
    QString set;
    QString only;  // further condition on the listed rows
    std::vector<Value> params;
    if (word == QLatin1String("SOLLECITA")) {
        // COALESCE makes the first reminder count 1 where the counter is still NULL.
        set = QStringLiteral("Sollecito = COALESCE(Sollecito, 0) + 1, DtSollecito = ?");
        params.push_back(Value(Now()));
    } else if (word == QLatin1String("-SOLLECITA")) {
        set = QStringLiteral("Sollecito = NULL, DtSollecito = NULL");
    } else if (word == QLatin1String("SOSPENDI")) {
        set = QStringLiteral("flg3 = ?");
        params.push_back(Value(true));
        // A NULL flag counts as not suspended. Rows already suspended are left out, so they keep
        // their user and time stamp and don't enter the count.
        only = QStringLiteral(" AND COALESCE(flg3, ?) = ?");
    } else if (word == QLatin1String("-SOSPENDI")) {
        set = QStringLiteral("flg3 = ?");
        params.push_back(Value(false));
        only = QStringLiteral(" AND flg3 <> ?");
    } else if (word == QLatin1String("-SALDO")) {
        // Amounts paid go back to 0 (never NULL, so sums over them stay whole).
        set = QStringLiteral("Pagato = 0, c_Pagato = 0, DataPag = NULL, flg1 = ?");
        params.push_back(Value(false));
        // Instalments not settled, or settled through an accounting registration (RifNumReg other
        // than 0), stay as they are.
        only = QStringLiteral(" AND flg1 <> ? AND COALESCE(RifNumReg, 0) = 0");
    } else {
        return 0;
    }
    params.push_back(Value(context.userName.left(20)));
    params.push_back(Value(Now()));
    for (long long id : ids) params.push_back(Value(id));
    // The condition of "SOSPENDI" has two marks, while those of "-SOSPENDI" and "-SALDO" have one;
    // each takes false.
    if (word == QLatin1String("SOSPENDI")) {
        params.push_back(Value(false));
        params.push_back(Value(false));
    } else if (!only.isEmpty()) {
        params.push_back(Value(false));
    }
    // A payment cancelled moves its document's state as its collections now say.
    const std::set<std::pair<int, long long>> reopened =
        word == QLatin1String("-SALDO") ? lockDocumentsReopened(c, ids) : std::set<std::pair<int, long long>>();
    // The documents must be collected before this statement: it clears flg1, the flag by which
    // lockDocumentsReopened finds the settled instalments.
    const long long changed = c.execute(QStringLiteral("UPDATE ScadRighe SET %1, %2 = ?, %3 = ? WHERE IDRec IN (%4)%5")
                                            .arg(set, d.identifier(QStringLiteral("User")),
                                                 d.identifier(QStringLiteral("Time")), placeholders(ids.size()), only),
                                        params);
    for (const auto& [esercizio, numero] : reopened) documents::RipristinaStatoDocDaIncassi(context, esercizio, numero);
    return changed;
}

int EseguiAzioneScadenza(const documents::DocumentContext& context, const QString& azione, const QString& ids,
                         const InstalmentEditorOpener& openEditor) {
    const QString word = azione.toUpper();
    const ActionText* action = findAction(word);
    if (word != QLatin1String("VIEW") && !action) return ActionUnknown;
    std::vector<long long> list;
    if (!ParseInstalmentIds(ids, list))
        return refuse(QStringLiteral("Identificativi di rata non validi: \"%1\". Nessuna rata è stata modificata.")
                          .arg(ids.left(60)));
    // Viewing comes before the rights check, so a user who may only look can still open the
    // editor. Of several identifiers the first is opened.
    if (word == QLatin1String("VIEW")) {
        if (openEditor) openEditor(list.front());
        return 0;
    }
    if (!MayChangeInstalments())
        return refuse(QStringLiteral("Accesso negato: il profilo dell'utente non è abilitato a modificare le rate.\n") +
                      host::OperationRefusedCommand(host::kDueDatesRightsKey, QStringLiteral("edit")));
    // The wording follows the comma in the text: "12" asks about "la rata selezionata", "12,15"
    // about "le rate selezionate".
    const QString choice = ids.contains(QLatin1Char(',')) ? QStringLiteral("le rate selezionate")
                                                          : QStringLiteral("la rata selezionata");
    if (ShowMessage(QLatin1String(action->question) + choice + QLatin1Char('?'), kTitle, PromptIcon::Question,
                    PromptButtons::YesNo) != PromptAnswer::Yes)
        return ActionDeclined;
    // The number of rows changed is dropped here; the answer is the operation's own result.
    return documents::RunOperationForResult(context.connection, kTitle,
                                            [&] { ApplicaAzioneRate(context, list, word); });
}

}  // namespace velmarp::collections
