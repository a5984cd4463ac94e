#pragma once
// What the collect dialog needs apart from its window: the client's saved
// choices (TbClient.DftCodProc, "procedure;generate;post;causal"), the
// generation procedures offered for a document category (each once), and
// the checks of the collection causal and of the posting date.

#include <QDate>
#include <QString>
#include <vector>

#include "context/FiscalYearContext.h"
#include "db/Connection.h"

namespace velmarp::collections {

struct CollectDialogDefaults {
    long long procedure = 0;  // 0 when none was saved or it was not a number
    bool generate = false;
    bool post = false;
    QString causal;
};

CollectDialogDefaults ParseCollectDefaults(const QString& saved);
// The saved text; "-1" as the procedure when the list offered none.
QString FormatCollectDefaults(const QString& procedure, bool generate, bool post, const QString& causal);

CollectDialogDefaults ReadCollectDefaults(db::Connection& connection, const QString& client);
// Failing to store the defaults is silent.
void StoreCollectDefaults(db::Connection& connection, const QString& client, const QString& saved);

struct GenerationProcedure {
    QString code;
    QString description;
};

// The 'DX' procedures whose source types (Memo1, split on "|", codes
// compared whole) hold a document type of the category, each once, in the
// table's order.
std::vector<GenerationProcedure> CollectGenerationProcedures(db::Connection& connection, const QString& category);

enum class CausalCheck {
    Ok,
    NotACollection,   // not a causal that collects an invoice: the user may go on
    NoAccountRows,    // no "CA" or "CD" guided row
    Unbalanced,       // as many "CA" as "CD" rows are needed for the movement to balance
};
CausalCheck CheckCollectionCausal(db::Connection& connection, const QString& causal);
QString CausalCheckMessage(CausalCheck check);

// The posting's movement belongs to the current fiscal year: its date must lie in it.
bool DateInFiscalYear(const ConfigContabile& fiscalYear, const QDate& date);

}  // namespace velmarp::collections
