/*
 * Edits one service record of the Articoli table on a three-page card, together with the prices
 * agreed for it with single clients. The base form handles the bound fields, and the overrides
 * here add what binding can't do: the type, the line that depends on its group, the VAT-inclusive
 * price and the price grid. Showing a record fills the fields first and then reads the grid by the
 * code on screen. Saving gathers fields and grid rows into one request for SaveService and turns
 * its outcome into a message. The company defaults are read once at construction and reused
 * whenever a type is chosen.
 */
#include "windows/frmAnagSer.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "RecordRights.h"
#include "browse/BrowseSql.h"
#include "catalogue/PriceMath.h"
#include "catalogue/ServiceStore.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldLooks.h"
#include "forms/FormBinders.h"
#include "forms/FormControls.h"
#include "forms/ValidationCodes.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridPopupActions.h"
#include "menus/PopupMenus.h"
#include "text/TypedEntry.h"
#include "text/ValueFormat.h"
#include "windows/CommandButtons.h"
#include "windows/FieldSpecs.h"
#include "windows/GridColumnHints.h"
#include "windows/PriceCells.h"

namespace velmarp::registries {

using namespace forms;

namespace {

const QString kTitle = QStringLiteral("Anagrafica Servizi");
const QString kSource = QStringLiteral("anagser");
// Services have their own rights key. The clients' key below is asked in addition when a save or a
// delete would touch the clients' own prices.
const QString kRightsKey = QStringLiteral("zaru\\anagservizi");
const QString kClientsKey = QStringLiteral("archivi\\clienti");
const QString kSaveTitle = QStringLiteral("Salvataggio Servizio");
const QString kPriceFormat = QStringLiteral("#,0.00###;-#,0.00###;0");

// Each entry ties a control key to its column, its check and its lists. A lookup's column list and
// its target list run in step: for the VAT code, Codice_IVA, Descrizione and Aliquota go to
// txt(38), pnl(14) and pnlIvaV, so a change to one list needs the same change to the other. In
// GruppiMerceologici a row with an empty Linea describes the group itself, which is why the lookup
// for txt(3) asks for Linea = ''. txt(54) has no lookup here because its answer depends on the
// group as well; checkFieldRules and browseField handle it.
FieldTable serviceFields(db::Connection& company) {
    const FieldList services = BrowseList(company, QStringLiteral("ARTICOLI"), {}, host::Host().Session().CodCustom);
    FieldTable table{
        TextField("txt(0)", "Codice", 20, "CodArt", ">")
            .mandatory()
            .listed(services)
            .hinted("Digitare un nuovo codice alfanumerico per il nuovo servizio oppure cercare un servizio esistente "
                    "premendo F8"),
        TextField("txt(1)", "Descrizione breve", 60, "Descrizione")
            .hinted("Digitare una breve descrizione del servizio (verrà visualizzata nelle liste...)"),
        TextField("txt(2)", "Descrizione aggiuntiva", 60, "DescAgg").hinted("Qui potete digitare una descrizione aggiuntiva"),
        FieldSpec("cbo(0)", "Tipo", FieldWidget::Combo).hinted("Selezionare la tipologia del servizio (Onorario o spesa)"),
        CodedField("txt(14)", "Unità di misura", "CodUM", "UM", "pnl(18)", "Unità di misura")
            .mandatory()
            .hinted("premere F8 per selezionare un'unità di misura"),
        PanelField("pnl(18)"),
        TextField("txt(38)", "Codice I.V.A.", 4, "CodIVAVen", ">")
            .lookedUp("SELECT Codice_IVA, Descrizione, Aliquota FROM TabIVA WHERE Codice_IVA = ?",
                      "Codice_IVA,Descrizione,Aliquota", "txt(38),pnl(14),pnlIvaV")
            .listed("SELECT Codice_IVA AS Codice, Descrizione, Aliquota FROM TabIVA", "Codice", {}, "Codici I.V.A.",
                    "Codice")
            .hinted("premere F8 per selezionare il codice IVA predefinito per il servizio"),
        PanelField("pnl(14)"),
        PanelField("pnlIvaV"),
        CodedField("txt(60)", "Ritenuta", "CodRit", "RI", "pnl(19)", "Causali ritenute")
            .hinted("premere F8 per selezionare il tipo di ritenuta alla quale il servizio è soggetto"),
        PanelField("pnl(19)"),
        AccountField("txt(37)", "Conto vendite", "ContoRic", "pnl(13)"),
        PanelField("pnl(13)"),
        TextField("txt(3)", "Gruppo/Categoria", 4, "grMerc1", ">")
            .lookedUp("SELECT Gruppo, DesGruppo FROM GruppiMerceologici WHERE Linea = '' AND Gruppo = ?",
                      "Gruppo,DesGruppo", "txt(3),pnl(4)")
            .listed("SELECT Gruppo, DesGruppo AS Descrizione FROM GruppiMerceologici WHERE Linea = ''", "Gruppo", {},
                    "Categorie", "Gruppo")
            .hinted("premere F8 per selezionare un gruppo"),
        PanelField("pnl(4)"),
        TextField("txt(54)", "Linea", 4, "grMerc2", ">").hinted("premere F8 per selezionare una categoria"),
        PanelField("pnl(0)"),
        FieldSpec("txt(44)", "Prezzo standard")
            .checked(CheckNumber)
            .bound("PrezzoStd")
            .formatted(kPriceFormat)
            .hinted("Qui è possibile indicare un prezzo predefinito del servizio"),
        FieldSpec("txt(58)", "Prezzo I.V.A. inclusa").checked(CheckNumber).bound("PrezzoNetto").formatted(kPriceFormat),
        FieldSpec("txt(61)", "% C.P.A.")
            .checked(CheckNumeric)
            .bound("PctRicalcolo")
            .formatted("0.00")
            .hinted("Se specificato, il prezzo unitario potrà essere calcolato come % dell'imponibile del documento "
                    "premendo il tasto F5 sulle righe documento"),
        FieldSpec("pnl(1)", "Data e utente ultima modifica", FieldWidget::Panel),
        PanelField("pnl(2)"),
        FieldSpec("txt(53)", "Note", FieldWidget::MultiLineText).bound("Note"),
    };
    // The price grid's cells are described in the same table as the fields, since buildGrid takes
    // the column hints from setup().fields.
    for (FieldSpec& cell : PriceCellFields()) table.push_back(std::move(cell));
    return table;
}

// A bar puts fields side by side on one row, and the rows outside the pages hold the code, the
// type and the two descriptions. The third page is left without fields because buildGrid puts the
// price grid there.
RecordFormSetup serviceSetup(db::Connection& company) {
    RecordFormSetup s;
    s.formName = QStringLiteral("frmAnagSer");
    s.title = kTitle;
    s.table = QStringLiteral("Articoli");
    s.source = kSource;
    s.keyColumn = QStringLiteral("CodArt");
    s.keyField = QStringLiteral("txt(0)");
    s.fields = serviceFields(company);
    s.rows = {"txt(0)|cbo(0)", "txt(1)", "txt(2)"};
    s.pages = {
        {1, QStringLiteral("  Generali"),
         {"txt(14)|pnl(18)", "txt(38)|pnl(14)|pnlIvaV", "txt(60)|pnl(19)", "txt(37)|pnl(13)", "txt(3)|pnl(4)",
          "txt(54)|pnl(0)", "txt(44)|txt(58)", "txt(61)", "pnl(1)|pnl(2)"}},
        {2, QStringLiteral("  Note"), {"txt(53)"}},
        {3, QStringLiteral("  Listini/clienti"), {}},
    };
    return s;
}


}  // namespace

// The base constructor creates the controls and pages from the setup, so everything below can look
// them up by key. The grid has to exist before a record is shown or a new one started, because
// setDefaults and loadPrices both write into it.
frmAnagSer::frmAnagSer(db::Connection& company, QWidget* parent)
    : RecordForm(company, serviceSetup(company), host::Host().Session().UserName, parent), company_(company) {
    type_ = qobject_cast<QComboBox*>(control(QStringLiteral("cbo(0)")));
    // The position in this list is the number stored as the type, as typeNumber and fillUnbound
    // use the index directly, so the order can't be changed without changing the stored data. The
    // items go in before the signals are connected, so filling the list doesn't run the type
    // handler.
    type_->addItems({QStringLiteral("0: Onorario"), QStringLiteral("1: Spesa/Anticipo"), QStringLiteral("2: C.P.A.")});
    // Two signals with different duties. currentIndexChanged also fires when code moves the list,
    // so it just adjusts the percentage field. activated fires on the user's own choice, even of
    // the same item, and fills in the defaults too, provided that no record is loading and the
    // form is in its editing state.
    connect(type_, &QComboBox::currentIndexChanged, this, [this](int index) { ImpostaTipoServizio(index, true); });
    connect(type_, &QComboBox::activated, this,
            [this](int index) { ImpostaTipoServizio(index, isLoading() || validationState() != FillEditing); });
    // The hidden panel holds the VAT rate that the lookup of txt(38) leaves there, and
    // computeVatInclusivePrice reads it back. It must stay in the form even though nobody sees it.
    control(QStringLiteral("pnlIvaV"))->setVisible(false);
    // The withholding's description is read whole.
    forms::WidenToText(qobject_cast<QLineEdit*>(control(QStringLiteral("pnl(19)"))));
    // The first Ditta row supplies the defaults for unit, VAT codes and withholding. With no row,
    // or when the query throws, they stay empty and the window still opens; choosing a type then
    // blanks those fields instead of filling them.
    try {
        const db::Recordset ditta = company_.query(
            company_.dialect().limit(QStringLiteral("SELECT dftZaruUM, dftZaruCodIvaOn, dftZaruCodIvaSp, dftZaruRitOn "
                                                    "FROM Ditta"),
                                     1));
        if (!ditta.isEmpty()) {
            defaultUnit_ = ditta.value(0).toText();
            defaultFeeVat_ = ditta.value(1).toText();
            defaultExpenseVat_ = ditta.value(2).toText();
            defaultWithholding_ = ditta.value(3).toText();
        }
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Visualizzazione dati"));
    }
    buildGrid();
    buildButtons();
    connect(this, &RecordForm::hintChanged, this, [](const QString& hint) { host::Host().Hint(hint); });
}

QPushButton* frmAnagSer::button(const QString& name) { return findChild<QPushButton*>(name); }

QString frmAnagSer::text(const QString& key) { return DisplayText(ControlValue(control(key))); }

// The one spelling of the code used to read prices, look for another C.P.A. service and save:
// trimmed and in capitals, so " abc " becomes "ABC".
QString frmAnagSer::serviceCode() { return text(QStringLiteral("txt(0)")).trimmed().toUpper(); }

// A list with no selection has index -1, which counts as type 0 here.
int frmAnagSer::typeNumber() const { return qMax(0, type_->currentIndex()); }

// The order in which the columns are added is a contract with loadPrices, which fills the cells by
// position. Other methods reach the columns by key, so a renamed key has to be followed in
// checkPriceCells, SaveData, PriceGridMenu and UpdateAllRows.
void frmAnagSer::buildGrid() {
    QWidget* page = pages().page(3);
    grdlis_ = new DataGrid(page);
    SetControlName(grdlis_, QStringLiteral("grdlis"));
    InitSGrid(*grdlis_);
    qobject_cast<QGridLayout*>(page->layout())->addWidget(grdlis_, 0, 0);
    qobject_cast<QGridLayout*>(page->layout())->setRowStretch(0, 1);
    // Zero width: the column carries the number of the stored price row, which SaveData hands back
    // so that an edited row can be told from a new one.
    AddGridColumn(*grdlis_, "idrec", "IDRec", 0, AlignLeft, {}, true, false);
    AddGridColumn(*grdlis_, "codlis", "Listino", 900, AlignLeft, {}, true, false);
    AddGridColumn(*grdlis_, "codanag", "Codice", 900, AlignLeft, {}, true);
    AddGridColumn(*grdlis_, "descrizione", "Descrizione", 3000, AlignLeft, {}, true, true, true);
    AddGridColumn(*grdlis_, "ricorrenza", "Periodicità", 1300);
    ShowRecurrenceList(*grdlis_);
    AddGridColumn(*grdlis_, "prezzo", "Prezzo", 1000, AlignRight, "#,0.00;-#,0.00;#", false, true, false, 0,
                  CurrencyCells);
    AddGridColumn(*grdlis_, "qta", "Qta", 600, AlignRight, "#", false, true, false, 0, SingleCells);
    AddGridColumn(*grdlis_, "dt1", "A partire dal", 1200, AlignLeft, "dd/mm/yyyy", false, true, false, 0, GridType::Date);
    AddGridColumn(*grdlis_, "dt2", "fino al", 1200, AlignLeft, "dd/mm/yyyy", false, true, false, 0, GridType::Date);
    // Each cell is checked as it is left; a refused one keeps the cursor. The column's hint goes to the task panel.
    grdlis_->cellLeaving = [this](int row, int col) { return Validate(ValidateField, grdlis_, row, col); };
    ShowColumnHints(*grdlis_, setup().fields, [](const QString& hint) { host::Host().Hint(hint); });
    grdlis_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdlis_, &QWidget::customContextMenuRequested, this, [this] { PriceGridMenu(); });
}

void frmAnagSer::buildButtons() {
    QPushButton* quit = NamedButton(QStringLiteral("&Esci"), QStringLiteral("cmd"), 99, this, false);
    buttonRow()->addWidget(quit);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

// Applies a type to the card. The percentage is open for the C.P.A. type alone and is emptied for
// the others, so a leftover value can't be saved with them. With onlyEnable set it stops there and
// leaves the codes as they are. Otherwise it overwrites unit, VAT code and withholding: choosing
// "1: Spesa/Anticipo" puts in the default unit and the expense VAT code and empties the
// withholding, while "2: C.P.A." empties the VAT code as well.
void frmAnagSer::ImpostaTipoServizio(int type, bool onlyEnable) {
    QWidget* percent = control(QStringLiteral("txt(61)"));
    percent->setEnabled(type == ServiceCpa);
    if (type != ServiceCpa) SetControlText(percent, QString());
    if (onlyEnable) return;
    const QString vat = type == ServiceFee ? defaultFeeVat_ : type == ServiceExpense ? defaultExpenseVat_ : QString();
    const std::pair<const char*, QString> defaults[] = {
        {"txt(14)", defaultUnit_}, {"txt(38)", vat}, {"txt(60)", type == ServiceFee ? defaultWithholding_ : QString()}};
    for (const auto& [key, value] : defaults) {
        QWidget* field = control(QString::fromLatin1(key));
        SetControlText(field, value);
        // The lookup refreshes the descriptions beside the code just written. Its verdict is
        // dropped on purpose of this step: a default that isn't found raises no message here.
        int code = FieldValid;
        Lookup(field, code);
    }
}

// Prepares the card for a new service. Clearing loadedType_ matters because checkRecord compares
// against it, and there is no earlier type to compare with. The signal is blocked while the list
// goes back to its first item, and the type handler is then called once directly, with the
// defaults for a fee.
void frmAnagSer::setDefaults() {
    loadedType_.clear();
    grdlis_->setDataArray(ValueGrid(grdlis_->columnCount(), 0));
    const QSignalBlocker quiet(type_);
    type_->setCurrentIndex(0);
    ImpostaTipoServizio(ServiceFee, false);
    control(QStringLiteral("txt(58)"))->setEnabled(true);
}

// Fills what the bound fields don't cover. The group and line codes must already be on screen,
// because the line's description is looked up from both.
void frmAnagSer::fillUnbound(const db::Recordset& record) {
    {
        const QSignalBlocker quiet(type_);
        // A missing or unreadable type counts as 0, and so does a number outside the list: a
        // stored 5 shows as "0: Onorario".
        const int type = int(record.value(QStringLiteral("TipoZaru")).tryInt().value_or(0));
        type_->setCurrentIndex(type >= 0 && type <= 2 ? type : 0);
    }
    // Passing true keeps the stored unit, VAT code and withholding; false would replace them with
    // the company defaults each time a service is opened.
    ImpostaTipoServizio(typeNumber(), true);
    if (typeNumber() == ServiceCpa)
        SetControlText(control(QStringLiteral("txt(61)")),
                       FormatAsText(record.value(QStringLiteral("PctRicalcolo")), QStringLiteral("0.00")));
    // Taken after the list has been set, so that checkRecord can tell whether the user changed the
    // type since the record was shown.
    loadedType_ = type_->currentText();
    SetControlText(control(QStringLiteral("pnl(1)")),
                   FormatAsText(record.value(QStringLiteral("Time")), QStringLiteral("dd/mm/yyyy hh:nn")));
    SetControlText(control(QStringLiteral("pnl(2)")), record.text(QStringLiteral("User")));
    // Called for its side effect of filling pnl(0). The code it returns isn't looked at, so a
    // stored line that no longer exists under its group doesn't stop the record from being shown.
    int code = FieldValid;
    QString message;
    checkFieldRules(*FindField(setup().fields, QStringLiteral("txt(54)")), control(QStringLiteral("txt(54)")), code,
                    message);
    // A service stored without its VAT-inclusive price shows it from its price and VAT rate.
    if (ReadNumberEntry(record.value(QStringLiteral("PrezzoNetto"))).value_or(Decimal8()).isZero()) computeVatInclusivePrice();
}

// The prices are read after the base call because serviceCode takes the code from the field which
// that call has just filled.
void frmAnagSer::ShowData() {
    RecordForm::ShowData();
    loadPrices(serviceCode());
    control(QStringLiteral("txt(1)"))->setFocus(Qt::OtherFocusReason);
}

// Replaces the whole content of the grid, so edits not yet saved are lost. If the read fails, the
// error is reported and the previous rows stay.
void frmAnagSer::loadPrices(const QString& code) {
    try {
        const std::vector<ServicePriceRow> rows = ReadServicePrices(company_, code);
        ValueGrid p(grdlis_->columnCount(), int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            const ServicePriceRow& row = rows[size_t(r)];
            // The values stand in the order of buildGrid's columns, and the loop below runs to the
            // grid's column count: a new column needs its value here at the same position. A row
            // number of 0 or less becomes a null cell, which SaveData reads back as 0.
            const Value cells[] = {row.idRec > 0 ? Value(row.idRec) : Value::null(),
                                   Value(row.list),
                                   Value(row.client),
                                   Value(row.name),
                                   row.recurrence,
                                   row.price,
                                   row.quantity,
                                   row.start,
                                   row.end};
            for (int c = 0; c < p.columns(); ++c) p.at(c, r) = cells[c];
        }
        grdlis_->setDataArray(std::move(p));
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Visualizzazione dati"));
    }
}

// A change of VAT code or standard price recalculates the inclusive price. txt(58) isn't among the
// triggers, so a figure typed there stands until one of the other two is changed, and it never
// alters the standard price.
void frmAnagSer::followUp(const QString& controlKey) {
    if (controlKey == QLatin1String("txt(38)") || controlKey == QLatin1String("txt(44)")) computeVatInclusivePrice();
}

// Works from what the fields show, not from the record. A blank standard price is first written as
// 0 on screen; a price or rate that can't be read as a number counts as zero, so a service without
// a VAT code is calculated at rate 0.
void frmAnagSer::computeVatInclusivePrice() {
    QWidget* standard = control(QStringLiteral("txt(44)"));
    if (text(QStringLiteral("txt(44)")).trimmed().isEmpty()) SetControlText(standard, QStringLiteral("0"));
    const Decimal8 price = ReadNumberEntry(text(QStringLiteral("txt(44)"))).value_or(Decimal8());
    const Decimal8 rate = ReadNumberEntry(text(QStringLiteral("pnlIvaV"))).value_or(Decimal8());
    SetControlText(control(QStringLiteral("txt(58)")), FormatAsText(Value(VatInclusivePrice(price, rate)), kPriceFormat));
}

// Every field but the line uses the list given in its specification. The line needs its own
// because the rows offered depend on the group; Linea <> '' leaves out the row that describes the
// group itself.
void frmAnagSer::browseField(QWidget* control, int row, int col) {
    if (ControlKey(control) != QLatin1String("txt(54)")) {
        RecordForm::browseField(control, row, col);
        return;
    }
    // The lines of the group now on screen, the group entering as a literal.
    FieldList list;
    list.source = QStringLiteral("SELECT Linea AS Sottogruppo, DesLinea AS Descrizione FROM GruppiMerceologici WHERE "
                                 "Linea <> '' AND Gruppo = %1 ORDER BY Linea")
                      .arg(company_.dialect().textLiteral(text(QStringLiteral("txt(3)")).trimmed().toUpper()));
    list.fields = QStringLiteral("Sottogruppo");
    list.targets = QStringLiteral("txt(54)");
    list.title = QStringLiteral("Categorie");
    list.browseField = QStringLiteral("Sottogruppo");
    // Closing the list without a choice changes nothing. After a choice the field is validated
    // like a typed one, which brings checkFieldRules in to fill the description.
    if (!OpenFieldList(control, list, row, col)) return;
    control->setFocus(Qt::OtherFocusReason);
    Validate(ValidateField, control);
}

// Adds a rule for the line field alone. An empty line is accepted and clears the description. A
// line not found under the current group sets FieldNotInArchive and leaves the description panel
// untouched, so the same line code can be valid under one group and refused under another.
void frmAnagSer::checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString&) {
    if (field.key != QLatin1String("txt(54)")) return;
    // The line is looked up under the group on screen, again at the whole check.
    const QString line = DisplayText(ControlValue(control)).trimmed().toUpper();
    QWidget* panel = this->control(QStringLiteral("pnl(0)"));
    if (line.isEmpty()) {
        SetControlText(panel, QString());
        return;
    }
    SetControlText(control, line);
    const db::Recordset rs =
        company_.query(QStringLiteral("SELECT DesLinea FROM GruppiMerceologici WHERE Gruppo = ? AND Linea = ?"),
                       {Value(text(QStringLiteral("txt(3)")).trimmed().toUpper()), Value(line)});
    if (rs.isEmpty()) {
        errorCode = FieldNotInArchive;
        return;
    }
    SetControlText(panel, rs.value(0).toText());
}

// The checks run from cheapest to dearest: grid cells on screen, then the question about a changed
// type, then the database. The question comes up just for a stored service whose type differs from
// the one loaded; answering no stops the save.
bool frmAnagSer::checkRecord() {
    if (!checkPriceCells()) return false;
    if (!isNewRecord() && !loadedType_.isEmpty() && type_->currentText() != loadedType_ &&
        !AskYesNo(QStringLiteral("Attenzione: la tipologia del servizio è stata cambiata. Questo potrebbe comportare "
                                 "delle differenze di elaborazione degli importi durante la fatturazione. Proseguire "
                                 "ugualmente?"),
                  kTitle, PromptIcon::Warning))
        return false;
    // Just one service may have the C.P.A. type. The service's own code is passed along, and a
    // failed query counts as a refusal. SaveService can still answer SecondCpa, as another
    // workstation may have stored one after this check.
    if (typeNumber() == ServiceCpa) {
        try {
            if (const auto other = OtherCpaService(company_, serviceCode())) {
                ShowMessage(QStringLiteral("Attenzione: in archivio esiste già un codice di C.P.A. (") + *other +
                                QStringLiteral("). E' possibile codificare un solo codice C.P.A.!"),
                            kTitle, PromptIcon::Warning);
                return false;
            }
        } catch (const std::exception& e) {
            MngError(e, kSaveTitle);
            return false;
        }
    }
    return true;
}

// Commits the row being edited first, otherwise the value just typed would be missed. Blank cells
// are accepted. The check stops at the first bad row and names its client; when that row has both
// a bad number and a bad date, the date is reported, since it is checked last.
bool frmAnagSer::checkPriceCells() {
    GridCommitRow(*grdlis_);
    for (int r : grdlis_->orderedDataRows()) {
        int error = FieldValid;
        for (const char* key : {"ricorrenza", "prezzo", "qta"}) {
            const Value v = GridDataValue(*grdlis_, r, QString::fromLatin1(key));
            if (!v.isBlank() && !ReadNumberEntry(v)) error = FieldNotNumeric;
        }
        for (const char* key : {"dt1", "dt2"}) {
            const Value v = GridDataValue(*grdlis_, r, QString::fromLatin1(key));
            if (v.isBlank() || v.tryDateTime()) continue;
            // The short forms are written back as full dates.
            if (const std::optional<QDate> date = ReadDateEntry(v.toText(), Today()))
                SetGridDataValue(*grdlis_, r, QString::fromLatin1(key), Value(*date));
            else
                error = FieldBadDate;
        }
        if (error != FieldValid) {
            pages().showItem(2);
            ShowFieldError(FieldOwnMessage,
                           QStringLiteral("Listino del cliente %1: %2")
                               .arg(GridDataValue(*grdlis_, r, QStringLiteral("codanag")).toText(),
                                    error == FieldBadDate ? QStringLiteral("data non valida.")
                                                          : QStringLiteral("valore non numerico.")),
                           nullptr, ValidateWhole);
            return false;
        }
    }
    return true;
}

// Ends at once while a typed code is still pending or the user lacks the right to save services.
// Every refused outcome returns false with the card left as it is, so the user's entries stay on
// screen.
bool frmAnagSer::SaveData() {
    if (typedKeyPending() || !CheckSaveRight(kRightsKey, kSaveTitle)) return false;
    ServiceSave save;
    save.code = serviceCode();
    save.type = typeNumber();
    save.isNew = isNewRecord();
    save.currency = host::Host().Context().CodValuta;
    // The clients' own prices are the clients' data: changing them needs the clients' key as well.
    save.mayWriteClientPrices = host::MayWrite(kClientsKey);
    // The bound fields are copied when SaveService calls this function with its record, not here.
    // The function reads the live controls of this window, so it must not be kept beyond the save.
    save.fill = [this](db::Recordset& row) { SaveFormData(this, row, kSource, false, QString()); };
    GridCommitRow(*grdlis_);
    // The client's name isn't sent, being there for display. An empty idrec cell, as in a row
    // added by hand, gives 0. For the other cells the raw values travel on, after checkPriceCells
    // has turned short dates into full ones.
    for (int r : grdlis_->orderedDataRows()) {
        ServicePriceRow row;
        row.idRec = GridDataValue(*grdlis_, r, QStringLiteral("idrec")).tryInt().value_or(0);
        row.list = GridDataValue(*grdlis_, r, QStringLiteral("codlis")).toText();
        row.client = GridDataValue(*grdlis_, r, QStringLiteral("codanag")).toText();
        row.recurrence = GridDataValue(*grdlis_, r, QStringLiteral("ricorrenza"));
        row.price = GridDataValue(*grdlis_, r, QStringLiteral("prezzo"));
        row.quantity = GridDataValue(*grdlis_, r, QStringLiteral("qta"));
        row.start = GridDataValue(*grdlis_, r, QStringLiteral("dt1"));
        row.end = GridDataValue(*grdlis_, r, QStringLiteral("dt2"));
        save.prices.push_back(row);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ServiceSaveOutcome outcome = SaveService(company_, save, host::Host().Session().UserName);
    QApplication::restoreOverrideCursor();
    switch (outcome.result) {
    case ServiceSaveResult::Saved: break;
    // The other code comes from the outcome, not from the earlier check, so the message names the
    // service found during the save itself. For PriceRowGone the same member holds the client's
    // code.
    case ServiceSaveResult::SecondCpa:
        ShowMessage(QStringLiteral("Attenzione: in archivio esiste già un codice di C.P.A. (") + outcome.other +
                        QStringLiteral("). E' possibile codificare un solo codice C.P.A.!"),
                    kSaveTitle, PromptIcon::Warning);
        return false;
    case ServiceSaveResult::PriceRowGone:
        ShowMessage(QStringLiteral("Il listino personalizzato del cliente %1 è stato modificato da un'altra postazione "
                                   "dopo la lettura: i dati non sono stati salvati. Ricaricare il servizio e ripetere "
                                   "le modifiche.")
                        .arg(outcome.other),
                    kSaveTitle, PromptIcon::Warning);
        return false;
    case ServiceSaveResult::ClientPricesRefused:
        pages().showItem(2);
        ShowMessage(kSaveRefused + QLatin1Char('\n') + host::OperationRefusedCommand(kClientsKey, QStringLiteral("edit")),
                    kSaveTitle, PromptIcon::Warning);
        return false;
    case ServiceSaveResult::TakenMeanwhile:
    case ServiceSaveResult::GoneMeanwhile:
        ShowMessage(QStringLiteral("Il servizio %1 è stato %2 da un'altra postazione: i dati non sono stati salvati. "
                                   "Ricaricare il servizio.")
                        .arg(save.code, outcome.result == ServiceSaveResult::TakenMeanwhile
                                            ? QStringLiteral("registrato")
                                            : QStringLiteral("eliminato")),
                    kSaveTitle, PromptIcon::Warning);
        return false;
    default: return false;
    }
    // Reached by the Saved outcome alone, so the form isn't told of a save that was refused.
    recordSaved(save.code);
    return true;
}

// A new or empty card has nothing to delete. The right and the user's consent come first, then the
// archive is asked for reasons against it, and the row is removed last. The form is told of the
// deletion after DeleteService has reported success.
bool frmAnagSer::Delete() {
    // The service shown, whatever is typed over its code meanwhile.
    const QString code = ControlTag(keyControl());
    if (code.isEmpty() || isNewRecord()) return false;
    const QString title = QStringLiteral("Eliminazione servizio");
    if (!CheckDeleteRight(kRightsKey, title)) return false;
    if (!AskYesNo(QStringLiteral("Eliminare il servizio ") + code + QStringLiteral(" ?"), title)) return false;
    try {
        // An empty text means that nothing stands against the delete. The clients' write right
        // goes in as an argument because the refusal may depend on the prices attached to the
        // service.
        const QString refusal = ServiceDeleteRefusal(company_, code, host::MayWrite(kClientsKey));
        if (!refusal.isEmpty()) {
            // The clients' prices the service would take with it are the clients' data.
            ShowMessage(refusal == kSaveRefused ? refusal + QLatin1Char('\n') +
                                                      host::OperationRefusedCommand(kClientsKey, QStringLiteral("edit"))
                                                : refusal,
                        title);
            return false;
        }
    } catch (const std::exception& e) {
        MngError(e, title);
        return false;
    }
    if (!DeleteService(company_, code)) return false;
    recordDeleted();
    return true;
}

// Builds the menu for the column the cursor is in. Keys and captions are parallel lists separated
// by semicolons, so both must grow together: on "qta" the keys are "rowins;rowdel;-;update", on
// "descrizione" just "rowins;rowdel".
void frmAnagSer::PriceGridMenu() {
    const int column = qMax(0, grdlis_->currentColumnIndex());
    const QString columnKey = grdlis_->columnAt(column).key;
    // A column listed here also needs its branch in UpdateAllRows, which returns without doing
    // anything for a key it doesn't know.
    static const QMap<QString, QString> items{
        {QStringLiteral("ricorrenza"), QStringLiteral("Aggiorna tutti i listini con questa periodicità")},
        {QStringLiteral("prezzo"), QStringLiteral("Aggiorna tutti i listini con questo prezzo")},
        {QStringLiteral("qta"), QStringLiteral("Aggiorna tutti i listini con questa quantità")},
        {QStringLiteral("dt1"), QStringLiteral("Aggiorna tutti i listini con questa data di inizio")},
        {QStringLiteral("dt2"), QStringLiteral("Aggiorna tutti i listini con questa data di fine")}};
    QString keys = QStringLiteral("rowins;rowdel");
    QString captions = QStringLiteral("Inserisci riga;Elimina riga");
    if (items.contains(columnKey)) {
        keys += QStringLiteral(";-;update");
        captions += QStringLiteral(";-;") + items.value(columnKey);
    }
    const QString key = ShowPopupMenu(keys, captions, {}, grdlis_->dataRowCount() == 0 ? QStringLiteral("update") : QString(),
                                      true, false);
    if (key.isEmpty()) return;
    QString filters;
    // The grid's shared actions get the first go at the chosen key; the row and update actions
    // below run when that call returns false.
    if (PopupAction(key, *grdlis_, columnKey, PopupSelectedText(), filters, this)) return;
    const int row = qMax(0, grdlis_->currentRowIndex());
    if (key == QLatin1String("rowins")) AddGridRow(*grdlis_, row);
    else if (key == QLatin1String("rowdel")) DeleteGridRow(*grdlis_, row);
    else if (key == QLatin1String("update")) UpdateAllRows(columnKey);
}

// Copies the current row's value in one column to all rows of the grid after a confirmation.
// Nothing is written to the archive here; the change is stored when the service is saved.
void frmAnagSer::UpdateAllRows(const QString& columnKey) {
    if (grdlis_->dataRowCount() == 0) return;
    // The commit comes before the value is read, so that a figure still being typed in the cell is
    // the one copied.
    GridCommitRow(*grdlis_);
    const Value value = GridValue(*grdlis_, qMax(0, grdlis_->currentRowIndex()), columnKey);
    QString phrase;
    if (columnKey == QLatin1String("ricorrenza")) phrase = QStringLiteral(" con la periodicità ") + value.toText();
    else if (columnKey == QLatin1String("prezzo"))
        phrase = QStringLiteral(" con il prezzo di ") + FormatAsText(value, QStringLiteral("#,0.00"));
    else if (columnKey == QLatin1String("qta"))
        phrase = QStringLiteral(" con la quantità di ") + FormatAsText(value, QStringLiteral("general number"));
    else if (columnKey == QLatin1String("dt1"))
        phrase = QStringLiteral(" con la data di inizio ") + FormatAsText(value, QStringLiteral("general date"));
    else if (columnKey == QLatin1String("dt2"))
        phrase = QStringLiteral(" con la data di fine ") + FormatAsText(value, QStringLiteral("general date"));
    else return;
    if (!AskYesNo(QStringLiteral("Aggiornare tutti i listini del servizio '") + serviceCode() + QStringLiteral("'") +
                      phrase + QStringLiteral("?"),
                  kTitle))
        return;
    for (int r = 0; r < grdlis_->dataRowCount(); ++r) SetGridDataValue(*grdlis_, r, columnKey, value);
    grdlis_->refreshAll();
}

}  // namespace velmarp::registries
