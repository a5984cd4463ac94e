/*
 * Checks the header fields of the document window and carries each accepted value on to what
 * depends on it. Leaving a field brings it from eventFilter to Validate, whose tests run in a
 * fixed order, each only while the code is still FieldValid. Lookup then reads the archive and, in
 * editing mode, hands over to Exec, which loads the document or applies the causal, party,
 * payment, price list or currency. Browse, for header fields, and MoveDocument feed the same path,
 * so a chosen or stepped-to value is treated like a typed one. guardingFocus_ keeps focus changes
 * made during a check from starting another.
 */
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include "ProgramHost.h"
#include "core/Clock.h"
#include "db/Connection.h"
#include "dialogs/FormHelpers.h"
#include "counters/DocumentCounters.h"
#include "editor/DocFields.h"
#include "editor/DocumentSave.h"
#include "editor/EditorCellRules.h"
#include "editor/EditorPickLists.h"
#include "editor/PartyDefaults.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldLooks.h"
#include "forms/FieldSpecLookup.h"
#include "forms/FormControls.h"
#include "forms/FormKeys.h"
#include "forms/ZoomEditor.h"
#include "grid/FlexGrid.h"
#include "lookups/DocumentNotes.h"
#include "stock/MainSite.h"
#include "text/TypedEntry.h"
#include "text/ValueFormat.h"

namespace velmarp::documents {

using namespace doc_detail;
using host::Host;

namespace {

// The type is matched in either case; an unknown or empty type gives an empty caption, and
// openPartyRegistry ignores a label without text.
QString partyCaption(const QString& type) {
    const QString t = type.toUpper();
    if (t == QLatin1String("C")) return QStringLiteral("Cliente");
    if (t == QLatin1String("F")) return QStringLiteral("(Fornitore)");
    if (t == QLatin1String("X")) return QStringLiteral("Codice");
    if (t == QLatin1String("M")) return QStringLiteral("(Magazzino)");
    return {};
}

// The window's own code for a rate of 0 or below, shown with its message.
constexpr int kRateNotPositiveCode = 200;

}  // namespace

// --- field rules ---

bool frmDoc::Validate(int mode, QWidget* ctl, int row, int col) {
    // Returns false while the window is suspended or without a control. Grid cells have their own
    // path in validateCell, and a control without an entry in the field table is accepted as it
    // is.
    if (suspended_ || !ctl) return false;
    if (ctl == grid_) return validateCell(mode, row, col);
    const forms::FieldSpec* field = forms::FindField(DocFieldTable(), forms::ControlKey(ctl));
    if (!field) return true;
    int code = forms::FieldValid;
    // The mask is applied first, so that the checks and queries below all see the code in its
    // final form.
    if (field->key == QLatin1String("txt(8)")) maskPartyCode();
    if (field->check >= 0)
        forms::CheckField(ctl, field->check, field->maxLength, field->required, code, row, col);
    else if (field->required && forms::DisplayText(forms::ControlValue(ctl)).isEmpty())
        code = forms::FieldRequired;
    // A document of any counterpart type names its counterpart; only one
    // without a type (a warehouse movement) may leave it empty.
    if (code == forms::FieldValid && field->key == QLatin1String("txt(8)") && text(field->key).isEmpty() &&
        !text(QStringLiteral("pnl(6)")).isEmpty())
        code = forms::FieldRequired;
    // Stays empty unless a rule below has a text of its own to show beside the code.
    QString message;
    // A code that names no party is refused before its state and credit are read.
    if (code == forms::FieldValid && field->key == QLatin1String("txt(8)") && partyExists(code) &&
        !partyUsable(message))
        code = forms::FieldOwnMessage;
    // Asked only once the generic checks have passed, like the other rules tied to one field.
    if (code == forms::FieldValid && field->key == QLatin1String("txt(37)") && !administratorUsable(message))
        code = forms::FieldOwnMessage;
    // An empty or unreadable rate counts as 0 here and is refused together with 0 and negative
    // ones. This is also what stops a document whose currency has no rate, since Exec leaves the
    // field empty in that case.
    if (code == forms::FieldValid && field->key == QLatin1String("txt(28)") &&
        ReadNumberEntry(text(field->key)).value_or(Decimal8()) <= Decimal8()) {
        code = kRateNotPositiveCode;
        message = kRateNotPositiveMessage;
    }
    // The causal must be among those the document type admits; the outcome's code and message
    // replace the ones held so far.
    if (code == forms::FieldValid && field->key == QLatin1String("txt(6)")) {
        const CellOutcome causal = CheckAllowedCausal(text(field->key), type_.CauAmmesse, type_.Descrizione);
        code = causal.code;
        message = causal.message;
    }
    // The header rules come before Lookup because Lookup changes other fields: a value they refuse
    // must not load or overwrite anything.
    if (code == forms::FieldValid) headerRule(field->key, code, message);
    // Lookup can still turn the code into an error, for instance when the party is not in the
    // archive, so the outcome is shown only after it.
    if (code == forms::FieldValid) Lookup(ctl, code, row, col);
    return forms::ShowFieldError(code, message, ctl, mode);
}

void frmDoc::Lookup(QWidget* ctl, int& errorCode, int row, int col) {
    // Fills in what goes with the field's value and reports a failed search through errorCode. A
    // control outside the field table is left alone.
    if (!ctl) return;
    const QString key = forms::ControlKey(ctl);
    const forms::FieldSpec* field = forms::FindField(DocFieldTable(), key);
    if (!field) return;
    // The main site is valid without a row of its own.
    if (key == QLatin1String("txt(7)") && IsMainSite(text(key))) return;
    forms::LookUpFieldSpec(*field, fillMode_, ctl, errorCode, row, col);
    if (key == QLatin1String("pnl(6)")) {
        if (auto* lbl = qobject_cast<QLabel*>(control(QStringLiteral("pnl(4)"))))
            lbl->setText(partyCaption(text(QStringLiteral("pnl(6)"))));
    }
    // A party that is not found ends here, so its defaults are not applied to the document.
    if (key == QLatin1String("txt(8)") && errorCode == forms::FieldValid && !lookUpParty(errorCode)) return;
    if ((key == QLatin1String("txt(9)") || key == QLatin1String("txt(27)")) && errorCode == forms::FieldValid)
        showRecipient();
    if ((key == QLatin1String("txt(24)") || key == QLatin1String("txt(25)")) && errorCode == forms::FieldValid)
        lookUpVatRegister(key, errorCode);
    // Outside editing mode the work ends with the descriptions. Going on to Exec would apply the
    // causal, party or price list again over the values the document already holds.
    if (errorCode != forms::FieldValid || fillMode_ != forms::FillEditing) return;
    // Every field but the document number goes straight on; the number can replace the whole
    // document, so it first has to pass the two checks below.
    if (key != QLatin1String("txt(4)")) {
        Exec(key, Value(row), col);
        return;
    }
    // Loaded over typed work as the focus goes to Conferma, the document is shown by that press, not saved.
    const bool forConfirm = (holdsTypedWork() || holdsChanges()) && QApplication::focusWidget() == button(Conferma);
    // Either check can stop the load, and the second is not asked when the first has already
    // stopped it.
    if (keepTypedDocument(errorCode) || keepChangedDocument()) return;
    Exec(key, Value(row), col);
    // Held only when the load has ended on an existing document; a number that leaves a new one on
    // screen does not hold the press.
    if (forConfirm && !newDocument_) loadedOverTyped_.hold();
}

void frmDoc::Exec(const QString& name, const Value&, int) {
    // Keys are compared in lower case, so "txtAnno" from the field table meets "txtanno". An
    // exception in any branch is reported here and goes no further: the field's code stays as it
    // was, so a failed follow-up does not refuse the value typed.
    const QString key = name.toLower();
    try {
        if (key == QLatin1String("txtanno")) {
            annoDoc_ = int(ShownWhole(text(QStringLiteral("txtAnno"))));
            NewDocNumbers();
        } else if (key == QLatin1String("txt(4)")) {
            ShowData();
        } else if (key == QLatin1String("txt(6)")) {
            applyCausal();
        } else if (key == QLatin1String("txt(3)")) {
            // Empty notes take the type's automatic notes valid on the document date.
            QWidget* notes = control(QStringLiteral("txt(11)"));
            // Notes already written are kept, and a date that cannot be read fetches nothing.
            const std::optional<QDate> date = ReadDateEntry(text(QStringLiteral("txt(3)")), Today());
            if (date && forms::DisplayText(forms::ControlValue(notes)).isEmpty())
                forms::SetControlText(notes, RecuperoNoteAutomatiche(context(), TipoDoc, *date));
        } else if (key == QLatin1String("txt(8)")) {
            applyParty();
        } else if (key == QLatin1String("txt(15)")) {
            applyPayment();
        } else if (key == QLatin1String("txt(14)")) {
            applyPriceList();
        } else if (key == QLatin1String("txt(10)")) {
            // Amounts in the currency's format and decimals; a currency without
            // a format takes the company's.
            const DocumentContext ctx = context();
            currency_ = GetCurrencyFormat(ctx, text(QStringLiteral("txt(10)")));
            if (currency_.format == CurrencyFormat{}.format) currency_ = GetCurrencyFormat(ctx, ctx.defaultCurrency);
            // The engine may not exist yet; when it does, it gets the new currency and decimals
            // before the rows are computed again from the grid.
            if (engine_) {
                engine_->settings().currency = text(QStringLiteral("txt(10)"));
                engine_->settings().decimals = currency_.decimals;
                recomputeFromGrid();
            }
            // The exchange rate of the currency; a currency without a rate gives
            // 0, which the rate's check refuses. The currency left as it was
            // keeps the document's rate.
            const QString code = text(QStringLiteral("txt(10)")).trimmed();
            // Passing through the currency field again without changing it must not replace a rate
            // typed by hand: with USD followed and "usd" in the field, the method returns here. A
            // new code is remembered before its rate is read.
            if (code.compare(currencyFollowed_, Qt::CaseInsensitive) == 0) return;
            currencyFollowed_ = code;
            Decimal8 rate;
            QWidget* field = control(QStringLiteral("txt(28)"));
            // Emptied before the search, so the rate of the previous currency cannot remain beside
            // the new code when GetCambio returns anything but 0.
            forms::SetControlText(field, QString());
            if (GetCambio(context(), text(QStringLiteral("txt(10)")), rate) == 0)
                forms::SetControlText(field, FormatAsText(Value(rate), QStringLiteral("general number")));
        } else if (key == QLatin1String("txt(5)")) {
            // New numbers are taken only while the number field is enabled.
            if (control(QStringLiteral("txt(4)"))->isEnabled()) NewDocNumbers();
            const QString series = text(QStringLiteral("txt(5)"));
            // The list of documents to step through belongs to one series, so it is read again
            // only when the series differs from the one loaded.
            if (series != navigation_.seriesKey())
                navigation_.load(context().connection, fiscalYear(), TipoDoc, series);
        }
    } catch (const std::exception& e) {
        MngError(e, ShowTitle);
    }
}

// Rules that depend on the document type or the causal rather than on the field alone. It changes
// the code only to refuse, so a key without a rule here passes.
void frmDoc::headerRule(const QString& key, int& code, QString& message) {
    const bool empty = text(key).trimmed().isEmpty();
    if (key == QLatin1String("txt(3)")) {
        checkDataDoc(code, message);
    } else if (key == QLatin1String("txt(15)")) {
        if (empty && type_.requiresPaymentTerms()) code = forms::FieldRequired;
    } else if (key == QLatin1String("txt(23)") || key == QLatin1String("txt(24)") || key == QLatin1String("txt(25)")) {
        // The three fields are required together, and only for types with FlgMovCont set.
        if (empty && type_.FlgMovCont) code = forms::FieldRequired;
    } else if (key == QLatin1String("txt(14)")) {
        // A causal that prices from the list needs one.
        if (empty && text(QStringLiteral("pnl(16)")).trimmed() == QLatin1String("7")) code = forms::FieldRequired;
    }
}

void frmDoc::checkDataDoc(int& code, QString& message) {
    const std::optional<QDate> date = ReadDateEntry(text(QStringLiteral("txt(3)")), Today());
    // No error is set for a date that cannot be read; this method judges only where a readable
    // date falls.
    if (!date) return;
    const DocumentContext ctx = context();
    // The sequence within the series is checked only for types that ask for it, and a failure ends
    // the method before the fiscal year is looked at.
    if (type_.FlgControlloDate &&
        !ControlloSequenzaDocumenti(ctx, fiscalYear(), TipoDoc, text(QStringLiteral("txt(5)")),
                                    ShownWhole(text(QStringLiteral("txt(4)"))), *date)) {
        code = forms::FieldBadDate;
        return;
    }
    const db::Recordset year = ctx.connection.query(
        QStringLiteral("SELECT esczanno, esczdatini, esczdatfin FROM TbEsercizi WHERE escznum = ?"), {Value(fiscalYear())});
    // A year without a record sets no limits.
    if (year.isEmpty()) return;
    const QDate first = year.dateTime(QStringLiteral("esczdatini")).date();
    const QDate last = year.dateTime(QStringLiteral("esczdatfin")).date();
    // Both ends belong to the year, and an end without a valid date is not checked. For a year
    // from 01/01 to 31/12, 31/12 passes and the following 01/01 is refused with a message naming
    // the year.
    if ((first.isValid() && *date < first) || (last.isValid() && *date > last)) {
        code = forms::FieldOwnMessage;
        message = QStringLiteral("La data inserita non rientra nell'esercizio ") +
                  QString::number(year.integer(QStringLiteral("esczanno")));
    }
}

void frmDoc::lookUpVatRegister(const QString& key, int& code) {
    // Serves two fields. For txt(24) it is enough that the fiscal year has some register of that
    // kind; for txt(25) the protocol must exist under the kind now in txt(24), so the kind is read
    // in both cases.
    const QString registerKind = text(QStringLiteral("txt(24)")).trimmed();
    // An empty field is no error here, since headerRule decides whether it is required; an emptied
    // protocol also clears its description.
    if (text(key).trimmed().isEmpty()) {
        if (key == QLatin1String("txt(25)")) forms::SetControlText(control(QStringLiteral("pnl(26)")), QString());
        return;
    }
    QString sql = QStringLiteral("SELECT poquale, poprotocollo, podescrizione FROM ProtContatIVA WHERE poanno = ? AND poquale = ?");
    std::vector<Value> params{Value(fiscalYear()), Value(registerKind)};
    if (key == QLatin1String("txt(25)")) {
        sql += QStringLiteral(" AND poprotocollo = ?");
        params.emplace_back(text(key).trimmed());
    }
    // One record is enough to prove the register exists; the limit goes through the dialect
    // because its syntax differs between databases.
    const db::Recordset r = context().connection.query(
        context().connection.dialect().limit(sql + QStringLiteral(" ORDER BY poprotocollo"), 1), params);
    if (r.isEmpty()) {
        code = forms::FieldNotInArchive;
        return;
    }
    if (key == QLatin1String("txt(25)"))
        forms::SetControlText(control(QStringLiteral("pnl(26)")), r.text(QStringLiteral("podescrizione")));
}

void frmDoc::applyPriceList() {
    // A list left as it was changes nothing: the document keeps its currency, rate and prices.
    const QString code = text(QStringLiteral("txt(14)")).trimmed();
    // The comparison ignores case: with list "A1" followed, "a1" changes nothing. The new code is
    // remembered before the query, so a list that is not found is not searched again until the
    // code changes.
    if (code.compare(listFollowed_, Qt::CaseInsensitive) == 0) return;
    listFollowed_ = code;
    const db::Recordset list = context().connection.query(
        QStringLiteral("SELECT Valuta, IVAInclusa FROM qry_brListini WHERE Listino = ?"), {Value(code)});
    if (list.isEmpty()) return;
    const QString currency = list.text(QStringLiteral("Valuta")).trimmed().toUpper();
    const QString shown = text(QStringLiteral("txt(10)")).trimmed();
    std::vector<long long> services;
    // The currency changes without a question while gridTexts finds nothing in the grid; otherwise
    // the user decides. With the list in USD and a document in EUR that has rows, answering no
    // keeps EUR, yet the VAT box below still follows the list.
    if (!currency.isEmpty() && currency.compare(shown, Qt::CaseInsensitive) != 0 &&
        (gridTexts(services).empty() ||
         AskYesNo(QStringLiteral("Il listino %1 è in %2, il documento in %3: passare il documento alla valuta %2 "
                                 "con il suo cambio?")
                      .arg(code, currency, shown),
                  type_.Descrizione))) {
        forms::SetControlText(control(QStringLiteral("txt(10)")), currency);
        decode(QStringLiteral("txt(10)"));
    }
    // A list of prices with VAT ticks the box; one without unticks it unless the causal locked it.
    if (auto* inclusive = qobject_cast<QCheckBox*>(control(QStringLiteral("chkIVAInc")))) {
        if (list.boolean(QStringLiteral("IVAInclusa")))
            inclusive->setChecked(true);
        else if (inclusive->isEnabled())
            inclusive->setChecked(false);
    }
}

void frmDoc::maskPartyCode() {
    // Customer and supplier codes each have their own mask; codes of other types, and an empty
    // code, stay as typed. The result is written back to the field, where the later checks read
    // it.
    const QString type = text(QStringLiteral("pnl(6)")).toUpper();
    const QString code = text(QStringLiteral("txt(8)"));
    if (code.isEmpty() || (type != QLatin1String("C") && type != QLatin1String("F"))) return;
    const QString mask = type == QLatin1String("C") ? Host().Context().MaskCli : Host().Context().MaskFor;
    forms::SetControlText(control(QStringLiteral("txt(8)")), FormatValue(code, mask).toUpper());
}

bool frmDoc::partyExists(int& errorCode) {
    try {
        // Checked each time, the same code too: another workstation may have
        // deleted the party since it was accepted.
        if (CounterpartExists(context(), text(QStringLiteral("pnl(6)")), text(QStringLiteral("txt(8)")))) return true;
        // The two refusals are kept apart: this one means the archive answered that there is no
        // such party, while FieldLookupFailed below means it could not be asked. On success the
        // caller's code is left untouched.
        errorCode = forms::FieldNotInArchive;
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Verifica esistenza dato in archivio"));
        errorCode = forms::FieldLookupFailed;
    }
    return false;
}

bool frmDoc::lookUpParty(int& errorCode) {
    // Only a party that cannot be confirmed gives false. A failure while reading its address or
    // VAT data is reported, but the result is still true, so Lookup goes on to apply the party.
    if (!partyExists(errorCode)) return false;
    const QString type = text(QStringLiteral("pnl(6)"));
    const QString code = text(QStringLiteral("txt(8)"));
    try {
        forms::SetControlText(control(QStringLiteral("pnl(2)")), PartyAddressLine(context(), type, code, 0));
        // The VAT data is not shown again for a party already on screen, nor during a pure check.
        if (!isPartyShown() && fillMode_ != forms::FillChecking) showPartyVat();
    } catch (const std::exception& e) {
        MngError(e, ShowTitle);
    }
    return true;
}

// --- lists ---

void frmDoc::Browse(QWidget* ctl, int row, int col) {
    if (!ctl) return;
    QString key = forms::ControlKey(ctl, ctl == grid_ ? col : -1);
    // Grid cells are known to the lists by column name, so the key made from the column's position
    // is replaced.
    if (ctl == grid_) key = QStringLiteral("vfx:") + grid_->colname(col).toLower();
    forms::FieldList list;
    try {
        // Everything a list may depend on is gathered from the window here, so EditorPickList
        // needs no access to the form itself.
        PickListState s;
        s.tipoDoc = TipoDoc;
        s.esercizio = fiscalYear();
        s.cauAmmesse = type_.CauAmmesse;
        s.tipoAnag = text(QStringLiteral("pnlTipoAnag"));
        s.tipoControparte = text(QStringLiteral("pnl(6)"));
        s.controparte = text(QStringLiteral("txt(8)"));
        s.recapito = text(QStringLiteral("txt(9)"));
        s.tipoPag = text(QStringLiteral("pnlTipoPag"));
        s.codCustom = Host().Session().CodCustom;
        s.accountList = Host().Session().AccountBrowseSql;
        list = EditorPickList(context().connection, key, s);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Lista"));
        return;
    }
    // A field without a list does nothing, and neither does a locked field or column: a list there
    // would change what cannot be typed.
    if (!list.isSet()) return;
    if (ctl == grid_ && grid_->ColLocked(col)) return;
    if (ctl != grid_ && forms::IsLocked(ctl)) return;
    // A grid list that names no target columns fills the column it was opened from.
    if (list.targets.isEmpty() && ctl == grid_) list.targets = grid_->colname(col);
    const bool chosen = forms::OpenFieldList(ctl, list, row, col);
    // The focus returns to the field whether or not something was chosen, so that typing can go on
    // after a cancelled list.
    if (ctl->isEnabled()) ctl->setFocus(Qt::OtherFocusReason);
    if (!chosen) return;
    // A document chosen from the client's list is opened as its number typed would.
    QWidget* field = key == QLatin1String("txtdoccli") ? control(QStringLiteral("txt(4)")) : ctl;
    // Choosing a document to open is not an edit of the present one, so modified_ is set only when
    // the chosen value stays in this field.
    if (field == ctl) modified_ = true;
    if (ctl == grid_) {
        grid_->MoveTo(row, col);
        return;
    }
    // Focus leaves the field while the choice is being validated; without the guard, eventFilter
    // would validate it a second time.
    guardingFocus_ = true;
    forms::FollowListChoice(this, field, [&] { return Validate(forms::ValidateField, field); });
    guardingFocus_ = false;
}

void frmDoc::BrowseCustom(QWidget* ctl, int row, int col) {
    // Only the article column has a custom list.
    if (ctl != grid_ || grid_->colname(col).compare(QLatin1String("articolo"), Qt::CaseInsensitive) != 0) return;
    // An open cell editor is updated first, because the hook is given the text read from the grid.
    if (grid_->inEditMode()) grid_->Update();
    QVariant reply;
    const int answer = Host().RaiseHook({QStringLiteral("BROWSE"), grid_->TextMatrix(row, col)}, &reply);
    grid_->setFocus(Qt::OtherFocusReason);
    // Only an answer of 0 takes the reply; with any other the cell stays as it was.
    if (answer != 0) return;
    // The reply may be a list, whose first element is used, or a single value: both "A001" and a
    // list starting with "A001" put A001 in the cell.
    const QVariantList values = reply.toList();
    grid_->setTextMatrix(row, col, values.isEmpty() ? reply.toString() : values.first().toString());
    grid_->MoveTo(row, col);
    modified_ = true;
}

void frmDoc::openPartyRegistry() {
    const QString code = text(QStringLiteral("txt(8)"));
    auto* label = qobject_cast<QLabel*>(control(QStringLiteral("pnl(4)")));
    // Without a code or a caption there is no registry to open.
    if (code.isEmpty() || !label || label->text().isEmpty()) return;
    // There is no supplier registry: a supplier's label opens nothing.
    const QString type = text(QStringLiteral("pnl(6)")).toUpper();
    QString key;
    if (type == QLatin1String("C")) key = QStringLiteral("archivi\\clienti\\");
    else if (type == QLatin1String("X")) key = QStringLiteral("archivi\\anag_x\\");
    else return;
    // The focus goes to the code before the command runs, which is the registry path followed by
    // the code: customer 0012 gives archivi\clienti\0012.
    control(QStringLiteral("txt(8)"))->setFocus(Qt::OtherFocusReason);
    Host().RunCommand(key + code);
}

// --- navigation ---

void frmDoc::MoveDocument(int direction) {
    // A negative number means there is no document in that direction, and nothing changes.
    const long long number = navigation_.move(direction);
    if (number < 0) return;
    QWidget* field = control(QStringLiteral("txt(4)"));
    const QString before = text(QStringLiteral("txt(4)"));
    // The number is written as if typed, and Validate then does the loading through Lookup and
    // Exec, including the questions about unsaved work.
    forms::SetControlText(field, QString::number(number));
    // Declined over a new document's typed work, the move does not happen: its own number stays.
    if (!Validate(forms::ValidateField, field) && newDocument_) forms::SetControlText(field, before);
}

void frmDoc::SetDataOraTrasporto() {
    // The clock is read once, so the date and the time belong to the same moment even around
    // midnight.
    const QDateTime now = Now();
    forms::SetControlText(control(QStringLiteral("txt(21)")), now.date().toString(QStringLiteral("dd/MM/yyyy")));
    forms::SetControlText(control(QStringLiteral("txt(22)")), now.time().toString(QStringLiteral("hh:mm")));
    // Set by hand because no key press in the fields marks this change.
    modified_ = true;
}

// --- keys and focus ---

bool frmDoc::handleKey(int keyValue, QWidget* focus) {
    // Shared by eventFilter and keyPressEvent. True means the key is used up, even when the state
    // of the focus left it without effect, so F7 in a locked field goes no further.
    switch (keyValue) {
    case 117:  // F6
        NextTab(*tabs_);
        selectTab(tabs_->currentIndex());
        return true;
    case 118:  // F7
        // The list of the client's documents opens only from an unlocked, enabled text box outside
        // the grid.
        if (isTextBox(focus) && !forms::IsLocked(focus) && focus->isEnabled() && focus != grid_->editor())
            Browse(control(QStringLiteral("txtDocCli")));
        return true;
    case 121:  // F10
        if ((focus == grid_->editor() && !grid_->ColLocked(grid_->Col())) || (isTextBox(focus) && !forms::IsLocked(focus)))
            forms::SetGridEditLock();
        return true;
    case 2107:  // Ctrl + keypad +
        grid_->setRowsHeight(grid_->RowsHeight() + 50);
        return true;
    case 2109:  // Ctrl + keypad -
        // The test keeps the height from going below zero: 60 becomes 10, and a further press
        // leaves it at 10.
        if (grid_->RowsHeight() >= 50) grid_->setRowsHeight(grid_->RowsHeight() - 50);
        return true;
    default:
        return false;
    }
}

bool frmDoc::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    // The grid receives events through three widgets, treated here as one. For other fields, an
    // inner widget that is not a control itself stands for its parent, so the rules find the
    // control they know by key.
    const bool inGrid = widget == grid_ || widget == grid_->innerGrid() || widget == grid_->editor();
    QWidget* field = inGrid ? grid_ : (!forms::IsControl(widget) && widget->parentWidget() ? widget->parentWidget() : widget);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (inGrid) Host().Hint(GridHint);
        else {
            if (isTextBox(field)) forms::SelectOnFocus(field);
            Host().Hint(field->toolTip());
        }
        return false;
    case QEvent::FocusOut: {
        // Grid cells are not validated on this path, and leaving a button has nothing to check.
        if (inGrid || qobject_cast<QPushButton*>(field)) return false;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Going to another window or opening a popup is not leaving the field: the user comes back
        // to the same entry, so it is not judged yet.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        // Focus changes caused by a check in progress, by loading or by a suspended window must
        // not start a check.
        if (guardingFocus_ || !IsLoaded || suspended_) return false;
        // A target whose CausesValidation property is false can be reached with a wrong value in
        // the field; a target without the property validates as usual.
        QWidget* next = QApplication::focusWidget();
        if (next && next->property(CausesValidation).isValid() && !next->property(CausesValidation).toBool())
            return false;
        guardingFocus_ = true;
        const bool valid = Validate(forms::ValidateField, field);
        // The focus goes back while the guard is still up, so the widget losing it is not
        // validated in turn.
        if (!valid) field->setFocus(Qt::OtherFocusReason);
        guardingFocus_ = false;
        // The event is withheld from the field only if it was refused and really has the focus
        // again; otherwise the widget must see its focus loss.
        return !valid && field->hasFocus();
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        int value = forms::KeyDownValue(key);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The value 1013 on an Enter key is recorded in shiftEnter_ and then handled as a plain
        // Enter. Other keys clear the flag, except while Enter is being translated, when events
        // passing through here must not erase it.
        if (enter && value == 1013) {
            shiftEnter_ = true;
            value = forms::KeyEnter;
        } else if (!translatingEnter_) {
            shiftEnter_ = false;
        }
        // The window's own keys come first, in the grid too. After that the grid and the buttons
        // keep their own key handling.
        if (handleKey(value, inGrid ? grid_->editor() : field)) return true;
        if (inGrid || qobject_cast<QPushButton*>(field)) return false;
        // Kept for KeyPressAsTab, which is given the value of the last key.
        lastKey_ = value;
        if (value == forms::ListKey()) {
            Browse(field);
            return true;
        }
        auto* multiLine = qobject_cast<QPlainTextEdit*>(field);
        const bool notesExpanded = chkExpand_->isChecked() && field == control(QStringLiteral("txt(11)"));
        if (enter && multiLine && ((key->modifiers() & Qt::ControlModifier) || notesExpanded)) {
            // Ctrl+Enter, or Enter in the expanded notes, starts a new line.
            modified_ = true;
            multiLine->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        // Enter acts as Tab, so moving on makes the field lose the focus and be validated there.
        // Returning true keeps the key from the field itself.
        if (enter) {
            modified_ = true;
            int character = forms::KeyEnter;
            translatingEnter_ = true;
            forms::KeyPressAsTab(character, lastKey_);
            translatingEnter_ = false;
            return true;
        }
        // Only keys that produce text count as an edit; arrows and function keys carry none and
        // leave modified_ alone.
        if (!key->text().isEmpty()) modified_ = true;
        return false;
    }
    case QEvent::MouseButtonRelease:
        // The caption beside the party code works as a link to its registry. The event still goes
        // on to the label.
        if (field == control(QStringLiteral("pnl(4)"))) openPartyRegistry();
        return false;
    case QEvent::MouseButtonDblClick:
        // A double click in a text box opens the same list as the list key.
        if (!inGrid && isTextBox(field)) Browse(field);
        return false;
    default:
        return false;
    }
}

void frmDoc::keyPressEvent(QKeyEvent* event) {
    // Receives the keys that no field has used; what handleKey does not take goes to the base
    // class, so Qt's normal handling still applies.
    if (!handleKey(forms::KeyDownValue(event), QApplication::focusWidget())) QWidget::keyPressEvent(event);
}

}  // namespace velmarp::documents
