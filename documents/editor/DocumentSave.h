#pragma once
// Saving a document written in the editor, apart from the window: the draft
// (header values, the rows as the grid holds them with the row engine's
// amounts, the totals, the new and frozen flags and the answers asked
// beforehand) is stored in one transaction — numbers taken under the
// counters' lock, header, attachments, rows, the services the rows bill,
// the VAT summary, the stock movements, the due dates and the extensions'
// "DocSave" — or not at all. Nothing is shown while the transaction is open:
// the outcome carries the messages to show, in order.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "calc/DocumentTotals.h"
#include "core/Prompt.h"
#include "editor/DocGridColumns.h"
#include "engine/EditorEngine.h"
#include "records/DocumentContext.h"
#include "types/DocumentType.h"

namespace velmarp::db {
class Recordset;
}

namespace velmarp::documents {

// The refusal of an exchange rate of 0 or below, by the rate's field check and by the save.
inline const QString kRateNotPositiveMessage = QStringLiteral("Il cambio deve essere un numero maggiore di zero");

// A grid row as the stored document gave it: the number it was stored with
// (0 for a row added) and its values and amounts as stored, with the
// document's pricing then (prices with VAT, the currency's decimals).
struct LoadedRow {
    long long numRiga = 0;
    EditorRow stored;
    bool vatInclusive = false;
    int decimals = 2;
};

// One grid row: its cell texts (one per grid column, in grid order) and the
// row as the row engine computed it.
struct DraftRow {
    std::vector<QString> cells;
    EditorRow amounts;
    long long idServizio = 0;  // the service the row bills, 0 when none
    long long loadedNumRiga = 0;  // the number the row was loaded with, 0 for a row added
};

struct DocumentDraft {
    TipoDocInfo type;
    std::vector<DocGridColumn> columns;
    int esercizio = 0;
    long long numero = 0;   // registration number shown (peeked for a new document)
    long long numDoc = 0;   // document number shown
    QString serieDoc;
    QDateTime dataDoc;
    QString causale, deposito, codVal;
    Decimal8 cambio;        // the exchange-rate field; 0: the currency's rate
    QString tipoControparte, contropartita;
    bool newDocument = true;
    bool amountsFrozen = false;
    bool regenerateDueDates = true;  // the answer to the regeneration question, asked beforehand
    std::vector<DraftRow> rows;      // empty rows already left out
    DocumentTotals totals;
    QList<QStringList> attachments;  // {title, path} each, in list order
    // Writes the columns bound to header controls into the header row being
    // added or edited (the form binder in the window); false stops the save.
    std::function<bool(db::Recordset& header)> writeBoundColumns;
};

struct SaveMessage {
    QString text;
    QString title;
    PromptIcon icon = PromptIcon::Information;
};

struct SaveOutcome {
    bool saved = false;
    long long numero = 0;    // the registration number stored (or taken by the failed attempt)
    long long numDoc = 0;
    long long headerId = 0;
    // The cell that does not read as its type (draft row from 1, grid column); -1 when none.
    int errorRow = -1, errorCol = -1;
    std::vector<SaveMessage> messages;  // to show, in order, after the transaction ended
};

inline const QString SaveTitle = QStringLiteral("Salvataggio documento");
inline const QString SaveCancelled = QStringLiteral("L'intera procedura di salvataggio verrà annullata");

// Checks the numeric, date and flag cells of every row; the first that does
// not read as its type is answered (row from 1, column), else {-1, -1}.
std::pair<int, int> FirstBadCell(const std::vector<DocGridColumn>& columns, const std::vector<DraftRow>& rows);

// The non-empty rows of the grid (cell texts per row, grid order) as draft
// rows: their numbers, codes and kinds read into the row engine, each row
// recomputed, then the totals. `serviceIds` holds the service of each row
// (0 when none), `loaded` what each was loaded with (none for a row added).
// A row loaded whose values are as stored, the document priced as then,
// keeps the amounts it was stored with: another road may have written
// amounts its price does not give back to the ten-thousandth (an invoice
// made at collection billing a note row's exact rest, its price including
// VAT), and a save changes only what the user changed. Cells that do not
// read as their type count as 0 here; FirstBadCell refuses them.
std::vector<DraftRow> ReadDraftRows(const std::vector<DocGridColumn>& columns,
                                    const std::vector<std::vector<QString>>& gridRows,
                                    const std::vector<long long>& serviceIds, EditorEngine& engine,
                                    const std::vector<LoadedRow>& loaded = {});

// Stores the draft. A database error is shown by the operation runner after
// the rollback (retry saves the whole draft again); refusals come back as
// messages after the rollback; nothing is stored unless `saved`. An
// attachment whose path is longer than MaxAttachmentPath is refused first.
// What other documents bill of the rows is kept (BilledRowsKept): rows they
// name keep their numbers, a fee note's billed row is neither deleted nor
// lowered below what is billed of it, and keeps that figure as processed; no
// row bills a fee note's row beyond what the row leaves to bill.
SaveOutcome SaveDocument(const DocumentContext& context, const DocumentDraft& draft);

inline constexpr int MaxAttachmentPath = 255;

// Stores the attachment list of a header ('FILE' rows of MovMagExt), replacing
// what was there; inside the caller's transaction. Entries without a title are
// left out; each is numbered by its place in the list plus one ("002" first).
void SaveAllegati(const DocumentContext& context, long long headerId, const QList<QStringList>& files);

}  // namespace velmarp::documents
