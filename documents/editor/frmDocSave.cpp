// The editor's save and delete: the window checks and asks, the display-free
// save and delete of DocumentSave / DocumentDelete do the work, then the
// window shows what they answered.
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"

#include <QApplication>
#include <QCheckBox>
#include <utility>

#include "ProgramHost.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "editor/DocFields.h"
#include "editor/DocumentDelete.h"
#include "editor/ExportedDocumentChange.h"
#include "editor/EditorCellRules.h"
#include "errors/ErrorReporter.h"
#include "fileview/FileView.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FormBinders.h"
#include "forms/FormControls.h"
#include "forms/ValidationCodes.h"
#include "grid/FlexGrid.h"
#include "text/TypedEntry.h"
#include "text/ValueFormat.h"

namespace velmarp::documents {

using namespace doc_detail;
using host::Host;

namespace {

// Both SaveData and Delete call this after the wait cursor is gone, so the boxes come up under the
// normal pointer.
void showMessages(const std::vector<SaveMessage>& messages) {
    for (const SaveMessage& m : messages) ShowMessage(m.text, m.title, m.icon);
}

}  // namespace

// --- the document held ---

void frmDoc::holdNewDocument() {
    // Starting from a fresh HeldDocument drops whatever was held before, its internal number and
    // date included; the key parts are then taken from the window.
    held_ = HeldDocument{};
    held_.year = int(ShownWhole(text(QStringLiteral("txtAnno"))));
    held_.esercizio = fiscalYear();
    held_.serie = text(QStringLiteral("txt(5)"));
    // The number is held as an optional: an entry that does not read as a whole number is kept as
    // "no value", not as 0.
    held_.numDoc = ReadWholeEntry(text(QStringLiteral("txt(4)")));
}

// Compares year, series and number with the ones held. The series is compared without regard to
// case, so "a" and "A" are the same key. A year that does not read as a number counts as changed.
bool frmDoc::keyShownIsHeld() {
    return ReadWholeEntry(text(QStringLiteral("txtAnno"))) == held_.year &&
           text(QStringLiteral("txt(5)")).compare(held_.serie, Qt::CaseInsensitive) == 0 &&
           ReadWholeEntry(text(QStringLiteral("txt(4)"))) == held_.numDoc;
}

// Gives true only when the key shown was the held one to begin with. Otherwise it validates what
// was typed, in the order year, series, number, and gives false even if all of it passes: the
// save, delete or export that called it stops, and the user has to ask again with the outcome on
// screen.
bool frmDoc::finishTypedKey() {
    if (keyShownIsHeld()) return true;
    // The field rules must run in editing mode here; DataOK switches to checking mode only after
    // this call has given true.
    fillMode_ = forms::FillEditing;
    if (ReadWholeEntry(text(QStringLiteral("txtAnno"))) != held_.year &&
        !Validate(forms::ValidateField, control(QStringLiteral("txtAnno"))))
        return false;
    if (text(QStringLiteral("txt(5)")).compare(held_.serie, Qt::CaseInsensitive) != 0 &&
        !Validate(forms::ValidateField, control(QStringLiteral("txt(5)"))))
        return false;
    // The number is validated even when it did not change itself: number 15 under another year or
    // series is another key. The result is not needed, as the answer is false either way.
    Validate(forms::ValidateField, control(QStringLiteral("txt(4)")));
    return false;
}

// Reads the grid into texts and, in step with them, the service link of each row. Empty rows at
// the end are cut, those in between stay, so index i is always grid row i + FixedRows(). With one
// fixed row and only grid rows 1, 2 and 4 filled, four rows come back and index 2 is an empty one.
std::vector<std::vector<QString>> frmDoc::gridTexts(std::vector<long long>& services) const {
    std::vector<std::vector<QString>> rows;
    services.clear();
    size_t last = 0;
    for (int r = grid_->FixedRows(); r < grid_->Rows(); ++r) {
        std::vector<QString> cells(columns_.size());
        bool any = false;
        for (size_t c = 0; c < columns_.size(); ++c) {
            cells[c] = grid_->TextMatrix(r, int(c));
            any = any || !cells[c].trimmed().isEmpty();
        }
        rows.push_back(std::move(cells));
        services.push_back(serviceLink(r));
        // This is a count, taken after the push, so it can go straight to resize; a grid with no
        // text at all gives 0 and two empty lists.
        if (any) last = rows.size();
    }
    rows.resize(last);
    services.resize(last);
    return rows;
}

// Gathers from the window, the grid and the engine what SaveDocument needs. It asks and checks
// nothing itself, so it relies on DataOK having accepted the entries.
DocumentDraft frmDoc::draft() {
    DocumentDraft d;
    d.type = type_;
    d.columns = columns_;
    // A stored document is saved as the one loaded, whatever its number panel shows.
    d.esercizio = held_.stored ? held_.esercizio : fiscalYear();
    d.numero = held_.stored ? held_.numero : ShownWhole(text(QStringLiteral("txt(1)")));
    d.numDoc = ShownWhole(text(QStringLiteral("txt(4)")));
    d.serieDoc = text(QStringLiteral("txt(5)"));
    // The date is stored at midnight. An entry that does not read as a date leaves dataDoc as the
    // draft was made.
    if (const auto date = ReadDateEntry(text(QStringLiteral("txt(3)")), Today())) d.dataDoc = QDateTime(*date, QTime(0, 0));
    d.causale = text(QStringLiteral("txt(6)"));
    d.deposito = text(QStringLiteral("txt(7)"));
    d.codVal = text(QStringLiteral("txt(10)"));
    d.cambio = shownNumber(text(QStringLiteral("txt(28)")));
    d.tipoControparte = text(QStringLiteral("pnl(6)"));
    d.contropartita = text(QStringLiteral("txt(8)"));
    d.newDocument = newDocument_;
    d.amountsFrozen = amountsFrozen_;
    for (const Attachment& a : attachments_->Buffer()) d.attachments.push_back({a.title, a.fileName});
    std::vector<long long> services;
    const std::vector<std::vector<QString>> texts = gridTexts(services);
    // The three lists passed here run by the same index, one entry per grid row up to the last
    // filled one. The engine is handed over with them, so the totals are asked of it only
    // afterwards.
    d.rows = ReadDraftRows(columns_, texts, services, *engine_, loadedOf(texts.size()));
    d.totals = engine_->Recalc();
    const QString user = Host().Session().UserName;
    // Runs when the save calls it with the header record, not now. It holds a pointer to this
    // window, so the draft must not outlive it; the user name is a copy taken at this moment.
    d.writeBoundColumns = [this, user](db::Recordset& header) {
        return forms::SaveFormData(this, header, DocHeaderSource, true, user);
    };
    return d;
}

// Stops at the first check that fails: typed key, form fields, cells that are not numbers, unknown
// codes, contribution amount, missing VAT code, and last the DocVerify hook. It does more than
// look: a recalculated contribution the user accepts is written to the engine and the grid here.
bool frmDoc::DataOK() {
    // A stored number the user has just chosen not to load over the new
    // document (leaving it for this very button) stops here, without a second
    // word; a stored document just loaded over it is shown, not saved.
    const std::optional<long long> declined = std::exchange(declinedNumber_, std::nullopt);
    // The exchange above empties declinedNumber_ at every call, so the refusal works once and a
    // second press goes on. Testing declined first matters: two empty optionals compare equal, and
    // an unreadable number would otherwise match "nothing declined".
    if (newDocument_ && declined && ReadWholeEntry(text(QStringLiteral("txt(4)"))) == declined) {
        control(QStringLiteral("txt(4)"))->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // An edit made after the load sets modified_, and then the save does go on.
    if (loadedOverTyped_.take() && !newDocument_ && !modified_) return false;
    if (!finishTypedKey()) return false;
    // Text still in the cell editor must reach the grid before gridTexts reads it.
    if (grid_->inEditMode()) grid_->Update();
    chkExpand_->setChecked(false);
    fillMode_ = forms::FillChecking;
    // Puts the mode back on every way out of the checks, including the many early returns. It goes
    // to editing mode, not to whatever was set before.
    struct Restore {
        int& mode;
        ~Restore() { mode = forms::FillEditing; }
    } restore{fillMode_};
    if (!forms::ValidateForm(this)) return false;

    std::vector<long long> services;
    const std::vector<std::vector<QString>> texts = gridTexts(services);
    std::vector<int> gridRow;  // the grid row of each non-empty row
    for (size_t i = 0; i < texts.size(); ++i) {
        bool any = false;
        for (const QString& t : texts[i]) any = any || !t.trimmed().isEmpty();
        if (any) gridRow.push_back(int(i) + grid_->FixedRows());
    }
    std::vector<DraftRow> rows = ReadDraftRows(columns_, texts, services, *engine_, loadedOf(texts.size()));
    const auto [badRow, badCol] = FirstBadCell(columns_, rows);
    // FirstBadCell counts the non-empty rows from 1, and 0 means none was bad. With one fixed row
    // and grid rows 1 and 3 filled, gridRow is {1, 3}, so bad row 2 moves the cursor to
    // gridRow[1], which is grid row 3.
    if (badRow > 0) {
        grid_->MoveTo(gridRow[size_t(badRow - 1)], badCol);
        return forms::ShowFieldError(forms::FieldNotNumeric, QString(), grid_, forms::ValidateWhole);
    }
    // A code the archive does not hold would stop the stock update halfway: refused at its cell.
    std::vector<std::vector<QString>> filled;
    // Leaves out the empty rows in between, so that the row number FirstUnknownCode gives back can
    // be looked up in gridRow in the same way.
    for (int r : gridRow) filled.push_back(texts[size_t(r - grid_->FixedRows())]);
    const auto [unknownRow, unknownCol] = FirstUnknownCode(context().connection, columns_, filled);
    if (unknownRow > 0) {
        grid_->MoveTo(gridRow[size_t(unknownRow - 1)], unknownCol);
        return forms::ShowFieldError(forms::FieldNotInArchive, QString(), grid_, forms::ValidateWhole);
    }
    const int priceCol = grid_->ColByName(QStringLiteral("prezzo"));
    // rows, engine_->rows() and gridRow run in step: the same i names the same document row in all
    // three.
    for (size_t i = 0; i < rows.size(); ++i) {
        const EditorRow& row = engine_->rows()[i];
        // Locked amounts are not worked out again (as F5 does not): the contribution stays as stored.
        if (row.tipoZaru == RowKindContribution && !row.deduction && !amountsFrozen_) {
            // Each contribution is worked on the fees as billed of its own note,
            // deductions of what was billed before included; the row bills it gross
            // of its own deductions below.
            const Decimal8 computed = engine_->ContributionPrice(i, engine_->ContributionGrossOfDeductions(i));
            if (computed != row.prezzo && !contributionAsMade(gridRow[i], i)) {
                const PromptAnswer a = ShowMessage(
                    QStringLiteral("Attenzione: l'importo ricalcolato per il contributo previdenziale è di %1 %2\n"
                                   "Si desidera aggiornare tale importo prima del salvataggio?")
                        .arg(text(QStringLiteral("txt(10)")), FormatAsText(Value(computed), currency_.format)),
                    QString(), PromptIcon::Question, PromptButtons::YesNoCancel);
                // Cancel gives up the save, No keeps the price as typed, Yes takes the computed
                // one.
                if (a == PromptAnswer::Cancel) return false;
                // Either way the row's price now stands on the present base.
                contributionBases_[gridRow[i]] = engine_->ContributionBase(i);
                // The price is set after CalcCPA, so the row carries the very amount the question
                // named, and RecalcRow then works from it. Quantity and price are copied back to
                // the grid because the save reads the rows from there again.
                if (a == PromptAnswer::Yes) {
                    engine_->CalcCPA(false, i);
                    engine_->rows()[i].prezzo = computed;
                    engine_->RecalcRow(i, true);
                    for (const char* key : {"Qta", "prezzo"}) {
                        const int col = DocColumnIndex(columns_, QString::fromLatin1(key));
                        const EditorRow& done = engine_->rows()[i];
                        grid_->setTextMatrix(gridRow[i], col,
                                             FormatAsText(Value(col == priceCol ? done.prezzo : done.qta),
                                                          columns_[size_t(col)].format));
                    }
                }
            }
            // Contribution rows skip the question about a missing VAT code.
            continue;
        }
        // Asked row by row, and anything but Yes ends the check. A row with no taxable amount,
        // such as a plain description, passes unasked.
        if (!row.imponibile.isZero() && row.codIva.isEmpty() &&
            ShowMessage(QStringLiteral("Attenzione: nella riga %1 è stato specificato un imponibile senza aliquota IVA. "
                                       "Procedere comunque?")
                            .arg(gridRow[i]),
                        QString(), PromptIcon::Warning, PromptButtons::YesNo) != PromptAnswer::Yes)
            return false;
    }
    QVariant reply;
    // With no extension answering, the document passes. Any other non-zero answer refuses it
    // without a word. On 0 the reply list decides: its first value true accepts, otherwise its
    // second value is shown as the reason. An empty reply counts as a refusal.
    const int answer = Host().RaiseHook({QStringLiteral("DocVerify"), QVariant::fromValue<QObject*>(this)}, &reply);
    if (answer == host::NoExtensionAnswered) return true;
    if (answer != 0) return false;
    const QVariantList values = reply.toList();
    if (values.value(0).toBool()) return true;
    forms::ShowFieldError(forms::FieldOwnMessage, values.value(1).toString(), grid_, forms::ValidateWhole);
    return false;
}

// Does not run DataOK itself: the caller does that first, as GeneraXML does. True means the
// document is stored and held_ describes it.
bool frmDoc::SaveData() {
    if (!finishTypedKey()) return false;
    if (amountsFrozen_)
        ShowMessage(QStringLiteral("Attenzione, tutti gli importi del documento risultano bloccati: verranno salvate "
                                   "solo le modifiche che non comportano variazioni dei totali documento."),
                    SaveTitle, PromptIcon::Information);
    SaveOutcome out;
    DocumentDraft d;
    // Remembers that the user agreed to change an exported document; the old exports are dealt
    // with only after the save has succeeded.
    bool changesExported = false;
    try {
        const DocumentContext ctx = context();
        d = draft();
        // A change to a document whose e-invoice was written is said first, naming the file.
        if (!d.newDocument && modified_) {
            const QString question =
                ChangeExportQuestion(ctx.connection, Host().EinvoiceWorkFolder(), d.esercizio, d.numero);
            if (!question.isEmpty() && !AskYesNo(question, SaveTitle, PromptIcon::Warning)) return false;
            changesExported = !question.isEmpty();
        }
        // Asked only for a stored document whose amounts may change and whose type has FlgScadenze
        // set.
        if (!d.newDocument && !d.amountsFrozen && d.type.FlgScadenze)
            d.regenerateDueDates = Host().ConfermaRigenerazioneScadenze(ctx, d.esercizio, d.numero);
        // Set after the last question, so that no prompt appears under the wait cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Host().StatusText(QStringLiteral("Salvataggio documento in corso..."));
        out = SaveDocument(ctx, d);
        QApplication::restoreOverrideCursor();
        Host().StatusText(QString());
    } catch (const std::exception& e) {
        // The exception may come from context(), draft() or a question, before the cursor was set,
        // hence the test.
        if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        MngError(e, SaveTitle);
        return false;
    }
    // Comes before out.saved is looked at, so numbers given back are shown even if the save was
    // refused. A 0 leaves the field as it is.
    if (out.numero > 0) forms::SetControlText(control(QStringLiteral("txt(1)")), QString::number(out.numero));
    if (out.numDoc > 0) forms::SetControlText(control(QStringLiteral("txt(4)")), QString::number(out.numDoc));
    showMessages(out.messages);
    if (!out.saved) return false;
    if (changesExported)
        SetAsideOutdatedExports(context(), Host().EinvoiceWorkFolder(), d.esercizio, out.numero, out.headerId);
    forms::SetControlText(control(QStringLiteral("pnlID")), QString::number(out.headerId));
    // Uses the numbers the save gave back, not those typed. The next keyShownIsHeld then finds the
    // same key on screen and lets the next command through.
    held_ = HeldDocument{true, int(ShownWhole(text(QStringLiteral("txtAnno")))), d.esercizio, out.numero, d.serieDoc,
                         out.numDoc, d.dataDoc};
    newDocument_ = false;
    modified_ = false;
    holdShownTexts();
    return true;
}

// True only when the document was deleted. A document never stored gives false without a message.
bool frmDoc::Delete() {
    // The document deleted, the number given back and the question's are those of the document held.
    if (!finishTypedKey() || !held_.stored) return false;
    try {
        const DocumentContext ctx = context();
        DeleteRequest r;
        r.type = type_;
        r.esercizio = held_.esercizio;
        r.numero = held_.numero;
        r.serieDoc = held_.serie;
        r.numDoc = held_.numDoc.value_or(0);
        r.dataDoc = held_.dataDoc;
        r.workFolder = Host().EinvoiceWorkFolder();
        // A document whose e-invoice was written says so first, naming the file.
        const QString exported =
            DeleteExportWarning(ctx.connection, Host().EinvoiceWorkFolder(), r.esercizio, r.numero);
        // When an export exists, its warning and the usual question share one box, so the user
        // still answers once.
        if (!AskYesNo(exported.isEmpty() ? DeleteQuestion(r) : exported + QStringLiteral("\n\n") + DeleteQuestion(r),
                      DeleteTitle, exported.isEmpty() ? PromptIcon::Question : PromptIcon::Warning))
            return false;
        // Asked only if the document billed services. No still deletes the document but leaves
        // restoreServices unset; Cancel deletes nothing.
        if (ServicesBilledBy(ctx.connection, r.esercizio, r.numero) > 0) {
            const PromptAnswer a =
                ShowMessage(QStringLiteral("Attenzione: con il documento corrente sono stati fatturati uno o più servizi. "
                                           "Si desidera che l'eliminazione del documento ripristini lo stato originario "
                                           "dei servizi?"),
                            DeleteTitle, PromptIcon::Question, PromptButtons::YesNoCancel);
            if (a == PromptAnswer::Cancel) return false;
            r.restoreServices = a == PromptAnswer::Yes;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const DeleteOutcome out = DeleteDocument(ctx, r);
        QApplication::restoreOverrideCursor();
        Host().StatusText(QString());
        showMessages(out.messages);
        // The number on screen changes only after a delete that went through; a refused one leaves
        // it alone.
        if (out.deleted) forms::SetControlText(control(QStringLiteral("txt(4)")), QString::number(out.numDocShown));
        return out.deleted;
    } catch (const std::exception& e) {
        if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        MngError(e, DeleteTitle);
        return false;
    }
}

}  // namespace velmarp::documents
