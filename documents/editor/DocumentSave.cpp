/*
 * Saves a document in one transaction and turns grid texts into typed rows. ReadDraftRows builds
 * the draft and has the engine price it; SaveDocument checks rights, cells and attachments, then
 * runs Save::run inside RunOperation. For a stored document, run takes the old stock movements and
 * rows back before writing the new ones; a new document takes its numbers first. Each step relies
 * on members set by earlier ones, such as the exchange rate, header ID and written rows, so their
 * order matters. A refusal is a thrown SaveRefused, and notices that make sense only after a
 * commit are held until finish.
 */
#include "editor/DocumentSave.h"

#include <set>
#include <tuple>

#include "KeyRights.h"
#include "records/DocumentRights.h"
#include "ProgramHost.h"
#include "calc/AmountMath.h"
#include "calc/Currencies.h"
#include "calc/OwnCurrency.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/Recordset.h"
#include "db/RowView.h"
#include "db/TableInserter.h"
#include "editor/BilledRowsKept.h"
#include "editor/LockedAmountsKept.h"
#include "editor/PartyDefaults.h"
#include "records/BilledNotes.h"
#include "text/TypedEntry.h"
#include "lookups/WithholdingCodes.h"
#include "stock/MainSite.h"
#include "stock/StockLedger.h"
#include "stock/StockMovement.h"

namespace velmarp::documents {

namespace {

// Ends the save: rolled back, then the messages are shown.
struct SaveRefused {
    // An empty list is an extension's or the binder's veto; SaveDocument then shows only its own
    // notice that the save was cancelled.
    std::vector<SaveMessage> messages;
};

// Being noreturn, it lets callers use it as the last statement of a branch without a value to
// return. Inside the transaction the throw is what undoes the work done so far.
[[noreturn]] void refuse(const QString& text, PromptIcon icon = PromptIcon::Warning) {
    throw SaveRefused{{SaveMessage{text, SaveTitle, icon}}};
}

// The checks return their refusal as text, empty when there is nothing to object, so each can be
// passed straight in here.
void refuseIf(const QString& refusal) {
    if (!refusal.isEmpty()) refuse(refusal);
}

// Service states (see services/records).
constexpr int ServiceOpen = 0;
// Stored in Servizi.Stato. The deletion writes the open state as a literal 0, so a change to these
// values must be made there too.
constexpr int ServiceBilled = 10;

// Row columns filled from the row engine rather than from the cell texts.
const QStringList& engineColumns() {
    // writeRows appends its values in exactly this order: a name added, removed or moved here
    // needs the same change there, or amounts land in the wrong columns. Grid columns naming one
    // of these are left out of the cell columns, so the engine's value is the one stored.
    static const QStringList columns{"Articolo", "UMImb",  "QtaImb",  "Quantita", "Costounitario", "sc1",
                                     "sc2",      "sc3",    "scextra", "scval",    "scInc1",        "scInc2",
                                     "PrzNetto", "CodIVA", "Aliquota", "TotImp",  "TotIVA",        "TotRiga",
                                     "CodRit",   "AliqRit", "TipoZaru"};
    return columns;
}

// Dates are recognised by row column name because CellType has no date type. A new date column
// must be added here, or its text would be handled by its cell type instead.
bool isDateColumn(const QString& rowColumn) {
    for (const char* c : {"DataRif", "DataCons", "DataEvasione", "dt1"})
        if (rowColumn.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The typed value of a cell for its row column; nullopt when the text does
// not read as the column's type. An empty cell is the type's empty value.
std::optional<Value> cellValue(const DocGridColumn& column, const QString& text) {
    // FirstBadCell uses this before the transaction and writeRows uses it again when storing, so
    // what passes the check is read in the same way when written.
    const QString t = text.trimmed();
    if (isDateColumn(column.rowColumn)) {
        // An empty date is stored as Null, unlike empty numbers, which become 0.
        if (t.isEmpty()) return Value::null();
        const std::optional<QDate> d = ReadDateEntry(t, Today());
        if (!d) return std::nullopt;
        return Value(QDateTime(*d, QTime(0, 0)));
    }
    switch (column.type) {
    case CellType::Text:
        return Value(text);
    case CellType::Boolean:
        // Besides 0 and 1, the words in Italian and English and the -1 form of true are accepted.
        // Any other text, such as "2", is a bad cell and not true.
        if (t.isEmpty() || t == QLatin1String("0") || t.compare(QLatin1String("Falso"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return Value(false);
        if (t == QLatin1String("1") || t == QLatin1String("-1") || t.compare(QLatin1String("Vero"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return Value(true);
        return std::nullopt;
    case CellType::SmallInteger:
    case CellType::Integer: {
        if (t.isEmpty()) return Value(0);
        const std::optional<Decimal8> d = ReadNumberEntry(t);
        if (!d) return std::nullopt;
        // A decimal typed in a whole-number cell is rounded, not refused: 2.5 becomes 3 and 2.4
        // becomes 2.
        return Value(d->to<0>(Rounding::HalfUp).units());
    }
    case CellType::Single:
    case CellType::Double: {
        if (t.isEmpty()) return Value(Decimal8());
        const std::optional<Decimal8> d = ReadNumberEntry(t);
        if (!d) return std::nullopt;
        // ImpEvaso is cut to four decimals, half up: 1.23456 is stored as 1.2346. Other decimal
        // cells keep the full eight places of Decimal8.
        if (column.rowColumn.compare(QLatin1String("ImpEvaso"), Qt::CaseInsensitive) == 0)
            return Value(d->to<4>(Rounding::HalfUp));
        return Value(*d);
    }
    }
    return Value(text);
}

// Holds one save: references to the caller's context, draft and outcome, which must outlive it,
// and the values passed from step to step. run does the work inside the transaction; finish adds
// the messages once it has committed.
class Save {
public:
    Save(const DocumentContext& context, const DocumentDraft& draft, SaveOutcome& outcome)
        : ctx_(context), c_(context.connection), d_(draft), out_(outcome) {}

    void run() {
        // All results and working members are set afresh, so a repeated run carries over nothing
        // from an earlier attempt, such as a number taken and then rolled back.
        out_.numero = d_.numero;
        out_.numDoc = d_.numDoc;
        out_.headerId = 0;
        numberChanged_ = false;
        afterCommit_.clear();
        billed_.clear();
        stored_ = StoredRowsBilled{};
        written_.clear();
        stamp_ = Now();
        // Read inside the transaction: the party may have gone since the window checked it.
        if (!CounterpartExists(ctx_, d_.tipoControparte, d_.contropartita))
            refuse(QStringLiteral("Il codice anagrafico %1 non esiste: impossibile salvare il documento.")
                       .arg(d_.contropartita));
        // The fee notes the document billed before this save, and those it bills now, follow it.
        std::set<DocumentKeyPair> notes;
        std::map<NoteRowKey, Money> noteRowsBilled;  // what the document billed of the fee notes' rows
        // For a stored document the fee notes and billed amounts must be read first: takeBackStock
        // deletes the very rows they are read from. A new document has no earlier billing, so both
        // start empty.
        if (d_.newDocument) takeNumbers();
        else {
            notes = FeeNotesNamedBy(c_, d_.esercizio, d_.numero);
            noteRowsBilled = NoteRowsBilledBy(c_, d_.esercizio, d_.numero);
            takeBackStock();
        }
        // The rate comes before the header and the rows, since both write converted amounts. The
        // header comes before the attachments, which need the ID it leaves in the outcome.
        rate();
        writeHeader();
        SaveAllegati(ctx_, out_.headerId, d_.attachments);
        writeRows();
        // These checks compare the rows just written with what was stored or billed before, so
        // they can run only after writeRows. A refusal still undoes everything, the numbers taken
        // included.
        if (stored_.feeNote) refuseIf(BilledRowRefusal(c_, stored_, written_));
        refuseIf(NoteRowBillingRefusal(c_, d_.esercizio, out_.numero, noteRowsBilled));
        refuseIf(belowNothingRefusal());
        // The notes named before and after the save are joined: a note whose rows were removed
        // from the document must be updated as well as one newly billed.
        notes.merge(FeeNotesNamedBy(c_, d_.esercizio, out_.numero));
        FollowBilledNotes(ctx_, notes);
        // A fee note keeps as processed what the documents made from it bill of its rows.
        if (stored_.feeNote) RecordBilledOfRows(c_, d_.esercizio, out_.numero);
        billServices();
        // With frozen amounts the VAT rows, like the header totals, stay as stored.
        if (!d_.amountsFrozen) writeVatRows();
        // The stock is applied from the rows now in the table, so it must follow writeRows.
        applyStock();
        if (!d_.amountsFrozen && d_.type.FlgScadenze && d_.regenerateDueDates) dueDates();
        // The extensions are asked last, when the document is complete within the transaction. An
        // answer other than 0 or NoExtensionAnswered undoes the whole save.
        const int answer = host::Host().RaiseHook({QStringLiteral("DocSave"), d_.esercizio, out_.numero});
        if (answer != 0 && answer != host::NoExtensionAnswered) throw SaveRefused{};
    }

    void finish() {
        // Called only after a successful commit. If the window showed 15 and the counter gave 16,
        // the user is told of 16; for a stored document the flag stays false.
        if (numberChanged_)
            out_.messages.push_back({QStringLiteral("Attenzione: il documento è stato salvato con il numero %1").arg(out_.numDoc),
                                     SaveTitle, PromptIcon::Information});
        out_.messages.insert(out_.messages.end(), afterCommit_.begin(), afterCommit_.end());
    }

private:
    // Must match the choice in DeleteDocument, which gives the number back to the same counter.
    QString numbering() const { return d_.type.TipoDocNum.isEmpty() ? d_.type.Codice : d_.type.TipoDocNum; }

    // Takes the registration number, which is the key of all the document's rows, and the printed
    // number from their counters. The draft's own number is only what the window showed and is
    // used here just to notice a change.
    void takeNumbers() {
        const long long numero =
            RecuperoNuovoNumeroRegistrazione(ctx_, CounterMode::Take, d_.esercizio, CounterRegistration);
        const long long numDoc =
            RecuperoNuovoNumeroDocumento(ctx_, CounterMode::Take, d_.esercizio, numbering(), d_.serieDoc);
        if (numero <= 0 || numDoc <= 0)
            refuse(QStringLiteral("Errore durante il recupero del numero progressivo del documento!"));
        out_.numero = numero;
        out_.numDoc = numDoc;
        numberChanged_ = numDoc != d_.numDoc;
        // The counter alone is not trusted: a document of any type sharing this numbering may
        // already hold the number, for instance when the counter lags behind.
        if (NumberTakenInNumbering(c_, d_.esercizio, NumberingTypes(c_, numbering()), d_.serieDoc, numDoc))
            refuseTakenNumber(numDoc);
    }

    // Turns a stock result into a refusal: 0 goes on, a closed year has its own text, and any
    // other code is shown as a number.
    void stockResult(int result) {
        if (result == 0) return;
        if (result == StockClosed) refuse(QStringLiteral("Impossibile aggiornare! Esercizio chiuso!"));
        refuse(QStringLiteral("Errore %1 durante l'aggiornamento dei movimenti.").arg(result));
    }

    // The number `numDoc` is held by another document of the numbering.
    [[noreturn]] void refuseTakenNumber(long long numDoc) const {
        refuse(QStringLiteral("Attenzione: il numero documento %1 è già esistente!\n"
                              "Verificare la numerazione progressiva per la tipologia documento '%2'")
                   .arg(numDoc)
                   .arg(d_.type.Descrizione),
               PromptIcon::Error);
    }

    // A stored document keeps its series and number, or takes a number that no
    // document of its numbering holds.
    void keepOrFreeNumber(const db::Recordset& stored) {
        // An unchanged series and number skip the check below, because the stored document itself
        // holds them and would be found as the holder. The series is compared ignoring case.
        if (stored.text(QStringLiteral("SerieDoc")).compare(d_.serieDoc, Qt::CaseInsensitive) == 0 &&
            stored.integer(QStringLiteral("NumDoc")) == d_.numDoc)
            return;
        if (d_.numDoc <= 0 || NumberTakenInNumbering(c_, d_.esercizio, NumberingTypes(c_, numbering()), d_.serieDoc,
                                                      d_.numDoc))
            refuseTakenNumber(d_.numDoc);
    }

    // Undoes what the stored document did before it is written again. Everything needed from the
    // old rows (number, billed rows, locked amounts) is read first, then the stock is taken back
    // while the rows still exist, and only then are they deleted.
    void takeBackStock() {
        // Another workstation may have deleted the document meanwhile.
        const db::Recordset stored =
            c_.query(QStringLiteral("SELECT SerieDoc, NumDoc FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                     {Value(d_.esercizio), Value(d_.numero)});
        if (stored.isEmpty()) refuse(QStringLiteral("Il documento non esiste più: impossibile salvarlo."));
        keepOrFreeNumber(stored);
        // Read before the rows are rewritten.
        stored_ = ReadStoredRowsBilled(c_, d_.esercizio, d_.numero);
        // With frozen amounts the new rows must agree with the locked ones. The comparison needs
        // the stored rows, so it cannot move below the DELETE.
        if (d_.amountsFrozen) refuseIf(LockedAmountsRefusal(ReadLockedRows(c_, d_.esercizio, d_.numero), savedAmounts()));
        stockResult(DocAggiornaMagazzino(ctx_, d_.esercizio, d_.numero, -1, false));
        c_.execute(QStringLiteral("DELETE FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ?"),
                   {Value(d_.esercizio), Value(d_.numero)});
    }

    // The amounts of the rows about to be saved, in order.
    std::vector<RowAmounts> savedAmounts() const {
        // Keeps the order of the draft's rows, taking the taxable and total of each as the engine
        // left them.
        std::vector<RowAmounts> amounts;
        for (const DraftRow& r : d_.rows) amounts.push_back({r.amounts.imponibile, r.amounts.totale});
        return amounts;
    }

    // Read without a box: the transaction is open, so a failure only refuses the save.
    void rate() {
        // The stored rate is read even when the draft brings its own, so a failed reading refuses
        // the save in both cases.
        std::optional<Decimal8> rate;
        try {
            rate = ReadExchangeRate(ctx_, d_.codVal);
        } catch (const AppError&) {
            refuse(QStringLiteral("Errore durante il controllo della valuta!\nImpossibile procedere con il salvataggio"));
        }
        if (d_.cambio < Decimal8()) refuse(kRateNotPositiveMessage);
        // The draft's rate wins unless it is zero, then the stored rate, then 1. With 1.25 in the
        // draft and 1.10 stored, 1.25 is used; with 0 in the draft, 1.10.
        cambio_ = !d_.cambio.isZero() ? d_.cambio : rate.value_or(Decimal8::fromInt(1));
    }

    // Uses the rate set by rate(); before that call it would convert at the initial 1.
    Money conv(Money m) const { return Converted(m, cambio_); }

    // An invoice billing a fee note's rows asks no less than nothing: what
    // the note's invoices billed is given back only by a credit note.
    QString belowNothingRefusal() {
        // What is asked is the total less the withholding: a total of 100 with 120 withheld asks
        // -20 and is refused, while exactly 0 passes. Credit notes and documents that bill no note
        // rows are exempt. The query reads the rows just written, so it must follow writeRows.
        const Money asks = d_.totals.total - d_.totals.withholdingAmount;
        if (d_.type.isCreditNote() || asks >= Money() || NoteRowsBilledBy(c_, d_.esercizio, out_.numero).empty())
            return {};
        return QStringLiteral("Il documento fattura righe di una nota e chiederebbe %1, meno di niente: quanto le "
                              "fatture della nota hanno fatturato si restituisce solo con una nota di credito. "
                              "Impossibile salvare il documento.")
            .arg(asks.toItalian(2));
    }

    void writeHeader() {
        // Opened by registration key. A new document expects no row and adds one; a stored one is
        // edited in place, so its header ID stays the same and the rows attached to it still
        // belong to it.
        db::Recordset h = c_.openForEdit(QStringLiteral("MovMagTestata"), QStringLiteral("Esercizio = ? AND Numero = ?"),
                                         {Value(d_.esercizio), Value(out_.numero)});
        if (d_.newDocument) {
            h.addNew();
            h.setValue(QStringLiteral("Stato"), Value(0));
        } else {
            if (h.isEmpty()) refuse(QStringLiteral("Il documento non esiste più: impossibile salvarlo."));
            h.edit();
        }
        // A lambda because it runs twice, before and after the binder.
        auto numbers = [&] {
            h.setValue(QStringLiteral("Esercizio"), Value(d_.esercizio));
            h.setValue(QStringLiteral("Numero"), Value(out_.numero));
            h.setValue(QStringLiteral("TipoDoc"), Value(d_.type.Codice));
            h.setValue(QStringLiteral("NumDoc"), Value(out_.numDoc));
        };
        numbers();
        // With frozen amounts the totals keep their stored values. The c_ columns hold the same
        // amounts converted at the document's rate.
        if (!d_.amountsFrozen) {
            const DocumentTotals& t = d_.totals;
            h.setValue(QStringLiteral("Imponibile"), Value(t.taxable));
            h.setValue(QStringLiteral("Imposta"), Value(t.tax));
            h.setValue(QStringLiteral("Totale"), Value(t.total));
            h.setValue(QStringLiteral("c_Imponibile"), Value(conv(t.taxable)));
            h.setValue(QStringLiteral("c_Imposta"), Value(conv(t.tax)));
            h.setValue(QStringLiteral("c_Totale"), Value(conv(t.total)));
            h.setValue(QStringLiteral("c_TotImpRit"), Value(conv(t.withholdingTaxable)));
            h.setValue(QStringLiteral("c_TotRit"), Value(conv(t.withholdingAmount)));
        }
        h.setValue(QStringLiteral("SerieDoc"), Value(d_.serieDoc));
        h.setValue(QStringLiteral("DataDoc"), Value(d_.dataDoc));
        h.setValue(QStringLiteral("Causale"), Value(d_.causale));
        h.setValue(QStringLiteral("CodVal"), Value(d_.codVal));
        h.setValue(QStringLiteral("Cambio"), Value(cambio_));
        h.setValue(QStringLiteral("TipoControparte"), Value(d_.tipoControparte));
        h.setValue(QStringLiteral("Contropartita"), Value(d_.contropartita));
        // The binder may be absent; if it returns false the save is undone without a message from
        // here.
        if (d_.writeBoundColumns && !d_.writeBoundColumns(h)) throw SaveRefused{};
        // The binder copies what the fields show: the numbers taken and the
        // registration date win over it.
        numbers();
        h.setValue(QStringLiteral("DataReg"), Value(d_.dataDoc));
        h.setValue(QStringLiteral("Deposito"), Value(deposito()));
        h.setValue(QStringLiteral("User"), Value(ctx_.userName.left(20)));
        h.setValue(QStringLiteral("Time"), Value(stamp_));
        h.setValue(QStringLiteral("Mode"), Value(2));
        h.update();
        // Read back after the update because a new header's ID is not known before. The
        // attachments and VAT rows are stored under it.
        out_.headerId = c_.query(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                                 {Value(d_.esercizio), Value(out_.numero)})
                            .integer(QStringLiteral("ID"));
    }

    // An empty site means the main one. The header and each row use this same answer.
    QString deposito() const { return d_.deposito.isEmpty() ? kMainSite : d_.deposito; }

    // Writes each draft row from three sources in a fixed sequence: the document's own values, the
    // engine's values, then the remaining cells by their text. The value list must follow the
    // column list position by position.
    void writeRows() {
        QStringList columns{"Esercizio", "Numero", "TipoDoc", "NumRiga", "OrdRiga", "Deposito", "Causale", "Spese",
                            "Totale",    "c_Prz",  "c_TotImp", "c_TotIva", "c_TotRiga", "c_TotRit", "User", "Time",
                            "Mode"};
        columns += engineColumns();
        std::vector<int> cellColumns;  // grid columns stored from their texts
        for (size_t i = 0; i < d_.columns.size(); ++i) {
            const QString& rc = d_.columns[i].rowColumn;
            // Skips grid columns without a row column and those the engine supplies. Naming the
            // latter again would put the same column in the insert twice.
            if (rc.isEmpty() || engineColumns().contains(rc, Qt::CaseInsensitive)) continue;
            cellColumns.push_back(int(i));
            columns << rc;
        }
        db::TableInserter rows(c_, QStringLiteral("MovimentiMagazzino"), columns);
        const QString user = ctx_.userName.left(20);
        WithholdingCodes withholdingCodes(c_);
        std::vector<long long> loaded;
        for (const DraftRow& r : d_.rows) loaded.push_back(r.loadedNumRiga);
        // Row numbers are worked out together from the stored rows and the numbers the rows were
        // loaded with, one for each draft row. Other records, such as the services, point at a row
        // by its number, so it is kept apart from the position in OrdRiga.
        const std::vector<long long> numbers = SavedRowNumbers(stored_, loaded);
        for (size_t i = 0; i < d_.rows.size(); ++i) {
            const DraftRow& r = d_.rows[i];
            const EditorRow& a = r.amounts;
            const long long numRiga = numbers[i];
            // Withholding needs both a type that handles it and a code on the row. Otherwise the
            // withheld amount and its rate are stored as zero.
            const bool withholding = d_.type.GestioneRit && !a.codRit.isEmpty();
            const Money cTotImp = conv(a.imponibile);
            // The rows keep the order the grid gives them, whatever their numbers.
            std::vector<Value> v{Value(d_.esercizio), Value(out_.numero), Value(d_.type.Codice), Value(numRiga),
                                 Value(static_cast<long long>(i) + 1), Value(deposito()), Value(d_.causale), Value(Money()), Value(a.totale),
                                 Value(ConvertedPrice(a.prezzo, cambio_)), Value(cTotImp), Value(conv(a.imposta)),
                                 Value(conv(a.totale)),
                                 Value(withholding ? withholdingCodes.rowWithholding(a.codRit, cTotImp, a.aliqRit)
                                                   : Money()),
                                 Value(user), Value(stamp_), Value(2),
                                 // engineColumns(), in its order
                                 Value(a.articolo), Value(a.umImb), Value(a.qtaImb), Value(a.qta), Value(a.prezzo),
                                 Value(a.sc1), Value(a.sc2), Value(a.sc3), Value(a.scextra), Value(a.scval),
                                 Value(a.scInc1), Value(a.scInc2), Value(a.przNetto), Value(a.codIva), Value(a.aliqIva),
                                 Value(a.imponibile), Value(a.imposta), Value(a.totale),
                                 Value(d_.type.GestioneRit ? a.codRit : QString()),
                                 Value(withholding ? a.aliqRit : Decimal8()), Value(a.tipoZaru)};
            for (int col : cellColumns) {
                // A row with fewer cells than the grid has columns is read as having empty ones.
                const QString text = size_t(col) < r.cells.size() ? r.cells[size_t(col)] : QString();
                // Every cell was checked before the transaction began.
                v.push_back(cellValue(d_.columns[size_t(col)], text).value_or(Value::null()));
            }
            rows.insert(v);
            // In the document's own currency, as what is billed of its rows.
            written_[numRiga] = InOtherCurrency(cambio_) ? a.imponibile : cTotImp;
            // Remembered with the row number for billServices, which runs later; 0 means the row
            // bills no service.
            if (r.idServizio != 0) billed_.emplace_back(r.idServizio, numRiga);
        }
    }

    // Services of kept rows follow their row; an imported service is billed
    // only while it is open, not suspended and of this party; services of
    // removed rows go back to be billed.
    void billServices() {
        // The IDs billed by this save. A service that still names the document but is not among
        // them has lost its row and is released below.
        std::set<long long> kept;
        for (const auto& [id, numRiga] : billed_) {
            // Locked until the commit: a save on another workstation waits, then finds it billed.
            const db::Recordset s =
                c_.query(QStringLiteral("SELECT Stato, Sospeso, Tipo, Codice, RifEsercizio, RifNumero FROM Servizi "
                                        "WHERE ID = ?%1")
                             .arg(c_.dialect().forUpdate()),
                         {Value(id)});
            // Billed by this same document already, so it may stay even if it was suspended since.
            // A new document can have none. With the same service on two rows, a new document is
            // refused at the second, as the first has just made it billed; in a stored one the
            // later row's number is kept.
            const bool ours = !s.isEmpty() && !d_.newDocument && s.integer(QStringLiteral("Stato")) == ServiceBilled &&
                              s.integer(QStringLiteral("RifEsercizio")) == d_.esercizio &&
                              s.integer(QStringLiteral("RifNumero")) == out_.numero;
            const bool open = !s.isEmpty() && s.integer(QStringLiteral("Stato")) == ServiceOpen &&
                              !s.boolean(QStringLiteral("Sospeso")) &&
                              s.text(QStringLiteral("Tipo")).compare(d_.tipoControparte, Qt::CaseInsensitive) == 0 &&
                              s.text(QStringLiteral("Codice")).compare(d_.contropartita, Qt::CaseInsensitive) == 0;
            if (!ours && !open)
                refuse(QStringLiteral("Il servizio ID %1 non è più da fatturare a questo cliente (già fatturato, "
                                      "sospeso, eliminato o di un altro cliente): impossibile salvare il documento.")
                           .arg(id));
            c_.execute(QStringLiteral("UPDATE Servizi SET Stato = ?, RifEsercizio = ?, RifNumero = ?, RifNumRiga = ? "
                                      "WHERE ID = ?"),
                       {Value(ServiceBilled), Value(d_.esercizio), Value(out_.numero), Value(numRiga), Value(id)});
            kept.insert(id);
        }
        if (d_.newDocument) return;
        // The IDs are collected first and updated after the loop, so the table is not changed
        // while it is being read.
        std::vector<long long> returned;
        c_.forEachRow(QStringLiteral("SELECT ID FROM Servizi WHERE RifEsercizio = ? AND RifNumero = ? ORDER BY ID"),
                      {Value(d_.esercizio), Value(out_.numero)}, [&](const db::RowView& row) {
                          const long long id = row.value(0).toInt();
                          if (!kept.count(id)) returned.push_back(id);
                          return true;
                      });
        for (long long id : returned)
            c_.execute(QStringLiteral("UPDATE Servizi SET Stato = ?, RifEsercizio = NULL, RifNumero = NULL, "
                                      "RifNumRiga = NULL WHERE ID = ?"),
                       {Value(ServiceOpen), Value(id)});
        // Held back until the commit, because a rollback would leave those services billed.
        if (!returned.empty())
            afterCommit_.push_back({QStringLiteral("Servizi tornati da fatturare: %1").arg(returned.size()), SaveTitle,
                                    PromptIcon::Information});
    }

    void writeVatRows() {
        // Only the rows of Tipo 'IVA' are replaced: the attachments share this table and header ID
        // and were written earlier in the same save.
        c_.execute(QStringLiteral("DELETE FROM MovMagExt WHERE IDRec = ? AND Tipo = 'IVA'"), {Value(out_.headerId)});
        db::TableInserter vat(c_, QStringLiteral("MovMagExt"),
                              {"IDRec", "Tipo", "Codice", "Sng1", "dbl1", "Dbl2", "c_Dbl1", "c_Dbl2", "User", "Time",
                               "Mode"});
        for (const SummaryEntry& e : d_.totals.vat) {
            // A summary entry without a VAT code gets no row.
            if (e.code.isEmpty()) continue;
            vat.insert({Value(out_.headerId), Value(QStringLiteral("IVA")), Value(e.code), Value(e.rate),
                        Value(e.taxable), Value(e.amount), Value(conv(e.taxable)), Value(conv(e.amount)),
                        Value(ctx_.userName.left(20)), Value(stamp_), Value(2)});
        }
    }

    // The 1 applies the movements, as -1 took them back in takeBackStock. A failure refuses the
    // save.
    void applyStock() { stockResult(DocAggiornaMagazzino(ctx_, d_.esercizio, out_.numero, 1, false)); }

    // Unlike the stock, a problem here does not undo the save: warnings and a result other than 0
    // become messages shown after the commit. Credit notes pass -1 as the sign, and no result at
    // all means there is nothing to report.
    void dueDates() {
        const int sign = d_.type.isCreditNote() ? -1 : 1;
        QStringList warnings;
        const std::optional<int> result = host::Host().CreaScadenze(ctx_, d_.esercizio, out_.numero, sign, &warnings);
        if (!result) return;
        if (!warnings.isEmpty())
            afterCommit_.push_back({warnings.join(QLatin1Char('\n')), SaveTitle, PromptIcon::Warning});
        if (*result != 0)
            afterCommit_.push_back({QStringLiteral("Le scadenze potrebbero non essere state generate correttamente. "
                                                   "Verificare l'esito dell'operazione nello 'Scadenziario'"),
                                    SaveTitle, PromptIcon::Information});
    }

    const DocumentContext& ctx_;
    db::Connection& c_;
    const DocumentDraft& d_;
    SaveOutcome& out_;
    QDateTime stamp_;
    Decimal8 cambio_ = Decimal8::fromInt(1);
    bool numberChanged_ = false;
    std::vector<std::pair<long long, long long>> billed_;  // service ID, NumRiga
    StoredRowsBilled stored_;                 // the stored document's rows before the save
    std::map<long long, Money> written_;      // by NumRiga: the taxable of each row written
    std::vector<SaveMessage> afterCommit_;
};

}  // namespace

// Searches row by row and stops at the first cell that does not read as its type. The row counts
// from 1 and the column from 0, so a bad first cell in the third row gives {3, 0}; {-1, -1} means
// none.
std::pair<int, int> FirstBadCell(const std::vector<DocGridColumn>& columns, const std::vector<DraftRow>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < columns.size() && c < rows[r].cells.size(); ++c)
            if (!cellValue(columns[c], rows[r].cells[c])) return {int(r) + 1, int(c)};
    return {-1, -1};
}

std::vector<DraftRow> ReadDraftRows(const std::vector<DocGridColumn>& columns,
                                    const std::vector<std::vector<QString>>& gridRows,
                                    const std::vector<long long>& serviceIds, EditorEngine& engine,
                                    const std::vector<LoadedRow>& loaded) {
    // Finds a cell by its column key, since the grid's columns depend on the document type. A
    // missing column or cell reads as empty.
    auto cell = [&](const std::vector<QString>& cells, const char* key) {
        const int i = DocColumnIndex(columns, QString::fromLatin1(key));
        return i >= 0 && size_t(i) < cells.size() ? cells[size_t(i)].trimmed() : QString();
    };
    // Unreadable text counts as 0 here and is not reported; SaveDocument finds it later through
    // FirstBadCell, from the texts kept in the draft.
    auto number = [&](const std::vector<QString>& cells, const char* key) {
        return ReadNumberEntry(cell(cells, key)).value_or(Decimal8());
    };
    std::vector<DraftRow> draft;
    std::vector<bool> keptAsStored;     // by engine row: loaded, the document priced as when stored
    std::vector<EditorRow> storedRows;  // by engine row: as stored
    // The engine's rows are replaced, not added to. From here the engine, the draft and the two
    // lists above grow together, so one index names the same row in all four.
    engine.rows().clear();
    std::set<std::tuple<QString, QString, QString>> sourcesBilled;  // the source rows named by the rows so far
    for (size_t g = 0; g < gridRows.size(); ++g) {
        const std::vector<QString>& cells = gridRows[g];
        bool empty = true;
        for (const QString& t : cells) empty = empty && t.trimmed().isEmpty();
        // Empty grid rows are left out. Service IDs and loaded rows are therefore looked up by the
        // grid index `g`, while the draft has its own, shorter count.
        if (empty) continue;
        EditorRow row;
        row.articolo = cell(cells, "articolo");
        row.umImb = cell(cells, "umImb");
        row.qtaImb = number(cells, "qtaImb");
        row.qta = number(cells, "Qta");
        row.prezzo = number(cells, "prezzo");
        row.sc1 = number(cells, "sc1");
        row.sc2 = number(cells, "sc2");
        row.sc3 = number(cells, "sc3");
        row.scextra = number(cells, "scextra");
        row.scval = number(cells, "scval");
        row.scInc1 = number(cells, "scInc1");
        row.scInc2 = number(cells, "scInc2");
        row.codIva = cell(cells, "codiva");
        row.aliqIva = number(cells, "%iva");
        row.codRit = cell(cells, "codrit");
        row.aliqRit = number(cells, "aliqrit");
        row.tipoZaru = int(number(cells, "TipoZaru").to<0>(Rounding::HalfUp).units());
        row.rifEsercizio = int(number(cells, "RifEsercizio").to<0>(Rounding::HalfUp).units());
        row.rifNumero = number(cells, "RifNumero").to<0>(Rounding::HalfUp).units();
        row.rifNumRiga = number(cells, "RifNumRiga").to<0>(Rounding::HalfUp).units();
        // A second row naming the same source row deducts what was billed of it before.
        if (row.rifNumRiga != 0)
            row.deduction = !sourcesBilled.emplace(cell(cells, "RifEsercizio"), cell(cells, "RifNumero"),
                                                   cell(cells, "RifNumRiga")).second;
        engine.rows().push_back(row);
        const LoadedRow was = g < loaded.size() ? loaded[g] : LoadedRow{};
        draft.push_back({cells, row, g < serviceIds.size() ? serviceIds[g] : 0, was.numRiga});
        // The stored amounts can stand only if the row was loaded and the document still has the
        // same VAT mode and number of decimals; otherwise the same price leads to other amounts.
        keptAsStored.push_back(was.numRiga > 0 && was.vatInclusive == engine.settings().vatInclusive &&
                               was.decimals == engine.settings().decimals);
        storedRows.push_back(was.stored);
    }
    for (size_t i = 0; i < engine.rows().size(); ++i) {
        engine.RecalcRow(i, false);
        EditorRow& row = engine.rows()[i];
        // A row whose amount values are unchanged gets its stored taxable, tax and total back, so
        // opening and saving a document does not shift them by a new rounding. This comes before
        // Recalc, and the finished rows are copied into the draft only after it.
        if (keptAsStored[i] && SameAmountValues(row, storedRows[i])) {
            row.imponibile = storedRows[i].imponibile;
            row.imposta = storedRows[i].imposta;
            row.totale = storedRows[i].totale;
        }
    }
    engine.Recalc();
    for (size_t i = 0; i < draft.size(); ++i) draft[i].amounts = engine.rows()[i];
    return draft;
}

// All checks that need no transaction come first, each returning an outcome with `saved` still
// false. A bad cell is reported by its position alone, without a message.
SaveOutcome SaveDocument(const DocumentContext& context, const DocumentDraft& draft) {
    SaveOutcome outcome;
    if (!host::MayWrite(DocumentTypeKey(draft.type.Codice))) {
        outcome.messages.push_back({host::OperationDeniedText(DocumentTypeKey(draft.type.Codice), QStringLiteral("edit")),
                                    SaveTitle, PromptIcon::Warning});
        return outcome;
    }
    const auto [badRow, badCol] = FirstBadCell(draft.columns, draft.rows);
    if (badRow > 0) {
        outcome.errorRow = badRow;
        outcome.errorCol = badCol;
        return outcome;
    }
    // The path is stored whole, so one that is too long is refused here; the name is shortened to
    // 50 characters when written. Entries without a name are passed over, as SaveAllegati does not
    // store them.
    for (const QStringList& f : draft.attachments)
        if (!f.value(0).isEmpty() && f.value(1).size() > MaxAttachmentPath) {
            outcome.messages.push_back({QStringLiteral("Il percorso del file allegato \"%1\" supera i %2 caratteri: "
                                                       "spostare il file in una cartella dal percorso più breve.")
                                            .arg(f.value(0))
                                            .arg(MaxAttachmentPath),
                                        SaveTitle, PromptIcon::Warning});
            return outcome;
        }
    Save save(context, draft, outcome);
    bool done = false;
    try {
        done = db::RunOperation(context.connection, SaveTitle, [&] {
            // Clears messages left by an earlier run of this body, so that they are not shown
            // twice.
            outcome.messages.clear();
            save.run();
        });
    } catch (const SaveRefused& refused) {
        // The refusal's messages replace any gathered so far; the cancelled notice is then added
        // after them.
        outcome.messages = refused.messages;
    }
    if (!done) {
        outcome.messages.push_back({SaveCancelled, SaveTitle, PromptIcon::Information});
        return outcome;
    }
    outcome.saved = true;
    save.finish();
    return outcome;
}

// Replaces the whole list of attachments of a header. An empty list removes them all, and the VAT
// rows in the same table are untouched. The caller must have written the header, whose ID is
// needed, and supplies the transaction.
void SaveAllegati(const DocumentContext& context, long long headerId, const QList<QStringList>& files) {
    db::Connection& c = context.connection;
    c.execute(QStringLiteral("DELETE FROM MovMagExt WHERE IDRec = ? AND Tipo = 'FILE'"), {Value(headerId)});
    if (files.isEmpty()) return;
    db::TableInserter rows(c, QStringLiteral("MovMagExt"),
                           {"IDRec", "Tipo", "Codice", "str50a", "str255a", "User", "Time", "Mode"});
    const QDateTime now = Now();
    // An attachment is numbered by its place in the list plus one: the first is "002".
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QStringList& f = files[i];
        // A nameless entry is skipped but still uses up its place: if the second of three has no
        // name, the others are stored as "002" and "004".
        if (f.value(0).isEmpty()) continue;
        rows.insert({Value(headerId), Value(QStringLiteral("FILE")),
                     Value(QStringLiteral("%1").arg(i + 2, 3, 10, QLatin1Char('0'))), Value(f.value(0).left(50)),
                     Value(f.value(1)), Value(context.userName.left(20)), Value(now), Value(2)});
    }
}

}  // namespace velmarp::documents
