/*
 * Runs the client card: a record form driven by a field table, with a bank grid and a price list
 * grid added. The constructor builds the fields from clientSetup, then fills combos, grids,
 * buttons and actions. On loading, fillUnbound fills what the table does not bind and keeps the
 * client as read in loaded_; on saving, SaveData gathers the same parts and passes loaded_ along,
 * so that a change made elsewhere is noticed. While fillingCells_ is set, cell changes written by
 * the code itself start no lookup.
 */
#include "windows/frmAnagCli.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ProgramHost.h"
#include "RecordRights.h"
#include "clients/ClientGridLookups.h"
#include "clients/ClientRules.h"
#include "clients/PartyStates.h"
#include "codechange/CodeChangeCommand.h"
#include "letters/DataRequestLetter.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FormBinders.h"
#include "forms/FormControls.h"
#include "forms/FormHooks.h"
#include "forms/FormKeys.h"
#include "forms/ValidationCodes.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridListText.h"
#include "grid/GridPopupActions.h"
#include "grid/GridWorkbook.h"
#include "forms/FieldListOpener.h"
#include "db/Dialect.h"
#include "browse/BrowseSql.h"
#include "menus/PopupMenus.h"
#include "tax/PartyTaxChecks.h"
#include "text/Checks.h"
#include "text/NextCode.h"
#include "text/ValueFormat.h"
#include "windows/BankGrid.h"
#include "windows/CommandButtons.h"
#include "windows/PartyWindowParts.h"
#include "windows/FieldSpecs.h"
#include "windows/PriceCells.h"
#include "windows/GridColumnHints.h"

namespace velmarp::registries {

using namespace forms;

namespace {

const QString kTitle = QStringLiteral("Anagrafica Clienti");
const QString kSource = QStringLiteral("anagcli");
const QString kRightsKey = QStringLiteral("archivi\\clienti");
const QString kSaveTitle = QStringLiteral("Salvataggio anagrafica");
// Day zero of the serial date calendar, whose day 1 is 31 December 1899. CopyPriceListFrom treats
// it as an empty date.
const QDate kSerialDayZero(1899, 12, 30);


// The clients' exclusion period: its description, " dal ", its start, " al ", its end.
FieldSpec exclusionPeriodField(db::Connection& company, const char* key, const char* caption, const char* column,
                               const char* panel) {
    // The database joins the text, through the dialect's own concatenation, so the lookup can fill
    // the panel from one column like other descriptions.
    const QString period = company.dialect().concat({QStringLiteral("Descrizione"), QStringLiteral("' dal '"),
                                                      QStringLiteral("Dal"), QStringLiteral("' al '"), QStringLiteral("Al")});
    return TextField(key, caption, 2, column, ">")
        .lookedUp(QStringLiteral("SELECT Codice, %1 AS Periodo FROM TabPeriodiEsclusioneScadenze WHERE Codice = ?").arg(period),
                  QStringLiteral("Codice,Periodo"), QStringLiteral("%1,%2").arg(QString::fromLatin1(key), QString::fromLatin1(panel)))
        .listed(QStringLiteral("SELECT Codice, Descrizione, %1 AS %2 FROM TabPeriodiEsclusioneScadenze")
                    .arg(company.dialect().concat({QStringLiteral("' dal '"), QStringLiteral("Dal"), QStringLiteral("' al '"),
                                                   QStringLiteral("Al")}),
                         company.dialect().identifier(QStringLiteral("periodo"))),
                QStringLiteral("Codice"), {}, QStringLiteral("Periodi esclusione scadenze"), QStringLiteral("Codice"));
}

// Builds the table that drives the card: a row ties a control key to its column, checks, lookup,
// list and hint. A lookup names its targets in the order of its columns, so "txt(6),pnl(0)" puts
// the nation code in txt(6) and its description in pnl(0). The two combos have no column here;
// fillUnbound shows their values and SaveData stores them.
FieldTable clientFields(db::Connection& company) {
    const FieldList services = BrowseList(company, QStringLiteral("ARTICOLI"), {}, host::Host().Session().CodCustom);
    // Built ahead of the table because its list is assigned as a member afterwards, and billTo
    // then takes a copy of that list.
    FieldSpec code = TextField("txt(0)", "Codice", 16, "cmclcodcli", ">")
                         .mandatory()
                         .hinted("Premere invio per accettare il nuovo codice proposto oppure cercare un codice "
                                 "esistente premendo F8");
    // The extended client list: every client, its state in words.
    code.list = BrowseList(company, QStringLiteral("CLIENTIEXT"));
    FieldSpec billTo = TextField("txt(46)", "Cod. fatturazione", 16, "codiceFatt", ">")
                           .lookedUp("SELECT cmclcodcli, cmclragsoc FROM TbClient WHERE cmclcodcli = ?",
                                     "cmclcodcli,cmclragsoc", "txt(46),pnl(20)");
    // The billing client is picked from the same list as the client itself; the lookup above then
    // puts the name in pnl(20).
    billTo.list = code.list;
    FieldTable table{
        // The lists of the grid cells: the chosen code goes into the cell, which then fills its row.
        FieldSpec("grdlis:codart", "Servizio")
            .checked(CheckText, 30)
            .listed(services)
            .hinted("Premere F8 per aggiungere un servizio al listino personalizzato"),
        code,
        PanelField("pnl(15)"),
        TextField("txt(1)", "Ragione sociale", 60, "cmclragsoc").mandatory().hinted("Digitare la ragione sociale"),
        TextField("txt(2)", "Indirizzo", 60, "cmclindirizzo").hinted("Specificare l'indirizzo (Via e numero civico)"),
        TextField("txt(3)", "CAP", 5, "cmclcap")
            .listed("SELECT CAP, Loc AS Localita, Prov FROM TabCAP", "CAP,Localita,Prov", "txt(3),txt(4),txt(5)",
                    "CAP e Provincie", "CAP")
            .hinted("digitare il CAP..."),
        TextField("txt(4)", "Loc.", 50, "cmclcitta").hinted("la località..."),
        TextField("txt(5)", "Prov.", 2, "cmclcodprov", ">").hinted("..e la provincia"),
        TextField("txt(6)", "Nazione", 2, "cmclcodnaz", ">")
            .lookedUp("SELECT Cod, \"desc\" AS Descrizione FROM Tabelle WHERE Cat = 'NA' AND Cod = ?", "Cod,Descrizione",
                      "txt(6),pnl(0)")
            .listed("SELECT Cod AS Codice, \"desc\" AS Descrizione FROM Tabelle WHERE Cat = 'NA'", "Codice", {},
                    "Nazioni", "Codice")
            .hinted("premere F8 per selezionare una nazione"),
        PanelField("pnl(0)"),
        FieldSpec("txt(7)", "Partita I.V.A.")
            .checked(CheckText, 20)
            .bound("cmclpiva")
            .formatted(">")
            .hinted("specificare la partita IVA"),
        TextField("txt(8)", "Codice fiscale", 16, "cmclcfiscale", ">").hinted("digitare il codice fiscale"),
        TextField("txt(9)", "Telefono", 20, "cmcltelef1").hinted("Inserire il numero di telefono fisso"),
        TextField("txt(10)", "Telefono 2", 20, "cmcltelef2").hinted("specificare un secondo telefono fisso"),
        TextField("txt(11)", "Fax", 20, "cmclfax").hinted("digitare il fax"),
        TextField("txt(12)", "Cellulare", 20, "cellulare").hinted("qui è possibile inserire il cellulare"),
        TextField("txt(13)", "Internet", 50, "Internet", "<"),
        TextField("txt(14)", "E-mail", 50, "cmclemail", "<"),
        TextField("txt(15)", "Riferimento", 50, "Riferimento"),
        TextField("txt(41)", "PEC", 50, "PEC", "<").hinted("Specificare la PEC del cliente"),
        TextField("txt(23)", "Codice SDI / Codice ufficio PA", 7, "CodUfficioPA", ">")
            .hinted("Inserire il codice destinatario del cliente oppure il codice ufficio della Pubblica amministrazione"),
        CheckBoxField("chk(7)", "Non soggetto I.V.A.", "NonSoggettoIva"),
        FieldSpec("cboStato", "Stato", FieldWidget::Combo),
        PanelField("pnlCopia"),
        // Hidden: the administrator keeps its stored value.
        TextField("txt(45)", "Amm.re", 16, "CodAdmin", ">")
            .lookedUp("SELECT CodAnag, RagSoc FROM Anagrafiche WHERE TipoAnag = 'A' AND CodAnag = ?", "CodAnag,RagSoc",
                      "txt(45),pnl(19)")
            .listed("SELECT CodAnag AS Codice, RagSoc AS Nominativo, Ind AS Indirizzo, Loc AS \"Località\", Prov FROM "
                    "Anagrafiche WHERE TipoAnag = 'A'",
                    "Codice", {}, "Amministratori", "Codice"),
        PanelField("pnl(19)"),
        // Page 1
        CodedField("txt(44)", "Categoria", "CodCat", "XC", "pnl(18)", "Categorie")
            .hinted("premere F8 per selezionare una categoria; per creare una nuova categoria utilizzare le Tabelle "
                    "generali"),
        PanelField("pnl(18)"),
        CodedField("txt(25)", "Tipologia", "CodTipo", "TC", "pnl(9)", "Tipologie")
            .hinted("premere F8 per selezionare una tipologia; per creare una nuova tipologia utilizzare le Tabelle "
                    "Generali"),
        PanelField("pnl(9)"),
        TextField("txt(16)", "Codice I.V.A.", 10, "cmclcoivdf", ">")
            .lookedUp("SELECT Codice_IVA, Descrizione FROM TabIVA WHERE Codice_IVA = ?", "Codice_IVA,Descrizione",
                      "txt(16),pnl(1)")
            .listed("SELECT Codice_IVA AS Codice, Descrizione, Aliquota, Indetraib FROM TabIVA", "Codice", {},
                    "Codici I.V.A.", "Codice")
            .hinted("premere F8 per selezionare un codice IVA abituale o un esenzione"),
        PanelField("pnl(1)"),
        CodedField("txt(17)", "Cond. di pagam.", "cmclcocopa", "CP", "pnl(2)", "Condizioni di pagamento")
            .hinted("premere F8 per selezionare una forma di pagamento abituale; per creare un nuovo pagamento "
                    "utilizzare le Tabelle generali"),
        PanelField("pnl(2)"),
        AccountField("txt(18)", "Contropartita", "cmclcontrp", "pnl(3)"),
        PanelField("pnl(3)"),
        TextField("txt(20)", "Valuta", 10, "cmclcoval", ">")
            .lookedUp("SELECT Codice_Valuta, Descrizione FROM TabValut WHERE Codice_Valuta = ?",
                      "Codice_Valuta,Descrizione", "txt(20),pnl(5)")
            .listed("SELECT Codice_Valuta AS Codice, Descrizione FROM TabValut", "Codice", {}, "Valute", "Codice"),
        PanelField("pnl(5)"),
        TextField("txt(21)", "Agente", 10, "cmclcoagent", ">")
            .lookedUp("SELECT cmfocodfor, cmforagsoc FROM TbFornitori WHERE cmfoFlagAgente = TRUE AND cmfocodfor = ?",
                      "cmfocodfor,cmforagsoc", "txt(21),pnl(6)")
            .listed("SELECT cmfocodfor AS Codice, cmforagsoc AS Nominativo FROM TbFornitori WHERE cmfoFlagAgente = TRUE",
                    "Codice", {}, "Agenti", "Codice"),
        PanelField("pnl(6)"),
        TextField("txt(19)", "Listino base", 20, "cmclcolist", ">")
            .lookedUp("SELECT Listino, Descrizione FROM qry_brListini WHERE Listino = ?", "Listino,Descrizione",
                      "txt(19),pnl(4)")
            .listed("SELECT Listino, Descrizione FROM qry_brListini", "Listino", {}, "Listini", "Listino"),
        PanelField("pnl(4)"),
        TextField("txt(40)", "Contratto", 20, "contratto", ">")
            .lookedUp("SELECT Codice, Descrizione FROM TabLis WHERE Codice = ?", "Codice,Descrizione", "txt(40),pnl(16)")
            .listed("SELECT Codice, Descrizione FROM TabLis WHERE flgContratto = TRUE", "Codice", {}, "Contratti",
                    "Codice"),
        PanelField("pnl(16)"),
        billTo,
        PanelField("pnl(20)"),
        CodedField("txt(48)", "Causale ritenute", "causaleRit", "RI", "pnl(22)", "Causali ritenute"),
        PanelField("pnl(22)"),
        CodedField("txt(47)", "Tipo fatturazione", "TipoFatt", "TFAT", "pnl(21)", "Tipi fatturazione"),
        PanelField("pnl(21)"),
        FieldSpec("txt(42)", "Sconti inc. % 1").checked(CheckNumeric).bound("scinc1").formatted("0.00"),
        FieldSpec("txt(43)", "Sconti inc. % 2").checked(CheckNumeric).bound("scinc2").formatted("0.00"),
        FieldSpec("txt(28)", "Sconti riga % 1").checked(CheckNumeric).bound("cmclscont1").formatted("0.00"),
        FieldSpec("txt(29)", "Sconti riga % 2").checked(CheckNumeric).bound("cmclscont2").formatted("0.00"),
        FieldSpec("txt(26)", "Fido").checked(CheckNumber).bound("cmclfido").formatted(host::Host().Context().FormatoValuta),
        FieldSpec("txt(27)", "Lettera d'intento").bound("Intento"),
        CheckBoxField("chk(5)", "Listino personalizzato", "cmcllistinoadhoc")
            .hinted("Abilitare la casella per generare automaticamente un listino personalizzato"),
        CheckBoxField("chk(6)", "Non soggetto a ritenuta", "NoRitenuta")
            .hinted("abilitare la casella se il cliente non è soggetto a ritenuta"),
        // Hidden and disabled: the zone keeps its stored value.
        TextField("txt(22)", "Zona", 10, "CodZona", ">")
            .lookedUp("SELECT Codice_Zona, Descrizione_Zona FROM TabZone WHERE Codice_Zona = ?",
                      "Codice_Zona,Descrizione_Zona", "txt(22),pnl(7)")
            .listed("SELECT Codice_Zona AS Codice, Descrizione_Zona AS Zona FROM TabZone", "Codice", {}, "Zone", "Codice"),
        PanelField("pnl(7)"),
        // Page 2
        CheckBoxField("chk(4)", "Persona fisica", "cmclpersfis"),
        FieldSpec("txt(33)", "Data di nascita").checked(CheckDate).bound("cmcldatanas").formatted("general date"),
        TextField("txt(34)", "Luogo di nascita", 50, "cmcllunasc"),
        TextField("txt(35)", "Prov. nascita", 2, "cmclcoprovnas", ">"),
        TextField("txt(36)", "Sesso", 1, "cmclsesso", ">"),
        TextField("txt(50)", "Nome", 60, "PFNome"),
        TextField("txt(51)", "Cognome", 60, "PFCognome"),
        CodedField("txt(37)", "Descrizione agg. 1", "DescAgg1", "DA", "pnl(12)", "Descrizioni aggiuntive"),
        PanelField("pnl(12)"),
        CodedField("txt(38)", "Descrizione agg. 2", "DescAgg2", "DA", "pnl(13)", "Descrizioni aggiuntive"),
        PanelField("pnl(13)"),
        CodedField("txt(39)", "Settore attività", "codSA", "SA", "pnl(14)", "Settori di attività"),
        PanelField("pnl(14)"),
        FieldSpec("txt(24)", "Codice collegato").checked(CheckText, 20).bound("Codice2"),
        FieldSpec("cboGG(0)", "Giorno visita", FieldWidget::Combo),
        CheckBoxField("chk(8)", "Raggruppa effetti", "RaggruppaRiBa"),
        // Hidden and disabled: the due-date exclusion periods keep their stored values.
        exclusionPeriodField(company, "txt(31)", "Periodo esclusione scadenze (1)", "cmclcopeesl1", "pnl(10)"),
        PanelField("pnl(10)"),
        exclusionPeriodField(company, "txt(32)", "Periodo esclusione scadenze (2)", "cmclcopeesl2", "pnl(11)"),
        PanelField("pnl(11)"),
        // Page 4
        FieldSpec("txt(30)", "Note", FieldWidget::MultiLineText).bound("cmclnote").hinted("Specificare delle annotazioni libere"),
        FieldSpec("txt(49)", "Annotazioni per documenti", FieldWidget::MultiLineText)
            .bound("NoteDoc")
            .hinted("Qui potete annotare delle segnalazioni che verranno visualizzate in fase di compilazione di un "
                    "documento"),
    };
    // Cell specs have keys such as "grdlis:prezzo", so cell checks and ShowColumnHints find them
    // in the same table as the card's fields. The returned table is a temporary that lives until
    // the loop ends, so its specs can be moved out.
    for (FieldSpec& cell : PriceCellFields()) table.push_back(std::move(cell));
    for (FieldSpec& cell : BankCellFields()) table.push_back(std::move(cell));
    return table;
}

// Describes the card to the base form: table, key, hooks, fields and layout. Keys joined by a bar
// belong to one row of the layout, and each key used in the rows and pages also has its spec in
// clientFields.
forms::RecordFormSetup clientSetup(db::Connection& company) {
    forms::RecordFormSetup s;
    s.formName = QStringLiteral("frmAnagCli");
    s.title = kTitle;
    s.table = QStringLiteral("TbClient");
    s.source = kSource;
    s.keyColumn = QStringLiteral("cmclcodcli");
    s.keyField = QStringLiteral("txt(0)");
    // An accepted code sends the cursor to the name, not to the state beside the code.
    s.fieldAfterKey = QStringLiteral("txt(1)");
    // Only the mask at the time the window is built; setDefaults reads it again, so a mask changed
    // in the settings takes effect while the window stays open.
    s.codeMask = host::Host().Context().MaskCli;
    s.hookPrefix = QStringLiteral("AnagCli");
    s.fields = clientFields(company);
    s.rows = {"txt(0)|pnl(15)|cboStato|pnlCopia", "txt(1)", "txt(2)", "txt(3)|txt(4)|txt(5)", "txt(6)|pnl(0)",
                    "txt(7)|txt(8)", "txt(9)|txt(10)|txt(11)|txt(12)", "txt(13)|txt(14)", "txt(15)|txt(41)",
                    "txt(23)|chk(7)", "txt(45)|pnl(19)"};
    // The first value is the page number that pages().page() takes. Pages 3 and 5 have no rows
    // because buildGrids fills them with the bank grid and the price list.
    s.pages = {
        {1, QStringLiteral("  Dati anagrafici"),
         {"txt(44)|pnl(18)", "txt(25)|pnl(9)", "txt(16)|pnl(1)", "txt(17)|pnl(2)", "txt(18)|pnl(3)", "txt(20)|pnl(5)",
          "txt(21)|pnl(6)", "txt(19)|pnl(4)", "txt(40)|pnl(16)", "txt(46)|pnl(20)", "txt(48)|pnl(22)",
          "txt(47)|pnl(21)", "txt(42)|txt(43)|txt(28)|txt(29)", "txt(26)|txt(27)", "chk(5)|chk(6)", "txt(22)|pnl(7)"}},
        {2, QStringLiteral("  Altri dati"),
         {"chk(4)", "txt(33)|txt(34)|txt(35)|txt(36)", "txt(50)|txt(51)", "txt(37)|pnl(12)", "txt(38)|pnl(13)",
          "txt(39)|pnl(14)", "txt(24)", "cboGG(0)|chk(8)", "txt(31)|pnl(10)|txt(32)|pnl(11)"}},
        {3, QStringLiteral("  Banche"), {}},
        {4, QStringLiteral("  Note"), {"txt(30)", "txt(49)"}},
        {5, QStringLiteral("  Servizi/Listino"), {}},
    };
    return s;
}

QComboBox* comboOf(QWidget* w) { return qobject_cast<QComboBox*>(w); }

// The fields the card keeps without showing them: loaded and saved as stored, never checked by DataOK.
const QStringList kKeptFields{"txt(45)", "txt(22)", "txt(31)", "txt(32)"};

// Hides a field with its caption.
void hideField(QWidget* field) {
    field->setVisible(false);
    // A caption is tied to its field only through the label's buddy, so the labels under the same
    // parent are searched for it. A field without such a label is simply hidden.
    for (QLabel* label : field->parentWidget()->findChildren<QLabel*>())
        if (label->buddy() == field) label->setVisible(false);
}

}  // namespace

// The base form is built first from clientSetup, so control() can already find the fields in this
// body. The grids have to exist before setDefaults or fillUnbound runs, because both write to them
// without a test.
frmAnagCli::frmAnagCli(db::Connection& company, QWidget* parent)
    : RecordForm(company, clientSetup(company), host::Host().Session().UserName, parent), company_(company) {
    // Stays hidden because it is just a landing place: the client list opened by "Copia listino"
    // writes the chosen code here, and PriceGridMenu reads it back.
    control(QStringLiteral("pnlCopia"))->setVisible(false);
    for (const char* key : {"txt(45)", "pnl(19)", "txt(22)", "pnl(7)", "txt(31)", "pnl(10)", "txt(32)", "pnl(11)"})
        hideField(control(QString::fromLatin1(key)));
    for (const char* key : {"txt(22)", "txt(31)", "txt(32)"}) control(QString::fromLatin1(key))->setEnabled(false);
    state_ = comboOf(control(QStringLiteral("cboStato")));
    state_->addItems(PartyStateEntries());
    visitDay_ = comboOf(control(QStringLiteral("cboGG(0)")));
    FillVisitDays(visitDay_);
    auto* birth = qobject_cast<QAbstractButton*>(control(QStringLiteral("chk(4)")));
    // The birth and name fields of a natural person follow the check box. The signal comes only
    // when the box changes, so one that is clear and stays clear sends nothing; for that reason
    // setDefaults disables the six fields itself.
    connect(birth, &QAbstractButton::toggled, this, [this](bool on) {
        for (const char* key : {"txt(33)", "txt(34)", "txt(35)", "txt(36)", "txt(50)", "txt(51)"})
            control(QString::fromLatin1(key))->setEnabled(on);
    });
    buildGrids();
    buildButtons();
    buildActions();
    // The column hints of the two grids are sent out through the same signal (see buildGrids), so
    // this one connection serves fields and cells alike.
    connect(this, &RecordForm::hintChanged, this, [](const QString& hint) { host::Host().Hint(hint); });
}

// Opens the list that belongs to a control. On the name field the typed text becomes a search
// among the clients, and the chosen code goes into the key field and is checked there as if it had
// been typed. Other controls keep the list from their field spec.
void frmAnagCli::browseField(QWidget* control, int row, int col) {
    if (ControlKey(control) != QLatin1String("txt(1)")) {
        RecordForm::browseField(control, row, col);
        return;
    }
    // The typed text enters the pattern as a literal: a search, never a piece of the statement.
    FieldList list;
    // With "rossi" typed, the list holds the clients whose name contains it. The alias goes
    // through the dialect because it contains a space and would break the statement unquoted.
    list.source = QStringLiteral("SELECT cmclragsoc AS %1, cmclcodcli AS Codice FROM TbClient WHERE %2")
                      .arg(company_.dialect().identifier(QStringLiteral("Ragione sociale")),
                           company_.dialect().like(QStringLiteral("cmclragsoc"), text(QStringLiteral("txt(1)")).trimmed(),
                                                   db::LikeMatch::Contains));
    list.fields = QStringLiteral("Codice");
    list.targets = QStringLiteral("txt(0)");
    list.title = QStringLiteral("Clienti per ragione sociale");
    list.browseField = QStringLiteral("Ragione sociale");
    // Closing the list without a choice leaves the card, its key and the focus as they are.
    if (!OpenFieldList(control, list)) return;
    QWidget* key = keyControl();
    key->setFocus(Qt::OtherFocusReason);
    // The tag holds the code the card last accepted. It is emptied so that the chosen code is not
    // taken for one already accepted when Validate runs.
    SetControlTag(key, QString());
    Validate(ValidateField, key);
}

// Completes party codes before the base form checks them. The key is set only for a plain field;
// when a row is given the control is a grid, the key stays empty, and the call goes on to the base
// check unchanged.
bool frmAnagCli::Validate(int mode, QWidget* control, int row, int col) {
    const QString key = row == -1 ? ControlKey(control) : QString();
    // The user cannot reach these fields, so a stored code that has since gone from its table must
    // not block the save of the whole card.
    if (mode == ValidateWhole && kKeptFields.contains(key)) return true;
    // The party codes are written in their code mask before they are checked: 12 is 000012.
    const QString mask = key == QLatin1String("txt(45)") || key == QLatin1String("txt(46)") ? setup().codeMask
                         : key == QLatin1String("txt(21)")                                  ? host::Host().Context().MaskFor
                                                                                            : QString();
    // While a record loads, its codes stay as they are stored. A blank field is left blank too,
    // since formatting it could turn it into a code.
    const QString typed = mask.isEmpty() || isLoading() ? QString() : text(key).trimmed();
    if (!typed.isEmpty()) SetControlText(control, FormatValue(typed, mask));
    return RecordForm::Validate(mode, control, row, col);
}

QPushButton* frmAnagCli::button(const QString& name) { return findChild<QPushButton*>(name); }

// Creates the bank grid and the price grid and connects their checks, lists, hints and cell
// changes. What both have in common is wired in the two loops at the end, so another grid would
// have to be added to them as well.
void frmAnagCli::buildGrids() {
    // Places a grid in the page's own layout over both columns and gives its row the stretch, so
    // that it fills the page. The name set here is the first half of cell keys such as
    // "grdlis:prezzo".
    auto grid = [this](int page, const char* name) {
        QWidget* p = pages().page(page);
        auto* g = new DataGrid(p);
        SetControlName(g, QString::fromLatin1(name));
        InitSGrid(*g);
        auto* layout = qobject_cast<QGridLayout*>(p->layout());
        layout->addWidget(g, 0, 0, 1, 2);
        layout->setRowStretch(0, 1);
        return g;
    };
    grdB_ = AddBankGrid(pages().page(3));
    grdlis_ = grid(5, "grdlis");
    // The order of these columns is a contract with fillUnbound, which fills the cells by
    // position. A column added or moved here needs the same change in the array there.
    AddGridColumn(*grdlis_, "codart", "Servizio", 900);
    AddGridColumn(*grdlis_, "descrizione", "Descrizione", 3000, AlignLeft, {}, true);
    AddGridColumn(*grdlis_, "ricorrenza", "Periodicità", 1300);
    ShowRecurrenceList(*grdlis_);
    // The third part of the format is for zero, and a lone # prints nothing for it, so a price of
    // 0 shows as an empty cell.
    AddGridColumn(*grdlis_, "prezzo", "Prezzo", 1000, AlignRight, "#,0.00;-#,0.00;#", false, true, false, 0,
                  CurrencyCells);
    AddGridColumn(*grdlis_, "qta", "Qta", 600, AlignRight, "0;-0;#", false, true, false, 0, SingleCells);
    AddGridColumn(*grdlis_, "dt1", "A partire dal", 1200, AlignLeft, "dd/mm/yyyy", false, true, false, 0, GridType::Date);
    AddGridColumn(*grdlis_, "dt2", "fino al", 1200, AlignLeft, "dd/mm/yyyy", false, true, false, 0, GridType::Date);
    // Each price cell is checked as it is left; a refused one keeps the cursor.
    grdlis_->cellLeaving = [this](int row, int col) { return Validate(ValidateField, grdlis_, row, col); };
    // The key code comes by reference; setting it to 0 marks the key as used, so that it is not
    // handled a second time as ordinary input.
    connect(grdlis_, &DataGrid::gridKeyDown, this, [this](int& keyCode, int) {
        if (keyCode != ListKey()) return;
        keyCode = 0;
        Browse(grdlis_, grdlis_->currentRowIndex(), grdlis_->currentColumnIndex());
    });
    // The bank grid gets the same check and list through its own helper, which takes both as
    // callbacks with row and column.
    WatchBankGrid(
        *grdB_, [this](int row, int col) { return Validate(ValidateField, grdB_, row, col); },
        [this](int row, int col) { Browse(grdB_, row, col); });
    grdlis_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdlis_, &QWidget::customContextMenuRequested, this, [this] { PriceGridMenu(); });
    for (DataGrid* g : {grdB_, grdlis_})
        ShowColumnHints(*g, setup().fields, [this](const QString& hint) { emit hintChanged(hint); });
    // Hung on the model rather than on the keyboard, so that a code picked from a list fills its
    // row just as a typed one does. The cell handled is the top left one of the changed range.
    for (DataGrid* g : {grdB_, grdlis_})
        connect(g->model(), &QAbstractItemModel::dataChanged, this,
                [this, g](const QModelIndex& at) { cellChanged(g, at.row(), at.column()); });
}

// Shows the context menu of the price list and carries out the chosen entry. PopupAction gets the
// key first and returns true when it has dealt with it; the row and copy commands are left for the
// tests below, and a key that matches none of them changes nothing.
void frmAnagCli::PriceGridMenu() {
    // Keys, captions and icons are matched by position, so a new entry needs its place in all
    // three strings, separators included.
    const QString key = ShowPopupMenu(
        QStringLiteral("pop\\copy;-;rowins;rowdel;delete;-;copylis"),
        QStringLiteral("Copia;-;Inserisci riga;Elimina riga;Elimina le righe filtrate...;-;Copia listino da altro "
                       "cliente..."),
        QStringLiteral("pop\\copy;;;;;;"), GridVisibleRowCount(*grdlis_) == 0 ? QStringLiteral("delete") : QString(),
        true, false);
    // The index is below zero when no cell is current; the first column, and further down the
    // first row, then stand in.
    const int column = qMax(0, grdlis_->currentColumnIndex());
    QString filters;
    if (PopupAction(key, *grdlis_, grdlis_->columnAt(column).key, PopupSelectedText(), filters, this)) return;
    const int row = qMax(0, grdlis_->currentRowIndex());
    if (key == QLatin1String("rowins")) {
        AddGridRow(*grdlis_, row);
    } else if (key == QLatin1String("rowdel")) {
        DeleteGridRow(*grdlis_, row);
    } else if (key == QLatin1String("delete")) {
        deleteShownPriceRows();
    } else if (key == QLatin1String("copylis")) {
        const FieldList list = BrowseList(company_, QStringLiteral("CLIENTI"), QStringLiteral("pnlCopia"),
                                          host::Host().Session().CodCustom);
        // Emptied first, so that a code left from an earlier copy cannot pass for a new choice. If
        // the panel is still empty after the list closes, CopyPriceListFrom returns at once.
        SetControlText(control(QStringLiteral("pnlCopia")), QString());
        if (OpenFieldList(control(QStringLiteral("pnlCopia")), list))
            CopyPriceListFrom(DisplayText(ControlValue(control(QStringLiteral("pnlCopia")))).trimmed());
    }
}

// Removes the rows that the filter lets through, in the grid only; the database follows at the
// next save. If all rows are shown, the whole array is replaced by an empty one. Otherwise the
// first shown row is removed until none is left: with 5 of 20 rows shown, the 15 hidden ones stay.
void frmAnagCli::deleteShownPriceRows() {
    const int shown = GridVisibleRowCount(*grdlis_);
    if (shown == 0) return;
    if (shown == grdlis_->dataRowCount()) {
        if (AskYesNo(QStringLiteral("Eliminare tutte le voci di listino?"), kTitle))
            grdlis_->setDataArray(ValueGrid(grdlis_->columnCount(), 0));
        return;
    }
    if (!AskYesNo(QStringLiteral("Eliminare le %1 voci di listino attualmente filtrate?").arg(shown), kTitle)) return;
    while (grdlis_->displayRowCount() > 0) grdlis_->removeDisplayRow(0);
}

// Takes another client's price rows into this card's grid. They become this client's own rows only
// when the card is saved, since SaveData reads the list from the grid.
void frmAnagCli::CopyPriceListFrom(const QString& client) {
    if (client.isEmpty()) return;
    try {
        db::Recordset rows = OpenShownPriceList(company_, client);
        if (rows.isEmpty()) {
            ShowMessage(QStringLiteral("Il cliente selezionato non ha voci di listino personalizzate."), kTitle);
            return;
        }
        // Makes cellChanged ignore the copied cells. Without it a copied service code could be
        // looked up again and the copied price replaced by the standard one. The flag is cleared
        // in the catch as well, because left set it would switch off the code lookups from then
        // on.
        fillingCells_ = true;
        GridListText(*grdlis_, rows, qMax(0, grdlis_->currentRowIndex()));
        // A start or end date stored as day zero of the serial calendar is no date.
        for (int r = 0; r < grdlis_->dataRowCount(); ++r)
            for (const QString key : {QStringLiteral("dt1"), QStringLiteral("dt2")}) {
                const std::optional<QDateTime> date = GridDataValue(*grdlis_, r, key).tryDateTime();
                // Content that cannot be read as a date is cleared in the same way. The loop runs
                // over all rows of the grid, so rows that were there before the copy are treated
                // too.
                if (!date || date->date() == kSerialDayZero) SetGridDataValue(*grdlis_, r, key, Value::null());
            }
        fillingCells_ = false;
    } catch (const std::exception& e) {
        fillingCells_ = false;
        MngError(e, kTitle);
    }
}

// Fills the rest of a row from its code: a bank code goes to FillBankCells, a service code brings
// its description and standard price. An unknown code is emptied and reported. Clearing a service
// code is accepted without a message and leaves the other cells alone.
void frmAnagCli::cellChanged(DataGrid* grid, int row, int position) {
    // Changes made by the code itself or during a load are left out, as are positions outside the
    // columns, for which columnAt below has no answer.
    if (fillingCells_ || isLoading() || position < 0 || position >= grid->columnCount()) return;
    const QString key = grid->columnAt(position).key;
    if (key != QLatin1String("codbanca") && key != QLatin1String("codart")) return;
    const QString code = GridValue(*grid, row, key).toText().trimmed().toUpper();
    // The code is written back trimmed and in capitals, so " ab1 " becomes "AB1". That write
    // changes the model again, and the flag keeps it from calling this method a second time.
    fillingCells_ = true;
    try {
        bool found = code.isEmpty();
        SetGridValue(*grid, row, key, Value(code));
        if (key == QLatin1String("codbanca")) {
            found = FillBankCells(company_, *grid, row);
        } else if (const auto service = code.isEmpty() ? std::nullopt : ServiceForCode(company_, code)) {
            found = true;
            SetGridValue(*grid, row, QStringLiteral("descrizione"), Value(service->description));
            // Replaces whatever price the row had, so typing a code again over a row with a
            // special price brings back the standard price.
            SetGridValue(*grid, row, QStringLiteral("prezzo"), service->standardPrice);
        }
        if (!found) {
            // Emptied before the message appears, so the refused code is no longer in the cell
            // when the user returns to the grid.
            SetGridValue(*grid, row, key, Value(QString()));
            ShowFieldError(FieldNotInArchive, QString(), grid, ValidateField);
        }
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Validazione dati"));
    }
    fillingCells_ = false;
}

// Printing is tied to a stored record. The actions button is not, because RunAction itself looks
// for a client code before it does anything.
void frmAnagCli::buildButtons() {
    const PartyButtons buttons = AddPartyButtons(buttonRow(), this);
    enableWithStoredRecord(buttons.print);
    actOnRecord(buttons.print, [] { host::Host().RunCommand(QStringLiteral("archivi\\stampaclienti")); });
    actOnRecord(buttons.actions, [this] { RunAction(actions_.choose()); });
}

// The keys added here are what choose() returns. RunAction knows the built-in ones by the same
// text, so a key changed here has to change in its list and its branch there. The extension
// actions are asked for once, while the window is being built.
void frmAnagCli::buildActions() {
    actions_.add(QStringLiteral("dest"), QStringLiteral("Recapiti diversi..."));
    actions_.add(QStringLiteral("servizi"), QStringLiteral("Gestione servizi..."), QStringLiteral("servizi"));
    actions_.add(QStringLiteral("stampalettera"), QStringLiteral("Stampa lettera richiesta dati..."));
    actions_.add(QStringLiteral("grdlis2xls"), QStringLiteral("Esporta listino su Excel..."), QStringLiteral("excel"));
    actions_.addExtensionActions(QStringLiteral("AnagCliGetActions"), this);
    actions_.addSeparator();
    actions_.add(QStringLiteral("archivi\\cambiocodice\\cli"), QStringLiteral("Cambio codice cliente"));
}

// Carries out one action for the client on the card. A menu closed without a choice gives an empty
// key, and a card without a code has nothing to act on; both end at the first test.
void frmAnagCli::RunAction(const QString& key) {
    const QString code = clientCode();
    if (key.isEmpty() || code.isEmpty()) return;
    // A key outside this list is taken for an extension's and raised as a hook, so a new built-in
    // action has to be entered here or its branch below is never reached.
    const bool standard = QStringList{"dest", "servizi", "stampalettera", "grdlis2xls", "archivi\\cambiocodice\\cli"}
                              .contains(key);
    if (!standard) {
        RunExtensionAction(*this, key);
        return;
    }
    // The client code is the last part of the command path: for client 000012 the first command
    // ends in "C\000012".
    if (key == QLatin1String("dest")) host::Host().RunCommand(QStringLiteral("archivi\\dest\\C\\") + code);
    else if (key == QLatin1String("servizi")) host::Host().RunCommand(QStringLiteral("zaru\\servizi\\0\\") + code);
    else if (key == QLatin1String("stampalettera")) StampaLetteraRichiestaDati(QStringLiteral("C"), code);
    else if (key == QLatin1String("archivi\\cambiocodice\\cli")) showChangedCode(CambioCodice(company_, QStringLiteral("CLI"), code));
    else if (key == QLatin1String("grdlis2xls"))
        ExportGridToExcel(*grdlis_, QStringLiteral("Listino personalizzato ") + text(QStringLiteral("txt(1)")),
                          host::Host().Session().DesAzienda, host::Host().Session().UserName);
}

// Moves the card to the code a client has been given by the code change. No value means there is
// nothing to follow and the card stays as it is. The tag still holds the old code, so it is
// emptied before ShowData reads the client under the new one.
void frmAnagCli::showChangedCode(const std::optional<QString>& code) {
    if (!code) return;
    SetControlText(keyControl(), *code);
    SetControlTag(keyControl(), QString());
    ShowData();
}

QString frmAnagCli::text(const QString& key) { return DisplayText(ControlValue(control(key))); }

QString frmAnagCli::clientCode() { return DisplayText(ControlValue(keyControl())).trimmed(); }

// Prepares the card for a new client: no stored copy, empty grids, first state, nation IT and the
// company's currency. Lookups are run here for the preset codes, so that their descriptions appear
// beside them.
void frmAnagCli::setDefaults() {
    // The mask as the company's settings have it now.
    setCodeMask(host::Host().Context().MaskCli);
    loaded_.reset();
    // Zero means that no length is known and turns off the length tests in checkFieldRules; the
    // real value follows below, once the nation is set.
    vatLength_ = 0;
    grdB_->setDataArray(ValueGrid(grdB_->columnCount(), 0));
    grdlis_->setDataArray(ValueGrid(grdlis_->columnCount(), 0));
    visitDay_->setCurrentIndex(0);
    ResetPartyState(state_);
    qobject_cast<QAbstractButton*>(control(QStringLiteral("chk(5)")))->setChecked(true);
    for (const char* key : {"txt(33)", "txt(34)", "txt(35)", "txt(36)", "txt(50)", "txt(51)"})
        control(QString::fromLatin1(key))->setEnabled(false);
    // Writing a code into a field does not in itself run its lookup, so it is called for each
    // preset. The result variable is set back before the second call, so that the outcome of the
    // first is not carried into it.
    int code = FieldValid;
    SetControlText(control(QStringLiteral("txt(6)")), QStringLiteral("IT"));
    Lookup(control(QStringLiteral("txt(6)")), code);
    // followUp does this for a nation entered in the field; here the nation is set by the code, so
    // the length is fetched directly.
    vatLength_ = NationVatLength(company_, QStringLiteral("IT"));
    SetControlText(control(QStringLiteral("txt(20)")), host::Host().Context().CodValuta);
    code = FieldValid;
    Lookup(control(QStringLiteral("txt(20)")), code);
    // Gives the user a guide for choosing the next code. Without a mask there is no series to look
    // in, so the panel is emptied and hidden.
    SetControlText(control(QStringLiteral("pnl(15)")),
                   setup().codeMask.isEmpty() ? QString() : GreatestCodeInMask(greatestKey(), setup().codeMask));
    control(QStringLiteral("pnl(15)"))->setVisible(!setup().codeMask.isEmpty());
}

// When the base form ends on a new record, the copy of the client shown before is dropped, as it
// does not belong to the code now on the card.
void frmAnagCli::ShowData() {
    RecordForm::ShowData();
    if (isNewRecord()) loaded_.reset();
}

// Fills what the field table cannot bind: state, visit day, expected VAT number length and both
// grids. It also takes the copy of the client that SaveData later hands over for comparison.
void frmAnagCli::fillUnbound(const db::Recordset& record) {
    const QString code = record.text(QStringLiteral("cmclcodcli"));
    ShowPartyState(state_, record.value(QStringLiteral("Stato")));
    const int day = int(record.value(QStringLiteral("cmclgiornovisita")).tryInt().value_or(0));
    // A missing day, or one outside 0 to 7, shows as the empty entry. Otherwise the day is the
    // combo index itself, from 1 for Sunday to 7 for Saturday.
    visitDay_->setCurrentIndex(day >= 0 && day <= 7 ? day : 0);
    // Taken from the record and not from txt(6), so it does not matter whether that field has been
    // filled yet.
    vatLength_ = NationVatLength(company_, record.text(QStringLiteral("cmclcodnaz")));
    try {
        loaded_ = ReadClient(company_, code);
        ShowBankRows(*grdB_, ReadShownBanks(company_, code));
        const std::vector<ShownPriceRow> prices = ReadShownPriceList(company_, code);
        // Columns come first and rows second, here and in at().
        ValueGrid p(grdlis_->columnCount(), int(prices.size()));
        for (int r = 0; r < int(prices.size()); ++r) {
            const ShownPriceRow& row = prices[size_t(r)];
            // One value for each column, in the order in which buildGrids adds them; the loop
            // below runs to the grid's column count, so the array must be as long as the grid is
            // wide. A recurrence of 0 goes in as null, which leaves the cell blank instead of
            // showing "(nessuna)".
            const Value cells[] = {Value(row.row.service),
                                   Value(row.description),
                                   row.row.recurrence == 0 ? Value::null() : Value(row.row.recurrence),
                                   row.row.price,
                                   row.row.quantity,
                                   row.row.start,
                                   row.row.end};
            for (int c = 0; c < p.columns(); ++c) p.at(c, r) = cells[c];
        }
        grdlis_->setDataArray(std::move(p));
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Visualizzazione dati"));
    }
}

// Reads the price grid back into rows, for the check before saving and for the save itself. The
// description is left out, because it is looked up from the service and is not part of the
// client's row.
std::vector<ClientPriceRow> frmAnagCli::priceRows() {
    std::vector<ClientPriceRow> rows;
    // An edit still open in a cell is not yet in the data, so the row is committed before anything
    // is read.
    GridCommitRow(*grdlis_);
    for (int r : grdlis_->orderedDataRows()) {
        ClientPriceRow p;
        p.service = GridDataValue(*grdlis_, r, QStringLiteral("codart")).toText().trimmed().toUpper();
        p.price = GridDataValue(*grdlis_, r, QStringLiteral("prezzo"));
        p.quantity = GridDataValue(*grdlis_, r, QStringLiteral("qta"));
        // A blank or unreadable recurrence counts as 0, which reverses the null that fillUnbound
        // shows for 0.
        p.recurrence = int(GridDataValue(*grdlis_, r, QStringLiteral("ricorrenza")).tryInt().value_or(0));
        p.start = GridDataValue(*grdlis_, r, QStringLiteral("dt1"));
        p.end = GridDataValue(*grdlis_, r, QStringLiteral("dt2"));
        rows.push_back(p);
    }
    return rows;
}

// Keeps the expected VAT number length in step with the nation. checkFieldRules looks only at
// vatLength_, so without this a number would be measured against the length of the nation before.
void frmAnagCli::followUp(const QString& controlKey) {
    if (controlKey.compare(QLatin1String("txt(6)"), Qt::CaseInsensitive) == 0)
        vatLength_ = NationVatLength(company_, DisplayText(ControlValue(control(controlKey))));
}

// Adds the rules that go beyond type and length: VAT number, fiscal code, recipient code and PEC
// address. A refusal is reported by setting errorCode, with FieldOwnMessage when the text is given
// in message; if a rule passes, errorCode keeps the value it came with.
void frmAnagCli::checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString& message) {
    const QString value = DisplayText(ControlValue(control)).trimmed();
    const bool italian =
        DisplayText(ControlValue(this->control(QStringLiteral("txt(6)")))).trimmed().compare("IT", Qt::CaseInsensitive) == 0;
    if (field.key == QLatin1String("txt(7)")) {
        // The limit travels inside the error code: with a length of 11 the code is
        // FieldTooLongBase + 11. This test comes first, so it holds for Italian and foreign
        // numbers alike.
        if (vatLength_ > 0 && value.size() > vatLength_) {
            errorCode = FieldTooLongBase + vatLength_;
        } else if (italian) {
            // Whether a number already used by another party may be accepted depends on the user's
            // profile and key rights, so it is worked out for the current user and passed to the
            // check.
            const bool mayAccept = MayAcceptDuplicateParty(
                host::Host().Session().UserProfile, [](const QString& key) { return host::Host().KeyRights(key); });
            if (!VerificaPIVA(company_, mayAccept, value.toUpper(), clientCode(), QStringLiteral("C")))
                errorCode = FieldVatNumberRefused;
        } else if (vatLength_ > 0 && !value.isEmpty() && value.size() != vatLength_ &&
                   !AskYesNo(QStringLiteral("Lunghezza partita IVA errata! Proseguire comunque?"),
                             QStringLiteral("Controllo partita IVA estera"), PromptIcon::Warning)) {
            // Reached by a foreign number that is shorter than expected and that the user does not
            // want to keep. A longer one has already been refused above, and an empty one raises
            // no question.
            errorCode = FieldVatNumberRefused;
        }
    } else if (field.key == QLatin1String("txt(8)") && italian) {
        // For clients of another nation this branch is skipped, and the fiscal code has only the
        // checks of its field spec.
        const bool mayAccept = MayAcceptDuplicateParty(host::Host().Session().UserProfile,
                                                       [](const QString& key) { return host::Host().KeyRights(key); });
        if (!VerificaCodFis(company_, mayAccept, value.toUpper(), clientCode(), QStringLiteral("C")))
            errorCode = FieldFiscalCodeRefused;
    } else if (field.key == QLatin1String("txt(23)") && !value.isEmpty() && !IsRecipientCode(value)) {
        errorCode = FieldOwnMessage;
        message = QStringLiteral("Il codice destinatario deve essere di 6 o 7 lettere o cifre.");
    } else if (field.key == QLatin1String("txt(41)") && !value.isEmpty() && !IsEmailAddress(value)) {
        errorCode = FieldOwnMessage;
        message = QStringLiteral("L'indirizzo PEC indicato non è un indirizzo di posta elettronica valido.");
    }
}

// Refuses a card in which a recurring price row has no start date. The rule joins two cells of a
// row, so the check made when a single cell is left cannot enforce it.
bool frmAnagCli::checkRecord() {
    // Items of the page bar count from 0, so item 4 below is page 5, the price list.
    if (const auto service = RecurringRowWithoutStart(priceRows())) {
        // The page of the list comes into view; no cell editor opens on the message.
        pages().showItem(4);
        ShowFieldError(FieldOwnMessage, RecurringRowMessage(*service), nullptr, ValidateWhole);
        return false;
    }
    return true;
}

// Gathers the card into a ClientSave, lets SaveClient store it and answers each outcome. Bound
// fields are written by the fill callback into the row it is given, while state, visit day, banks
// and price rows travel as separate values. True means the client is stored, and
// RunExtensionAction depends on this before it goes on.
bool frmAnagCli::SaveData() {
    // A code typed but not yet accepted stops the save, because the other fields may still show
    // the client before it.
    if (typedKeyPending() || !CheckSaveRight(kRightsKey, kSaveTitle)) return false;
    ClientSave save;
    save.code = clientCode();
    save.fill = [this](db::Recordset& row) { SaveFormData(this, row, kSource, false, QString()); };
    // An entry from which no state number can be read is stored as 0.
    save.state = Value(PartyStateOf(state_->currentText()).value_or(0));
    // The index is stored as the day; -1, when nothing is selected, becomes 0, the empty entry.
    save.visitDay = qMax(0, visitDay_->currentIndex());
    save.banks = BankRowsOf(*grdB_);
    save.ownList = priceRows();
    // The copy taken at loading lets SaveClient tell that another workstation has changed or
    // deleted the client meanwhile. A new record has no such copy; the clash to expect there is a
    // code that has been taken.
    if (!isNewRecord()) save.loaded = loaded_;
    // Declared outside the callback because the hook's message is needed after SaveClient has
    // returned, in the default branch.
    HookAnswer veto;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ClientSaveResult result = SaveClient(company_, save, host::Host().Session().UserName, [&](const QString& code) {
        // Linked forms are told to save before the hook is raised, so an extension sees their data
        // already sent. The hook's answer is what the callback returns.
        SendToLinkedForm(*this, LinkedCommand::Save, code);
        veto = RaiseFormHook(QStringLiteral("AnagCliSave"), this);
        return veto.valid;
    });
    // Taken off before the switch, since its branches open messages that wait for the user.
    QApplication::restoreOverrideCursor();
    host::Host().StatusText(QString());
    switch (result) {
    case ClientSaveResult::Saved: break;
    case ClientSaveResult::TakenMeanwhile:
        ShowFieldError(FieldOwnMessage,
                       QStringLiteral("Il codice %1 è già stato registrato da un'altra postazione: i dati non sono "
                                      "stati salvati. Verificare il codice e ripetere il salvataggio.")
                           .arg(save.code),
                       keyControl(), ValidateWhole);
        return false;
    case ClientSaveResult::ChangedMeanwhile:
    case ClientSaveResult::GoneMeanwhile:
        // Answering yes reads the client again and replaces what was typed. Answering no keeps the
        // typed data on the card, still unsaved.
        if (AskYesNo(QStringLiteral("Il cliente %1 è stato %2 da un'altra postazione dopo la lettura: i dati non sono "
                                    "stati salvati. Ricaricare il cliente?")
                         .arg(save.code, result == ClientSaveResult::GoneMeanwhile ? QStringLiteral("eliminato")
                                                                                  : QStringLiteral("modificato")),
                     kSaveTitle, PromptIcon::Warning))
            ShowData();
        return false;
    default:
        // An outcome not named above ends here, such as a refusal by the hook; text is shown only
        // if the hook supplied some.
        if (!veto.message.isEmpty()) ShowMessage(veto.message, kSaveTitle, PromptIcon::Warning);
        return false;
    }
    recordSaved(save.code);
    // Read again so that the next save compares with what is now stored. With the old copy, the
    // user's own save would look like a change made by somebody else.
    loaded_ = ReadClient(company_, save.code);
    return true;
}

// Deletes the client on the card. Rights, the user's confirmation and the reasons for refusal are
// gone through in that order, and each of them can end the deletion with the card unchanged.
bool frmAnagCli::Delete() {
    // The tag gives the accepted code, not the text now in the key field, so a code just typed and
    // not yet loaded cannot be the one that is deleted.
    const QString code = ControlTag(keyControl());
    if (code.isEmpty() || isNewRecord()) return false;
    const QString title = QStringLiteral("Eliminazione codice anagrafico");
    if (!CheckDeleteRight(kRightsKey, title)) return false;
    if (!AskYesNo(QStringLiteral("Eliminare il codice anagrafico '") + code + QStringLiteral("' ?"), title)) return false;
    try {
        // An error while looking for reasons counts as a refusal: if the check cannot be
        // completed, nothing is deleted.
        const QString refusal = ClientDeleteRefusal(company_, code);
        if (!refusal.isEmpty()) {
            ShowMessage(refusal, title, PromptIcon::Warning);
            return false;
        }
    } catch (const std::exception& e) {
        MngError(e, title);
        return false;
    }
    if (!DeleteClient(company_, code)) return false;
    // Called only after DeleteClient has reported success, so a failed deletion leaves the record
    // on the card.
    recordDeleted();
    return true;
}

}  // namespace velmarp::registries
