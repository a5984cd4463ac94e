/*
 * Turns the selected source documents into new ones within one database transaction. Generator
 * walks the sources in order: a group break closes the open document, and the next source with
 * rows to take opens another from its own header, so several sources can share one document. For
 * each source it reads header and rows again, applies the review's corrections, copies the taken
 * rows and records the taking on the source. Closing a document writes its buffered rows, rebuilds
 * totals, moves stock and settles advances and due dates. A non-zero numero_ marks an open
 * document, and much of the member state belongs either to the current source or to that document.
 * A stop or error gives up the whole run, which GenerateDocuments turns into an outcome.
 */
#include "docrun/DocumentsGeneration.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "ProgramHost.h"
#include "calc/AmountMath.h"
#include "calc/Currencies.h"
#include "calc/StoredDocumentCalc.h"
#include "core/Clock.h"
#include "core/RunningOperation.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "db/TableInserter.h"
#include "db/TypedValue.h"
#include "dialogs/frmMessage.h"
#include "docrun/BilledBeforeDeduction.h"
#include "docrun/BilledNoteTerms.h"
#include "docrun/CreditedContribution.h"
#include "docrun/NonConformityTable.h"
#include "docrun/ParametricText.h"
#include "editor/BilledRowsKept.h"
#include "engine/EditorEngine.h"
#include "calc/PricedAmounts.h"
#include "lookups/DocumentNotes.h"
#include "lookups/WithholdingCodes.h"
#include "procedures/GenerationProcedures.h"
#include "records/BilledNotes.h"
#include "records/BilledRows.h"
#include "records/NoteInstalmentsOwed.h"
#include "records/SourceTakings.h"
#include "stock/StockLedger.h"
#include "text/RoundValue.h"
#include "types/DocumentType.h"

namespace velmarp::services {

namespace {

const QString kTitle = QStringLiteral("Generazione automatica documenti");
const QString kProgressText = QStringLiteral("Attendere: generazione documenti in corso...");
// Rows with this VAT code get zero taxable, VAT and total when copyRow works their amounts out.
const QString kVatWithoutAmount = QStringLiteral("990");
// The order of these numbers matters: updateSource treats a row state below 10 as still open, so a
// cancelled row (99) counts as closed just like a processed one (10), while 7 keeps its source
// open.
constexpr int kRowProcessed = 10;
constexpr int kRowPartlyProcessed = 7;
constexpr int kRowCancelled = 99;
constexpr int kEditMode = 1;
constexpr int kAddMode = 2;

// Thrown from anywhere in the run to give up all of it, documents already finished included,
// because it leaves before the commit. GenerateDocuments catches it and hands message and icon to
// the outcome.
struct RunStopped {
    QString message;
    PromptIcon icon = PromptIcon::Warning;
};

QString dateText(const QDateTime& dt) { return dt.date().toString(QStringLiteral("dd/MM/yyyy")); }

// Number 12 with series A reads "N° 12/A"; an empty series drops the slash too.
QString documentLabel(const QString& tipo, long long numDoc, const QString& serie, const QDateTime& date) {
    return QStringLiteral("%1 N° %2%3 del %4")
        .arg(tipo, QString::number(numDoc), serie.isEmpty() ? QString() : QStringLiteral("/") + serie, dateText(date));
}

// The three texts go in with one call to arg, so a name that happens to contain "%1" is not taken
// for a placeholder.
QString partyLabel(const QString& tipo, const QString& codice, const QString& name) {
    return QStringLiteral("%1.%2 %3").arg(tipo, codice, name);
}

// The columns of a catalogue table that a copy writes (no counters).
QStringList copiedColumns(db::Connection& c, const QString& table) {
    QStringList columns;
    const db::TableDef* def = c.catalogue() ? c.catalogue()->table(table) : nullptr;
    // Without the table's definition there is no column list to copy by, so the run ends with an
    // error before it writes any document.
    if (!def) throw AppError(3011, QStringLiteral("Schema dell'archivio non disponibile"));
    // Counter columns are left out so that the database numbers the new record itself;
    // openDocument reads the header's ID back for this reason.
    for (const db::ColumnDef& col : def->columns)
        if (!col.autoIncrement) columns << col.name;
    return columns;
}

// The columns of a table a run writes, by name: looked up once per name
// written in the code (the names are literals, so their address is the key).
class ColumnIndex {
public:
    // Names are stored in lower case, so a lookup ignores the case used in the code or in the
    // catalogue.
    explicit ColumnIndex(const QStringList& columns) : columns_(columns) {
        for (int i = 0; i < columns.size(); ++i) byName_.insert(columns[i].toLower(), i);
    }
    const QStringList& columns() const { return columns_; }
    // The name must be a string literal: a buffer used again for another text would find the
    // position cached for the earlier one. The same text at two addresses just costs a second
    // lookup. A column the table lacks throws, so a misspelt name stops the run instead of losing
    // a value.
    int of(const char* name) const {
        const auto it = literal_.find(name);
        if (it != literal_.end()) return it->second;
        const int at = byName_.value(QString::fromLatin1(name).toLower(), -1);
        if (at < 0) throw AppError(3265, QStringLiteral("Campo inesistente: %1").arg(QString::fromLatin1(name)));
        literal_.emplace(name, at);
        return at;
    }
    // The position of each column in a recordset's fields.
    std::vector<int> positionsIn(const db::Recordset& r) const {
        // The result runs parallel to the columns. RowValues::copyFrom writes null where a
        // position is negative, so a column absent from the recordset does not shift the others.
        std::vector<int> at;
        for (const QString& column : columns_) at.push_back(r.fieldIndex(column));
        return at;
    }

private:
    QStringList columns_;
    QHash<QString, int> byName_;
    mutable std::unordered_map<const char*, int> literal_;
};

// A row being built: the copied record's values by column.
class RowValues {
public:
    // Keeps a reference to the index, which must outlive the row; here both indexes are members of
    // the Generator that builds the rows.
    explicit RowValues(const ColumnIndex& index) : index_(index), values_(size_t(index.columns().size())) {}
    void copyFrom(const db::Recordset& r, const std::vector<int>& positions) {
        for (size_t i = 0; i < positions.size(); ++i)
            values_[i] = positions[i] >= 0 ? r.value(positions[i]) : Value::null();
    }
    // Replaces whatever copyFrom put there, so copyFrom has to come before the columns that are
    // set one by one.
    void set(const char* name, const Value& v) { values_[size_t(index_.of(name))] = v; }
    const Value& get(const char* name) const { return values_[size_t(index_.of(name))]; }
    Decimal8 decimal(const char* name) const { return db::DecimalOf(get(name)); }
    Money money(const char* name) const { return db::MoneyOf(get(name)); }
    QString text(const char* name) const { return db::TextOf(get(name)); }
    const std::vector<Value>& values() const { return values_; }

private:
    const ColumnIndex& index_;
    std::vector<Value> values_;
};

using RowKey = std::tuple<int, long long, long long>;

// Drops the decimals by integer division, towards zero: 12.9 gives 12.
long long wholeOf(Decimal8 d) { return d.units() / Decimal8::scale; }

// Serves one run and holds references to the context, the input, the collaborators and the
// outcome, which must outlive it. Its caches (document types, decimals, VAT rates, articles) last
// for the run, so a value read once is used for every later row, even if the table changes
// meanwhile.
class Generator {
public:
    Generator(const ServicesContext& context, const DocumentsRunInput& input, const DocumentsRunCollaborators& with,
              DocumentsRunOutcome& outcome)
        : ctx_(context), docs_(context.documents), c_(context.connection()), in_(input), with_(with),
          outcome_(outcome), headerColumns_(copiedColumns(c_, QStringLiteral("MovMagTestata"))),
          rowColumns_(copiedColumns(c_, QStringLiteral("MovimentiMagazzino"))),
          headerIndex_(headerColumns_), rowIndex_(rowColumns_),
          headers_(c_, QStringLiteral("MovMagTestata"), headerColumns_),
          rows_(c_, QStringLiteral("MovimentiMagazzino"), rowColumns_) {
        for (const SourceRowCorrection& k : in_.corrections) corrections_[{k.esercizio, k.numero}].push_back(k);
        for (size_t j = 0; j < in_.lines.size(); ++j) {
            auto [it, added] = lineRanges_.try_emplace({in_.lines[j].esercizio, in_.lines[j].numero}, int(j), int(j));
            if (!added && it->second.second == int(j) - 1) it->second.second = int(j);
        }
    }

    // A caller's progress function replaces the message window altogether. This run sends mode 4
    // at the start, 5 while working and 0 at the end.
    void progress(int mode, const QString& message, double percent) const {
        if (with_.progress) {
            with_.progress(mode, message, percent);
            return;
        }
        double value = percent;
        ShowMessageWindow(mode, QStringLiteral("Generazione documenti"), message, value);
    }

    void run() {
        // Written before the table is read just below, so that the read comes after this run's own
        // records are in place.
        if (!in_.nonConformities.empty()) WriteNonConformities(ctx_, in_.nonConformities);
        for (NonConformity& e : ReadNonConformities(ctx_))
            nonConformities_[{e.esercizio, e.numero, e.numRiga}].push_back(std::move(e));
        const double total = in_.sources.empty() ? 1.0 : double(in_.sources.size());
        for (size_t i = 0; i < in_.sources.size(); ++i) {
            const DocSource& s = in_.sources[i];
            // Checked before leftOut, so a source that is left out but opens a group still closes
            // the document before it. Otherwise the next source would be added to the wrong
            // document.
            if (s.groupBreak) finishDocument();
            if (s.leftOut()) continue;
            progress(5,
                     kProgressText + QStringLiteral("\n") + QString(21, QLatin1Char(' ')) +
                         QStringLiteral("...elaborazione documento ") + sourceLabel(s),
                     double(i + 1) * 100.0 / total);
            processSource(s);
        }
        // The last document has no group break after it to close it.
        finishDocument();
    }

    // Counts sources with rows taken, not documents made: three notes billed by one invoice count
    // three. Zero makes the outcome DocumentsRunNothing.
    int taken() const { return taken_; }

private:
    QString sourceLabel(const DocSource& s) const { return documentLabel(s.tipoDoc, s.numDoc, s.serieDoc, s.dataDoc); }

    // The steps depend on their order: the row check compares with what was loaded and so must
    // precede the corrections, which change the rows; the corrections set the prices that the
    // credits are worked out with; and those credits decide whether the source bills anything. A
    // source that is gone, closed or changed is named in leftOut, while one without lines or with
    // nothing to bill is passed over silently.
    void processSource(const DocSource& s) {
        // The dialect's locking clause goes on both the header and the rows, so that the state
        // checked here is still the state when the source is updated further on.
        const QString lock = c_.dialect().forUpdate();
        // Whether a fee note has due dates is read with it, for the terms of the document billing it.
        const bool readDueDates = s.feeNote && !in_.termsGiven;
        db::Recordset header = c_.query(
            QStringLiteral("SELECT h.*%1 FROM MovMagTestata h WHERE h.Esercizio = ? AND h.Numero = ?")
                    .arg(readDueDates ? QStringLiteral(", ") + NoteInstalmentsColumn() : QString()) +
                lock,
            {Value(s.esercizio), Value(s.numero)});
        int first = -1, last = -1;
        if (const auto range = lineRanges_.find({s.esercizio, s.numero}); range != lineRanges_.end())
            std::tie(first, last) = range->second;
        const QString who = sourceLabel(s) + QStringLiteral(" - ") + partyLabel(s.tipoControparte, s.contropartita, s.ragioneSociale);
        if (header.isEmpty()) {
            outcome_.leftOut << who;
            return;
        }
        // States 0 to 9 go on, so a source partly processed (7) can be taken again. From 10 up it
        // is closed, except for a fee note that its collected money completed while rows remain to
        // bill. A negative state is refused for fee notes too.
        const int stato = int(header.integer(QStringLiteral("Stato")));
        if (stato < 0 || (stato > 9 && !(s.feeNote && collectedNoteLeftToBill(s)))) {
            outcome_.leftOut << who;
            return;
        }
        // No candidate lines for this source: it stays untouched and is not reported as left out.
        if (first < 0) return;
        db::Recordset rows = readRows(s, lock);
        if (changedSinceLoading(rows, first, last)) {
            outcome_.leftOut << who;
            return;
        }
        // The rows in memory are older than the corrections just written. Without reading them
        // again the copies would carry the former prices, and updateSource would count cancelled
        // rows as open.
        if (applyCorrections(s, rows, header.decimal(QStringLiteral("Cambio")),
                             header.boolean(QStringLiteral("flgIVAIncl"))))
            rows = readRows(s, lock);
        // Needs pricesForTheNewDocument_, which applyCorrections fills or clears for this source,
        // and replaces the credits of the source before.
        contributionCredits_ = contributionCredits(s, rows, first, last);

        bool hasRowsToTake = false, bills = false;
        // Two separate questions are settled over all the lines: whether something is taken at
        // all, and whether at least one taken line is worth an amount once the deduction following
        // it is counted.
        for (int j = first; j <= last; ++j) {
            hasRowsToTake = hasRowsToTake || in_.lines[size_t(j)].hasRowsToTake();
            bills = bills || (billsSomething(in_.lines[size_t(j)], rows) && !paidByItsDeduction(s, j, last));
        }
        // A fee note whose rows taken bill nothing (a description, a contribution
        // of nothing) makes no document and is left as it stands: such a row
        // rides only with rows that bill. Nor does an invoice whose rows bill
        // nothing make a credit note: there is nothing to credit.
        if (hasRowsToTake && !bills && (s.feeNote || makesCreditNote(s))) return;
        // Just the first source of a group with rows to take opens the document. Later ones find
        // numero_ set and add their rows under the header already made.
        if (numero_ == 0 && hasRowsToTake) openDocument(s, header);
        if (hasRowsToTake) {
            ++taken_;
            // Both calls need the document open: the result row states its number and party, and
            // openDocument empties the list of advances that collectAdvances adds to.
            addResultRow(s);
            collectAdvances(header.integer(QStringLiteral("ID")));
        }
        // Holds the states of one source, keyed by row number alone. Entries left from the source
        // before would be mistaken for rows of this one: transferRows fills it and updateSource
        // reads it.
        takenStates_.clear();
        if (hasRowsToTake && s.feeNote) billedNotes_.insert({s.esercizio, s.numero});
        if (hasRowsToTake && readDueDates) notesWithDueDates_.push_back(HasDueDates(header));
        // Also runs for a source without rows to take while a document is open, but then without
        // the descriptive row.
        if (numero_ != 0) transferRows(s, header, rows, first, last, hasRowsToTake);
        updateSource(s, rows, hasRowsToTake);
    }

    // Whether the line takes an amount of its row: a quantity of a row of some
    // amount, or an amount of its own; never a deduction of what was billed
    // before, which rides with the taking of its row.
    bool billsSomething(const DocLine& l, db::Recordset& rows) {
        // An advance line is refused first because it cannot make a document by itself. A
        // contribution row with a worked-out credit is judged by that credit, which may be zero
        // although the row's taxable is not.
        if (!l.hasRowsToTake() || l.state == TakeAdvance) return false;
        if (const auto credit = contributionCredits_.find(l.numRiga); credit != contributionCredits_.end())
            return !credit->second.isZero();
        // Judged by the line's own taxable, since the quantity says nothing of an amount billed as
        // a share or a balance.
        if (l.billsOwnAmount()) return !l.totImp.isZero();
        // A line without an article needs no quantity, just an amount on its row. findRow has to
        // stand before the amount is read, because it also moves the recordset to that row.
        return (l.articolo.isEmpty() || !l.toTake.isZero()) && findRow(rows, l.numRiga) &&
               !rows.money(QStringLiteral("TotImp")).isZero();
    }

    // Whether line `j`, a row taken in part, is worth no more than what its
    // deduction of what was billed before takes off: that quantity was paid
    // already, so it bills nothing by itself and waits for a later taking.
    bool paidByItsDeduction(const DocSource& s, int j, int last) {
        const DocLine& l = in_.lines[size_t(j)];
        // The deduction is looked for in the line right after this one, so the last line of the
        // range cannot have one and the read of j + 1 stays within the source.
        if (!l.review || l.state != TakePartial || j >= last) return false;
        const DocLine& next = in_.lines[size_t(j) + 1];
        if (next.state != TakeAdvance || next.numRiga != l.numRiga || !next.take) return false;
        const Money worth = WorthOfQuantity(s, l, l.toTake, currencyDecimals(s.codVal));
        // Worth 100.00 with a deduction that comes to -100.00 gives true: nothing is left to bill.
        // With a deduction of -40.00 the row still bills 60.00 and the answer is false.
        return DeductionWithin(s, next, worth).totImp == -worth;
    }

    // What a credit note credits of each contribution row of the invoice `s`
    // it takes, where that is not the row's taxable (CreditedContributions),
    // the fees counted at what their lines credit; none when `s` goes into
    // another document, nor for a row whose amount or price the review gave.
    std::map<long long, Money> contributionCredits(const DocSource& s, db::Recordset& rows, int first, int last) {
        // Builds a picture of the whole invoice, each row with its taxable and with what the lines
        // credit of it now, and passes it to CreditedContributions. The kinds of line yield their
        // credit differently: an own amount as given, a reviewed or repriced line as quantity
        // times price, any other at the row's full taxable.
        if (first < 0 || !makesCreditNote(s)) return {};
        const int decimals = currencyDecimals(s.codVal);
        std::map<long long, Money> credited;  // by NumRiga, what the lines taken credit of the row now
        std::set<long long> given;  // rows whose credit the user gave: an amount of its own or a price
        for (int j = first; j <= last; ++j) {
            const DocLine& l = in_.lines[size_t(j)];
            if (!l.hasRowsToTake() || l.state == TakeAdvance || !findRow(rows, l.numRiga)) continue;
            const auto price = pricesForTheNewDocument_.find(l.numRiga);
            // Remembered so that the amount the user chose is not replaced at the end by a
            // worked-out one.
            if (l.billsOwnAmount() || price != pricesForTheNewDocument_.end()) given.insert(l.numRiga);
            if (l.billsOwnAmount()) {
                // Added up rather than assigned, as one row can be named by more than one line.
                credited[l.numRiga] += l.totImp;
            } else if (l.review || price != pricesForTheNewDocument_.end()) {
                // The quantity taken at the price the credit note's row takes.
                DocLine priced = l;
                if (price != pricesForTheNewDocument_.end()) {
                    const SourceRowCorrection::Price& p = price->second;
                    // The new price goes into a local copy of the line. The input stays as it was,
                    // and copyRow applies the same correction to the written row through
                    // correctedPrice.
                    std::tie(priced.costounitario, priced.sc1, priced.sc2, priced.sc3, priced.scExtra, priced.scVal) =
                        std::tie(p.costounitario, p.sc1, p.sc2, p.sc3, p.scExtra, p.scVal);
                }
                credited[l.numRiga] += WorthOfQuantity(s, priced, l.toTake, decimals);
            } else {
                credited[l.numRiga] += rows.money(QStringLiteral("TotImp"));
            }
        }
        // The base of a contribution is made of the rows above it, and the rows were read by
        // NumRiga, so they are sorted as the invoice orders them. OrdRiga values 3, 1, 2 on rows
        // 1, 2, 3 give the order 2, 3, 1; equal values fall back on the row number.
        std::vector<std::pair<std::pair<long long, long long>, CreditedRow>> ordered;  // by OrdRiga, NumRiga
        bool contributionTaken = false;
        for (int i = 0; i < rows.recordCount(); ++i) {
            rows.moveTo(i);
            CreditedRow r;
            r.numRiga = rows.integer(QStringLiteral("NumRiga"));
            const auto& [kind, rate] = articleContribution(rows.text(QStringLiteral("Articolo")));
            // Just a null falls back on the article's kind; a zero stored on the row is kept as
            // the row's own.
            r.kind = rows.value(QStringLiteral("TipoZaru")).isNull() ? kind : int(rows.integer(QStringLiteral("TipoZaru")));
            r.rate = rate;
            r.taxable = rows.money(QStringLiteral("TotImp"));
            // Stays empty for a row no line takes, which differs from a credit of zero:
            // CreditedContributions works out no credit for a row that is empty here.
            if (const auto taken = credited.find(r.numRiga); taken != credited.end()) r.credited = taken->second;
            r.note = {int(rows.integer(QStringLiteral("RifEsercizio"))), rows.integer(QStringLiteral("RifNumero"))};
            contributionTaken = contributionTaken || (r.kind == documents::RowKindContribution && r.credited);
            ordered.push_back({{rows.integer(QStringLiteral("OrdRiga")), r.numRiga}, r});
        }
        // Without a contribution row among those taken there is nothing to work out, and the query
        // of what was billed before is spared.
        if (!contributionTaken) return {};
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<CreditedRow> invoice;
        for (auto& [order, r] : ordered) invoice.push_back(std::move(r));
        std::map<long long, Money> credits =
            CreditedContributions(invoice, documents::BilledOfRows(c_, s.esercizio, s.numero), decimals);
        // Removed after the calculation and not before it, so that these rows still count at the
        // user's amounts in the base of the other contributions.
        for (long long numRiga : given) credits.erase(numRiga);
        return credits;
    }

    // The kind (TipoZaru) and contribution percentage of an article; none for an unknown one.
    const std::pair<int, Decimal8>& articleContribution(const QString& code) {
        // Cached by upper-case code, unknown and empty codes included, so each costs at most one
        // query a run. The reference returned stays valid because later insertions do not move the
        // elements of a std::map.
        auto it = articleContributions_.find(code.toUpper());
        if (it != articleContributions_.end()) return it->second;
        std::pair<int, Decimal8> found{0, Decimal8()};
        if (!code.isEmpty()) {
            const db::Recordset a =
                c_.query(QStringLiteral("SELECT TipoZaru, PctRicalcolo FROM Articoli WHERE CodArt = ?"), {Value(code)});
            if (!a.isEmpty())
                found = {int(a.integer(QStringLiteral("TipoZaru"))), a.decimal(QStringLiteral("PctRicalcolo"))};
        }
        return articleContributions_.emplace(code.toUpper(), found).first->second;
    }

    // Whether the document `s` goes into is a credit note.
    bool makesCreditNote(const DocSource& s) {
        return documentType(s.newDocTipo).isCreditNote();
    }

    // A fee note completed by its money whose rows are left to bill.
    bool collectedNoteLeftToBill(const DocSource& s) {
        // Costs a query, so processSource asks it just for fee notes whose state is past 9. The
        // header is aliased h for the condition added to the text.
        return !c_.query(QStringLiteral("SELECT h.ID FROM MovMagTestata h WHERE h.Esercizio = ? AND h.Numero = ? AND ") +
                             documents::CollectedNoteLeftToBill(c_.dialect()),
                         {Value(s.esercizio), Value(s.numero)})
                    .isEmpty();
    }

    // Also rebuilds rowAt_, so findRow works with the recordset read last; one kept from an
    // earlier call must not be used with it.
    db::Recordset readRows(const DocSource& s, const QString& lock) {
        db::Recordset rows = c_.query(
            QStringLiteral("SELECT * FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ? ORDER BY NumRiga") + lock,
            {Value(s.esercizio), Value(s.numero)});
        rowAt_.clear();
        const int numRiga = rows.fieldIndex(QStringLiteral("NumRiga"));
        for (int i = 0; i < rows.recordCount(); ++i) {
            rows.moveTo(i);
            rowAt_[db::IntegerOf(rows.value(numRiga))] = i;
        }
        // Worked out once for the run, from the first read that returns rows, as the same SELECT *
        // gives the same columns each time.
        if (rowPositions_.empty() && !rows.isEmpty()) rowPositions_ = rowIndex_.positionsIn(rows);
        return rows;
    }

    // Besides answering, it moves the recordset to the row found, and callers read the row's
    // fields straight after. On false the recordset stays where it was.
    bool findRow(db::Recordset& rows, long long numRiga) {
        const auto it = rowAt_.find(numRiga);
        if (it == rowAt_.end()) return false;
        rows.moveTo(it->second);
        return true;
    }

    // A taken row whose state or quantities another run changed since the
    // rows were loaded.
    bool changedSinceLoading(db::Recordset& rows, int first, int last) {
        for (int j = first; j <= last; ++j) {
            const DocLine& l = in_.lines[size_t(j)];
            // Lines a caller built itself carry no loaded state, so there is nothing to compare
            // them with.
            if (!l.take || !l.loaded) continue;
            // A row that no longer exists is not counted as a change here; transferRows passes
            // over it in the same way.
            if (!findRow(rows, l.numRiga)) continue;
            // Any one difference leaves out the whole source, not just the row: the quantities to
            // take were chosen against the old values.
            if (int(rows.integer(QStringLiteral("Stato"))) != l.loaded->stato ||
                rows.decimal(QStringLiteral("Qte")) != l.loaded->qte ||
                rows.decimal(QStringLiteral("Quantita")) != l.loaded->quantita)
                return true;
        }
        return false;
    }

    // The review's price corrections and cancellations of this source; true
    // when a row of it was written. An issued document (an invoice, a credit
    // note, a fee note) is never rewritten: its prices corrected go only into
    // the document made from it, and a row cancelled is just not taken. A
    // pro-forma note whose instalments were worked on keeps its amounts the
    // same way. Any other source takes the new prices, its totals rebuilt; a
    // pro-forma note no lower than what is billed of each row, its due dates
    // made again as the editor's save makes them.
    bool applyCorrections(const DocSource& s, db::Recordset& rows, Decimal8 cambio, bool vatInclusive) {
        // Cleared before the early returns, since the map is keyed by row number alone and a price
        // of the source before would otherwise reach this source's rows.
        pricesForTheNewDocument_.clear();
        const auto it = corrections_.find({s.esercizio, s.numero});
        if (it == corrections_.end()) return false;
        const documents::TipoDocInfo& type = documentType(s.tipoDoc);
        // Prices go into the map that correctedPrice reads when the rows are copied. The false
        // answer tells the caller that its recordset still matches the table.
        if (type.isIssued()) {
            for (const SourceRowCorrection& k : it->second)
                if (k.price) pricesForTheNewDocument_[k.numRiga] = *k.price;
            return false;
        }
        const bool amountsKept =
            type.FlgScadenze && host::Host().VerificaScadenzeDoc(docs_, s.esercizio, s.numero) >= 1;
        std::optional<documents::StoredRowsBilled> billedBefore;
        // Must be read before the updates below, as it is the picture the new row amounts are
        // checked against afterwards.
        if (s.feeNote) billedBefore = documents::ReadStoredRowsBilled(c_, s.esercizio, s.numero);
        bool repriced = false, written = false;
        for (const SourceRowCorrection& k : it->second) {
            if (!findRow(rows, k.numRiga)) continue;
            const QDateTime stamp = Now();
            // Kept aside as for an issued document, though a cancellation of the same row is still
            // written below.
            if (k.price && amountsKept) {
                pricesForTheNewDocument_[k.numRiga] = *k.price;
            } else if (k.price) {
                const auto& p = *k.price;
                const int decimals = currencyDecimals(s.codVal);
                // Worked out on the row's full quantity, not on what this run takes of it, because
                // the source row itself is being rewritten.
                const auto [totImp, totIva, totRiga] =
                    documents::AmountsOfPrice(rows.decimal(QStringLiteral("Quantita")), p.przNetto,
                                   rows.decimal(QStringLiteral("scInc1")), rows.decimal(QStringLiteral("scInc2")),
                                   rows.decimal(QStringLiteral("Aliquota")), decimals, vatInclusive);
                // The amounts in the document's currency and their converted counterparts (c_...)
                // are written together, so the two sets cannot drift apart. User is a reserved
                // word in SQL, hence the dialect's form of the name.
                c_.execute(QStringLiteral("UPDATE MovimentiMagazzino SET Costounitario = ?, CostUnConSpese = ?, sc1 = ?, "
                                          "sc2 = ?, sc3 = ?, scExtra = ?, scVal = ?, PrzNetto = ?, TotImp = ?, TotIVA = ?, "
                                          "TotRiga = ?, c_Prz = ?, c_TotImp = ?, c_TotIva = ?, c_TotRiga = ?, %1 = ?, "
                                          "Time = ?, Mode = ? WHERE Esercizio = ? AND Numero = ? AND NumRiga = ?")
                               .arg(c_.dialect().identifier(QStringLiteral("User"))),
                           {Value(p.costounitario), Value(p.costounitario), Value(p.sc1), Value(p.sc2), Value(p.sc3),
                            Value(p.scExtra), Value(p.scVal), Value(p.przNetto), Value(totImp), Value(totIva),
                            Value(totRiga), Value(documents::ConvertedPrice(p.costounitario, cambio)),
                            Value(documents::Converted(totImp, cambio)), Value(documents::Converted(totIva, cambio)),
                            Value(documents::Converted(totRiga, cambio)), Value(docs_.userName.left(20)), Value(stamp),
                            Value(kEditMode), Value(k.esercizio), Value(k.numero), Value(k.numRiga)});
                repriced = written = true;
            }
            // Not an alternative to the price above: one correction may carry both, and then both
            // are applied.
            if (k.cancel) {
                c_.execute(QStringLiteral("UPDATE MovimentiMagazzino SET Stato = ?, %1 = ?, Time = ?, Mode = ? "
                                          "WHERE Esercizio = ? AND Numero = ? AND NumRiga = ?")
                               .arg(c_.dialect().identifier(QStringLiteral("User"))),
                           {Value(kRowCancelled), Value(docs_.userName.left(20)), Value(stamp), Value(kEditMode),
                            Value(k.esercizio), Value(k.numero), Value(k.numRiga)});
                written = true;
            }
        }
        // A cancellation alone changes a state and no amount, so it needs neither the check, nor
        // new totals, nor new due dates.
        if (!repriced) return written;
        if (billedBefore) {
            // Compares the taxables now stored with what was billed of each row before. A refusal
            // stops the whole run, since the new prices are already written and must go with
            // everything else.
            const QString refusal = documents::BilledRowRefusal(
                c_, *billedBefore, documents::ReadStoredRowsBilled(c_, s.esercizio, s.numero).taxable);
            if (!refusal.isEmpty())
                throw RunStopped{QStringLiteral("%1: %2\nL'intera procedura verrà annullata").arg(sourceLabel(s), refusal)};
        }
        // The totals come before the due dates, which are made for the document as it is now
        // stored. A text from createDueDates becomes a notice and does not stop the run.
        rebuildTotals(s.esercizio, s.numero, sourceLabel(s));
        if (type.FlgScadenze && with_.createDueDates) {
            const QString text = with_.createDueDates(ctx_, s.esercizio, s.numero);
            if (!text.isEmpty()) outcome_.notices << QStringLiteral("%1: %2").arg(sourceLabel(s), text);
        }
        return written;
    }

    // The parameters of a document type, read once a run.
    const documents::TipoDocInfo& documentType(const QString& tipo) {
        // The type codes are compared without regard to case. The reference stays valid while the
        // run reads other types, as a std::map does not move its elements.
        auto it = documentTypes_.find(tipo.toUpper());
        if (it == documentTypes_.end())
            it = documentTypes_.emplace(tipo.toUpper(), documents::RecuperoParametriTipoDocumento(docs_, tipo)).first;
        return it->second;
    }

    // A price the review corrected for the new document only.
    void correctedPrice(RowValues& r, long long numRiga) const {
        // Changes price and discounts and leaves the amounts alone; copyRow works those out
        // afterwards for reviewed lines, from the values set here.
        const auto it = pricesForTheNewDocument_.find(numRiga);
        if (it == pricesForTheNewDocument_.end()) return;
        const SourceRowCorrection::Price& p = it->second;
        r.set("Costounitario", Value(p.costounitario));
        r.set("CostUnConSpese", Value(p.costounitario));
        r.set("sc1", Value(p.sc1));
        r.set("sc2", Value(p.sc2));
        r.set("sc3", Value(p.sc3));
        r.set("scExtra", Value(p.scExtra));
        r.set("scVal", Value(p.scVal));
        r.set("PrzNetto", Value(p.przNetto));
    }

    int currencyDecimals(const QString& codVal) {
        // An empty code stands for the default currency, and both share one cache entry.
        const QString code = codVal.isEmpty() ? docs_.defaultCurrency : codVal;
        auto it = decimals_.find(code.toUpper());
        if (it != decimals_.end()) return it->second;
        const int d = documents::ReadCurrencyFormat(docs_, code).decimals;
        decimals_.emplace(code.toUpper(), d);
        return d;
    }

    // Answers what the document asks: its total less its withholding.
    Money rebuildTotals(int esercizio, long long numero, const QString& what) {
        Money total, asks;
        // Any answer but zero stops the run, so no document is kept with totals that do not match
        // its rows. With a total of 122.00 and a withholding of 20.00 the answer is 102.00.
        if (documents::RecalcDocTotals(docs_, esercizio, numero, total, &asks) != 0)
            throw RunStopped{QStringLiteral("Attenzione: il ricalcolo dei totali documento non è riuscito. "
                                            "Verificare il documento %1\nL'intera procedura verrà annullata")
                                 .arg(what)};
        return asks;
    }

    // Takes the registration number, copies the source's header, overwrites what belongs to the
    // new document, takes the document number and checks it, then inserts the header. The rows
    // need numero_ and the recorded takings need id_, so this comes before any row is transferred.
    void openDocument(const DocSource& s, const db::Recordset& source) {
        const int esercizio = ctx_.esercizio();
        numero_ = documents::RecuperoNuovoNumeroRegistrazione(docs_, documents::CounterMode::Take, esercizio,
                                                              documents::CounterRegistration);
        // Also matters to the run itself: numero_ at zero would mean that no document is open.
        if (numero_ <= 0)
            throw RunStopped{QStringLiteral("Errore durante il recupero del numero progressivo di registrazione! "
                                            "L'intera procedura verrà annullata")};
        tipo_ = s.newDocTipo;
        serie_ = s.newDocSerie;
        type_ = documentType(tipo_);

        RowValues h(headerIndex_);
        // Whatever is not set below keeps the value of the first source, such as party, currency
        // and exchange rate. A header column that must not pass to the new document has to be
        // overwritten here.
        h.copyFrom(source, headerIndex_.positionsIn(source));
        const QDateTime date = in_.generationDate;
        h.set("Esercizio", Value(esercizio));
        h.set("Numero", Value(numero_));
        h.set("DataReg", Value(date));
        h.set("Stato", Value(0));
        h.set("TipoDoc", Value(tipo_));
        h.set("DataDoc", Value(date));
        h.set("SerieDoc", Value(serie_));
        h.set("Causale", Value(s.newDocCau));
        h.set("CauCont", Value(type_.CodCauCont));
        QString regIva = s.newDocRegIvaTipo.trimmed(), protSerie = s.newDocRegIvaSerie;
        // The register given by the procedure wins together with its series; when it is blank,
        // both come from the document type. Taking them as a pair avoids the series of one with
        // the register of the other.
        if (regIva.isEmpty()) {
            regIva = type_.Protocollo;
            protSerie = type_.Serie;
        }
        if (regIva.isEmpty() && !type_.CodCauCont.isEmpty()) {
            regIva = type_.Protocollo;
            protSerie = type_.Serie;
        }
        h.set("RegIVA", Value(regIva));
        h.set("ProtSerie", Value(protSerie));
        h.set("CodPag", Value(s.codPag));
        // The copied totals are those of the source. They start from zero here, and finishDocument
        // has them rebuilt once the rows are in the table.
        for (const char* amount : {"Imponibile", "Imposta", "Totale", "c_Imponibile", "c_Imposta", "c_Totale",
                                   "c_TotImpRit", "c_TotRit"})
            h.set(amount, Value(Money()));
        // On a source these fields name the document made from it (updateSource writes them), and
        // the new document has none yet. A copied link would point at another document.
        for (const char* link : {"Link_TipoDoc", "Link_Esercizio", "Link_Numero", "DtInvio"}) h.set(link, Value::null());
        QString codVal = h.text("CodVal");
        // The default currency is written on the header too, so that the stored document and the
        // rounding used for its rows agree.
        if (codVal.isEmpty()) {
            codVal = docs_.defaultCurrency;
            h.set("CodVal", Value(codVal));
        }
        decimals_now_ = currencyDecimals(codVal);
        // Rate and VAT mode are taken from the header just built and hold for the rows of all
        // sources that join this document. A null VAT flag counts as prices without VAT.
        cambio_ = h.decimal("Cambio");
        vatInclusive_ = !h.get("flgIVAIncl").isNull() && h.get("flgIVAIncl").toBool();

        QString note, noteInt;
        // The source's notes pass on just with this flag; the automatic ones and the party's are
        // appended in either case. With the flag off, the copied Note and NoteInt are overwritten
        // with what is collected here, so the source's text does not slip through.
        if (s.flags & ProcedureFlagCopyNotes) {
            note = h.text("Note");
            noteInt = h.text("NoteInt");
        }
        for (const QString& more : {documents::RecuperoNoteAutomatiche(docs_, tipo_, date.date()),
                                    documents::RecuperoNoteCliente(docs_, h.text("TipoControparte"),
                                                                   h.text("Contropartita"), tipo_)}) {
            if (more.isEmpty()) continue;
            if (!note.isEmpty()) note += QStringLiteral("\r\n");
            note += more;
        }
        h.set("Note", Value(note));
        // Cut to 255 characters on writing.
        h.set("NoteInt", Value(noteInt.left(255)));

        // Types that name the same TipoDocNum draw from one sequence, so the counter, the repeat
        // check and the search for a taken number all go by this code rather than by the document
        // type.
        const QString numbering = type_.TipoDocNum.isEmpty() ? tipo_ : type_.TipoDocNum;
        const long long numDoc = documents::RecuperoNuovoNumeroDocumento(docs_, documents::CounterMode::Take, esercizio,
                                                                         numbering, serie_);
        // Receiving the same number twice running for one numbering and series means the counter
        // did not advance, and two documents would share a number.
        const auto previous = lastNumbers_.find({numbering.toUpper(), serie_.toUpper()});
        if (numDoc <= 0 || (previous != lastNumbers_.end() && previous->second == numDoc))
            throw RunStopped{QStringLiteral("Errore durante il recupero del numero progressivo di documento! "
                                            "L'intera procedura verrà annullata")};
        auto types = numberingTypes_.find(numbering.toUpper());
        if (types == numberingTypes_.end())
            types = numberingTypes_.emplace(numbering.toUpper(), documents::NumberingTypes(c_, numbering)).first;
        // Without FlgControlloDate no date is passed, so the order of dates is not asked about. A
        // number already taken stops the run, while a date out of order is just remembered for
        // addDateOrderRow.
        const documents::NumberingPlace place = documents::PlaceInNumbering(
            c_, esercizio, types->second, serie_, numDoc,
            type_.FlgControlloDate ? std::optional(date.date()) : std::nullopt);
        if (place.taken)
            throw RunStopped{QStringLiteral("Attenzione: il numero documento %1 è già esistente!\n"
                                            "Verificare la numerazione progressiva per la tipologia documento '%2'\n"
                                            "L'intera procedura verrà annullata")
                                 .arg(numDoc)
                                 .arg(type_.Descrizione),
                             PromptIcon::Error};
        lastNumbers_[{numbering.toUpper(), serie_.toUpper()}] = numDoc;
        numDoc_ = numDoc;
        dateOrderBreak_ = place.dateOrder;
        h.set("NumDoc", Value(numDoc));
        h.set("User", Value(docs_.userName.left(20)));
        h.set("Time", Value(Now()));
        h.set("Mode", Value(kAddMode));
        // Inserted at once, unlike the rows, which wait in rows_ until finishDocument: the ID that
        // the database gives it is needed while the rows are still being made.
        headers_.insert(h.values());
        id_ = c_.query(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                       {Value(esercizio), Value(numero_)})
                  .integer(QStringLiteral("ID"));
        // What follows belongs to the open document and starts afresh. takings_ and rowNumber_ are
        // raised before use, so both count from 1.
        advances_.clear();
        partyType_ = h.text("TipoControparte");
        partyCode_ = h.text("Contropartita");
        partyName_ = readPartyName(partyType_, partyCode_);
        rowNumber_ = 0;
        takings_ = 0;
        notesWithDueDates_.clear();
    }

    // C reads the customers and F the suppliers, whatever the case of the letter. Another type, or
    // a code without a record, gives an empty name and the labels then show the code alone.
    QString readPartyName(const QString& tipo, const QString& codice) {
        QString sql;
        if (tipo.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0)
            sql = QStringLiteral("SELECT cmclRagSoc FROM TbClient WHERE Cmclcodcli = ?");
        else if (tipo.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0)
            sql = QStringLiteral("SELECT cmfoRagSoc FROM TbFornitori WHERE Cmfocodfor = ?");
        else
            return QString();
        const db::Recordset r = c_.query(sql, {Value(codice)});
        return r.isEmpty() ? QString() : db::TextOf(r.value(0));
    }

    // One row for each source taken, so a document made from three notes appears three times.
    // Positions 0 to 5 describe the source and 6 to 11 the new document, 12 is left unset and 13
    // holds the registration number; readers of the buffer go by these positions.
    void addResultRow(const DocSource& s) {
        const QString party = partyLabel(partyType_, partyCode_, partyName_);
        std::vector<Value> row(DocumentsRunResultColumns);
        row[0] = Value(s.esercizio);
        row[1] = Value(s.tipoDoc);
        row[2] = Value(s.serieDoc);
        row[3] = Value(s.numDoc);
        row[4] = Value(s.dataDoc);
        row[5] = Value(sourceLabel(s) + QStringLiteral(" - ") + party);
        row[6] = Value(ctx_.esercizio());
        row[7] = Value(tipo_);
        row[8] = Value(serie_);
        row[9] = Value(numDoc_);
        row[10] = Value(in_.generationDate);
        row[11] = Value(documentLabel(tipo_, numDoc_, serie_, in_.generationDate) + QStringLiteral(" - ") + party);
        row[13] = Value(numero_);
        outcome_.buffer.push_back(std::move(row));
    }

    // A document dated out of the order of its numbering is made all the
    // same: the result list names it, after its own rows.
    void addDateOrderRow() {
        // Without a break nothing is added. The positions of the source stay empty, as the remark
        // concerns the new document alone.
        if (!dateOrderBreak_) return;
        std::vector<Value> row(DocumentsRunResultColumns);
        row[6] = Value(ctx_.esercizio());
        row[7] = Value(tipo_);
        row[8] = Value(serie_);
        row[9] = Value(numDoc_);
        row[10] = Value(in_.generationDate);
        row[11] = Value(QStringLiteral("%1 - %2: %3")
                            .arg(documentLabel(tipo_, numDoc_, serie_, in_.generationDate),
                                 partyLabel(partyType_, partyCode_, partyName_),
                                 documents::DateOrderBreakText(*dateOrderBreak_)));
        row[13] = Value(numero_);
        outcome_.buffer.push_back(std::move(row));
    }

    // Kept in memory between the reading of the source and finishDocument, which writes it again
    // under the new document's ID.
    struct Advance {
        Money amount;
        QString tipo;
        long long esercizio, numero;
    };

    void collectAdvances(long long sourceId) {
        c_.forEachRow(QStringLiteral("SELECT dbl1, str10, Sng1, Sng2 FROM MovMagExt WHERE IDRec = ? AND Tipo = 'ACCONTO' "
                                     "ORDER BY Codice"),
                      {Value(sourceId)}, [&](const db::RowView& r) {
                          // Year and number are stored in decimal columns and are brought back to
                          // whole numbers here; finishDocument turns them into decimals again.
                          advances_.push_back(Advance{db::MoneyOf(r.value(0)), db::TextOf(r.value(1)),
                                                      wholeOf(db::DecimalOf(r.value(2))),
                                                      wholeOf(db::DecimalOf(r.value(3)))});
                          return true;
                      });
    }

    // Parts of a row: the quantity without code first when the recorded
    // non-conformities leave some over, then one part per code.
    std::vector<std::pair<Decimal8, QString>> partsOf(const DocLine& l) const {
        // With 10 to take and non-conformities of 3 for code A and 2 for code B, the parts are 5
        // without a code, 3 for A and 2 for B. If the codes cover the quantity exactly there is no
        // part without a code, and with none recorded the row stays whole.
        std::vector<std::pair<Decimal8, QString>> parts;
        const auto it = nonConformities_.find({l.esercizio, l.numero, l.numRiga});
        if (it == nonConformities_.end() || it->second.empty()) return {{l.toTake, QString()}};
        Decimal8 sum;
        for (const NonConformity& e : it->second) sum += e.qta;
        if (sum < l.toTake) parts.emplace_back(l.toTake - sum, QString());
        for (const NonConformity& e : it->second) parts.emplace_back(e.qta, e.codNC);
        return parts;
    }

    void transferRows(const DocSource& s, const db::Recordset& header, db::Recordset& rows, int first, int last,
                      bool hasRowsToTake) {
        // One time stamp serves all rows copied and source rows updated for this source.
        const QDateTime stamp = Now();
        const QString user = docs_.userName.left(20);
        if (hasRowsToTake) {
            // The template is filled from the source's header. An empty result adds no row;
            // otherwise the row takes its number before the copies, so it stands above the rows of
            // its source.
            const QString text = ElaboraStringaParametrica(s.newDocDes, header);
            if (!text.isEmpty()) {
                RowValues d(rowIndex_);
                d.set("Esercizio", Value(ctx_.esercizio()));
                d.set("Numero", Value(numero_));
                d.set("NumRiga", Value(++rowNumber_));
                d.set("TipoDoc", Value(tipo_));
                d.set("Descrizione", Value(text));
                d.set("Stato", Value(0));
                defaultsForEmptyRow(d);
                d.set("User", Value(user));
                d.set("Time", Value(stamp));
                d.set("Mode", Value(kAddMode));
                rows_.add(d.values());
            }
        }
        // What each row taken in part bills now, in the note's currency: the
        // most its deduction of what was billed before takes off.
        std::map<long long, Money> takenInPart;
        // Relies on the order of the lines: a deduction must follow the line of its row, whose
        // amount is put in takenInPart when it is copied. A row that bills 50.00 now lets its
        // deduction take off 50.00 at most.
        for (int j = first; j <= last; ++j) {
            const DocLine* line = &in_.lines[size_t(j)];
            if (!line->take) continue;
            if (!findRow(rows, line->numRiga)) continue;
            // Declared outside the inner block because line may point at it for the rest of this
            // pass.
            DocLine lowered;
            if (line->state == TakeAdvance) {
                if (const auto worth = takenInPart.find(line->numRiga); worth != takenInPart.end()) {
                    lowered = DeductionWithin(s, *line, worth->second);
                    line = &lowered;
                }
            }
            const DocLine& l = *line;
            CopiedRow copied;
            // A contribution row a credit note credits in part is copied at that
            // credit (none when it credits nothing of it), and taken as any row.
            const auto credit = l.state == TakeAdvance ? contributionCredits_.end() : contributionCredits_.find(l.numRiga);
            if (credit != contributionCredits_.end()) {
                // A zero credit leaves copied at its zero values: no row is written, yet the
                // taking of the source row is still recorded below.
                if (!credit->second.isZero()) copied = copyRow(s, CreditingContribution(s, l, credit->second), rows, stamp);
            } else if (l.articolo.isEmpty() || !l.toTake.isZero()) {
                // A line without an article is copied even at quantity zero, so descriptions reach
                // the new document. A line with an article and nothing to take is not copied.
                copied = copyRow(s, l, rows, stamp);
            }
            // Uses the taxable in the document's currency and not the converted one, as deductions
            // are limited in that currency.
            if (l.review && l.state == TakePartial) takenInPart[l.numRiga] = copied.own;
            // Kept with the new document, so that deleting it gives the source row back. A
            // deduction of what the row was billed before rides with the taking of its row
            // just recorded, which its processing stands by.
            const bool ridesWithItsRow = l.state == TakeAdvance && takenStates_.count(l.numRiga) != 0;
            // recordProcessing starts from the row as it was read, not as an earlier line left it.
            // Calling it again for the deduction would write the old quantity and state back over
            // the taking just recorded.
            documents::SourceTaking taking =
                ridesWithItsRow ? deductionTaking(l) : recordProcessing(l, rows, copied.converted, stamp);
            // A fee note's row was billed what this document's rows naming it bill: deleting it gives that back.
            if (s.feeNote) taking.amount = copied.converted;
            // Passes the quantity really copied, so a line that wrote no row moves no stock.
            if (const std::optional<documents::MovimentoMagazzino> stock = moveStock(s, l, rows, copied.quantity))
                taking.stock = *stock;
            // The header's ID and the running number tie each taking to the document, and takings_
            // goes on across the sources it is made from.
            documents::RecordSourceTaking(docs_, id_, ++takings_, taking);
        }
    }

    // Columns a fresh row needs that have defaults in the catalogue.
    void defaultsForEmptyRow(RowValues& d) {
        // Writes over what is there, so a column listed here has to be set after this call. The
        // descriptive row has no source record to copy, and without these values its numbers would
        // reach the insert unset.
        for (const char* zero : {"Quantita", "Costounitario", "sc1", "sc2", "sc3", "scExtra", "scVal", "scInc1",
                                 "scInc2", "PrzNetto", "Aliquota", "AliqRit", "pctProvv", "QtaImb", "Qta2", "Qtp", "Qte",
                                 "CostUnConSpese", "dbl1", "dbl2", "c_Prz"})
            d.set(zero, Value(Decimal8()));
        for (const char* zero : {"TotImp", "TotIVA", "TotRiga", "Spese", "Totale", "c_TotImp", "c_TotIva",
                                 "c_TotRiga", "c_TotRit", "ImpEvaso"})
            d.set(zero, Value(Money()));
        for (const char* zero : {"TipoZaru", "RifEsercizio", "RifNumero", "RifNumRiga", "ProgID", "Posizione", "OrdRiga"})
            d.set(zero, Value(0));
        d.set("flgIVAIncl", Value(false));
        d.set("Evasa", Value(false));
    }

    // What the copies of a source row wrote: the converted taxable and the quantity.
    struct CopiedRow {
        // Summed over all parts in company currency, the one in which ImpEvaso and the takings are
        // kept.
        Money converted;
        Money own;  // the taxable in the document's currency
        Decimal8 quantity;
    };

    // Copies the source row once per part.
    CopiedRow copyRow(const DocSource& s, const DocLine& l, const db::Recordset& src, const QDateTime& stamp) {
        // Each part starts from the full source row, then takes the corrected price, the identity
        // of the new document and the line's own values. Amounts are worked out again for reviewed
        // lines and for lines with an amount of their own; for others they stay as copied from the
        // source.
        CopiedRow copied;
        for (const auto& [qty, code] : partsOf(l)) {
            RowValues r(rowIndex_);
            // Values are fetched by position, worked out in readRows, which has therefore run
            // before.
            r.copyFrom(src, rowPositions_);
            correctedPrice(r, l.numRiga);
            r.set("Esercizio", Value(ctx_.esercizio()));
            r.set("Numero", Value(numero_));
            r.set("NumRiga", Value(++rowNumber_));
            r.set("OrdRiga", Value(0));  // the new document's rows stand in the order of their numbers
            r.set("TipoDoc", Value(tipo_));
            r.set("Causale", Value(s.newDocCau));
            r.set("Stato", Value(0));
            if (r.text("Articolo") != l.articolo) r.set("Articolo", Value(l.articolo));
            // An empty description or VAT code on the line means no change, and the value copied
            // from the source row stands.
            if (!l.descrizione.isEmpty()) r.set("Descrizione", Value(l.descrizione));
            if (!l.codIva.isEmpty()) {
                r.set("CodIVA", Value(l.codIva));
                r.set("Aliquota", Value(vatRate(l.codIva)));
            }
            if (l.billsOwnAmount() || l.review) {
                // The count of packages belongs to the full quantity of the source row, so it is
                // zeroed when a different quantity is taken.
                if (l.toTake != r.decimal("Quantita")) r.set("QtaImb", Value(Decimal8()));
                r.set("Quantita", Value(qty));
                // The second quantity is shared out in proportion: a part of 4 out of 10 to take,
                // with a second quantity of 5, gets 2. Nothing to take gives zero and avoids
                // dividing by it.
                r.set("Qta2", Value(l.toTake.isZero() ? Decimal8()
                                                      : divide<8>(multiply<8>(qty, l.qta2, Rounding::HalfUp), l.toTake,
                                                                  Rounding::HalfUp)));
                r.set("CodNC", code.isEmpty() ? Value::null() : Value(code));
                documents::PricedAmounts amounts;
                // A reviewed line without a state counts as taken in full, so its amounts come
                // from quantity and price.
                const int state = l.state.value_or(TakeFinal);
                if (state == TakeFinal || state == TakePartial) {
                    // The net price is worked out again from price and discounts, as
                    // correctedPrice may have replaced them since the copy.
                    const Decimal8 net = documents::NetPrice(r.decimal("Costounitario"),
                                                             {r.decimal("sc1"), r.decimal("sc2"), r.decimal("sc3"),
                                                              r.decimal("scExtra")},
                                                             r.decimal("scVal"));
                    r.set("PrzNetto", Value(net));
                    amounts = documents::AmountsOfPrice(qty, net, r.decimal("scInc1"), r.decimal("scInc2"), r.decimal("Aliquota"),
                                             decimals_now_, vatInclusive_);
                } else {
                    // The line's own price and discounts, which give its taxable: a share
                    // collected carries none of the source row's further discounts.
                    r.set("Costounitario", Value(l.costounitario));
                    r.set("sc1", Value(l.sc1));
                    r.set("sc2", Value(l.sc2));
                    r.set("sc3", Value(l.sc3));
                    r.set("scExtra", Value(l.scExtra));
                    r.set("scVal", Value(l.scVal));
                    r.set("scInc1", Value(l.scInc1));
                    r.set("scInc2", Value(l.scInc2));
                    r.set("PrzNetto", Value(l.przNetto));
                    if (l.gross && vatInclusive_) {
                        // Prices with VAT: the line's taxable as given (a row's own has four
                        // places) and its total, from which the document takes its taxable back.
                        amounts = {l.totImp, *l.gross - l.totImp, *l.gross};
                    } else {
                        // The taxable is rounded first and the VAT is taken on the rounded figure,
                        // so the total is the exact sum of the two: 100.00 at 22% gives 22.00 and
                        // 122.00.
                        amounts.totImp = RoundValue(l.totImp, decimals_now_, 0);
                        amounts.totIva = documents::PercentOf(amounts.totImp, r.decimal("Aliquota"), decimals_now_,
                                                              documents::AmountRounding::HalfUp);
                        amounts.totRiga = amounts.totImp + amounts.totIva;
                    }
                }
                // Comes after both ways of working out the amounts and before they are written, so
                // the converted amounts and the withholding fall to zero as well.
                if (r.text("CodIVA").compare(kVatWithoutAmount, Qt::CaseInsensitive) == 0) amounts = documents::PricedAmounts{};
                const auto& [totImp, totIva, totRiga] = amounts;
                r.set("TotImp", Value(totImp));
                r.set("TotIVA", Value(totIva));
                r.set("TotRiga", Value(totRiga));
                // Converted at the rate of the new document, which came from its first source, so
                // all its rows share one rate.
                r.set("c_Prz", Value(documents::ConvertedPrice(r.decimal("Costounitario"), cambio_)));
                r.set("c_TotImp", Value(documents::Converted(totImp, cambio_)));
                r.set("c_TotIva", Value(documents::Converted(totIva, cambio_)));
                r.set("c_TotRiga", Value(documents::Converted(totRiga, cambio_)));
                // Reads c_TotImp back from the row, so it has to follow the line that sets it.
                r.set("c_TotRit", Value(withholdingCodes_.rowWithholding(r.text("CodRit"), r.money("c_TotImp"),
                                                                         r.decimal("AliqRit"))));
            }
            // Covers rows copied without new amounts as well: a source row that stores no net
            // price gets one from its price and discounts.
            if (r.decimal("PrzNetto").isZero())
                r.set("PrzNetto", Value(documents::NetPrice(r.decimal("Costounitario"),
                                                            {r.decimal("sc1"), r.decimal("sc2"), r.decimal("sc3"),
                                                             r.decimal("scExtra")},
                                                            r.decimal("scVal"))));
            // Replaces any reference the source row itself carried, so that the new row names the
            // row it was made from and what it bills can be traced to that row.
            r.set("RifEsercizio", Value(l.esercizio));
            r.set("RifNumero", Value(l.numero));
            r.set("RifNumRiga", Value(l.numRiga));
            // How far the source row has been processed is its own matter; the new row starts with
            // none of it.
            for (const char* cleared : {"Qte", "Qtp", "ImpEvaso", "DataEvasione"}) r.set(cleared, Value::null());
            r.set("Evasa", Value(false));
            r.set("User", Value(docs_.userName.left(20)));
            r.set("Time", Value(stamp));
            r.set("Mode", Value(kAddMode));
            rows_.add(r.values());
            // Read back from the finished row, after the zeroing for the VAT code, so the totals
            // match what was written.
            copied.converted += r.money("c_TotImp");
            copied.own += r.money("TotImp");
            copied.quantity += r.decimal("Quantita");
        }
        return copied;
    }

    // An unknown code gives a rate of zero, and that answer is cached as well.
    Decimal8 vatRate(const QString& code) {
        auto it = vatRates_.find(code.toUpper());
        if (it != vatRates_.end()) return it->second;
        const db::Recordset r =
            c_.query(QStringLiteral("SELECT Aliquota FROM TabIVA WHERE Codice_IVA = ?"), {Value(code)});
        const Decimal8 rate = r.isEmpty() ? Decimal8() : r.decimal(QStringLiteral("Aliquota"));
        vatRates_.emplace(code.toUpper(), rate);
        return rate;
    }

    // Answers what the row's processed quantities and amount grew by.
    documents::SourceTaking recordProcessing(const DocLine& l, const db::Recordset& src, Money writtenConverted,
                                             const QDateTime& stamp) {
        // All new values build on the row as it was read before this run touched it. The growth
        // answered at the end is the difference from that same reading.
        Decimal8 qte = src.decimal(QStringLiteral("Qte"));
        Decimal8 qtp = src.decimal(QStringLiteral("Qtp"));
        Money impEvaso = src.money(QStringLiteral("ImpEvaso"));
        int stato = int(src.integer(QStringLiteral("Stato")));
        bool evasa = src.boolean(QStringLiteral("Evasa"));
        Value dataEvasione = src.value(QStringLiteral("DataEvasione"));
        if (l.review) {
            qte += l.toTake;
            dataEvasione = Value(Today());
            // The pending quantity goes down by what is taken but not below zero: 3 pending with 5
            // taken leaves 0.
            if (qtp > Decimal8()) {
                qtp = qtp - l.toTake;
                if (qtp.isNegative()) qtp = Decimal8();
            }
            switch (l.state.value_or(TakeNone)) {
            case TakeFinal:
                evasa = true;
                stato = kRowProcessed;
                break;
            case TakeAmountBalance:
                evasa = true;
                // The balance closes the row at its whole converted taxable, whatever this line
                // bills. With 300.00 on the row and 200.00 billed before, the amount becomes
                // 300.00 and the growth 100.00.
                impEvaso = src.money(QStringLiteral("c_TotImp"));
                stato = kRowProcessed;
                break;
            case TakePartial:
                stato = kRowPartlyProcessed;
                break;
            case TakeAmountPartial:
                stato = kRowPartlyProcessed;
                // Undoes the addition made above: a row billed by amount keeps no processed
                // quantity, and its progress is held in ImpEvaso instead.
                qte = Decimal8();
                impEvaso += writtenConverted;
                break;
            // Any other state, such as an advance or a row not taken, keeps the state the row had.
            default:
                break;
            }
        } else {
            // Without review the row is closed but its quantities, amount and date stay as they
            // were, so the growth answered is zero.
            stato = kRowProcessed;
        }
        // The recordset still holds the old state, so updateSource looks here for the rows already
        // handled.
        takenStates_[l.numRiga] = stato;
        c_.executeDeferred(QStringLiteral("UPDATE MovimentiMagazzino SET Qte = ?, Qtp = ?, DataEvasione = ?, "
                                          "Evasa = ?, ImpEvaso = ?, Stato = ?, %1 = ?, Time = ?, Mode = ? "
                                          "WHERE Esercizio = ? AND Numero = ? AND NumRiga = ?")
                               .arg(c_.dialect().identifier(QStringLiteral("User"))),
                           {Value(qte), Value(qtp), dataEvasione, Value(evasa), Value(impEvaso), Value(stato),
                            Value(docs_.userName.left(20)), Value(stamp), Value(kEditMode), Value(l.esercizio),
                            Value(l.numero), Value(l.numRiga)});
        documents::SourceTaking taking;
        taking.esercizio = l.esercizio;
        taking.numero = l.numero;
        taking.numRiga = l.numRiga;
        // Differences and not final values. Qte from 4 to 7 gives 3, and a pending quantity from 5
        // to 2 gives -3.
        taking.quantity = qte - src.decimal(QStringLiteral("Qte"));
        taking.pending = qtp - src.decimal(QStringLiteral("Qtp"));
        taking.amount = impEvaso - src.money(QStringLiteral("ImpEvaso"));
        taking.processedBefore = src.dateTime(QStringLiteral("DataEvasione"));
        taking.processedOn = db::DateTimeOf(dataEvasione);
        return taking;
    }

    // Names the row and leaves quantities and dates at their defaults, because the line of the row
    // itself has recorded those. For a fee note transferRows adds the amount.
    documents::SourceTaking deductionTaking(const DocLine& l) const {
        documents::SourceTaking taking;
        taking.esercizio = l.esercizio;
        taking.numero = l.numero;
        taking.numRiga = l.numRiga;
        return taking;
    }

    // Moves with the procedure's causal the quantity copied into the new document; answers the movement made.
    std::optional<documents::MovimentoMagazzino> moveStock(const DocSource& s, const DocLine& l, const db::Recordset& src,
                                                           Decimal8 copied) {
        // Rows without an article, procedures without a stock causal and lines that copied nothing
        // make no movement, and their taking then records none.
        if (l.articolo.isEmpty() || s.movMagCau.isEmpty() || copied.isZero()) return std::nullopt;
        documents::MovimentoMagazzino m;
        m.Deposito = src.text(QStringLiteral("Deposito"));
        m.Articolo = l.articolo;
        m.Causale = s.movMagCau;
        m.UM = src.text(QStringLiteral("UM"));
        m.Quantita = copied;
        // The unit cost comes from the source row's converted taxable and full quantity, rounded
        // to 6 places: 100.00 over 3 gives 33.333333, and 2 units moved are worth 66.6667. A
        // source quantity of zero skips the division.
        const Decimal8 quantity = src.decimal(QStringLiteral("Quantita"));
        if (!quantity.isZero()) {
            const Decimal8 total = src.money(QStringLiteral("c_TotImp")).to<8>(Rounding::HalfUp);
            m.c_Prz = RoundValue(divide<8>(total, quantity, Rounding::HalfUp), 6, 0);
        }
        m.c_TotImp = multiply<4>(m.Quantita, m.c_Prz, Rounding::HalfUp);
        m.DataDoc = QDateTime(Today(), QTime(0, 0));
        // A closed year stops the whole run, so no document is left with its stock only partly
        // moved.
        if (documents::AggiornamentoSaldiMagazzino(docs_, m) == documents::StockClosed)
            throw RunStopped{QStringLiteral("Impossibile aggiornare! Esercizio chiuso!")};
        return m;
    }

    // The source's state: processed when none of its rows with a quantity or
    // an amount is left below processed (its rows as read, with the states
    // this run gave the rows it took). When rows were taken, the source also
    // names the document made from it (the latest, when several runs took its
    // rows), so that deleting the source is refused while that document exists.
    void updateSource(const DocSource& s, db::Recordset& rows, bool taken) {
        // One open row is enough to keep the source at 7. Rows at 10 and 99 beside a description
        // at 0 without quantity or amount make it 10, as such a description is not counted.
        bool open = false;
        for (int i = 0; i < rows.recordCount() && !open; ++i) {
            rows.moveTo(i);
            const auto given = takenStates_.find(rows.integer(QStringLiteral("NumRiga")));
            const long long state = given != takenStates_.end() ? given->second : rows.integer(QStringLiteral("Stato"));
            open = state < kRowProcessed && (!rows.decimal(QStringLiteral("Quantita")).isZero() ||
                                             !rows.money(QStringLiteral("TotImp")).isZero());
        }
        std::vector<Value> values{Value(open ? kRowPartlyProcessed : kRowProcessed), Value(docs_.userName.left(20)),
                                  Value(Now()), Value(kEditMode)};
        // The values follow the order of the placeholders: the links come after Mode and before
        // the keys, as in the text put together below.
        if (taken) values.insert(values.end(), {Value(tipo_), Value(ctx_.esercizio()), Value(numero_)});
        values.insert(values.end(), {Value(s.esercizio), Value(s.numero)});
        c_.executeDeferred(QStringLiteral("UPDATE MovMagTestata SET Stato = ?, %1 = ?, Time = ?, Mode = ?%2 "
                                          "WHERE Esercizio = ? AND Numero = ?")
                               .arg(c_.dialect().identifier(QStringLiteral("User")),
                                    taken ? QStringLiteral(", Link_TipoDoc = ?, Link_Esercizio = ?, Link_Numero = ?")
                                          : QString()),
                           values);
    }

    // The order counts: rows are stored before totals are worked out, totals are checked before
    // stock moves, and the question to the notes comes before due dates are made. numero_ stays
    // set until the end because nearly every step names the document by it.
    void finishDocument() {
        // Makes the call harmless when a group closes without having opened a document, as when
        // none of its sources had rows to take.
        if (numero_ == 0) return;
        rows_.flush();  // the document's rows, kept as they were made, go in before anything reads them
        // What each row of the fee notes billed has been billed now counts this document.
        for (const auto& [esercizio, numero] : billedNotes_) documents::RecordBilledOfRows(c_, esercizio, numero);
        // Kept aside because the set is emptied on the next line for the document to come, while
        // the check on the total further down still needs the answer.
        const bool billsNotes = !billedNotes_.empty();
        billedNotes_.clear();
        const int esercizio = ctx_.esercizio();
        // A credit note gives back what it credits of the fee notes its invoices bill.
        bool creditsNotes = false;
        if (type_.isCreditNote()) {
            // Asked before the notes are updated; the answer serves the check on a negative credit
            // below.
            creditsNotes = !documents::FeeNotesCreditedBy(c_, esercizio, numero_).empty();
            documents::FollowNotesCreditedBy(docs_, esercizio, numero_, false);
        }
        const QString what = documentLabel(tipo_, numDoc_, serie_, in_.generationDate);
        // What a fee note's invoices billed is given back only by a credit
        // note, and a credit note gives back no less than nothing (a discount
        // is credited with the row it reduces).
        const Money asks = rebuildTotals(esercizio, numero_, what);
        // Rows of 100.00 with deductions of 150.00 would ask -50.00 and stop the run. Exactly zero
        // passes, and so does a document that bills no fee notes.
        if (billsNotes && !type_.isCreditNote() && asks < Money())
            throw RunStopped{QStringLiteral("Il documento %1 fatturerebbe righe di una nota chiedendo %2, meno di "
                                            "niente: quanto le fatture della nota hanno fatturato si restituisce solo "
                                            "con una nota di credito. Rivedere le righe da evadere (uno sconto con la "
                                            "riga che riduce).\nL'intera procedura verrà annullata")
                                 .arg(what, asks.toItalian(2))};
        if (creditsNotes && asks < Money())
            throw RunStopped{QStringLiteral("La nota di credito %1 restituirebbe %2 di righe di una nota, meno di "
                                            "niente: uno sconto si accredita con la riga che riduce. Rivedere le "
                                            "righe da evadere.\nL'intera procedura verrà annullata")
                                 .arg(what, asks.toItalian(2))};
        progress(5, QStringLiteral("Attendere: aggiornamento magazzino in corso..."), -1);
        // Just a closed year stops the run here. Any other failure leaves the document in place
        // and is told to the user as a notice.
        const int stock = documents::DocAggiornaMagazzino(docs_, esercizio, numero_, 1, false);
        if (stock == documents::StockClosed) throw RunStopped{QStringLiteral("Impossibile aggiornare! Esercizio chiuso!")};
        if (stock != 0) notice(what, QStringLiteral("magazzino non aggiornato: articolo inesistente"));
        int k = 0;
        // Advances of all the sources are numbered again from 1, because the codes of different
        // sources can coincide under one document.
        for (const Advance& a : advances_)
            c_.executeDeferred(QStringLiteral("INSERT INTO MovMagExt (IDRec, Tipo, Codice, dbl1, str10, Sng1, Sng2, "
                                              "%1, Time) VALUES (?, 'ACCONTO', ?, ?, ?, ?, ?, ?, ?)")
                                   .arg(c_.dialect().identifier(QStringLiteral("User"))),
                               {Value(id_), Value(QString::number(++k)), Value(a.amount), Value(a.tipo),
                                Value(Decimal8::fromInt(a.esercizio)), Value(Decimal8::fromInt(a.numero)),
                                Value(docs_.userName.left(20)), Value(Now())});
        // Asked before due dates are made, as a true answer means the notes' instalments ask for
        // this money and instalments of the document's own would ask for it twice.
        const bool notesAsk = leaveTheMoneyToTheNotes(esercizio);
        if (type_.FlgScadenze && with_.createDueDates && !notesAsk) {
            const QString text = with_.createDueDates(ctx_, esercizio, numero_);
            if (!text.isEmpty()) notice(what, text);
        }
        // Extensions see the document with rows and totals in place but before the commit, so a
        // refusal still drops the whole run. Zero and NoExtensionAnswered both let it pass.
        const int answer = host::Host().RaiseHook(QVariantList{QStringLiteral("DocMngSave"), esercizio, numero_});
        if (answer != 0 && answer != host::NoExtensionAnswered)
            throw RunStopped{QStringLiteral("Il documento %1 è stato rifiutato da un componente aggiuntivo.\n"
                                            "L'intera procedura verrà annullata")
                                 .arg(what)};
        // Still needs number and party of the document, so it precedes the reset of numero_ below,
        // which marks that none is open.
        addDateOrderRow();
        numero_ = 0;
    }

    // A document billing fee notes whose instalments ask their money asks
    // none of it again: it makes no due dates of its own and keeps its
    // terms, which it states with the notes' instalments still open; once
    // its money is all in, it takes the terms of a paid document. Answers
    // whether the notes ask its money.
    bool leaveTheMoneyToTheNotes(int esercizio) {
        if (!NotesAskTheirMoney(notesWithDueDates_)) return false;
        const auto owed = documents::InstalmentsOwedThroughNotes(docs_, esercizio, numero_);
        // Just an empty list, meaning that nothing is owed any more, goes on to the paid terms. No
        // answer at all, or instalments still open, leaves the terms as they are; in each case the
        // document makes no due dates.
        if (!owed || !owed->empty()) return true;
        // Read once a run, an empty result included, in which case the document keeps its terms.
        if (!paidTerms_) paidTerms_ = PaidDocumentTerms(c_);
        if (!paidTerms_->isEmpty()) GivePaidTerms(c_, esercizio, numero_, *paidTerms_);
        return true;
    }

    // Names the party of the open document, so it is meant for use between openDocument and the
    // end of finishDocument.
    void notice(const QString& what, const QString& text) {
        outcome_.notices << QStringLiteral("%1 - %2: %3").arg(what, partyLabel(partyType_, partyCode_, partyName_), text);
    }

    const ServicesContext& ctx_;
    const documents::DocumentContext& docs_;
    db::Connection& c_;
    const DocumentsRunInput& in_;
    const DocumentsRunCollaborators& with_;
    DocumentsRunOutcome& outcome_;
    // Members are initialised in the order of declaration: the column lists must stand before the
    // indexes and the inserters built from them.
    QStringList headerColumns_, rowColumns_;
    ColumnIndex headerIndex_, rowIndex_;
    std::map<std::pair<int, long long>, std::pair<int, int>> lineRanges_;  // first and last line of each source
    std::map<long long, int> rowAt_;  // source rows by NumRiga: position in the recordset read
    std::map<long long, int> takenStates_;  // the source's rows taken so far, by NumRiga: the state given
    std::set<std::pair<int, long long>> billedNotes_;  // the fee notes the current document bills
    std::vector<int> rowPositions_;   // the written columns in a "SELECT *" of the rows
    db::TableInserter headers_, rows_;
    std::map<std::pair<int, long long>, std::vector<SourceRowCorrection>> corrections_;
    std::map<long long, SourceRowCorrection::Price> pricesForTheNewDocument_;  // the source's, by NumRiga
    std::map<QString, documents::TipoDocInfo> documentTypes_;  // by type code
    std::map<RowKey, std::vector<NonConformity>> nonConformities_;
    std::map<std::pair<QString, QString>, long long> lastNumbers_;  // by numbering type and series
    std::map<QString, QStringList> numberingTypes_;                  // the types of each numbering met
    std::map<QString, int> decimals_;
    std::map<QString, Decimal8> vatRates_;
    documents::WithholdingCodes withholdingCodes_{c_};

    // The open new document (numero_ 0: none).
    long long numero_ = 0, id_ = 0, numDoc_ = 0, rowNumber_ = 0;
    int takings_ = 0;  // the source rows the open document took
    QString tipo_, serie_, partyType_, partyCode_, partyName_;
    documents::TipoDocInfo type_;
    // Set by openDocument from the new document's currency; copyRow rounds with it.
    // currencyDecimals, by contrast, answers for any currency and is used for the source's
    // amounts.
    int decimals_now_ = documents::DefaultCurrencyDecimals;
    bool vatInclusive_ = false;  // the new document's prices include VAT
    std::map<QString, std::pair<int, Decimal8>> articleContributions_;  // by article: kind and contribution percentage
    std::map<long long, Money> contributionCredits_;  // the source's contribution rows a credit note credits in part
    Decimal8 cambio_ = Decimal8::fromInt(1);
    std::vector<Advance> advances_;
    std::vector<bool> notesWithDueDates_;  // whether each fee note the open document bills has due dates
    std::optional<documents::DateOrderBreak> dateOrderBreak_;  // the open document's date out of order
    std::optional<QString> paidTerms_;   // read when a document first needs them
    int taken_ = 0;
};

// The buffer begins with one blank row, so the results start at index 1.
RunResultBuffer emptyBuffer() { return RunResultBuffer(1, std::vector<Value>(DocumentsRunResultColumns)); }

}  // namespace

DocumentsRunCollaborators StandardDocumentsRunCollaborators() {
    DocumentsRunCollaborators with;
    // The collections engine, through the program host; without it the documents keep no due dates.
    with.createDueDates = [](const ServicesContext& ctx, int esercizio, long long numero) {
        // A host that gives no answer yields an empty text, which callers take as nothing to
        // report. The progress function stays unset, so the message window is used.
        return host::Host().DueDatesForSavedDocument(ctx.documents, esercizio, numero).value_or(QString());
    };
    return with;
}

// Keeps failures of the run inside the outcome: the three handlers turn a stop, an application
// error and any other standard exception into a result code with its message. Either all documents
// of the run are committed or none is.
DocumentsRunOutcome GenerateDocuments(const ServicesContext& context, const DocumentsRunInput& input,
                                      const DocumentsRunCollaborators& collaborators) {
    const RunningOperation running(kTitle);
    DocumentsRunOutcome outcome;
    outcome.buffer = emptyBuffer();
    db::Connection& c = context.connection();
    // Declared outside the try block so that the progress display can be closed after a failure
    // too. It stays empty if the constructor throws, for example without a catalogue.
    std::optional<Generator> engine;
    try {
        db::Transaction t = c.transaction();
        engine.emplace(context, input, collaborators, outcome);
        engine->progress(4, kProgressText, 0);
        engine->run();
        // Comes after run has closed the last document. It is reached even when no source was
        // taken, so corrections written to the sources are kept in that case.
        t.commit();
        outcome.result = engine->taken() > 0 ? DocumentsRunDone : DocumentsRunNothing;
    } catch (const RunStopped& stop) {
        outcome.result = DocumentsRunStopped;
        outcome.stopMessage = stop.message;
        outcome.stopIcon = stop.icon;
    } catch (const AppError& e) {
        // A positive error number becomes the result itself; any other is reported as a stopped
        // run, so the code cannot be zero.
        outcome.result = e.number() > 0 ? int(e.number()) : DocumentsRunStopped;
        outcome.error = e.info();
    } catch (const std::exception& e) {
        outcome.result = DocumentsRunStopped;
        outcome.error = ErrorInfo{3000, QString::fromStdString(e.what())};
    }
    // The buffer and the notices speak of documents that were not kept, so they are dropped. The
    // names of the sources left out survive when nothing was made, as they explain why, but not
    // after a stop or an error.
    if (outcome.result != DocumentsRunDone) {
        outcome.buffer = emptyBuffer();
        outcome.notices.clear();
        if (outcome.result != DocumentsRunNothing) outcome.leftOut.clear();
    }
    // Mode 0 ends the display opened with mode 4, on success and on failure alike.
    if (engine) engine->progress(0, QString(), 0);
    return outcome;
}

int GenerazioneAutomaticaDocumenti(const ServicesContext& context, const DocumentsRunInput& input,
                                   RunResultBuffer& buffer, const DocumentsRunCollaborators& collaborators) {
    // Adapts GenerateDocuments to the shared reporting: the run is passed as a function that also
    // fills the text on the sources left out. That text stays empty when the list is, which is the
    // case after any stop or error.
    return RunWithReport(kTitle, buffer, [&](QString& leftOut) -> RunOutcome {
        DocumentsRunOutcome outcome = GenerateDocuments(context, input, collaborators);
        if (!outcome.leftOut.isEmpty())
            leftOut = QStringLiteral("Documenti non elaborati perché modificati nel frattempo da un'altra postazione:\n") +
                      outcome.leftOut.join(QLatin1Char('\n'));
        return outcome;
    });
}

}  // namespace velmarp::services
