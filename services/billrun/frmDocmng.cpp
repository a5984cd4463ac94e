/*
 * Runs the window that bills services or documents in bulk. Choosing a procedure fills the grid
 * with its candidates, the range fields narrow them, and confirming checks the entries, generates
 * from the ticked rows and reads the list again. Two members set at loading steer the rest:
 * billsServices_ picks the services or documents branch, and billedParty_ picks the mask for party
 * codes. The grid is either bound to a query, where ticks are kept by ID, or filled from an
 * extension's rows, where ticks live in the data array, so code that reads ticks or dates handles
 * both.
 */
#include "billrun/frmDocmng.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "billing/GenerationDateCheck.h"
#include "billing/ServicesBilling.h"
#include "billrun/BillingRunCandidates.h"
#include "billrun/frmLog.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "core/RunningOperation.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/SqlLiteral.h"
#include "dialogs/SessionServices.h"
#include "docrun/DocumentsGeneration.h"
#include "docrun/SourceSelection.h"
#include "editor/EditorKey.h"
#include "files/Workstation.h"
#include "forms/CheckField.h"
#include "forms/WholeNumberFields.h"
#include "forms/FieldError.h"
#include "forms/FieldLeaveCheck.h"
#include "forms/FieldLooks.h"
#include "forms/FormControls.h"
#include "forms/FormKeys.h"
#include "grid/GridHelpers.h"
#include "grid/GridLayout.h"
#include "grid/GridPopupActions.h"
#include "grid/GridWorkbook.h"
#include "grid/UserSettingsStore.h"
#include "lists/Lista.h"
#include "menus/PopupMenus.h"
#include "procedures/GenerationProcedures.h"
#include "procedures/ProcedureStore.h"
#include "procedures/ProcedureDocumentRights.h"
#include "procedures/frmDocAutoProc.h"
#include "text/TypedEntry.h"
#include "text/ValueFormat.h"
#include "forms/FieldFinishing.h"

namespace velmarp::services {

namespace {

const QString kCaption = QStringLiteral("Generazione automatica documenti");
const QString kSettings = QStringLiteral("Settings");
const QString kKeepDate = QStringLiteral("MantieniDataGenerazione");
const QString kDate = QStringLiteral("DataGenerazione");
const QString kSelectAll = QStringLiteral("&Seleziona tutti");
const QString kDeselectAll = QStringLiteral("&Deseleziona tutti");

// The range pairs: from-field, to-field and the grid column they filter.
struct RangePair {
    int from, to;
    const char* column;
};
// The position of a pair is half the index of its fields (field 3 belongs to pair 1), which
// validateField counts on, so the pairs must stay in field order.
constexpr RangePair kPairs[] = {{0, 1, "datadoc"}, {2, 3, "numdoc"}, {4, 5, "codanag"}};

// Services columns: key, caption, width (twips), alignment, value type, format.
struct ColumnSpec {
    const char* key;
    const char* caption;
    int width;
    int alignment;
    int valueType;
    const char* format;
};
// The order is that of the result columns of ServiceCandidatesSelect, because DefineColumns
// numbers the columns by position. A column added here needs its place in the statement too.
constexpr ColumnSpec kServiceColumns[] = {
    {"selected", "", 450, AlignCentre, GridType::Boolean, ""},
    {"codanag", "Cliente", 1050, AlignLeft, GridType::Text, ""},
    {"ragsoc", "Ragione sociale", 2100, AlignLeft, GridType::Text, ""},
    {"datadoc", "Data", 1000, AlignLeft, GridType::Date, "dd/mm/yyyy"},
    {"codart", "Servizio", 1000, AlignLeft, GridType::Text, ""},
    {"des", "Descrizione", 2200, AlignLeft, GridType::Text, ""},
    {"qta", "Q.tà", 500, AlignRight, GridType::Double, ""},
    {"totimp", "Imponibile", 1200, AlignRight, GridType::Double, "#,0.00"},
    {"riferimento", "Riferimento", 2000, AlignLeft, GridType::Text, ""},
    {"pratica", "Pratica", 1000, AlignLeft, GridType::Text, ""},
    {"codagente", "Agente", 900, AlignLeft, GridType::Text, ""},
    {"codtipo", "Tipologia", 900, AlignLeft, GridType::Text, ""},
    {"tipofatt", "Tipo fatt.", 2000, AlignLeft, GridType::Text, ""},
    {"id", "ID", 800, AlignRight, GridType::Double, ""},
};
// Ordered as the result columns of DocumentCandidatesSelect, for the same reason as the services.
// Of the range columns, numdoc is found only in this table.
constexpr ColumnSpec kDocumentColumns[] = {
    {"selected", "", 450, AlignCentre, GridType::Boolean, ""},
    {"esercizio", "Esercizio", 750, AlignLeft, GridType::Double, ""},
    {"tipodoc", "Tipo doc", 900, AlignLeft, GridType::Text, ""},
    {"seriedoc", "Serie", 500, AlignLeft, GridType::Text, ""},
    {"numdoc", "Numero", 750, AlignRight, GridType::Double, ""},
    {"datadoc", "Data", 1000, AlignLeft, GridType::Date, "dd/mm/yyyy"},
    {"stato", "Stato", 500, AlignCentre, GridType::Double, ""},
    {"codanag", "Cliente", 1050, AlignLeft, GridType::Text, ""},
    {"nrdest", "Dest", 400, AlignRight, GridType::Double, ""},
    {"ragsoc", "Ragione sociale", 2100, AlignLeft, GridType::Text, ""},
    {"riferimento", "Riferimento", 2000, AlignLeft, GridType::Text, ""},
    {"pratica", "Pratica", 1000, AlignLeft, GridType::Text, ""},
    {"causale", "Causale", 850, AlignLeft, GridType::Text, ""},
    {"c_totale", "Totale", 1000, AlignRight, GridType::Double, "#,0.00"},
    {"codpag", "Pagamento", 950, AlignLeft, GridType::Text, ""},
    {"codbanca", "Banca", 950, AlignLeft, GridType::Text, ""},
    {"tipopag", "Tipo Pag.", 850, AlignLeft, GridType::Text, ""},
    {"codagente", "Agente", 900, AlignLeft, GridType::Text, ""},
    {"codtipo", "Tipologia", 900, AlignLeft, GridType::Text, ""},
    {"tipofatt", "Tipo fatt.", 2000, AlignLeft, GridType::Text, ""},
    {"id", "ID", 800, AlignRight, GridType::Double, ""},
};
// Position of the tick column in the data array. It holds for both tables because each starts with
// "selected".
constexpr int kSelected = 0;
const QString kSelectedKey = QStringLiteral("selected");

template <size_t N>
void DefineColumns(DataGrid& grid, const ColumnSpec (&specs)[N]) {
    int dbIndex = 0;
    for (const ColumnSpec& s : specs) {
        GridColumn& c = grid.addColumn(QString::fromLatin1(s.key));
        c.caption = QString::fromUtf8(s.caption);
        c.width = s.width;
        c.alignment = s.alignment;
        c.valueType = s.valueType;
        c.format = QString::fromLatin1(s.format);
        c.dbField = c.key;
        c.dbIndex = dbIndex++;
        // The counter has already moved on here: the first column sees 1 and stays editable as a
        // check box, the second sees 2 and is read-only like those after it.
        c.readOnly = dbIndex > 1;
        if (dbIndex == 1) c.editKind = EditCheckBox;
        // The ID is hidden but must be in the grid, since the ticks, the popup and the run
        // identify rows by it.
        c.hidden = c.key == QLatin1String("id");
    }
    grid.applyColumnLayout();
}

// The source types as the "showdata" hook receives them: 'A','B'.
QString QuotedTypes(const QStringList& types, const db::Connection& connection) {
    QStringList quoted;
    for (const QString& type : types) quoted << db::SqlValue(Value(type), db::adVarWChar, connection);
    return quoted.join(QLatin1Char(','));
}

// "... n. 2 nuovi documenti di tipo FATT e n. 1 di tipo NOTA in data ...":
// every type the groups make, with its count, in order of first appearance.
QString NewDocumentsQuestion(const DocSourceArray& sources, const QString& date) {
    std::vector<std::pair<QString, int>> counts;
    for (const DocSource& source : sources) {
        // Only a source with groupBreak set adds to a count, so five sources with two breaks among
        // them announce two documents, not five.
        if (source.leftOut() || !source.groupBreak) continue;
        auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == source.newDocTipo; });
        if (at == counts.end())
            counts.emplace_back(source.newDocTipo, 1);
        else
            ++at->second;
    }
    QString text = QStringLiteral("La procedura genererà automaticamente");
    for (size_t k = 0; k < counts.size(); ++k)
        text += (k == 0 ? QStringLiteral(" n. %1 nuovi documenti di tipo %2") : QStringLiteral(" e n. %1 di tipo %2"))
                    .arg(counts[k].second)
                    .arg(counts[k].first);
    return text + QStringLiteral(" in data ") + date + QStringLiteral(". Proseguire?");
}

}  // namespace

frmDocmng::frmDocmng(QWidget* parent) : QWidget(parent) {
    // Closing destroys the window, so what must outlive it is written in closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    build();
}

void frmDocmng::build() {
    auto* top = new QVBoxLayout(this);
    auto* procRow = new QHBoxLayout;
    procRow->addWidget(new QLabel(QStringLiteral("Selezionare una procedura:")));
    cbo_ = new QComboBox;
    cbo_->setMinimumWidth(300);
    procRow->addWidget(cbo_, 1);
    cmdProc_ = new QPushButton(QStringLiteral("..."));
    cmdProc_->setToolTip(QStringLiteral("Nuova, modifica o elimina procedura"));
    procRow->addWidget(cmdProc_);
    top->addLayout(procRow);

    auto* fra = new QGroupBox(QStringLiteral("Filtri e opzioni"));
    auto* g = new QGridLayout(fra);
    const char* captions[] = {"Da data", "a data", "Dal numero", "al numero", "Da codice", "a codice"};
    for (int i = 0; i < 6; ++i) {
        txt_[i] = new QLineEdit;
        forms::SetControlName(txt_[i], QStringLiteral("txt"), i);
        // Each pair takes one row, label before field: field 3 lands in row 1, with its label in
        // column 2 and itself in column 3.
        g->addWidget(new QLabel(QString::fromUtf8(captions[i])), i / 2, (i % 2) * 2);
        g->addWidget(txt_[i], i / 2, (i % 2) * 2 + 1);
    }
    for (int i : {2, 3}) forms::MarkWholeNumberField(txt_[i]);
    txt_[6] = new QLineEdit;
    forms::SetControlName(txt_[6], QStringLiteral("txt"), 6);
    g->addWidget(new QLabel(QStringLiteral("Genera i nuovi documenti in data")), 0, 4);
    g->addWidget(txt_[6], 0, 5);
    chkKeep_ = new QCheckBox(QStringLiteral("Mantieni questa data"));
    g->addWidget(chkKeep_, 1, 4, 1, 2);
    chkGroup_ = new QCheckBox(QStringLiteral("Raggruppa i documenti per lo stesso cliente"));
    g->addWidget(chkGroup_, 2, 4, 1, 2);
    top->addWidget(fra);

    grd_ = new DataGrid;
    top->addWidget(grd_, 1);
    lblmsg_ = new QLabel;
    top->addWidget(lblmsg_);

    auto* buttons = new QHBoxLayout;
    // The numbers are the keys of cmd_ that the handlers use, and the order here is only the order
    // on screen. The caption of button 5 must equal kSelectAll, because selectAll compares the
    // two.
    const std::pair<int, const char*> specs[] = {
        {0, "&Conferma"}, {1, "&Pulisci"}, {5, "&Seleziona tutti"}, {2, "&Azioni..."}};
    for (const auto& [index, caption] : specs) {
        cmd_[index] = new QPushButton(QString::fromUtf8(caption));
        buttons->addWidget(cmd_[index]);
    }
    buttons->addStretch(1);
    cmd_[99] = new QPushButton(QStringLiteral("&Esci"));
    forms::LeavesFieldUnfinished(cmd_[1]);
    forms::LeavesFieldUnfinished(cmd_[99]);
    buttons->addWidget(cmd_[99]);
    top->addLayout(buttons);

    // This has to follow the creation of txt_[6], as the loop reaches only the fields already in
    // the map.
    for (auto& [index, field] : txt_) field->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{cbo_, chkKeep_, chkGroup_}) w->installEventFilter(this);
    // The activated signal comes from a choice by the user, not from setCurrentIndex. Code that
    // changes the procedure itself, such as selectProcedure and ResetWindow, must therefore call
    // LoadCandidates.
    connect(cbo_, qOverload<int>(&QComboBox::activated), this, [this] { LoadCandidates(); });
    for (const RangePair& p : kPairs)
        for (int index : {p.from, p.to})
            forms::CheckWhenLeft(txt_[index], [this, index] { return validateField(index, forms::ValidateField); });
    forms::CheckWhenLeft(txt_[6], [this] { return validateField(6, forms::ValidateField); });
    // Ticking a row changes the model's data, which is how the count below the grid follows each
    // click.
    connect(grd_->model(), &QAbstractItemModel::dataChanged, this, [this] { ShowSelectionCount(); });
    connect(cmd_[0], &QPushButton::clicked, this, [this] { confirm(); });
    connect(cmd_[1], &QPushButton::clicked, this, [this] { ResetWindow(); });
    connect(cmd_[5], &QPushButton::clicked, this, [this] { selectAll(); });
    connect(cmd_[2], &QPushButton::clicked, this, [this] { ShowActionsPopup(); });
    connect(cmdProc_, &QPushButton::clicked, this, [this] { ShowProcedurePopup(); });
    grd_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grd_, &QWidget::customContextMenuRequested, this, [this] { ShowGridPopup(); });
    connect(cmd_[99], &QPushButton::clicked, this, [this] { close(); });
}

// The first entry is the level, and an empty list gives an empty one. Init reads it, so the rights
// must be set before Init is called.
void frmDocmng::setRights(const QStringList& rights) { rightsLevel_ = rights.value(0).toUpper(); }

// Built afresh at each call from the open company and session. It throws when no company is open,
// so callers that should stay quiet in that case look at CompanyConnection themselves first. An
// empty currency code becomes EUR.
ServicesContext frmDocmng::context() const {
    db::Connection* c = host::Host().CompanyConnection();
    if (!c) throw db::DbError(3704, QStringLiteral("Nessuna azienda aperta"));
    const ConfigContabile& ctx = host::Host().Context();
    return ServicesContext{documents::DocumentContext{*c, host::Host().Session().UserName, host::Host().Session().IDPC,
                                                      ctx.CodValuta.isEmpty() ? QStringLiteral("EUR") : ctx.CodValuta,
                                                      ctx.Esercizio},
                           WorkstationName()};
}

void frmDocmng::Init() {
    cmd_[0]->setEnabled(host::LevelMayWrite(rightsLevel_));
    loadProcedures();
    ResetWindow();
}

void frmDocmng::loadProcedures() {
    cbo_->clear();
    db::Connection* c = host::Host().CompanyConnection();
    if (!c) return;
    for (const GenerationProcedureItem& p : ReadGenerationProcedures(*c)) cbo_->addItem(p.name, p.code);
    // Adding the first item to an empty combo box makes it current. Index -1 undoes that, so that
    // no procedure looks chosen while the grid is empty.
    cbo_->setCurrentIndex(-1);
}

// Gives 0 when no procedure is chosen, and the callers take 0 as "none".
int frmDocmng::procedureCode() const { return cbo_->currentIndex() < 0 ? 0 : cbo_->currentData().toInt(); }

// A code that is not in the list gives index -1, and the load that follows then just empties the
// grid.
void frmDocmng::selectProcedure(int code) {
    cbo_->setCurrentIndex(cbo_->findData(code));
    LoadCandidates();
}

// Empties everything the previous procedure left before looking at the new one, so each early
// return leaves a grid without columns. Other methods take a column count of 0 as "nothing
// loaded".
void frmDocmng::LoadCandidates() {
    sourceTypes_.clear();
    // The rule of a services list holds the position of its total column, so it goes before the
    // columns and rows it was made for.
    grd_->rowStyleRule = nullptr;
    grd_->clearFilters();
    grd_->setDataArray(ValueGrid());
    grd_->clearColumns();
    lblmsg_->clear();
    billedParty_ = QStringLiteral("C");
    // The hook is raised on each load, also when no procedure is chosen, after the clearing and
    // before any column is defined.
    host::Host().RaiseHook({QStringLiteral("DocMng"), QVariant::fromValue<QObject*>(this), QStringLiteral("initgrid")});
    const int code = procedureCode();
    db::Connection* c = host::Host().CompanyConnection();
    if (code == 0 || !c) return;
    const std::optional<ProcedureKind> kind = ReadProcedureKind(*c, code);
    if (kind) billsServices_ = kind->billsServices;
    if (kind && !billsServices_) sourceTypes_ = kind->sourceTypes;
    if (!billsServices_) {
        // A documents procedure without source types has nothing to list, and the grid stays
        // without columns.
        if (sourceTypes_.isEmpty()) return;
        billedParty_ = SourcePartyType(*c, sourceTypes_);
        loadDocumentCandidates(*c);
        return;
    }
    host::Host().StatusText(QStringLiteral("Ricerca servizi in corso..."));
    DefineColumns(*grd_, kServiceColumns);
    const std::optional<ServicesProcedureSettings> settings = ReadServicesProcedure(*c, QString::number(code));
    // The party type is needed before the statements are built, as both the list and its count
    // depend on it. Without stored settings it is "C".
    billedParty_ = settings ? BilledPartyType(*c, *settings) : QStringLiteral("C");
    QueryRowsOptions options = candidateOptions(ServiceCandidatesOrder);
    options.filledColumns = {QStringLiteral("codanag")};
    options.countSelect = ServiceCandidatesCountSelect(c->dialect(), billedParty_);
    options.countColumns = ServiceCandidatesCountColumns;
    options.fieldTypes.insert({{QStringLiteral("qta"), db::adDecimal}, {QStringLiteral("totimp"), db::adCurrency}});
    bindCandidates(*c, ServiceCandidatesSelect(c->dialect(), billedParty_), options);
    GridStyle& noPrice = grd_->addStyle(QStringLiteral("noprz"));
    noPrice.foreColor = QColor(255, 0, 0);
    // The position is looked up once and copied into the rule, which then need not search for the
    // column at each row.
    const int total = grd_->column(QStringLiteral("totimp"))->dbIndex;
    SetEvenOddRule(*grd_, [this, total](int dataRow) {
        // Rows whose total is zero as money are shown in red. The others return an empty style
        // name and keep the alternating look.
        return grd_->arrayValue(dataRow, total).toMoney().isZero() ? QStringLiteral("noprz") : QString();
    });
    gridLayout(1);
    // A services list has no numdoc column to filter, so the number range is emptied and locked.
    // finishDocumentLoad unlocks it.
    for (int i : {2, 3}) {
        txt_[i]->clear();
        txt_[i]->setEnabled(false);
    }
    // The filters were cleared at the start of the load but the range fields kept their text, so
    // what is typed there is applied to the new list.
    applyTypedRanges();
    host::Host().StatusText(QString());
    ShowSelectionCount();
}

// The options that both kinds of list share; the callers add their counting statement and further
// field types.
QueryRowsOptions frmDocmng::candidateOptions(const QStringList& order) const {
    QueryRowsOptions options;
    // For services the order codanag, datadoc, id becomes codanag, datadoc here, and the ID is
    // given to bindQuery as the key instead.
    options.defaultOrder = order.mid(0, order.size() - 1);  // the last is the key, the ID
    options.fieldTypes = {{QStringLiteral("selected"), db::adBoolean}, {QStringLiteral("datadoc"), db::adDate}};
    // The statement gives a constant false for "selected". The ticks are kept beside it by row
    // key, where keptValues and setKeptValues reach them.
    options.keptColumns = {QStringLiteral("selected")};
    return options;
}

// The columns must be defined first: their dbIndex is what pairs each of them with a field of the
// statement.
void frmDocmng::bindCandidates(db::Connection& c, const QString& select, const QueryRowsOptions& options) {
    grd_->bindQuery(c, select, {QStringLiteral("id")}, options);
    // Conditions on a column write its values as the statement types them.
    const std::vector<db::FieldInfo>& fields = grd_->queryRows()->fields();
    for (int position = 0; position < grd_->columnCount(); ++position) {
        GridColumn& column = grd_->columnAt(position);
        // A column without a place in the result keeps the type it has.
        if (column.dbIndex >= 0 && column.dbIndex < int(fields.size()))
            column.fieldType = fields[size_t(column.dbIndex)].typeCode;
    }
}

void frmDocmng::loadDocumentCandidates(db::Connection& c) {
    host::Host().StatusText(QStringLiteral("Ricerca documenti in corso..."));
    DefineColumns(*grd_, kDocumentColumns);
    // An extension may list the documents with a query of its own, whose
    // fields fill the columns of the same names.
    QVariant reply;
    // A result of 0 means that the reply is to be read. The first item of the reply is taken as
    // the query, and a blank one falls through to the standard list.
    if (host::Host().RaiseHook({QStringLiteral("DocMng"), QVariant::fromValue<QObject*>(this), QStringLiteral("showdata"),
                                QuotedTypes(sourceTypes_, c)},
                               &reply) == 0) {
        const QString query = reply.toList().value(0).toString();
        if (!query.trimmed().isEmpty()) {
            db::Recordset rows = c.query(query);
            // These rows are loaded into the grid instead of being bound, so queryRows gives
            // nothing for them and ticks are read from the data array.
            LoadGrid(*grd_, rows);
            finishDocumentLoad();
            return;
        }
    }
    QueryRowsOptions options = candidateOptions(DocumentCandidatesOrder);
    options.filledColumns = {QStringLiteral("esercizio"), QStringLiteral("tipodoc")};
    options.countSelect = DocumentCandidatesCountSelect(c.dialect(), sourceTypes_);
    options.countColumns = DocumentCandidatesCountColumns;
    options.fieldTypes.insert({QStringLiteral("c_totale"), db::adCurrency});
    bindCandidates(c, DocumentCandidatesSelect(c.dialect(), sourceTypes_), options);
    SetEvenOddRule(*grd_);
    finishDocumentLoad();
}

// The common end of both ways of listing documents. The saved layout comes first, then the typed
// ranges, and the row styles and the count last, since they depend on the rows the filters leave.
void frmDocmng::finishDocumentLoad() {
    gridLayout(1);
    for (int i : {2, 3}) txt_[i]->setEnabled(true);
    applyTypedRanges();
    restyle();
    host::Host().StatusText(QString());
    ShowSelectionCount();
}

// Called after each change of filters, because alternate rows must alternate among the rows shown.
// A bound grid already has its style rule and is only refreshed, while a filled one gets its
// styles set again.
void frmDocmng::restyle() {
    if (grd_->isQueryBound())
        grd_->refreshAll();
    else
        SetEvenOddStyle(*grd_);
}

// The user's column layout of the current kind: mode 0 saves, 1 restores;
// a layout that cannot be kept or restored is ignored.
void frmDocmng::gridLayout(int mode) {
    db::Connection* c = host::Host().CompanyConnection();
    if (!c || grd_->columnCount() == 0) return;
    try {
        UserSettingsStore settings(*c, host::Host().Session().UserName);
        // Services and documents have different columns, so each kind keeps its layout under its
        // own name and saving one leaves the other as it was.
        SaveRestoreGridLayout(settings, billsServices_ ? QStringLiteral("DocMngSrv") : QStringLiteral("DocMng"), grd_,
                              mode);
    } catch (const std::exception&) {
    }
}

void frmDocmng::ShowGridPopup() {
    if (grd_->columnCount() == 0 || grd_->dataRowCount() == 0) return;
    // Without a current row the menu works on the first one; the check above guarantees that there
    // is one.
    const int row = std::max(0, grd_->currentRowIndex());
    auto value = [&](const char* key) { return GridValue(*grd_, row, QString::fromLatin1(key)); };
    // The menu entry is itself the command that opens the row: service 42 gives
    // zaru\servizibyid\42, while a document is named by type, year, series and number.
    const QString open = billsServices_
                             ? QStringLiteral("zaru\\servizibyid\\") + QString::number(value("id").toInt())
                             : documents::EditorKey(value("tipodoc").toText(), value("esercizio").toInt(),
                                                    value("seriedoc").toText(), value("numdoc").toInt());
    const QString client = QStringLiteral("archivi\\clienti\\") + value("codanag").toText();
    // The three lists run in parallel, separators included: copy, a line, the service or document,
    // a line, the party. An entry added to one needs its place in the others.
    const QString key = ShowPopupMenu(
        QStringLiteral("pop\\copy;-;%1;-;%2").arg(open, client),
        QStringLiteral("&Copia;-;%1;-;&Anagrafica cliente....")
            .arg(billsServices_ ? QStringLiteral("&Apri servizio....") : QStringLiteral("&Apri documento....")),
        QStringLiteral("pop\\copy;;%1;;cli").arg(billsServices_ ? QStringLiteral("servizi") : QStringLiteral("docs")), {},
        true, false);
    if (key.isEmpty()) return;
    QString filters;
    const int column = std::max(0, grd_->currentColumnIndex());
    // Actions on the grid itself are handled here and may have changed the filters, hence the new
    // styles and count. Any other key is a program command and is passed on.
    if (PopupAction(key, *grd_, grd_->columnAt(column).key, PopupSelectedText(), filters, this)) {
        restyle();
        ShowSelectionCount();
        return;
    }
    host::Host().RunCommand(key);
}

void frmDocmng::ShowProcedurePopup() {
    const bool chosen = procedureCode() != 0;
    // The level is read when the menu opens, not taken from rightsLevel_, so a change made since
    // then counts.
    const QString level = host::KeyLevel(kBillingRunKey);
    // One flag per entry, 1 meaning disabled. With a procedure chosen, a level that may write but
    // not delete gives "0;0;1"; with none chosen it gives "0;1;1".
    const QString disabled = QStringLiteral("%1;%2;%3")
                                 .arg(host::LevelMayWrite(level) ? 0 : 1)
                                 .arg(chosen && host::LevelMayWrite(level) ? 0 : 1)
                                 .arg(chosen && host::LevelMayDelete(level) ? 0 : 1);
    const QString key = ShowPopupMenu(QStringLiteral("new;edit;del"),
                                      QStringLiteral("Nuova procedura;Modifica procedura;Elimina procedura"), {}, disabled);
    if (key == QLatin1String("new") || key == QLatin1String("edit")) {
        // Code 0 asks for a new procedure. The code that comes back is selected after the combo
        // box is filled again, because the name or the list may have changed.
        const int code = EditGenerationProcedure(context(), key == QLatin1String("new") ? 0 : procedureCode(),
                                                 level, this);
        loadProcedures();
        selectProcedure(code);
        return;
    }
    // A dismissed menu gives an empty key and ends here too.
    if (key != QLatin1String("del") || !chosen) return;
    if (!host::CheckMayDelete(kBillingRunKey, kCaption)) return;
    if (!AskYesNo(QStringLiteral("Eliminare la procedura di generazione automatica '%1' ?").arg(cbo_->currentText())))
        return;
    if (!DeleteGenerationProcedure(context().connection(), procedureCode())) return;
    // The grid keeps its rows until another procedure is chosen or the window is reset.
    loadProcedures();
}

void frmDocmng::ShowActionsPopup() {
    const QString key = ShowPopupMenu(QStringLiteral("grd2xls;-;autosize"),
                                      QStringLiteral("&Esporta su Excel...;-;Adatta larghezza colonne"),
                                      QStringLiteral("msexcel;;"));
    // Without columns there is nothing to export, and the choice is ignored.
    if (key == QLatin1String("grd2xls") && grd_->columnCount() > 0) ExportGrid(*grd_, windowTitle());
    if (key == QLatin1String("autosize")) grd_->resizeColumnsToContents();
}

// Tells whether a ticked document is dated after `date`. A bound grid asks the database, since its
// rows need not all have been read, and a filled one is searched in memory.
bool frmDocmng::tickedLaterThan(const QDate& date) const {
    // Comparing with the start of the next day ignores the time: for 31/05 the limit is 01/06 at
    // midnight, so a document of 31/05 at 15:00 is not later.
    const QDate dayAfter = date.addDays(1);
    if (const QueryRows* rows = grd_->queryRows()) {
        const std::vector<long long> ticked = tickedIds();
        bool later = false;
        context().connection().forEachRow(
            QStringLiteral("SELECT q.id FROM (%1) q WHERE q.datadoc >= %2")
                .arg(rows->select(), rows->connectionDialect().dateLiteral(dayAfter)),
            {}, [&](const db::RowView& r) {
                // The binary search needs the IDs in ascending order, which tickedIds gives for a
                // bound grid. The reading stops at the first ticked row found.
                later = std::binary_search(ticked.begin(), ticked.end(), r.value(0).toInt());
                return !later;
            });
        return later;
    }
    const int dateColumn = grd_->columnAt(grd_->columnPosition(QStringLiteral("datadoc"))).dbIndex;
    for (int dataRow = 0; dataRow < grd_->dataRowCount(); ++dataRow) {
        if (!grd_->arrayValue(dataRow, kSelected).toBool()) continue;
        const Value when = grd_->arrayValue(dataRow, dateColumn);
        // A row without a date is never later than the chosen one.
        if (!when.isNull() && when.toDateTime().date() > date) return true;
    }
    return false;
}

void frmDocmng::ShowSelectionCount() {
    if (grd_->columnCount() == 0) return;
    // Ticks count on the rows a filter leaves out too.
    const int visible = grd_->displayRowCount();
    const int ticked = tickedCount();
    lblmsg_->setText(billsServices_
                         ? QStringLiteral("Numero servizi: %1  -  Servizi selezionati: %2").arg(visible).arg(ticked)
                         : QStringLiteral("Numero documenti: %1  -  Documenti selezionati: %2").arg(visible).arg(ticked));
}

// Both bounds are removed before either is added again, because addRangeFilters skips an empty
// field: without this, clearing a field would leave its old filter in force.
void frmDocmng::applyRange(int pair) {
    const QString column = QString::fromLatin1(kPairs[pair].column);
    grd_->removeFilter(column + QStringLiteral(">="));
    grd_->removeFilter(column + QStringLiteral("<="));
    addRangeFilters(pair);
    grd_->applyFilters();
    restyle();
    ShowSelectionCount();
}

// Adds the filters of one pair without applying them and tells whether it added one, so that
// several pairs can be applied together. A pair whose column is not in the grid adds nothing.
bool frmDocmng::addRangeFilters(int pair) {
    const RangePair& p = kPairs[pair];
    const QString column = QString::fromLatin1(p.column);
    const GridColumn* col = grd_->column(column);
    if (!col) return false;
    bool added = false;
    const std::pair<int, int> bounds[] = {{p.from, FilterOp::GreaterEqual}, {p.to, FilterOp::LessEqual}};
    for (const auto& [index, op] : bounds) {
        const QString text = txt_[index]->text().trimmed();
        if (text.isEmpty()) continue;
        const std::optional<Value> v = FilterValueFromText(text, col->valueType);
        // Text that cannot be read as a value of the column's type sets no bound.
        if (!v) continue;
        GridFilter f;
        // The name, such as "datadoc>=", is the one applyRange removes, so the two must be built
        // alike.
        f.name = column + (op == FilterOp::GreaterEqual ? QStringLiteral(">=") : QStringLiteral("<="));
        f.columnKey = column;
        f.op = op;
        f.first = *v;
        grd_->addFilter(f);
        added = true;
    }
    return added;
}

void frmDocmng::applyTypedRanges() {
    bool any = false;
    // The call stands before "|| any" on purpose: the other way round, the first pair with a
    // filter would keep the later pairs from being added.
    for (int pair = 0; pair < int(std::size(kPairs)); ++pair) any = addRangeFilters(pair) || any;
    if (any) grd_->applyFilters();
}

// Gives -1 for the combo box and the check boxes, which share the event filter but have no text
// field index.
int frmDocmng::fieldIndex(const QObject* watched) const {
    for (const auto& [index, field] : txt_)
        if (field == watched) return index;
    return -1;
}

// Returning true swallows the event. The list key and the double click are swallowed only where
// the field has a list, otherwise they go on as usual.
bool frmDocmng::eventFilter(QObject* watched, QEvent* event) {
    const int index = fieldIndex(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (index >= 0) forms::SelectOnFocus(txt_[index]);
        break;
    case QEvent::MouseButtonDblClick:
        if (index >= 0 && browse(index)) return true;
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (index >= 0 && forms::KeyDownValue(key) == forms::ListKey() && browse(index)) return true;
        // Applies to the combo box and the check boxes as well, which is why they have the event
        // filter installed.
        if (forms::ApplyFieldKeys(qobject_cast<QWidget*>(watched), key)) return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The result tells whether the field has a list to offer, not whether something was chosen: a
// cancelled list still gives true, so the key or click goes no further. Number fields and the
// generation date give false.
bool frmDocmng::browse(int index) {
    QLineEdit* field = txt_[index];
    bool chosen = false;
    if (index == 0 || index == 1) {
        chosen = Lista(field, QStringLiteral("CALENDAR"), QString(), QString(), -1, -1, QString(), QString());
    } else if (index == 4 || index == 5) {
        db::Connection* c = host::Host().CompanyConnection();
        if (!c) return true;
        const db::Dialect& d = c->dialect();
        chosen = Lista(field,
                       QStringLiteral("SELECT Codice, TipoControparte AS Tipo, %1 AS %2, Indirizzo, %3 AS %4, Prov "
                                      "FROM qry_Anagrafiche WHERE Dest = 0 ORDER BY Codice, TipoControparte")
                           .arg(d.identifier(QStringLiteral("ragione sociale")),
                                d.identifier(QStringLiteral("Ragione sociale")), d.identifier(QStringLiteral("località")),
                                d.identifier(QStringLiteral("Località"))),
                       QStringLiteral("Codice"), field->objectName(), -1, -1, QStringLiteral("Anagrafiche"),
                       QStringLiteral("Codice"));
    } else {
        return false;
    }
    if (!chosen) return true;
    // Back in the field with the choice, then on as a Tab keystroke would go.
    field->setFocus();
    // The choice passes the same check as typed text, which also applies the range filter. The
    // focus stays in the field when the check fails.
    if (validateField(index, forms::ValidateField)) focusNextChild();
    return true;
}

// Checks one field and, when it is a range field in order, filters the grid by its pair. The mode
// is only passed on to ShowFieldError, whose answer is the result.
bool frmDocmng::validateField(int index, int mode) {
    QLineEdit* field = txt_[index];
    int code = 0;
    bool ok = true;
    switch (index) {
    case 0: case 1: ok = forms::CheckField(field, forms::CheckDate, 10, false, code); break;
    case 2: case 3: ok = forms::CheckField(field, forms::CheckNumeric, 0, false, code); break;
    case 4: case 5:
        if (!field->text().isEmpty()) {
            const ConfigContabile& year = host::Host().Context();
            // Typed codes are shaped like stored ones before they are compared: by MaskFor when
            // the procedure bills party type "F", by MaskCli otherwise. With an empty mask the
            // text is only put in upper case.
            const QString mask = billedParty_ == QLatin1String("F") ? year.MaskFor : year.MaskCli;
            field->setText((mask.isEmpty() ? field->text() : FormatValue(field->text(), mask)).toUpper());
        }
        ok = forms::CheckField(field, forms::CheckText, 16, false, code);
        break;
    case 6: ok = forms::CheckField(field, forms::CheckDate, 10, true, code); break;
    default: break;
    }
    // Fields 4 and 5 both give pair 2. Field 6 filters nothing, and while CheckBeforeRun goes
    // through the fields the grid is left alone, since the filters are already in place.
    if (ok && checking_ == 0 && index < 6) applyRange(index / 2);
    return forms::ShowFieldError(ok ? 0 : code, QString(), field, mode);
}

void frmDocmng::selectAll() {
    if (grd_->columnCount() == 0) return;
    // The caption of the button is the only record of what the next click does, so whoever empties
    // or reloads the list must set it back to kSelectAll.
    const bool tick = cmd_[5]->text() == kSelectAll;
    if (QueryRows* rows = grd_->queryRows()) {
        // Every row the filters leave, read or not.
        rows->setKeptValues(kSelectedKey, ReadCandidateIds(context().connection(), rows->keysSelect()), Value(tick));
        grd_->refreshAll();
    } else {
        SetColumnAllRows(*grd_, tick, kSelected);
    }
    cmd_[5]->setText(tick ? kDeselectAll : kSelectAll);
    ShowSelectionCount();
}

// An unticked box stores "0" and an empty date, so a date kept earlier does not come back.
void frmDocmng::saveDateSetting() {
    SaveSessionSetting(kSettings, kKeepDate, chkKeep_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    SaveSessionSetting(kSettings, kDate, chkKeep_->isChecked() ? txt_[6]->text() : QString());
}

// Returns the window to its starting state. The kept date is read from the session settings, so it
// is the one saved at the last run check or closing, not the one just cleared from the screen.
void frmDocmng::ResetWindow() {
    for (auto& [index, field] : txt_) field->clear();
    chkKeep_->setChecked(false);
    // With no procedure chosen, the load below only empties the grid, and it finds no typed ranges
    // because the fields were cleared first.
    cbo_->setCurrentIndex(-1);
    LoadCandidates();
    if (SessionSetting(kSettings, kKeepDate).toInt() != 0) {
        txt_[6]->setText(SessionSetting(kSettings, kDate));
        chkKeep_->setChecked(true);
    }
    // Covers both no kept date and a kept text that does not read as a date: today takes its
    // place.
    if (!ReadDateEntry(txt_[6]->text(), Today()))
        txt_[6]->setText(Today().toString(QStringLiteral("dd/MM/yyyy")));
    // LoadCandidates returns before setting this when no procedure is chosen, so it is reset here.
    billsServices_ = false;
    chkGroup_->setChecked(true);
    cmd_[5]->setText(kSelectAll);
    cbo_->setFocus();
}

// A bound grid gives the IDs in ascending order, a filled one in the order of its rows. Without
// columns the result is empty.
std::vector<long long> frmDocmng::tickedIds() const {
    std::vector<long long> ids;
    if (grd_->columnCount() == 0) return ids;
    if (const QueryRows* rows = grd_->queryRows()) {
        for (const auto& [key, ticked] : rows->keptValues(kSelectedKey))
            if (ticked.toBool()) ids.push_back(key.toLongLong());
        // The keys are text and the map orders them as such, with "10" before "9", so they are
        // sorted again as numbers. tickedLaterThan depends on it.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    const int id = grd_->columnAt(grd_->columnPosition(QStringLiteral("id"))).dbIndex;
    for (int dataRow : grd_->orderedDataRows())
        if (grd_->arrayValue(dataRow, kSelected).toBool()) ids.push_back(grd_->arrayValue(dataRow, id).toInt());
    return ids;
}

// Counts the kept ticks directly for a bound grid, as this runs at each change of the data and
// needs neither the list of IDs nor its sorting.
int frmDocmng::tickedCount() const {
    const QueryRows* rows = grd_->queryRows();
    if (!rows) return int(tickedIds().size());
    const std::map<QString, Value>& kept = rows->keptValues(kSelectedKey);
    return int(std::count_if(kept.begin(), kept.end(), [](const auto& tick) { return tick.second.toBool(); }));
}

// Goes from the cheapest check to those that read the database, and stops with a message at the
// first that fails. Nothing is generated here, but the date setting is saved on the way.
bool frmDocmng::CheckBeforeRun() {
    if (procedureCode() == 0) {
        ShowMessage(QStringLiteral("E' necessario specificare una procedura esistente"), QString(), PromptIcon::Warning);
        return false;
    }
    // Keeps validateField from filtering the grid again. Each way out must set it back to 0, or
    // the range fields would stop filtering from then on.
    checking_ = 2;
    for (int i = 0; i <= 6; ++i)
        if (!validateField(i, forms::ValidateWhole)) {
            checking_ = 0;
            return false;
        }
    const std::optional<QDate> date = ReadDateEntry(txt_[6]->text(), Today());
    // An empty text means that the date is accepted; anything else is the message to show.
    const QString refusal = GenerationDateRefusal(context().connection(), host::Host().Context().Esercizio,
                                                  QDateTime(date.value_or(QDate()), QTime(0, 0)));
    if (!refusal.isEmpty()) {
        checking_ = 0;
        ShowMessage(refusal, QString(), PromptIcon::Information);
        return false;
    }
    // Only documents are held to this rule; services dated after the generation date are not
    // stopped here.
    if (!billsServices_ && grd_->columnCount() > 0 && tickedLaterThan(date.value_or(QDate()))) {
        checking_ = 0;
        ShowMessage(QStringLiteral("Attenzione: almeno un documento nella selezione ha una data superiore al %1. "
                                   "Impossibile procedere con la generazione documenti")
                        .arg(date->toString(QStringLiteral("dd/MM/yyyy"))),
                    QString(), PromptIcon::Warning);
        return false;
    }
    const bool anyTicked = !tickedIds().empty();
    if (!anyTicked)
        ShowMessage(QStringLiteral("E' necessario selezionare almeno un %1 da elaborare!")
                        .arg(billsServices_ ? QStringLiteral("servizio") : QStringLiteral("documento")),
                    QString(), PromptIcon::Information);
    // Reached also when nothing is ticked: the entries themselves have passed, so the date is kept
    // even though the run does not start.
    saveDateSetting();
    checking_ = 0;
    return anyTicked;
}

// Gathers the choices of the window into one parameter set and hands it to the branch for the kind
// of procedure. Both branches write to the same result buffer, which is shown only when the run
// was completed.
bool frmDocmng::RunGeneration() {
    const ServicesContext ctx = context();
    ParametriGenerazione run;
    run.procedure = QString::number(procedureCode());
    run.sourceTypes = sourceTypes_;
    // Flags in the parameter set are -1 for yes and 0 for no.
    run.servicesRun = billsServices_ ? -1 : 0;
    run.groupByParty = chkGroup_->isChecked() ? -1 : 0;
    run.generationDate = QDateTime(ReadDateEntry(txt_[6]->text(), Today()).value_or(QDate()), QTime(0, 0));
    run.ids = tickedIds();
    RunResultBuffer buffer = EmptyRunResultBuffer();
    const bool done = billsServices_ ? runServices(ctx, run, buffer) : runDocuments(ctx, run, buffer);
    // The branches disable the window and leave it so on each of their returns; it is enabled
    // again in this one place.
    setEnabled(true);
    host::Host().StatusText(QString());
    if (done) frmLog::ShowRunResult(buffer);
    return done;
}

bool frmDocmng::runServices(const ServicesContext& ctx, ParametriGenerazione& run, RunResultBuffer& buffer) {
    int result = BillingStopped;
    setEnabled(false);
    {
        // The inner block ends the running operation before the message below is shown.
        const RunningOperation running(kCaption);
        result = GenerazioneDocumentiDaServizi(ctx, run, buffer);
    }
    // Only this outcome gets a message here. A stopped run returns false without one.
    if (result == BillingNoServices)
        ShowMessage(QStringLiteral("La selezione non comprende alcun servizio!"), QString(), PromptIcon::Information);
    return result == BillingDone;
}

// Works in stages, each of which can end the run: read the ticked documents, ask for consent, read
// their rows, let the user review them, generate.
bool frmDocmng::runDocuments(const ServicesContext& ctx, ParametriGenerazione& run, RunResultBuffer& buffer) {
    DocumentsRunInput input;
    if (!RecuperoDocumentiDaSelezione(ctx, run, input.sources)) return false;
    // Sources can be read and still all be left out, which would make the question below announce
    // no document at all.
    if (std::none_of(input.sources.begin(), input.sources.end(), [](const DocSource& s) { return !s.leftOut(); })) {
        ShowMessage(QStringLiteral("La selezione non comprende alcun documento! Verificare i parametri di selezione."),
                    QString(), PromptIcon::Information);
        return false;
    }
    if (!AskYesNo(NewDocumentsQuestion(input.sources, run.generationDate.toString(QStringLiteral("dd/MM/yyyy")))))
        return false;
    if (!RecuperoDettaglioDocumenti(ctx, input.sources, input.lines)) return false;
    // Disabled only now, after the question has been answered. The running operation then lasts to
    // the end of the function, covering both the review and the generation.
    setEnabled(false);
    const RunningOperation running(kCaption);
    // A rowReview function set on the window takes the place of the standard dialog.
    if (!VisualizzazioneRigheDaEvadere(ctx, input, rowReview ? rowReview : StandardRowReviewDialog(ctx)))
        return false;
    host::Host().StatusText(QStringLiteral("Generazione dei documenti in corso..."));
    input.generationDate = run.generationDate;
    return GenerazioneAutomaticaDocumenti(ctx, input, buffer) == DocumentsRunDone;
}

void frmDocmng::confirm() {
    // A second click during a run finds the window disabled or an operation under way and does
    // nothing.
    if (!isEnabled() || RunningOperation::current()) return;
    // The levels are read as the run starts: lowered since the window opened, they refuse it.
    if (!host::CheckMayWrite(kBillingRunKey, kCaption)) return;
    if (!CheckBeforeRun()) return;
    // Writing in this window is not enough: the procedure's own documents need the right as well.
    if (!CheckMayWriteProcedureDocuments(context().connection(), procedureCode(), kCaption)) return;
    if (!RunGeneration()) return;
    const int code = procedureCode();
    // Reading the list again lets what the run has billed drop out of the candidates and starts
    // with no stale rows on screen.
    selectProcedure(code);
    cmd_[5]->setText(kSelectAll);
    sendBehindResultList();
}

// Brings the result list in front of this window. It does nothing unless both are windows of an
// MDI area, so a window shown on its own stays as it is.
void frmDocmng::sendBehindResultList() {
    frmLog* list = frmLog::Loaded();
    auto* own = qobject_cast<QMdiSubWindow*>(parentWidget());
    auto* theirs = list ? qobject_cast<QMdiSubWindow*>(list->parentWidget()) : nullptr;
    if (!own || !theirs || !own->mdiArea()) return;
    own->lower();
    own->mdiArea()->setActiveSubWindow(theirs);
}

// Saves the date choice and, when a list is loaded, the column layout of its kind, before the base
// class carries on with the closing.
void frmDocmng::closeEvent(QCloseEvent* event) {
    saveDateSetting();
    gridLayout(0);
    QWidget::closeEvent(event);
}

}  // namespace velmarp::services
