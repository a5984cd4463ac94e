/*
 * Decides whether the document on screen may give way to another one, and loads a stored document
 * into the header fields, the rows grid and the amounts engine. ShowData runs loadDocument inside
 * a retry loop; loadDocument reads the header by fiscal year, series and number, then prepares a
 * new document or fills header, rows, totals and attachments in that order. The load ends with
 * holdShownTexts, whose copy of the texts is what holdsChanges compares with later. held_ keeps
 * the key of the loaded document, so that a refused change of number can be undone on screen.
 */
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "editor/DocFields.h"
#include "editor/StoredDocument.h"
#include "errors/ErrorReporter.h"
#include "fileview/FileView.h"
#include "forms/ControlValue.h"
#include "forms/FormBinders.h"
#include "forms/FormControls.h"
#include "forms/ValidationCodes.h"
#include "grid/FlexGrid.h"
#include "records/BilledNotes.h"
#include "records/DocumentStates.h"
#include "text/ValueFormat.h"

namespace velmarp::documents {

using namespace doc_detail;
using host::Host;

// --- loading a document ---

QStringList frmDoc::typedHeaderTexts() {
    // What the numbering proposes is not typed work.
    static const QStringList proposed{QStringLiteral("txtAnno"), QStringLiteral("txt(5)"), QStringLiteral("txt(4)"),
                                      QStringLiteral("txt(1)"),  QStringLiteral("txt(2)"), QStringLiteral("txt(3)"),
                                      QStringLiteral("pnlEsercizio"), QStringLiteral("txtStato")};
    // Only fields that have a control in the window add a text, so two lists can be compared entry
    // by entry while the same controls exist.
    QStringList texts;
    for (const forms::FieldSpec& field : DocFieldTable())
        if (!proposed.contains(field.key) && control(field.key)) texts << text(field.key);
    return texts;
}

// Compares the header with clearedTexts_ instead of looking for blanks, so values already there
// after a clear do not count as work. A single row returned by gridTexts is enough for true.
bool frmDoc::holdsTypedWork() {
    if (!newDocument_) return false;
    // The cell still being edited is closed first, so that gridTexts can see what was typed in it.
    if (grid_->inEditMode()) grid_->Update();
    std::vector<long long> services;
    return !gridTexts(services).empty() || typedHeaderTexts() != clearedTexts_;
}

// True means that the screen stays as it is and nothing is to be loaded; false lets the load go
// on. errorCode is written only when the read fails or the user declines the load, and is
// otherwise left as the caller set it.
bool frmDoc::keepTypedDocument(int& errorCode) {
    if (!holdsTypedWork()) return false;
    // Its own number finished again: nothing to load.
    if (keyShownIsHeld()) return true;
    const long long number = ShownWhole(text(QStringLiteral("txt(4)")));
    bool stored = false;
    try {
        stored = !ReadDocumentHeader(context().connection, TipoDoc, fiscalYear(), text(QStringLiteral("txt(5)")), number)
                      .isEmpty();
    } catch (const std::exception& e) {
        MngError(e, ShowTitle);
        // Whether the number exists is unknown after a failed read, so the typed work is kept
        // rather than risked.
        errorCode = forms::FieldOwnMessage;
        return true;
    }
    if (!stored) {
        // A number no document holds prepares a new document, which this one already is.
        forms::SetControlText(control(QStringLiteral("txt(4)")),
                              held_.numDoc ? QString::number(*held_.numDoc) : QString());
        return true;
    }
    // Yes returns false, and the stored document may replace the typed one. No falls through to
    // the lines below, where the typed document is kept.
    if (AskYesNo(QStringLiteral("Il documento numero %1 è già registrato: caricarlo? I dati digitati per il nuovo "
                                "documento andranno persi.")
                     .arg(number),
                 type_.Descrizione))
        return false;
    // Here the field keeps the refused number, unlike the case of a number not stored, where the
    // held one is put back.
    declinedNumber_ = number;
    errorCode = forms::FieldOwnMessage;
    return true;
}

// Must run after the last field and row is filled: anything written to them later would look like
// a change by the user to holdsChanges.
void frmDoc::holdShownTexts() {
    std::vector<long long> services;
    shownHeader_ = typedHeaderTexts();
    shownRows_ = gridTexts(services);
    listFollowed_ = text(QStringLiteral("txt(14)")).trimmed();
    currencyFollowed_ = text(QStringLiteral("txt(10)")).trimmed();
}

// modified_ alone does not settle it: a value typed and then put back leaves the flag set, yet the
// texts are equal and the answer is false. The year, series and number are not among the compared
// texts, so typing another key is no change in itself.
bool frmDoc::holdsChanges() {
    if (newDocument_ || !modified_ || !button(Conferma)->isEnabled()) return false;
    if (grid_->inEditMode()) grid_->Update();
    std::vector<long long> services;
    return typedHeaderTexts() != shownHeader_ || gridTexts(services) != shownRows_;
}

bool frmDoc::dropChangesAsked(const QString& title) {
    return ShowMessage(QStringLiteral("Il documento risulta modificato. Uscire senza salvare le modifiche?"), title,
                       PromptIcon::Question, PromptButtons::YesNo) == PromptAnswer::Yes;
}

// True when the user may leave. It relies on modified_ without comparing texts and covers new
// documents too, so it can ask where holdsChanges would answer false.
bool frmDoc::changesDropAsked(const QString& title) {
    return !modified_ || !button(Conferma)->isEnabled() || dropChangesAsked(title);
}

// True means that the changed document stays and nothing is to be loaded. The user is asked only
// when the key shown differs from the held one.
bool frmDoc::keepChangedDocument() {
    if (!holdsChanges()) return false;
    // Its own key finished again: nothing to load.
    if (keyShownIsHeld()) return true;
    if (dropChangesAsked(type_.Descrizione)) return false;
    // The user chose to stay, so the key fields and the navigation go back to the held document;
    // otherwise they would name a document other than the one on screen.
    forms::SetControlText(control(QStringLiteral("txtAnno")), QString::number(held_.year));
    forms::SetControlText(control(QStringLiteral("txt(5)")), held_.serie);
    forms::SetControlText(control(QStringLiteral("txt(4)")), held_.numDoc ? QString::number(*held_.numDoc) : QString());
    if (held_.numDoc) navigation_.position(*held_.numDoc);
    return true;
}

void frmDoc::ShowData() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (;;) {
        try {
            loadDocument();
            break;
        } catch (const std::exception& e) {
            // The exception may have come halfway through loadDocument, with the loading mode and
            // suspended_ still on. Both are reset before the message is shown.
            fillMode_ = forms::FillEditing;
            suspended_ = false;
            QApplication::restoreOverrideCursor();
            const int answer = MngError(e, ShowTitle);
            // Qt stacks override cursors, so each restore needs its own set. The wait cursor is
            // lifted for the message and set again here, to match the restore after the loop.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (answer == ErrAnswerRetry) continue;
            // Nothing half loaded may be saved over the stored document.
            Clear(0);
            button(Conferma)->setEnabled(false);
            break;
        }
    }
    QApplication::restoreOverrideCursor();
    Host().StatusText(QString());
    // loadDocument returns with suspended_ still on, and this ends it once the load is over.
    suspended_ = false;
}

void frmDoc::loadDocument() {
    const KeepFocusOutOf keep(grid_);
    const DocumentContext ctx = context();
    // The key is taken from the fields and the header is read before anything is cleared. If that
    // read fails, the fields still hold the key and a retry can use it again.
    const int esercizio = fiscalYear();
    const QString series = text(QStringLiteral("txt(5)"));
    const long long number = ShownWhole(text(QStringLiteral("txt(4)")));
    db::Recordset header = ReadDocumentHeader(ctx.connection, TipoDoc, esercizio, series, number);
    suspended_ = true;
    if (header.isEmpty()) {
        Clear(2);
        newDocument_ = true;
        setCaption(QStringLiteral(" - Inserimento"));
        editable_ = true;
    } else {
        Clear(1);
        // Set again so that it holds for the rest of the load, whatever Clear left in it.
        suspended_ = true;
        newDocument_ = false;
        Host().StatusText(QStringLiteral("Apertura documento in corso..."));
        const long long numero = header.integer(QStringLiteral("Numero"));
        // Holds both the year as shown in txtAnno and the fiscal year used for the reads;
        // keepChangedDocument puts back the shown one.
        held_ = HeldDocument{true, int(ShownWhole(text(QStringLiteral("txtAnno")))), esercizio, numero, series,
                             header.integer(QStringLiteral("NumDoc")), header.dateTime(QStringLiteral("DataDoc"))};
        const int state = int(header.integer(QStringLiteral("Stato")));
        forms::SetControlText(control(QStringLiteral("pnlID")), QString::number(header.integer(QStringLiteral("ID"))));
        // Below "edit" a stored document is only shown: printing, mailing,
        // the e-invoice and the actions work on it as stored, without saving.
        const bool stateEditable = IsDocumentEditable(state);
        editable_ = stateEditable && host::LevelMayWrite(rightsLevel_);
        deletable_ = stateEditable && host::LevelMayDelete(rightsLevel_);
        forms::SetControlText(control(QStringLiteral("txt(1)")), QString::number(numero));
        setCaption(editable_ ? QStringLiteral(" - Variazione")
                             : QStringLiteral(" - Visualizzazione (documento NON MODIFICABILE)"));
        forms::SetControlText(control(QStringLiteral("txt(6)")), header.text(QStringLiteral("Causale")));
        decode(QStringLiteral("txt(6)"));
        // While this mode is on, partyUsable skips the credit check, so opening a stored document
        // does not raise that question.
        fillMode_ = forms::FillLoading;
        forms::SetControlText(control(QStringLiteral("pnl(6)")), header.text(QStringLiteral("TipoControparte")).toUpper());
        forms::ShowFormData(this, header, DocHeaderSource);
        // Set before the party's follow-ups: applyParty then takes the party as already shown and
        // does not replace the stored header fields with the party's defaults.
        partyLoaded_ = shownPartyKey();
        // What the party, the currency and the payment imply, as when they are
        // typed; the stored rate and bank stay as they were saved.
        const QString storedRate = text(QStringLiteral("txt(28)"));
        Exec(QStringLiteral("txt(8)"));
        ShowNoteCliente(text(QStringLiteral("pnl(6)")), text(QStringLiteral("txt(8)")));
        Exec(QStringLiteral("txt(10)"));
        forms::SetControlText(control(QStringLiteral("txt(28)")), storedRate);
        applyPayment();
        // applyPayment may clear the bank or propose another, so the stored code is written after
        // it; the field's label and enabled state remain as applyPayment set them.
        forms::SetControlText(control(QStringLiteral("txt(16)")), header.text(QStringLiteral("CodBanca")));
        decode(QStringLiteral("txt(16)"));
        const QDateTime transport = header.dateTime(QStringLiteral("DataTrasporto"));
        if (transport.isValid()) {
            forms::SetControlText(control(QStringLiteral("txt(21)")), transport.date().toString(QStringLiteral("dd/MM/yyyy")));
            forms::SetControlText(control(QStringLiteral("txt(22)")), transport.time().toString(QStringLiteral("hh:mm")));
        }
        control(QStringLiteral("chkIVAInc"))->setEnabled(false);
        fillMode_ = forms::FillEditing;

        // The currency comes before the rows, because its format is used to read their cells and
        // fillRows records the engine's decimals with each row.
        currency_ = GetCurrencyFormat(ctx, text(QStringLiteral("txt(10)")));
        engine_->settings().currency = text(QStringLiteral("txt(10)"));
        engine_->settings().decimals = currency_.decimals;
        fillRows(ReadDocumentRows(ctx.connection, columns_, esercizio, numero, currency_.format));
        grid_->MoveTo(1, grid_->ColByName(QStringLiteral("articolo")));
        rowInfo_->setText(QStringLiteral("Riga 1"));
        showTotals();
        keepContributionBases();
        // A document made from fee notes, at a collection or by a documents run,
        // carries their contribution as billed: no question while no fee changes.
        if (IsCollectionInvoice(ctx.connection, header.integer(QStringLiteral("ID"))) ||
            !FeeNotesNamedBy(ctx.connection, esercizio, numero).empty())
            contributionAsMade_ = contributionBases_;
        // Waiting events are handled here, before the attachments are read. Their handlers run in
        // the middle of the load, with suspended_ still on.
        QApplication::processEvents();

        Host().StatusText(QStringLiteral("Caricamento allegati in corso..."));
        attachments_->Clear();
        attachments_->setBuffer(ReadAttachments(ctx.connection, header.integer(QStringLiteral("ID"))));
        attachments_->setEnabledState(true);
        showXmlMark(esercizio, numero);

        button(Conferma)->setEnabled(editable_);
        button(Elimina)->setEnabled(deletable_);
        // The export writes no document field but its own: a locked document is exported too.
        button(GeneraXml)->setEnabled(forms::ControlTag(button(GeneraXml)) == QLatin1String("ENABLED"));
        if (shiftEnter_) {
            button(Elimina)->setEnabled(true);
            control(QStringLiteral("txt(4)"))->setEnabled(false);
            shiftEnter_ = false;
        }
        // Checked only for a document that is still editable and a type with FlgScadenze. A result
        // of 1 or more locks the amounts and replaces the caption set earlier.
        if (editable_ && type_.FlgScadenze && Host().VerificaScadenzeDoc(ctx, esercizio, numero) >= 1) {
            setCaption(QStringLiteral(" - Visualizzazione (IMPORTI NON MODIFICABILI - SCADENZE MODIFICATE)"));
            LockImporti(true);
        }
        forms::SetControlText(control(QStringLiteral("txtStato")),
                              QString::number(state) + QStringLiteral(": ") + DescrizioneStatoDocumento(state));
    }
    if (header.isEmpty())
        forms::SetControlText(control(QStringLiteral("txtStato")),
                              QStringLiteral("0: ") + DescrizioneStatoDocumento(DocStateNew));
    navigation_.position(ShownWhole(text(QStringLiteral("txt(4)"))));
    button(Stampa)->setEnabled(true);
    // Runs after the buttons have been enabled, so that the rights act on their final state.
    ApplyRights();
    holdShownTexts();
}

// Fills the grid and the lists kept beside it, which are indexed by grid row. The engine's rows
// count from 0 in the same order, so grid row 1 is engine row 0 and grid row 3 is engine row 2.
void frmDoc::fillRows(const std::vector<StoredRow>& rows) {
    grid_->setRedrawEnabled(false);
    bool unconditional = false;
    std::vector<EditorRow>& engineRows = engine_->rows();
    engineRows.clear();
    int r = 0;
    for (const StoredRow& row : rows) {
        // Grid rows of data count from 1. With 51 rows in the grid, r = 51 is the first that does
        // not fit, and the grid grows by 50 to 101.
        ++r;
        while (r >= grid_->Rows()) grid_->setRows(grid_->Rows() + GridRowsStep);
        // Empty cells are not written, so the grid must already be empty or old text would show
        // through.
        for (int c = 0; c < int(row.cells.size()); ++c)
            if (!row.cells[size_t(c)].isEmpty()) grid_->setTextMatrix(r, c, row.cells[size_t(c)]);
        if (row.unconditionalDiscount) unconditional = true;
        if (row.state == RowStateCancelled) {
            // The inner table has no heading row.
            QTableWidget* inner = grid_->innerGrid();
            // With one heading row, grid row 3 is row 2 of the inner table.
            const int innerRow = r - grid_->FixedRows();
            for (int c = 0; c < grid_->Cols(); ++c) {
                // QTableWidget returns null for a cell that never had an item, so one is created
                // to carry the colours; the table owns it from setItem on.
                QTableWidgetItem* item = inner->item(innerRow, c);
                if (!item) {
                    item = new QTableWidgetItem;
                    inner->setItem(innerRow, c, item);
                }
                item->setForeground(QColor(255, 0, 0));
                item->setBackground(QColor(255, 255, 0));
            }
        }
        engineRows.push_back(row.amounts);
        // The grid already has a row r at this point, so resizing to its row count always makes
        // index r valid.
        if (serviceLinks_.size() <= size_t(r)) serviceLinks_.resize(size_t(grid_->Rows()), 0);
        serviceLinks_[size_t(r)] = row.idServizio;
        if (loadedRows_.size() <= size_t(r)) loadedRows_.resize(size_t(grid_->Rows()), LoadedRow{});
        // The amounts are kept together with the VAT mode and decimals in force at loading, so
        // that they can be read later in the same terms.
        loadedRows_[size_t(r)] = {row.numRiga, row.amounts, engine_->settings().vatInclusive, engine_->settings().decimals};
        const int articleCol = DocColumnIndex(columns_, QStringLiteral("articolo"));
        if (articleCol >= 0) articlesShown_[r] = row.cells[size_t(articleCol)];
    }
    grid_->setRedrawEnabled(true);
    grid_->Refresh();
    // One row with an unconditional discount is enough to show both columns for the whole grid.
    if (unconditional)
        for (const char* key : {"scInc1", "scInc2"}) grid_->setColVisible(grid_->ColByName(QString::fromLatin1(key)), true);
}

// Recalculates the engine first, so the engine's rows must be up to date before the call. A zero
// amount is shown as blank, while the quantity is formatted even when it is zero.
void frmDoc::showTotals() {
    const DocumentTotals& t = engine_->Recalc();
    auto amount = [&](Money m) { return m.isZero() ? QString() : FormatAsText(Value(m), currency_.format); };
    totals_[1]->setText(amount(t.taxable));
    totals_[2]->setText(amount(t.tax));
    totals_[3]->setText(amount(t.total));
    totals_[4]->setText(amount(t.withholdingAmount));
    // The total quantity, shown and stored with the header.
    const QString quantity = FormatAsText(Value(t.quantity), QStringLiteral("general number"));
    totals_[0]->setText(quantity);
    forms::SetControlText(control(QStringLiteral("pnlTotQta")), quantity);
}

// Leaves the label and picture untouched when the export is not enabled or the document has no
// export yet.
void frmDoc::showXmlMark(int esercizio, long long numero) {
    if (forms::ControlTag(button(GeneraXml)) != QLatin1String("ENABLED")) return;
    const std::optional<XmlExportMark> mark = LatestXmlExport(context().connection, esercizio, numero);
    if (!mark) return;
    lblXml_->setText(XmlExportCaption(*mark));
    // The caption looks like a link, underlined and with a hand cursor, only when a work folder is
    // set.
    const bool folder = !Host().EinvoiceWorkFolder().isEmpty();
    QFont f = lblXml_->font();
    f.setUnderline(folder);
    lblXml_->setFont(f);
    lblXml_->setCursor(folder ? Qt::PointingHandCursor : Qt::ArrowCursor);
    picXml_->show();
}

}  // namespace velmarp::documents
