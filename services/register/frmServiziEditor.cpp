// The service editor of the services register: field rules and follow-ups,
// loading a row, the new-service state, the whole-record check, the save and
// the delete.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "browse/BrowseSql.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/FieldError.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldLooks.h"
#include "forms/FormControls.h"
#include "forms/ValidationCodes.h"
#include "grid/DataGrid.h"
#include "prices/ServicePrice.h"
#include "records/Recurrence.h"
#include "records/ServiceStates.h"
#include "register/frmServizi.h"
#include "text/TypedEntry.h"
#include "text/ValueFormat.h"

namespace velmarp::services {

namespace {

const QString kDeleteTitle = QStringLiteral("Eliminazione servizio");
const QString kSaveTitle = QStringLiteral("Salvataggio servizio");
const QString kHoursRefused = QStringLiteral("L'ora finale non può precedere l'ora iniziale!");
const QString kPriceFormat = QStringLiteral("#,0.00###;-#,0.00###;0");
const QString kQuantityFormat = QStringLiteral("0.00;-0.00;#");

// The key of the party's card, under which its own price list is written.
QString partyCardKey(const QString& partyType) {
    return partyType == QLatin1String("F") ? QStringLiteral("archivi\\fornitori") : QStringLiteral("archivi\\clienti");
}

// Four formats are tried in turn and the first that parses wins, so "09:30", "9:30" and "9:30:15"
// are all read. Empty or unreadable text gives an invalid QTime, which the callers treat as an
// hour not given, not as midnight.
QTime timeOf(const QString& text) {
    const QString t = text.trimmed();
    for (const char* format : {"hh:mm", "h:mm", "hh:mm:ss", "h:mm:ss"}) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(format));
        if (time.isValid()) return time;
    }
    return {};
}

// An entry that can't be read counts as zero, so an empty quantity or price field reaches the
// record as 0 and not as an error.
Decimal8 numberOf(const QString& text) {
    return ReadNumberEntry(text).value_or(Decimal8());
}

// A zero price becomes empty text here, before the format's own "0" section could apply. numberOf
// reads the empty text back as zero, so the value survives the trip through the field.
QString numberText(Decimal8 value, const QString& format) {
    return value.isZero() && format == kPriceFormat ? QString() : FormatAsText(Value(value), format);
}


}  // namespace

// A broken rule is reported through errorCode and message. When the rule holds both are left as
// they came, so an error set earlier by the caller is not wiped out.
void frmServizi::checkFieldRules(const forms::FieldSpec& field, QWidget* control, int& errorCode, QString& message) {
    Q_UNUSED(control)
    const QString key = field.key;
    if (key == QLatin1String("txt(10)") || key == QLatin1String("txt(9)")) {
        const QTime from = timeOf(text(QStringLiteral("txt(9)")));
        const QTime to = timeOf(text(QStringLiteral("txt(10)")));
        // The order is judged only when both hours parse, and the refusal is given at txt(10)
        // alone. From 09:00 to 09:00 passes, while 09:00 to 08:59 is refused.
        if (from.isValid() && to.isValid() && to < from && key == QLatin1String("txt(10)")) {
            errorCode = forms::FieldOwnMessage;
            message = kHoursRefused;
        }
    } else if (key == QLatin1String("txt(0)") && !partyCode().isEmpty()) {
        // The code as the party type's mask writes it: "12" is the client "000012".
        const ConfigContabile& year = host::Host().Context();
        const QString mask = partyType() == QLatin1String("F") ? year.MaskFor : year.MaskCli;
        if (!mask.isEmpty()) setText(key, FormatValue(partyCode(), mask).toUpper());
        const auto c = context();
        // The party is looked up after the mask has been written to the field, through a new call
        // to partyCode(). Without a connection context the check is skipped and the code is not
        // refused.
        if (c && !LoadPartyDetails(c->connection, {partyType(), partyCode()})) errorCode = forms::FieldNotInArchive;
    }
}

// The base class resolves the field first, and its follow-ups in Exec run only if the value was
// accepted. The loading flag stops values written by the program from setting off the follow-ups
// meant for typed ones.
void frmServizi::Lookup(QWidget* control, int& errorCode, int row, int col) {
    forms::FieldTableForm::Lookup(control, errorCode, row, col);
    if (errorCode == forms::FieldValid && !isLoading() && control) Exec(control->objectName());
}

// Follow-ups are chosen by the control's object name, and a name without a branch does nothing.
// Standard exceptions end in MngError here, so they don't travel on to Lookup's caller.
void frmServizi::Exec(const QString& name, const Value&, int) {
    try {
        if (name == QLatin1String("txt(0)")) {
            const auto c = context();
            if (!c) return;
            // Another party (or the same one read again) comes over a service half typed only when the user says so.
            if (!dropTypedServiceAsked()) {
                // The party code goes back to the one whose services are on show, so that the
                // field and the list below it still speak of the same party.
                setText(name, shownKey(name));
                return;
            }
            // The listed period is widened to take in open services outside the accounting year.
            // With a year starting on 1 January and an oldest open service of 10 November before
            // it, txt(11) becomes 10 November. The end date is moved in this way only while
            // filling_ is set.
            const OpenServicesSpan span = OpenServicesOf(c->connection, {partyType(), partyCode()});
            const ConfigContabile& year = host::Host().Context();
            if (span.oldest.isValid() && span.oldest < year.DataInizio) setDate(QStringLiteral("txt(11)"), span.oldest);
            if (filling_ && span.newest.isValid() && span.newest > year.DataFine)
                setDate(QStringLiteral("txt(12)"), span.newest);
            const bool opening = filling_;
            // LoadCurrentService returns at once while filling_ is set, so the flag is lowered for
            // this reload and then put back to what it was.
            filling_ = false;
            ShowData(QStringLiteral("ALL"));
            filling_ = opening;
        } else if (name == QLatin1String("txt(12)")) {
            // The list read again empties the editor: over a service half typed, only for another
            // end date and when the user says so ("No" gives the list's own date back).
            if (serviceChanged() && dateOf(name) == listedTo_) return;
            if (!dropTypedServiceAsked()) {
                setDate(name, listedTo_);
                return;
            }
            ShowData(QStringLiteral("ALL"));
        } else if (name == QLatin1String("txt(25)") || name == QLatin1String("txt(26)")) {
            ShowData(QStringLiteral("INCASSI"));
        } else if (name == QLatin1String("txt(1)")) {
            // The last valid date typed is kept as the date ClearEditor proposes for the next new
            // service.
            if (dateOf(name).isValid()) defaultDate_ = dateOf(name);
        } else if (name == QLatin1String("txt(10)")) {
            // When HoursQuantity gives no value, the quantity already in txt(5) stays as it is.
            if (const auto q = HoursQuantity(timeOf(text(QStringLiteral("txt(9)"))), timeOf(text(name))))
                setText(QStringLiteral("txt(5)"), numberText(*q, kQuantityFormat));
        } else if (name == QLatin1String("txt(4)")) {
            applyUnitRule();
        } else if (name == QLatin1String("txt(2)")) {
            // The catalogue is read again only for a different code, ignoring case. Leaving the
            // field with the code unchanged therefore doesn't overwrite a description or price
            // corrected by hand.
            if (text(name).trimmed().compare(loadedCode_, Qt::CaseInsensitive) != 0) fillFromCatalogue();
        }
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Exec"));
    }
}

// A unit that isn't an hour unit gets quantity 1 when the field is blank. A quantity already there
// is kept, and for hour units the field stays blank until the two hours supply it.
void frmServizi::applyUnitRule() {
    if (!IsHourUnit(text(QStringLiteral("txt(4)"))) && text(QStringLiteral("txt(5)")).trimmed().isEmpty())
        setText(QStringLiteral("txt(5)"), QStringLiteral("1"));
}

// Copies description, unit, VAT code, kind and price of the typed code into the editor.
// loadedCode_ is updated on each path that ends normally, so Exec doesn't repeat the work for the
// same code.
void frmServizi::fillFromCatalogue() {
    const auto c = context();
    const QString code = text(QStringLiteral("txt(2)")).trimmed().toUpper();
    // The kind can be chosen by hand only for a service without a code, because with one it comes
    // from the catalogue row.
    combo(QStringLiteral("cbo(2)"))->setEnabled(code.isEmpty());
    if (!c || code.isEmpty()) {
        loadedCode_ = code;
        return;
    }
    const db::Recordset r = c->connection.query(
        QStringLiteral("SELECT Descrizione, DescAgg, CodUMVen, CodIVAVen, TipoZaru FROM Articoli WHERE CodArt = ?"),
        {Value(code)});
    // Recorded before the test for an empty result: an unknown code leaves the other fields
    // untouched and is not queried again until it changes.
    loadedCode_ = code;
    if (r.isEmpty()) return;
    // The earlier state of the flag is saved, not assumed false, so that a caller already loading
    // stays in that state after this method ends.
    const bool wasFilling = isLoading();
    setLoading(true);
    // Trimming removes the joining space when one half is empty: "Lavaggio" with no DescAgg gives
    // "Lavaggio", not "Lavaggio ".
    setText(QStringLiteral("txt(3)"),
            (r.text(QStringLiteral("Descrizione")) + QLatin1Char(' ') + r.text(QStringLiteral("DescAgg"))).trimmed());
    setText(QStringLiteral("txt(4)"), r.text(QStringLiteral("CodUMVen")));
    QString vat = r.text(QStringLiteral("CodIVAVen"));
    // A party whose own VAT code has no rate (exempt, outside the scope ...) passes it on, unless
    // the service's own code already is of such a class.
    if (!partyVat_.isEmpty() && partyVatRate_.isZero()) {
        // For such a party, a service code of class "IM" is replaced by the party's code, while
        // one of class "ES", "FC" or "NI" is kept.
        const QString vatClass = host::Host().GetClasseIva(vat);
        if (vatClass != QLatin1String("ES") && vatClass != QLatin1String("FC") && vatClass != QLatin1String("NI"))
            vat = partyVat_;
    }
    setText(QStringLiteral("txt(13)"), vat);
    const int kind = int(r.integer(QStringLiteral("TipoZaru")));
    // A kind other than 0 or 1 has no entry in the box and leaves it without a selection.
    // editedRecord then keeps the kind already in the record.
    combo(QStringLiteral("cbo(2)"))->setCurrentIndex(kind == 0 || kind == 1 ? kind : -1);
    const Decimal8 price =
        documents::GetPrezzoServizio(*c, code, partyCode(), dateOf(QStringLiteral("txt(1)")));
    setText(QStringLiteral("txt(6)"), numberText(price, kPriceFormat));
    // This is the reference for SaveData, which treats a price different from it as modified by
    // the user.
    loadedPrice_ = price;
    setLoading(wasFilling);
    int ignored = 0;
    // The base version is called directly, so the VAT field is resolved without this class's Exec
    // follow-ups. Its error code is dropped, as the user did not type this value.
    forms::FieldTableForm::Lookup(control(QStringLiteral("txt(13)")), ignored);
    applyUnitRule();
}

// A locked field opens no list. A value taken from a list passes through Validate like a typed
// one, so the same rules apply, and when OpenFieldList returns false nothing is validated.
void frmServizi::browseField(QWidget* field) {
    if (!field || forms::IsLocked(field)) return;
    const QString key = field->objectName();
    // The party and the service: the lists defined once for every window.
    if (key == QLatin1String("txt(0)") || key == QLatin1String("txt(2)")) {
        const auto c = context();
        if (!c) return;
        // The service field uses the articles list. The party field uses suppliers for type "F"
        // and clients for any other type, the same split used for the masks.
        const QString registry = key == QLatin1String("txt(2)")         ? QStringLiteral("ARTICOLI")
                                 : partyType() == QLatin1String("F") ? QStringLiteral("FORNITORI")
                                                                     : QStringLiteral("CLIENTI");
        const forms::FieldList list =
            registries::BrowseList(c->connection, registry, key, host::Host().Session().CodCustom);
        if (forms::OpenFieldList(field, list)) Validate(forms::ValidateField, field);
        return;
    }
    if (const forms::FieldSpec* spec = forms::FindField(fields(), key); spec && spec->list.isSet())
        if (forms::OpenFieldList(field, spec->list)) Validate(forms::ValidateField, field);
}

// Brings the editor to the new-service state, and is also the first step when LoadCurrentService
// shows a stored row. The loading flag is up while the fields are emptied, and the comparison
// state is taken only once they have settled.
void frmServizi::ClearEditor() {
    setLoading(true);
    editor_->show();
    setDate(QStringLiteral("txt(1)"), defaultDate_);
    for (const char* key : {"txt(2)", "txt(3)", "txt(4)", "txt(5)", "txt(6)", "txt(7)", "txt(8)", "txt(9)", "txt(10)",
                            "txtID", "txtRifEsercizio", "txtRifNumero", "txtRifNumRiga"})
        setText(QString::fromLatin1(key), QString());
    combo(QStringLiteral("cbo(0)"))->setCurrentIndex(0);
    // LoadCurrentService may have added an entry for a recurrence outside the standard choices. It
    // is removed here because editedRecord uses the box's index directly as an index into
    // RecurrenceChoices().
    QComboBox* recurrence = combo(QStringLiteral("cbo(1)"));
    while (recurrence->count() > int(RecurrenceChoices().size())) recurrence->removeItem(recurrence->count() - 1);
    recurrence->setCurrentIndex(0);
    // The end date is open only when a recurrence is chosen. Index 0 has just been selected, so
    // the field is locked.
    forms::SetLocked(control(QStringLiteral("txt(8)")), true);
    combo(QStringLiteral("cbo(2)"))->setCurrentIndex(0);
    combo(QStringLiteral("cbo(2)"))->setEnabled(true);
    applyUnitRule();
    loaded_.reset();
    loadedCode_.clear();
    loadedPrice_.reset();
    button(QStringLiteral("cmd(3)"))->setEnabled(false);
    setLoading(false);
    applyRights();
    // Taken after the default date and the unit rule have filled their fields, so these proposals
    // don't count as something typed by the user.
    editorShown_ = editorState();
    if (tabs_->currentIndex() == 0 && IsLoaded) {
        // Selected, so that the next date typed replaces it, whether or not the field kept the focus.
        QWidget* date = control(QStringLiteral("txt(1)"));
        date->setFocus();
        forms::SelectOnFocus(date);
    }
}

void frmServizi::LoadCurrentService() {
    // The question about a half typed service comes last, so the user isn't asked when the list is
    // still being filled or has no row to load.
    if (filling_ || grd_->dataRowCount() == 0 || !dropTypedServiceAsked()) return;
    // With no current row the index is negative and the first row is used. Grid position and data
    // position can differ, so the row is translated before column 1 is read for the service id.
    const int row = grd_->rowDataIndex(std::max(0, grd_->currentRowIndex()));
    const auto c = context();
    if (!c || row < 0) return;
    const auto s = LoadService(c->connection, db::IntegerOf(grd_->arrayValue(row, 1)));
    if (!s) return;
    if (s->tipoZaru == ServiceKindManualCollection) {
        // Collection rows of older archives are listed, never edited here.
        ClearEditor();
        // ClearEditor shows the editor and resets loaded_, so hiding it and storing the record
        // must come after that call. While the editor is hidden serviceChanged() is false.
        editor_->hide();
        loaded_ = s;
        return;
    }
    ClearEditor();
    // ClearEditor has lowered the flag on its way out, so it is raised again before the stored
    // values are written. loaded_ is also set only now, since ClearEditor would have reset it.
    setLoading(true);
    loaded_ = s;
    setText(QStringLiteral("txtID"), QString::number(s->id));
    setDate(QStringLiteral("txt(1)"), s->data.date());
    setText(QStringLiteral("txt(2)"), s->codArt);
    setText(QStringLiteral("txt(3)"), s->des);
    setText(QStringLiteral("txt(4)"), s->um);
    // An hour that isn't stored is shown as empty text, which timeOf turns back into an invalid
    // time at save.
    setText(QStringLiteral("txt(9)"), s->hrInizio.isValid() ? s->hrInizio.toString(QStringLiteral("hh:mm")) : QString());
    setText(QStringLiteral("txt(10)"), s->hrFine.isValid() ? s->hrFine.toString(QStringLiteral("hh:mm")) : QString());
    setText(QStringLiteral("txt(5)"), numberText(s->qta, kQuantityFormat));
    setText(QStringLiteral("txt(6)"), numberText(s->prz, kPriceFormat));
    setText(QStringLiteral("txt(13)"), s->codIva);
    setText(QStringLiteral("txtAliquota"), QString::fromStdString(s->aliquota.toString()));
    setText(QStringLiteral("txt(7)"), s->note);
    setDate(QStringLiteral("txt(8)"), s->dtFine);
    setText(QStringLiteral("txt(24)"), s->riferimento);
    check(QStringLiteral("chk(0)"))->setChecked(s->sospeso);
    setText(QStringLiteral("txtRifEsercizio"), QString::number(s->rifEsercizio));
    setText(QStringLiteral("txtRifNumero"), QString::number(s->rifNumero));
    setText(QStringLiteral("txtRifNumRiga"), QString::number(s->rifNumRiga));
    combo(QStringLiteral("cbo(0)"))->setCurrentIndex(s->stato == ServiceBilled ? 1 : 0);
    combo(QStringLiteral("cbo(2)"))->setCurrentIndex(s->tipoZaru == 0 || s->tipoZaru == 1 ? s->tipoZaru : -1);
    combo(QStringLiteral("cbo(2)"))->setEnabled(s->codArt.trimmed().isEmpty());
    QComboBox* recurrence = combo(QStringLiteral("cbo(1)"));
    // A stored recurrence that matches no choice gets an entry of its own at the end. With five
    // choices it would have index 5, which editedRecord's test "choice < 5" rejects, so the stored
    // type and number are saved unchanged.
    const int choice = RecurrenceChoiceOf(s->ricorrenzaTipo, s->ricorrenzaNumero);
    if (choice == KeepAsStored) {
        recurrence->addItem(QStringLiteral("Memorizzata: %1 %2").arg(s->ricorrenzaNumero).arg(s->ricorrenzaTipo));
        recurrence->setCurrentIndex(recurrence->count() - 1);
    } else {
        recurrence->setCurrentIndex(choice);
    }
    forms::SetLocked(control(QStringLiteral("txt(8)")), recurrence->currentIndex() == 0);
    setLoading(false);
    applyUnitRule();
    // Marks the stored code and price as the known ones. Leaving the code field doesn't refill the
    // editor from the catalogue, and an untouched price raises no price list question.
    loadedCode_ = s->codArt.trimmed();
    loadedPrice_ = s->prz;
    button(QStringLiteral("cmd(3)"))->setEnabled(true);
    applyRights();
    // Taken after applyUnitRule, so a quantity it has supplied is not mistaken for a change by the
    // user.
    editorShown_ = editorState();
}

// Collects the editable fields in a fixed order, so two states can be compared as whole lists. A
// new editable field must be added here, or changes to it would go unnoticed and be dropped
// without a question.
QStringList frmServizi::editorState() {
    QStringList state;
    for (const char* key : {"txt(1)", "txt(2)", "txt(3)", "txt(4)", "txt(5)", "txt(6)", "txt(7)", "txt(8)", "txt(9)",
                            "txt(10)", "txt(13)", "txt(24)"})
        state << text(QString::fromLatin1(key));
    for (const char* key : {"cbo(0)", "cbo(1)", "cbo(2)"})
        state << QString::number(combo(QString::fromLatin1(key))->currentIndex());
    state << QString::number(check(QStringLiteral("chk(0)"))->isChecked());
    return state;
}

bool frmServizi::serviceChanged() { return !editor_->isHidden() && editorState() != editorShown_; }

// Starts from a copy of the loaded record, so values with no control in the editor keep what was
// stored. Codes are trimmed and put in upper case on the way.
ServiceRecord frmServizi::editedRecord() {
    ServiceRecord s = loaded_ ? *loaded_ : ServiceRecord();
    s.id = text(QStringLiteral("txtID")).toLongLong();
    s.tipo = partyType();
    s.codice = partyCode();
    s.data = QDateTime(dateOf(QStringLiteral("txt(1)")), QTime(0, 0));
    s.codArt = text(QStringLiteral("txt(2)")).trimmed().toUpper();
    s.des = text(QStringLiteral("txt(3)"));
    s.um = text(QStringLiteral("txt(4)")).trimmed().toUpper();
    s.hrInizio = timeOf(text(QStringLiteral("txt(9)")));
    s.hrFine = timeOf(text(QStringLiteral("txt(10)")));
    s.qta = numberOf(text(QStringLiteral("txt(5)")));
    s.prz = numberOf(text(QStringLiteral("txt(6)")));
    s.codIva = text(QStringLiteral("txt(13)")).trimmed().toUpper();
    s.aliquota = numberOf(text(QStringLiteral("txtAliquota")));
    s.note = text(QStringLiteral("txt(7)"));
    s.dtFine = dateOf(QStringLiteral("txt(8)"));
    s.riferimento = text(QStringLiteral("txt(24)"));
    s.sospeso = check(QStringLiteral("chk(0)"))->isChecked();
    // The state number is the part of the entry's text before the colon, so an entry beginning
    // "1:" gives 1. Changing those texts changes what is saved.
    s.stato = combo(QStringLiteral("cbo(0)"))->currentText().section(QLatin1Char(':'), 0, 0).toInt();
    const int kind = combo(QStringLiteral("cbo(2)"))->currentIndex();
    if (kind >= 0) s.tipoZaru = kind;
    const int choice = combo(QStringLiteral("cbo(1)"))->currentIndex();
    if (choice >= 0 && choice < int(RecurrenceChoices().size())) {
        s.ricorrenzaTipo = RecurrenceChoices()[size_t(choice)].code;
        s.ricorrenzaNumero = RecurrenceChoices()[size_t(choice)].number;
    }
    // An empty txtID reads as 0, which marks a new service. It starts with no document reference
    // and no parent.
    if (s.id == 0) {
        s.rifEsercizio = 0;
        s.rifNumero = 0;
        s.rifNumRiga = 0;
        s.idParent = 0;
    }
    return s;
}

// Stops at the first field that fails, with the party tested before the rest. The start hour is
// checked before the end hour, whose rule compares the two.
bool frmServizi::DataOK() {
    if (partyCode().isEmpty()) {
        forms::ShowFieldError(forms::FieldRequired, QString(), control(QStringLiteral("txt(0)")), 1);
        return false;
    }
    for (const char* key : {"txt(1)", "txt(2)", "txt(3)", "txt(4)", "txt(9)", "txt(10)", "txt(5)", "txt(6)",
                            "txt(13)", "txt(7)", "txt(8)", "txt(24)"})
        if (!Validate(1, control(QString::fromLatin1(key)))) return false;
    return true;
}

// Only mode 1 writes; other modes report success without doing anything. Rights, the party and the
// price list question are settled first, so a refusal at those points comes before SaveService is
// called.
bool frmServizi::SaveData(int mode) {
    if (mode != 1) return true;
    if (!host::LevelMayWrite(pageLevel(host::RegisterGrid::Services))) {
        ShowMessage(pageRefusal(host::RegisterGrid::Services, QStringLiteral("edit")), kSaveTitle, PromptIcon::Warning);
        return false;
    }
    // The service belongs to the party shown, which must still be stored.
    if (!keysMatchShownRecord()) return false;
    const auto c = context();
    if (!c) return false;
    try {
        // The party is read again at save time, because it may have been removed from the archive
        // since it was shown.
        if (!LoadPartyDetails(c->connection, {partyType(), partyCode()})) {
            ShowMessage(QStringLiteral("%1 %2 non è presente in archivio: il servizio non è stato salvato.")
                            .arg(partyType() == QLatin1String("F") ? QStringLiteral("Il fornitore")
                                                                    : QStringLiteral("Il cliente"),
                                 partyCode()),
                        kSaveTitle, PromptIcon::Warning);
            control(QStringLiteral("txt(0)"))->setFocus(Qt::OtherFocusReason);
            return false;
        }
    } catch (const std::exception& e) {
        MngError(e, kSaveTitle);
        return false;
    }
    // The record as it was loaded travels with the edited one, and is empty for a new service.
    ServiceSave save{editedRecord(), loaded_, false};
    // The question comes before anything is written.
    const ServiceRecord& s = save.record;
    // The question is asked only for a coded service of a party with its own price list. With
    // 12.50 loaded, typing 13.00 asks and 12.50 doesn't; with no loaded price it is asked too.
    // Answering "No" still saves the service and leaves only the price list alone.
    if (!s.codArt.isEmpty() && ownPriceList_ && (!loadedPrice_ || *loadedPrice_ != s.prz))
        save.updatePriceList =
            AskYesNo(QStringLiteral("Il prezzo unitario del servizio è stato modificato. Si desidera aggiornare il "
                                    "listino personalizzato del %1?")
                         .arg(s.tipo == QLatin1String("C") ? QStringLiteral("cliente") : QStringLiteral("fornitore")),
                     kSaveTitle);
    // The party's price list is the party's data: its card's key must allow writing too.
    if (save.updatePriceList && !host::CheckMayWrite(partyCardKey(s.tipo), kSaveTitle)) return false;
    long long id = 0;
    switch (SaveService(*c, save, &id)) {
    case ServiceSaveResult::Saved: lastSaved_ = id; return true;
    // The list is read again so that the user continues from the rows as now stored. The save
    // reports failure, so Conferma goes no further.
    case ServiceSaveResult::Stale:
        ShowMessage(kStaleServiceMessage, kSaveTitle, PromptIcon::Warning);
        ShowData(QStringLiteral("ALL"));
        return false;
    case ServiceSaveResult::Failed: return false;
    }
    return false;
}

void frmServizi::Conferma() {
    if (!DataOK() || !SaveData(1)) return;
    // Read before the reload and the clearing below, which can put another date in the field.
    const QDate date = dateOf(QStringLiteral("txt(1)"));
    // The period is stretched to include the saved service, or the reload would leave it out of
    // the list. With a list from 1 March, a service of 20 February moves the start to 20 February.
    if (date.isValid() && date < dateOf(QStringLiteral("txt(11)"))) setDate(QStringLiteral("txt(11)"), date);
    if (date.isValid() && date > dateOf(QStringLiteral("txt(12)"))) setDate(QStringLiteral("txt(12)"), date);
    ShowData(QStringLiteral("ALL"));
    Clear(1);
}

// Mode 0 deletes the service in the editor; other modes pass the request to the register's action
// on the collections grid.
bool frmServizi::Delete(int mode) {
    if (mode != 0) {
        const host::ReachedBy reached(reachedBy_);
        const host::RegisterGridOutcome outcome =
            host::Host().RunRegisterGridAction(QStringLiteral("eliminaincasso"), gridContext(1));
        if (outcome == host::RegisterGridOutcome::ReloadAccount) ShowData(QStringLiteral("INCASSI"));
        return outcome != host::RegisterGridOutcome::NotHandled && outcome != host::RegisterGridOutcome::Done;
    }
    // Only a stored service can be deleted: a row must be loaded, its id must be positive and the
    // party fields must still match the record shown.
    if (!loaded_ || text(QStringLiteral("txtID")).toLongLong() <= 0 || !keysMatchShownRecord()) return false;
    if (!host::LevelMayDelete(pageLevel(host::RegisterGrid::Services))) {
        ShowMessage(pageRefusal(host::RegisterGrid::Services, QStringLiteral("delete")), kDeleteTitle,
                    PromptIcon::Warning);
        return false;
    }
    if (!AskYesNo(QStringLiteral("Eliminare il servizio corrente?"), kDeleteTitle)) return false;
    // A service that carries a document number needs a second confirmation, and "No" to either
    // question leaves it in place.
    if (loaded_->rifNumero != 0 &&
        !AskYesNo(QStringLiteral("Il servizio corrente risulta già fatturato! Procedere comunque con l'eliminazione?"),
                  kDeleteTitle))
        return false;
    const auto c = context();
    return c && DeleteService(*c, loaded_->id);
}

}  // namespace velmarp::services
