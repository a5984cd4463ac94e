/*
 * Turns the collect dialog's choices into one short text kept on the client's row, and back again
 * when the dialog next opens. It also finds the procedures the dialog can offer, by matching a
 * category's document types against the types each procedure lists. The causal check returns a
 * code that a separate function turns into the text shown to the user.
 */
#include "collect/CollectDialogRules.h"

#include <set>

#include "collect/CollectionPosting.h"
#include "core/AppError.h"
#include "db/TypedValue.h"

namespace velmarp::collections {

// Missing fields read as empty, so text saved short still parses: "7;1" gives procedure 7,
// generate on, post off and no causal.
CollectDialogDefaults ParseCollectDefaults(const QString& saved) {
    const QStringList f = saved.split(QLatin1Char(';'));
    CollectDialogDefaults d;
    bool ok = false;
    const long long procedure = f.value(0).trimmed().toLongLong(&ok);
    d.procedure = ok ? procedure : 0;
    d.generate = f.value(1).trimmed().toInt() != 0;
    d.post = f.value(2).trimmed().toInt() != 0;
    d.causal = f.value(3).trimmed();
    return d;
}

// Procedure "12" with generate on, post off and causal "INC" gives "12;1;0;INC". The field order
// must match ParseCollectDefaults.
QString FormatCollectDefaults(const QString& procedure, bool generate, bool post, const QString& causal) {
    return QStringList{procedure.isEmpty() ? QStringLiteral("-1") : procedure, generate ? QStringLiteral("1") : QStringLiteral("0"),
                       post ? QStringLiteral("1") : QStringLiteral("0"), causal.trimmed()}
        .join(QLatin1Char(';'));
}

CollectDialogDefaults ReadCollectDefaults(db::Connection& c, const QString& client) {
    db::Recordset r = c.query(QStringLiteral("SELECT DftCodProc FROM TbClient WHERE cmclcodcli = ?"), {Value(client)});
    return ParseCollectDefaults(r.isEmpty() ? QString() : r.text(QStringLiteral("DftCodProc")));
}

// CollectSelectedDocuments calls this after its collection is committed but still inside its retry
// loop. An AppError let out of here could lead the user to repeat a collection already written.
void StoreCollectDefaults(db::Connection& c, const QString& client, const QString& saved) {
    try {
        // The causal comes last, so the cut shortens it first: after "12;1;0;" it has 13
        // characters left.
        c.execute(QStringLiteral("UPDATE TbClient SET DftCodProc = ? WHERE cmclcodcli = ?"),
                  {Value(saved.left(20)), Value(client)});
    } catch (const AppError&) {
    }
}

std::vector<GenerationProcedure> CollectGenerationProcedures(db::Connection& c, const QString& category) {
    std::set<QString> types;
    c.forEachRow(QStringLiteral("SELECT Codice FROM TipiDoc WHERE Categoria = ? ORDER BY Codice"), {Value(category)},
                 [&](const db::RowView& v) {
                     types.insert(db::TextOf(v.value(0)).trimmed().toUpper());
                     return true;
                 });
    std::vector<GenerationProcedure> list;
    if (types.empty()) return list;
    // DESC is an SQL keyword, so the column name has to be quoted the way the database wants.
    const QString desc = c.dialect().identifier(QStringLiteral("Desc"));
    c.forEachRow(QStringLiteral("SELECT Cod, %1, Memo1 FROM Tabelle WHERE Cat = 'DX' ORDER BY Cod").arg(desc), {},
                 [&](const db::RowView& v) {
                     for (const QString& code : db::TextOf(v.value(2)).split(QLatin1Char('|'), Qt::SkipEmptyParts))
                         if (types.count(code.trimmed().toUpper())) {
                             list.push_back({db::TextOf(v.value(0)).trimmed(), db::TextOf(v.value(1))});
                             // One matching type is enough; going on would list the procedure
                             // again for a second match.
                             break;
                         }
                     return true;
                 });
    return list;
}

// The guided rows are checked first because their failures are not open to the user's choice.
// NotACollection, which the user may override, is thus returned only for a causal whose rows exist
// and balance.
CausalCheck CheckCollectionCausal(db::Connection& c, const QString& causal) {
    const GuidedRowCount rows = CountGuidedRows(c, causal);
    if (rows.credit == 0 && rows.debit == 0) return CausalCheck::NoAccountRows;
    if (!rows.balances()) return CausalCheck::Unbalanced;
    db::Recordset r =
        c.query(QStringLiteral("SELECT ckvaincassofattura FROM TabCauCont WHERE CodCauCont = ?"), {Value(causal)});
    // A causal with guided rows but no record in TabCauCont counts as not a collection too.
    if (r.isEmpty() || !db::BooleanOf(r.value(0))) return CausalCheck::NotACollection;
    return CausalCheck::Ok;
}

// Only the NotACollection text is a question and needs a yes or no; Ok gives an empty string.
QString CausalCheckMessage(CausalCheck check) {
    switch (check) {
    case CausalCheck::NotACollection:
        return QStringLiteral("La causale contabile specificata non risulta essere una causale di incasso. Si desidera "
                              "proseguire comunque?");
    case CausalCheck::NoAccountRows:
        return QStringLiteral("Attenzione: la causale contabile specificata non è configurata per la movimentazione dei "
                              "conti. Verificare la configurazione nella tabella 'Causali guidate'");
    case CausalCheck::Unbalanced:
        return QStringLiteral("Attenzione: la causale contabile specificata non ha tante righe 'CA' quante righe 'CD': "
                              "il movimento di incasso non quadrerebbe. Verificare la configurazione nella tabella "
                              "'Causali guidate'");
    case CausalCheck::Ok:
        break;
    }
    return QString();
}

// Both ends count: in a year from 1 January to 31 December, either day passes.
bool DateInFiscalYear(const ConfigContabile& fiscalYear, const QDate& date) {
    return date.isValid() && date >= fiscalYear.DataInizio && date <= fiscalYear.DataFine;
}

}  // namespace velmarp::collections
