/*
 * Shows the instalments of clients and suppliers with their totals, and the overdue ones to be
 * reminded, from which letters are printed or mailed. ShowPage sets pageKey_, and the loading,
 * menu, selection and printing code branches on it. LoadSchedule turns the filter fields into a
 * SELECT, bindRows attaches it to the page's grid, and the totals follow. The grids read their
 * rows in pages, so long sums, ticks and saved selections are worked out by the database from the
 * bound query and its condition. Menu keys not handled here go to the host's dispatcher, and the
 * page is read again after an instalment action.
 */
#include "windows/frmScadView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "editor/EditorKey.h"
#include "KeyRights.h"
#include "ProgramHost.h"
#include "core/AppError.h"
#include "core/FileDialogs.h"
#include "core/Prompt.h"
#include "errors/ErrorReporter.h"
#include "core/Clock.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/ValidationCodes.h"
#include "grid/DataGrid.h"
#include "grid/GridPopupActions.h"
#include "grid/GridWorkbook.h"
#include "menus/ImageList.h"
#include "menus/PopupHost.h"
#include "menus/PopupMenus.h"
#include "call/cReport.h"
#include "engine/FormulaLiteral.h"
#include "lookup/ReportFileLookup.h"
#include "browse/BrowseSql.h"
#include "codechange/ClientCodeChange.h"
#include "reminders/PaymentReminders.h"
#include "text/ValueFormat.h"
#include "text/TypedEntry.h"
#include "forms/FieldFinishing.h"

namespace velmarp::collections {

using forms::FieldSpec;
using forms::FieldWidget;

namespace {

const QString kCaption = QStringLiteral("Scadenziario");
const QString kAmount = QStringLiteral("#,##0.00");
// Prefix of the instalment actions' keys. PopupItems builds its keys on it, and RunPopupKey tests
// for it to know when the rows must be read again.
const QString kActionsKey = QStringLiteral("contab\\scadenzeexec");
// The pages, in the order of the task list.
const QStringList kPageKeys{QStringLiteral("cli"), QStringLiteral("for"), QStringLiteral("solleciti")};
// The one schedule window. The QPointer turns null when the window is destroyed, so
// OpenScheduleView then builds a new one instead of using a dead pointer.
QPointer<frmScadView> theWindow;

// One row of the column tables below. The key does double duty: it names the grid column and is
// the field name bindRows looks for in the query, so it has to match a selected field for the
// column to show data.
struct Column {
    const char* key;
    const char* caption;
    int width;
    bool hidden;
    int type;
    int align = AlignLeft;
};

// Both grids; `reminders` columns appear only on the reminders grid, `schedule` ones only on the schedule.
// The schedule's columns an office reads (client, document, due date and the
// money) come first, so that they are in view without scrolling at 1366x768.
const Column kScheduleColumns[] = {
    {"IDScad", "IDScad", 1000, true, GridType::Unset},     {"IDRata", "IDRata", 1000, true, GridType::Unset},
    {"TipoAnag", "TipoAnag", 1000, true, GridType::Text},  {"scaduta", "", 400, false, GridType::Unset, AlignCentre},
    {"CodAnag", "Codice", 1000, false, GridType::Text},    {"Denominazione", "Denominazione", 3000, false, GridType::Text},
    {"Stato", "Stato", 0, true, GridType::Text},           {"documento", "Documento", 4200, false, GridType::Text},
    {"dtscad", "Scadenza", 1000, false, GridType::Date},   {"totale", "Importo", 1000, false, 6, AlignRight},
    {"pagato", "Pagato", 1000, false, 6, AlignRight},      {"residuo", "Residuo", 1000, false, 6, AlignRight},
    {"dtpag", "Data pag.", 1200, false, GridType::Date},   {"saldata", "Saldata", 700, false, GridType::Boolean},
    {"Rata", "Rata", 450, false, 3, AlignRight},           {"Rate", "Rate", 450, false, 3, AlignRight},
    {"CodPag", "CodPag", 900, false, GridType::Text},      {"TipoPag", "TipoPag", 800, false, GridType::Text},
    {"valuta", "Valuta", 650, false, GridType::Text},      {"ggscad", "GGScad", 750, false, 3},
    {"codagente", "Agente", 1200, true, GridType::Text},   {"sospesa", "Sospesa", 700, false, GridType::Boolean},
    {"dtsollecito", "Sollecito", 1100, false, GridType::Date},
    {"bancaappoggio", "Banca appoggio", 1600, false, GridType::Text},
    {"docesercizio", "DocEsercizio", 1000, true, 3},       {"docnumreg", "DocNumReg", 1000, true, 3},
};

// The tick column "selected" is the one cell a user can edit, and it exists on this grid alone.
// CodAnag, docesercizio and docnumreg have to stay in both tables even where hidden, because the
// popup code finds them by key on whichever grid is shown.
const Column kReminderColumns[] = {
    {"IDScad", "IDScad", 1000, true, GridType::Unset},     {"IDRata", "IDRata", 1000, true, GridType::Unset},
    {"TipoAnag", "TipoAnag", 1000, true, GridType::Text},  {"selected", "", 400, false, GridType::Boolean, AlignCentre},
    {"scaduta", "", 400, false, GridType::Unset, AlignCentre},
    {"CodAnag", "Codice", 1000, false, GridType::Text},    {"Denominazione", "Denominazione", 3000, false, GridType::Text},
    {"Stato", "Stato", 0, true, GridType::Text},           {"email", "EMail", 2500, false, GridType::Text},
    {"documento", "Documento", 4200, false, GridType::Text},
    {"sollecito", "Liv.", 400, false, 3, AlignCentre},     {"dtsollecito", "Sollecito", 1100, false, GridType::Date},
    {"dtscad", "Scadenza", 1200, false, GridType::Date},   {"ggscad", "GGScad", 800, false, 3},
    {"valuta", "Valuta", 700, false, GridType::Text},      {"totale", "Importo", 1200, false, 6, AlignRight},
    {"sospesa", "Sospesa", 700, false, GridType::Boolean},
    {"docesercizio", "DocEsercizio", 1000, true, 3},       {"docnumreg", "DocNumReg", 1000, true, 3},
};

// The overdue mark as a dot: green when not overdue, yellow up to 30 days, red beyond.
std::vector<GridPicture> overdueDots() {
    // Without a popup image list the dots still get their values and names, only with empty icons.
    const ImageList* images = PopupHostImages();
    std::vector<GridPicture> dots;
    for (const auto& [value, key] : {std::pair{"0", "dot-green"}, {"-1", "dot-yellow"}, {"-2", "dot-red"}}) {
        const QString name = QString::fromLatin1(key);
        dots.push_back({QString::fromLatin1(value), name, images ? images->icon(name) : QIcon()});
    }
    return dots;
}

// Hides a field with its caption.
void hideField(QWidget* field) {
    // The field is hidden, not removed, so it stays in the field table and control() still finds
    // it.
    field->setVisible(false);
    field->setEnabled(false);
    // The caption is tied to the field only as a label's buddy, so the labels under the same
    // parent are searched for it. The field must therefore already be laid out.
    for (QLabel* label : field->parentWidget()->findChildren<QLabel*>())
        if (label->buddy() == field) label->setVisible(false);
}

// The reminder letters as a menu's keys and captions.
QString letterKeys() {
    QStringList keys;
    for (const ReminderLetterKind& k : kReminderLetters) keys << QString::fromLatin1(k.key);
    return keys.join(QLatin1Char(';'));
}

// Walks kReminderLetters in the same order as letterKeys, because the menu pairs the two lists by
// position: the second caption belongs to the second key.
QString letterCaptions() {
    QStringList captions;
    for (const ReminderLetterKind& k : kReminderLetters) captions << QString::fromLatin1(k.caption);
    return captions.join(QLatin1Char(';'));
}

// The client code fields' list: every client with its state (the field's
// own key is its target).
forms::FieldList clientList(db::Connection& company) {
    return registries::BrowseList(company, QStringLiteral("CLIENTIEXT"), {}, host::Host().Session().CodCustom);
}

// Describes the filter fields of both pages: txt(0) and txt(1) belong to the schedule, txt(2) to
// txt(5) to the reminders. In a lookup the columns read and the controls filled are paired by
// position, so for txt(3) cmclcodcli goes back into txt(3) and cmclragsoc into pnl(3).
forms::FieldTable viewFields(db::Connection& company) {
    using namespace forms;
    const QString clients = QStringLiteral("SELECT cmclcodcli, cmclragsoc FROM TbClient WHERE cmclcodcli = ?");
    const QString banks =
        QStringLiteral("SELECT Codice_Banca, Descrizione_Banca FROM TabBanch WHERE Codice_Banca = ?");
    // Built once and shared by txt(0) and txt(3), which offer the same list of clients.
    const FieldList clientsList = clientList(company);
    return {
        FieldSpec("txt(0)", "Codice")
            .checked(CheckText, 16)
            .formatted(QStringLiteral(">"))
            .listed(clientsList.source, clientsList.fields, {}, clientsList.title, clientsList.browseField),
        FieldSpec("txt(1)", "Scadenza al")
            .checked(CheckDate, 10)
            .formatted(QStringLiteral("General Date"))
            .listed(QStringLiteral("CALENDAR"), {}),
        FieldSpec("txt(2)", "Visualizza scaduti da più di").checked(CheckNumeric).formatted(QStringLiteral("0")),
        FieldSpec("txt(3)", "Cliente")
            .checked(CheckText, 16)
            .formatted(QStringLiteral(">"))
            .lookedUp(clients, QStringLiteral("cmclcodcli,cmclragsoc"), QStringLiteral("txt(3),pnl(3)"))
            .listed(clientsList.source, clientsList.fields, {}, clientsList.title, clientsList.browseField),
        FieldSpec("pnl(3)", "", FieldWidget::Panel),
        FieldSpec("txt(4)", "Amministratore")
            .checked(CheckText, 16)
            .formatted(QStringLiteral(">"))
            .lookedUp(QStringLiteral("SELECT Codice, Nominativo FROM _brAmministratori WHERE Codice = ?"),
                      QStringLiteral("Codice,Nominativo"), QStringLiteral("txt(4),pnl(4)"))
            .listed(QStringLiteral("SELECT Codice, Nominativo FROM _brAmministratori"), QStringLiteral("Codice"), {},
                    QStringLiteral("Amministratori"), QStringLiteral("Codice")),
        FieldSpec("pnl(4)", "", FieldWidget::Panel),
        FieldSpec("txt(5)", "Banca d'appoggio da comunicare per il recupero crediti")
            .checked(CheckText, 10)
            .formatted(QStringLiteral(">"))
            .lookedUp(banks, QStringLiteral("Codice_Banca,Descrizione_Banca"), QStringLiteral("txt(5),pnl(5)"))
            .listed(QStringLiteral("SELECT Codice_Banca AS Codice, Descrizione_Banca AS Descrizione, Agenzia, "
                                   "Indirizzo, BancaPropria FROM TabBanch WHERE BancaPropria = %1")
                        .arg(company.dialect().boolLiteral(true)),
                    QStringLiteral("Codice"), {}, QStringLiteral("Banche nostre"), QStringLiteral("Codice")),
        FieldSpec("pnl(5)", "", FieldWidget::Panel),
    };
}

}  // namespace

// The field table is built from the parameter's connection and not from context_, because the base
// class is initialised before the members and context_ does not exist yet at that point.
frmScadView::frmScadView(const documents::DocumentContext& context, QWidget* parent)
    : forms::FieldTableForm(viewFields(context.connection), parent), context_(context) {
    setObjectName(QStringLiteral("frmScadView"));
    build();
}

// Builds either grid from its column table; all that differs afterwards is the object name and the
// selection mode. No rows are bound here, that is left to bindRows.
DataGrid* frmScadView::makeGrid(bool reminders) {
    auto* grid = new DataGrid(this);
    grid->setObjectName(reminders ? QStringLiteral("grds") : QStringLiteral("grd"));
    int index = 0;
    const auto add = [&](const Column& c) {
        GridColumn& col = grid->addColumn(QString::fromLatin1(c.key));
        col.caption = QString::fromUtf8(c.caption);
        col.width = c.width;
        // A width of 0 hides a column just as the hidden flag does; Stato is marked both ways.
        col.hidden = c.hidden || c.width == 0;
        col.valueType = c.type;
        col.alignment = c.align;
        // A provisional place, the column's position in the table. bindRows replaces it with the
        // field's place in the query as soon as rows are bound.
        col.dbIndex = index++;
        col.readOnly = QLatin1String(c.key) != QLatin1String("selected");
        if (c.type == GridType::Boolean) col.editKind = EditCheckBox;
        if (c.type == 6) col.format = kAmount;
        if (QLatin1String(c.key) == QLatin1String("scaduta")) col.pictures = overdueDots();
    };
    if (reminders)
        for (const Column& c : kReminderColumns) add(c);
    else
        for (const Column& c : kScheduleColumns) add(c);
    grid->applyColumnLayout();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several schedule rows can be selected, since their sum fills the third line of totals. On
    // the reminders the rows to act on are chosen by ticks, so the selection only marks one row.
    grid->setSelectionMode(reminders ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    grid->addStyle(QStringLiteral("ratasaldata")).backColor = QColor(144, 240, 0);
    grid->addStyle(QStringLiteral("ratasospesa")).backColor = QColor(255, 255, 96);
    // The columns are found once; their places in the rows read follow each new reading.
    const GridColumn* settled = grid->column(QStringLiteral("saldata"));
    const GridColumn* suspended = grid->column(QStringLiteral("sospesa"));
    // Settled is tested first, so an instalment that is both settled and suspended gets the
    // settled colour. The reminders grid has no saldata column: its pointer is null, the flag
    // counts as false, and only the suspended colour can appear there.
    grid->rowStyleRule = [grid, settled, suspended](int dataRow) {
        const auto flag = [&](const GridColumn* col) { return col && grid->arrayValue(dataRow, col->dbIndex).toBool(); };
        return flag(settled) ? QStringLiteral("ratasaldata") : flag(suspended) ? QStringLiteral("ratasospesa") : QString();
    };
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint&) { showPopup(*grid); });
    return grid;
}

void frmScadView::build() {
    setWindowTitle(kCaption);
    auto* outer = new QVBoxLayout(this);
    auto* middle = new QHBoxLayout;
    tasks_ = new QListWidget(this);
    tasks_->setObjectName(QStringLiteral("TaskPanel"));
    tasks_->addItems({QStringLiteral("Clienti"), QStringLiteral("Fornitori"), QStringLiteral("Gestione solleciti")});
    // As wide as its longest page name: the rest goes to the schedule's columns.
    tasks_->setMaximumWidth(tasks_->sizeHintForColumn(0) + 2 * tasks_->frameWidth() + 12);
    middle->addWidget(tasks_);
    pages_ = new QStackedWidget(this);
    middle->addWidget(pages_, 1);
    outer->addLayout(middle, 1);

    auto* schedule = new QWidget(pages_);
    auto* sl = new QVBoxLayout(schedule);
    auto* filters = new QGridLayout;
    addFields({"txt(0)|txt(1)"}, QString(), schedule, filters);
    includeSettled_ = new QCheckBox(QStringLiteral("Includi scadenze saldate"), schedule);
    includeSettled_->setObjectName(QStringLiteral("chk"));
    // columnCount() is read after addFields has placed the two fields, so the check box lands in
    // the first free column to their right.
    filters->addWidget(includeSettled_, 0, filters->columnCount());
    sl->addLayout(filters);
    grd_ = makeGrid(false);
    sl->addWidget(grd_, 1);
    auto* totals = new QGridLayout;
    const char* rows[] = {"Totali alla data", "Totali scadenze filtrate", "Totali scadenze selezionate"};
    const char* columns[] = {"Importo", "Pagato", "Residuo"};
    for (int c = 0; c < 3; ++c) totals->addWidget(new QLabel(QString::fromLatin1(columns[c]), schedule), 0, c + 1);
    // The cells go into totals_ line by line, so line r and column c are found at r * 3 + c: 0 to
    // 2 for the whole page, 3 to 5 for the filtered rows, 6 to 8 for the selection. totalText,
    // ComputeTotals and ComputeSelectionTotals rely on this order.
    for (int r = 0; r < 3; ++r) {
        auto* label = new QLabel(QString::fromLatin1(rows[r]), schedule);
        totals->addWidget(label, r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            auto* value = new QLabel(schedule);
            value->setObjectName(QStringLiteral("txttot(%1)").arg(r * 3 + c));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            const QColor colour = r == 2 ? QColor(0, 0, 192) : QColor(64, 64, 64);
            value->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
            if (r == 2) label->setStyleSheet(value->styleSheet());
            totals->addWidget(value, r + 1, c + 1);
            totals_.push_back(value);
        }
    }
    sl->addLayout(totals);
    pages_->addWidget(schedule);

    auto* reminders = new QWidget(pages_);
    auto* rl = new QVBoxLayout(reminders);
    auto* rf = new QGridLayout;
    addFields({"txt(2)", "txt(3)|pnl(3)", "txt(4)|pnl(4)", "txt(5)|pnl(5)"}, QString(), reminders, rf);
    // Has to come after addFields, because hideField finds the caption through the parent the
    // field has been given by then.
    hideField(control(QStringLiteral("txt(4)")));
    hideField(control(QStringLiteral("pnl(4)")));
    rl->addLayout(rf);
    auto* hint = new QLabel(QStringLiteral("Premere 'Aggiorna' per caricare tutte gli scaduti da sollecitare"),
                            reminders);
    hint->setStyleSheet(QStringLiteral("color: rgb(128, 128, 128)"));
    rl->addWidget(hint);
    grds_ = makeGrid(true);
    rl->addWidget(grds_, 1);
    pages_->addWidget(reminders);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        // Qt makes the push buttons of a dialog auto-default, and Enter pressed in a filter field
        // could then click one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("&Aggiorna")), &QPushButton::clicked, this, [this] { LoadSchedule(); });
    QPushButton* clear = button(QStringLiteral("&Pulisci"));
    forms::LeavesFieldUnfinished(clear);
    connect(clear, &QPushButton::clicked, this, [this] { ClearFilters(); });
    connect(button(QStringLiteral("&Stampa")), &QPushButton::clicked, this, [this] { ShowPrintMenu(); });
    connect(button(QStringLiteral("&Azioni")), &QPushButton::clicked, this, [this] { ShowActionsMenu(); });
    sendMails_ = button(QStringLiteral(" Invia solleciti via mail..."));
    sendMails_->setToolTip(QStringLiteral("Premere qui per inviare tutte le lettere di sollecito via mail"));
    // Starts hidden; ShowPage shows it on the reminders page only.
    sendMails_->setVisible(false);
    connect(sendMails_, &QPushButton::clicked, this, [this] {
        const QString kind = ShowPopupMenu(letterKeys(), letterCaptions());
        if (!kind.isEmpty()) SendReminders(kind);
    });
    buttons->addStretch(1);
    QPushButton* quit = button(QStringLiteral("&Esci"));
    forms::LeavesFieldUnfinished(quit);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    outer->addLayout(buttons);

    // Uses clicked and not toggled, so that only the user's click reads the page again and a
    // setChecked from code does not.
    connect(includeSettled_, &QCheckBox::clicked, this, [this] { LoadSchedule(); });
    // This is tied to the selection model the grid has now. If setModel were called on the grid
    // later, Qt would give it another selection model and the selection totals would stop
    // following.
    connect(grd_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ComputeSelectionTotals(); });
    // The row is -1 when nothing is current, which is why it is checked before indexing kPageKeys.
    // ShowPage moves the row with signals blocked, so it does not come back through here.
    connect(tasks_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < kPageKeys.size()) ShowPage(kPageKeys[row]);
    });
    watchFields();

    setText(QStringLiteral("txt(2)"), QStringLiteral("60"));
    // Proposes the bank of the first Ditta row in code order. The Lookup fills the description in
    // pnl(5); it also reaches Exec, but txt(5) is not a field that starts a load, so nothing is
    // read while the window is being built.
    const db::Recordset bank = context_.connection.query(
        context_.connection.dialect().limit(QStringLiteral("SELECT CodBanca FROM Ditta ORDER BY DtCodice_Ditta"), 1));
    if (!bank.isEmpty() && !bank.text("CodBanca").isEmpty()) {
        setText(QStringLiteral("txt(5)"), bank.text("CodBanca"));
        int code = 0;
        Lookup(control(QStringLiteral("txt(5)")), code);
    }
    resize(1300, 700);
    IsLoaded = true;
}

// "&Stampa": the schedule's two prints, or the reminders page's two letters.
void frmScadView::ShowPrintMenu() {
    // Both menus give a key that Print understands: a letter key is resolved there by
    // ReminderReportFile, PRT001 and PRT002 by Print itself. An empty key means nothing was
    // chosen.
    const bool reminders = pageKey_ == QLatin1String("solleciti");
    const QString key =
        reminders ? ShowPopupMenu(letterKeys(), letterCaptions())
                  : ShowPopupMenu(QStringLiteral("PRT001;PRT002"),
                                  QStringLiteral("Scadenziario per Cliente (dettaglio x scadenza);"
                                                 "Scadenziario per Cliente (totali)"));
    if (!key.isEmpty()) Print(key);
}

// "&Azioni": the export of the grid shown; any other key goes to the dispatcher.
void frmScadView::ShowActionsMenu() {
    const QString key =
        ShowPopupMenu(QStringLiteral("grd2xls"), QStringLiteral("Esporta in E&xcel..."), QStringLiteral("msexcel"));
    if (key.isEmpty()) return;
    if (key != QLatin1String("grd2xls")) {
        host::Host().RunCommand(key);
        return;
    }
    const QString path = CurrentFileDialogs().getSaveFileName(
        this, windowTitle(), QStringLiteral("scadenziario.xlsx"), QStringLiteral("Cartelle di lavoro (*.xlsx)"));
    if (path.isEmpty()) return;
    try {
        // ExportGrid lets its errors through so that a direct caller can handle them; here,
        // started from the menu, they are reported to the user.
        ExportGrid(path);
    } catch (const AppError& e) {
        MngError(e, QStringLiteral("Esportazione scadenziario"));
    }
}

// Sets the filters for a caller and shows the page. An empty type counts as "C", so Init("",
// "ab12") opens the clients page on AB12. With a type other than C or F the page stays as it is
// and is read again only if a code was given. An empty code leaves the filters already typed in
// place.
void frmScadView::Init(const QString& tipoAnag, const QString& codice) {
    const QString tipo = tipoAnag.isEmpty() ? QStringLiteral("C") : tipoAnag.toUpper();
    const QString code = codice.toUpper();
    if (!code.isEmpty()) {
        setText(QStringLiteral("txt(0)"), code);
        // The code goes into both pages' client fields, so it still applies when the user moves on
        // to the reminders. The Lookup fills the name in pnl(3) and does not load, because Exec
        // ignores txt(3); the reading comes once, from the steps below.
        setText(QStringLiteral("txt(3)"), code);
        int error = 0;
        Lookup(control(QStringLiteral("txt(3)")), error);
    }
    if (tipo == QLatin1String("C")) ShowPage(QStringLiteral("cli"));
    else if (tipo == QLatin1String("F")) ShowPage(QStringLiteral("for"));
    else if (!code.isEmpty()) LoadSchedule();
}

void frmScadView::ShowPage(const QString& key) {
    // Any key other than "cli" and "for" is treated as the reminders page.
    const int row = key == QLatin1String("cli") ? 0 : key == QLatin1String("for") ? 1 : 2;
    showAllowedPages();
    // The right is checked before pageKey_ or the grids are touched, so after a refusal the window
    // goes on showing what it had.
    if (!host::LevelMayView(host::KeyLevel(ScheduleViewPageKey(key)))) {
        ShowMessage(host::OperationDeniedText(ScheduleViewPageKey(key), QStringLiteral("view")), windowTitle(),
                    PromptIcon::Warning);
        // Puts the task list back on the page still shown. The signals are blocked because
        // currentRowChanged would call ShowPage again. If no page was open yet, indexOf gives -1
        // and the list ends up with no current row.
        const QSignalBlocker block(tasks_);
        tasks_->setCurrentRow(int(kPageKeys.indexOf(pageKey_)));
        return;
    }
    pageKey_ = key;
    if (tasks_->currentRow() != row) {
        const QSignalBlocker block(tasks_);
        tasks_->setCurrentRow(row);
    }
    // Clients and suppliers, rows 0 and 1, share the stack's first widget and its grid; row 2 is
    // the second widget.
    pages_->setCurrentIndex(row == 2 ? 1 : 0);
    // Column filters must go before the load, because bindRows carries the grid's filters over to
    // the new rows: one set on clients would otherwise narrow the suppliers too. A column's sort
    // is not cleared here and stays on.
    filterText_.clear();
    grd_->clearFilters();
    grds_->clearFilters();
    sendMails_->setVisible(row == 2);
    LoadSchedule();
}

// Client codes are brought to the form given by the company's mask before the base class checks
// them, so the check and the lookup after it see the final code. This is skipped while the form is
// loading, and a code already in that form is not written again.
bool frmScadView::Validate(int mode, QWidget* control, int row, int col) {
    const QString key = forms::ControlKey(control);
    if (!isLoading() && (key == QLatin1String("txt(0)") || key == QLatin1String("txt(3)"))) {
        const QString typed = text(key);
        const QString masked = registries::NormalisedClientCode(typed, host::Host().Context().MaskCli);
        if (masked != typed) setText(key, masked);
    }
    return forms::FieldTableForm::Validate(mode, control, row, col);
}

// Chains the load to the field: once the base class finds the value valid, Exec gets the field's
// key. A rejected value therefore never changes the rows shown.
void frmScadView::Lookup(QWidget* control, int& errorCode, int row, int col) {
    forms::FieldTableForm::Lookup(control, errorCode, row, col);
    if (errorCode == forms::FieldValid) Exec(forms::ControlKey(control));
}

// Only the schedule's own fields, code and due date, read the page again at once. The reminders
// page's fields wait for the update button, as the hint on that page says.
void frmScadView::Exec(const QString& name, const Value&, int) {
    if (name == QLatin1String("txt(0)") || name == QLatin1String("txt(1)")) LoadSchedule();
}

void frmScadView::LoadSchedule() {
    // Before the first ShowPage there is no page to read, so a field finished that early has no
    // effect.
    if (pageKey_.isEmpty()) return;
    host::Host().StatusText(QStringLiteral("Caricamento dati in corso..."));
    try {
        if (pageKey_ == QLatin1String("solleciti")) {
            // The days as typed, however many ("1.000" is a thousand); none when the field is empty.
            const auto days = FixedDecimal<0>::parseItalian(text(QStringLiteral("txt(2)")), Rounding::HalfUp);
            // The whole filter is replaced, including the ticked state that "select all" and
            // "deselect all" set, so a fresh load does not repeat an earlier choice for all rows.
            reminderFilter_ = {days ? std::optional(days->units()) : std::nullopt,
                               text(QStringLiteral("txt(3)")).trimmed(), std::nullopt};
            bindReminders();
            if (grds_->dataRowCount() == 0)
                ShowMessage(QStringLiteral("In base ai filtri impostati, non è stata trovata alcuna scadenza da "
                                           "sollecitare."),
                            kCaption, PromptIcon::Information);
        } else {
            ScheduleFilter filter;
            filter.tipoAnag = pageKey_ == QLatin1String("for") ? QStringLiteral("F") : QStringLiteral("C");
            filter.codice = text(QStringLiteral("txt(0)")).trimmed();
            // Only the first ten characters are read as the date, so a time behind it is ignored:
            // "31/01/2025 10:30" counts as 31/01/2025.
            filter.dueBy = TypedDate(text(QStringLiteral("txt(1)")).trimmed().left(10));
            filter.includeSettled = includeSettled_->isChecked();
            bindSchedule(ScheduleSelect(context_.connection.dialect(), filter, Today()));
        }
    } catch (const AppError& e) {
        MngError(e, QStringLiteral("Caricamento dati"));
    }
    // Reached after a reported error too. If bindSchedule failed, scheduleSelect_ is empty and the
    // totals are not taken from the rows of an earlier reading.
    ComputeTotals();
    host::Host().StatusText(QString());
}

// The grid reads the rows a page at a time; its filters and its column's sort stay on.
void frmScadView::bindRows(DataGrid& grid, const QString& select, const QStringList& keys,
                           const QueryRowsOptions& options) {
    // A copy, because the filters are added to the grid again once the new query is bound.
    const std::vector<GridFilter> kept = grid.filters();
    grid.bindQuery(context_.connection, select, keys, options);
    const QueryRows& rows = *grid.queryRows();
    for (int c = 0; c < grid.columnCount(); ++c) {
        GridColumn& col = grid.columnAt(c);
        // Columns and query fields are matched by name, so the order of the SELECT does not
        // matter. A column with no field gets a negative dbIndex and an empty dbField, and the
        // sort step below passes over it.
        const int field = rows.fieldIndex(col.key);
        col.dbIndex = field;
        col.dbField = field < 0 ? QString() : rows.fields()[size_t(field)].name;
        col.fieldType = field < 0 ? 0 : rows.fields()[size_t(field)].typeCode;
    }
    for (int c = 0; c < grid.columnCount(); ++c)
        if (const GridColumn& col = grid.columnAt(c); col.sortMark != 0 && !col.dbField.isEmpty())
            grid.queryRows()->setOrder(col.dbField, col.sortMark == int(SortDirection::Descending));
    for (const GridFilter& f : kept) grid.addFilter(f);
    if (!kept.empty()) grid.applyFilters();
}

void frmScadView::bindSchedule(const QString& select) {
    // Both are cleared before binding and the select is stored only afterwards. If bindRows
    // throws, ComputeTotals and SaveSelection find an empty select and do not work on one that was
    // never bound.
    scheduleSelect_.clear();
    dateTotals_.reset();
    bindRows(*grd_, select, kScheduleKeys, ScheduleReadOptions());
    scheduleSelect_ = select;
}

// The rows to remind under the page's filters; the ticks the user set on rows are read again with them.
void frmScadView::bindReminders() {
    // When this step gives false nothing is bound, and the grid keeps the rows it had.
    if (!ListDocumentsNotToRemind(context_)) return;
    const db::Dialect& dialect = context_.connection.dialect();
    // The date is taken once, so the select and its read options agree even if midnight passes
    // between the two calls.
    const QDate today = Today();
    bindRows(*grds_, RemindersSelect(dialect, reminderFilter_, today, context_.workstation), kScheduleKeys,
             RemindersReadOptions(dialect, reminderFilter_, today, context_.workstation));
}

// Counts lines and columns from 0: totalText(1, 2) reads cell 5, the residue of the filtered rows.
QString frmScadView::totalText(int row, int column) const { return totals_.at(size_t(row * 3 + column))->text(); }

// "Totali alla data" over the page's rows and "Totali scadenze filtrate" over
// the rows the grid shows, summed by the database.
void frmScadView::ComputeTotals() {
    ScheduleTotals all, filtered;
    if (const QueryRows* rows = grd_->queryRows(); rows && !scheduleSelect_.isEmpty()) {
        try {
            // The rows shown were summed as they were counted; what the page
            // holds changes only when it is read again.
            filtered = ScheduleTotalsOf(*rows);
            // With no condition on the rows both lines of totals are equal, so one sum serves for
            // both. With one, the unfiltered select is summed separately and kept in dateTotals_;
            // changing a filter then costs only the filtered sum, until bindSchedule resets it.
            if (!dateTotals_)
                dateTotals_ = rows->condition().isEmpty()
                                  ? filtered
                                  : ScheduleTotalsOf(context_.connection, scheduleSelect_, QString());
            all = *dateTotals_;
        } catch (const AppError& e) {
            MngError(e, QStringLiteral("Calcolo totali"));
        }
    }
    const ScheduleTotals* rows[] = {&all, &filtered};
    // Fills cells 0 to 5, the first two lines; the third line is left to ComputeSelectionTotals,
    // called right after.
    for (int r = 0; r < 2; ++r) {
        totals_[size_t(r * 3)]->setText(FormatAsText(Value(rows[r]->totale), kAmount));
        totals_[size_t(r * 3 + 1)]->setText(FormatAsText(Value(rows[r]->pagato), kAmount));
        totals_[size_t(r * 3 + 2)]->setText(FormatAsText(Value(rows[r]->residuo), kAmount));
    }
    ComputeSelectionTotals();
}

// Runs at every change of the selection and at the end of ComputeTotals. It adds up the selected
// ranges of the schedule grid, short ones row by row and long ones through a query.
void frmScadView::ComputeSelectionTotals() {
    ScheduleTotals selected;
    const auto amount = [this](int data, const char* key) {
        const GridColumn* col = grd_->column(QString::fromLatin1(key));
        return db::MoneyOf(grd_->arrayValue(data, col->dbIndex));
    };
    try {
        for (const auto& [first, last] : grd_->selectedRowRanges()) {
            // A long range is summed by the database rather than read a page at a time.
            if (const QueryRows* rows = grd_->queryRows(); rows && last - first >= QueryRows::PageSize) {
                // The first and last rows are both part of the range, so a range starting at row
                // 10 comes here once its last row is 10 + PageSize or beyond. A range of exactly
                // PageSize rows is still added up below.
                selected += ScheduleTotalsOf(context_.connection, rows->rangeSelect(first, last), QString());
                continue;
            }
            for (int row = first; row <= last; ++row) {
                const int data = grd_->rowDataIndex(row);
                // A row with no data behind it or hidden by the grid can lie inside a selected
                // range, but it does not count in the sum.
                if (data < 0 || grd_->isRowHidden(row)) continue;
                selected += {amount(data, "totale"), amount(data, "pagato"), amount(data, "residuo")};
            }
        }
    } catch (const AppError& e) {
        MngError(e, QStringLiteral("Calcolo totali"));
    }
    // Cells 6 to 8 are the third line, 2 * 3 plus the column.
    totals_[6]->setText(FormatAsText(Value(selected.totale), kAmount));
    totals_[7]->setText(FormatAsText(Value(selected.pagato), kAmount));
    totals_[8]->setText(FormatAsText(Value(selected.residuo), kAmount));
}

// The one place that decides which grid the menus, the export and the selection code work on.
// Before any page is chosen it is the schedule grid.
DataGrid& frmScadView::shownGrid() { return pageKey_ == QLatin1String("solleciti") ? *grds_ : *grd_; }

std::vector<long long> frmScadView::popupList() {
    std::vector<long long> ids;
    DataGrid& grid = shownGrid();
    // On the reminders the ticks decide, not the highlighted row, so a row that is selected but
    // not ticked is left out.
    if (&grid == grds_) return tickedReminders();
    const int id = grid.column(QStringLiteral("IDRata"))->dbIndex;
    for (const auto& [first, last] : grid.selectedRowRanges())
        for (int row = first; row <= last; ++row) {
            const int data = grid.rowDataIndex(row);
            if (data >= 0) ids.push_back(grid.arrayValue(data, id).toInt());
        }
    return ids;
}

// The ticked rows the reminders grid keeps under its filters, pages not read included.
std::vector<long long> frmScadView::tickedReminders() {
    QueryRows* rows = grds_->queryRows();
    // No query has been bound to the grid yet, so nothing can be ticked. A failed reading also
    // gives an empty list, after the error has been reported.
    if (!rows) return {};
    try {
        return TickedInstalments(context_.connection, *rows);
    } catch (const AppError& e) {
        MngError(e, QStringLiteral("Selezione solleciti"));
        return {};
    }
}

std::vector<PopupItem> frmScadView::PopupItems() {
    DataGrid& grid = shownGrid();
    // The schedule's entries act on one row: a longer selection is counted, not read.
    int selected = 0;
    // The ranges include both ends, so rows 4 to 6 count as 6 - 4 + 1 = 3.
    for (const auto& [first, last] : grid.selectedRowRanges()) selected += last - first + 1;
    // With three schedule rows selected the ids stay empty, as the entries that need one are
    // disabled below; this spares reading a long selection just to open the menu. The reminders
    // need their ids at any count, because their actions take many.
    const std::vector<long long> ids = &grid == grd_ && selected != 1 ? std::vector<long long>() : popupList();
    QStringList list;
    for (long long id : ids) list << QString::number(id);
    // What enables the entries: the selected rows on the schedule, the ticked ones on the
    // reminders.
    const int n = &grid == grd_ ? selected : int(ids.size());
    QString code;
    const int current = grid.currentRowIndex();
    // The client code comes from the current row, which on the reminders need not be a ticked one.
    // It stays empty when no row with data is current.
    if (current >= 0 && grid.rowDataIndex(current) >= 0)
        code = grid.arrayValue(grid.rowDataIndex(current), grid.column(QStringLiteral("CodAnag"))->dbIndex).toText();
    // The ids travel inside the key, separated by commas: with instalments 12 and 15 ticked, the
    // reminder entry's key ends in \SOLLECITA\12,15.
    const QString view = kActionsKey + QStringLiteral("\\VIEW\\") + list.join(QLatin1Char(','));
    const PopupItem separator{QStringLiteral("-"), QStringLiteral("-")};
    const PopupItem copy{QStringLiteral("pop\\copy"), QStringLiteral("&Copia"), true, QStringLiteral("pop\\copy")};
    const QString client = QStringLiteral("archivi\\clienti\\") + code;
    if (&grid == grd_)
        return {copy,
                separator,
                {client, QStringLiteral("Anagrafica cliente..."), n == 1, QStringLiteral("cli")},
                {QStringLiteral("zaru\\servizi\\1\\") + code, QStringLiteral("Gestione incassi cliente..."), n == 1,
                 QStringLiteral("servizi")},
                separator,
                {view, QStringLiteral("Dettaglio rata..."), n == 1},
                separator,
                {QStringLiteral("apridoc"), QStringLiteral("Apri documento..."), n == 1, QStringLiteral("docs")}};
    return {copy,
            separator,
            {client, QStringLiteral("Anagrafica cliente..."), n < 2, QStringLiteral("cli")},
            separator,
            {view, QStringLiteral("Dettaglio rata..."), n < 2},
            separator,
            {kActionsKey + QStringLiteral("\\SOLLECITA\\") + list.join(QLatin1Char(',')), QStringLiteral("Sollecita...")},
            {kActionsKey + QStringLiteral("\\-SOLLECITA\\") + list.join(QLatin1Char(',')),
             QStringLiteral("Annulla sollecito...")},
            separator,
            {QStringLiteral("selezionatutti"), QStringLiteral("Seleziona tutti")},
            {QStringLiteral("deselezionatutti"), QStringLiteral("Deseleziona tutti")}};
}

// The right-button press has already made the cell under the pointer current.
void frmScadView::showPopup(DataGrid& grid) {
    std::vector<PopupEntry> entries;
    for (const PopupItem& item : PopupItems()) entries.push_back({item.key, item.caption, item.image, item.enabled});
    const QString key = ShowPopupMenu(entries, true, false);
    if (key.isEmpty()) return;
    // With no current column its key is passed on empty, so columnAt is not called with -1.
    const int column = grid.currentColumnIndex();
    RunPopupKey(key, column >= 0 ? grid.columnAt(column).key : QString(), PopupSelectedText());
}

void frmScadView::RunPopupKey(const QString& key, const QString& columnKey, const QString& typed) {
    DataGrid& grid = shownGrid();
    // The grid's own actions come first and may change its filters, so the totals are worked out
    // again. filterText_ is handed over here and later printed as the report's subtitle.
    if (PopupAction(key, grid, columnKey, typed, filterText_, this)) {
        ComputeTotals();
        return;
    }
    if (key == QLatin1String("selezionatutti") || key == QLatin1String("deselezionatutti")) {
        // Every row of the page, read or not: the rows are read again ticked (or not) alike.
        reminderFilter_.ticked = key == QLatin1String("selezionatutti");
        try {
            bindReminders();
        } catch (const AppError& e) {
            MngError(e, QStringLiteral("Caricamento dati"));
        }
        return;
    }
    if (key == QLatin1String("apridoc")) {
        // Acts on the current row. Its registration year and number find the document header, from
        // which the editor's key is made; when no header is found, the general documents key is
        // run instead.
        const int data = grid.rowDataIndex(grid.currentRowIndex());
        if (data < 0) return;
        const Value year = grid.arrayValue(data, grid.column(QStringLiteral("docesercizio"))->dbIndex);
        const Value number = grid.arrayValue(data, grid.column(QStringLiteral("docnumreg"))->dbIndex);
        const db::Recordset doc = context_.connection.query(
            QStringLiteral("SELECT TipoDoc, Esercizio, SerieDoc, NumDoc FROM MovMagTestata WHERE Esercizio = ? AND "
                           "Numero = ?"),
            {year, number});
        host::Host().RunCommand(doc.isEmpty() ? QStringLiteral("documenti")
                                              : documents::EditorKey(doc.text("TipoDoc"), doc.integer("Esercizio"),
                                                                     doc.text("SerieDoc"), doc.integer("NumDoc")));
        return;
    }
    // The command can open other windows and this one may be destroyed before it returns, so no
    // member is touched afterwards unless the pointer still holds.
    QPointer<frmScadView> self(this);
    host::Host().RunCommand(key);
    // Only the instalment actions lead to a new reading; opening a client or the takings leaves
    // the rows as they are.
    if (self && key.startsWith(kActionsKey, Qt::CaseInsensitive)) LoadSchedule();
}

// Gives the ids to act on: the ticked rows on the reminders, and on the schedule every row not
// hidden, whether selected or not.
std::vector<long long> frmScadView::VisibleSelection() {
    DataGrid& grid = shownGrid();
    // A tick still open in the cell editor is not yet in the rows; it has to be committed first or
    // it would be missed.
    grid.commitCellEditor();
    if (&grid == grds_) return tickedReminders();
    const int id = grid.column(QStringLiteral("IDRata"))->dbIndex;
    std::vector<long long> ids;
    for (int row = 0; row < grid.displayRowCount(); ++row) {
        const int data = grid.rowDataIndex(row);
        if (data >= 0 && !grid.isRowHidden(row)) ids.push_back(grid.arrayValue(data, id).toInt());
    }
    return ids;
}

bool frmScadView::SaveSelection(const QString& table) {
    DataGrid& grid = shownGrid();
    grid.commitCellEditor();
    if (const QueryRows* rows = grid.queryRows(); &grid == grds_ && rows) {
        // The ticks are joined to the grid's filter as a condition, so the database picks the rows
        // without reading them here. The brackets keep an OR in the filter apart: in "(a OR b) AND
        // ticked" the tick applies to both sides.
        const QString ticked = TickedCondition(*rows);
        return collections::SaveSelection(
            context_, table, rows->select(),
            rows->condition().isEmpty() ? ticked : QStringLiteral("(%1) AND %2").arg(rows->condition(), ticked));
    }
    // Saves through the select and the grid's condition, so that every filtered row is included,
    // also those on pages not read. The list of ids below is used when no such query is available.
    if (&grid == grd_ && grd_->queryRows() && !scheduleSelect_.isEmpty())
        return collections::SaveSelection(context_, table, scheduleSelect_, grd_->queryRows()->condition());
    return collections::SaveSelection(context_, table, VisibleSelection());
}

// Prints the page's rows with the report the key stands for. Returns -1 when there is no report
// object, the report file is not found, no output is set or the rows cannot be saved; otherwise it
// returns what StampaReport gives.
long frmScadView::Print(const QString& key) {
    reports::cReport* report = host::Host().ReportObject();
    if (!report) return -1;
    // Empty for a key that is not a letter. Of those, PRT002 prints the totals and any other key
    // the detail.
    const QString letter = ReminderReportFile(key);
    const QString file = !letter.isEmpty() ? letter
                         : key.compare(QLatin1String("PRT002"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("scadenze.codice.tot.rpt")
                             : QStringLiteral("scadenze.codice.rpt");
    report->Init();
    report->Title = letter.isEmpty() ? QStringLiteral("Stampa scadenziario") : QStringLiteral("Stampa solleciti");
    // Mailing from the report is switched off for the letters, which have their own button and go
    // through SendReminders.
    report->AllowEMAIL = letter.isEmpty();
    const AppSession& session = host::Host().Session();
    const QString path = reports::FindReportFile(session.ReportsPath, session.CodCustom, file, false);
    // The file is looked for first, so GetReportOutput is not called for a report that cannot be
    // found.
    if (path.isEmpty() || !report->GetReportOutput()) return -1;
    host::Host().StatusText(QStringLiteral("Stampa in corso..."));
    long result = -1;
    // The rows have to be in the selection table before the report runs. If they cannot be saved
    // nothing is printed and the result stays -1.
    if (SaveSelection(kSelectionTable)) {
        QStringList formulas{QStringLiteral("IDPC=") + reports::FormulaLiteral(Value(context_.workstation)),
                             QStringLiteral("SubTitle=") + reports::FormulaLiteral(Value(filterText_))};
        if (!letter.isEmpty()) {
            QString unusableAccount;
            const QString bank =
                BankInfoText(context_.connection, text(QStringLiteral("txt(5)")).trimmed(), &unusableAccount);
            if (!unusableAccount.isEmpty()) ShowMessage(unusableAccount, report->Title, PromptIcon::Warning);
            // Unlike the other values, the bank text is added without FormulaLiteral, so
            // BankInfoText must give it as a finished formula expression. With no text, a pair of
            // quotes stands for an empty string, so the formula still has a value.
            formulas << QStringLiteral("CodBanca=") + (bank.isEmpty() ? QStringLiteral("\"\"") : bank);
        }
        short destination = 0;
        result = report->StampaReport(path, report->Title, formulas, destination);
    }
    host::Host().StatusText(QString());
    return result;
}

// Mails the letter of the given kind for the ticked instalments. All that the run needs is
// gathered from the fields and the session first, then the window is locked until the mails are
// done.
bool frmScadView::SendReminders(const QString& kind) {
    reports::cReport* report = host::Host().ReportObject();
    if (!report) return false;
    const AppSession& session = host::Host().Session();
    ReminderRun run;
    run.kind = kind;
    run.bankCode = text(QStringLiteral("txt(5)")).trimmed();
    // Holds the ticked rows, since the button that leads here is shown on the reminders page only.
    // Taking them also commits a tick still being edited.
    run.ticked = VisibleSelection();
    run.reportsPath = session.ReportsPath;
    run.customCode = session.CodCustom;
    run.tempFolder = session.TempDir.isEmpty() ? QDir::tempPath() : session.TempDir;
    // The run reads this window's data to its end: the window stays open meanwhile.
    setEnabled(false);
    // Disabling the window stops the user's input but not a close event, so closeEvent checks this
    // flag and refuses to close during the run.
    sending_ = true;
    host::Host().StatusText(QStringLiteral("Recupero dati in corso..."));
    QPointer<frmScadView> self(this);
    const bool done = SendReminderMails(context_, *report, run);
    // If the window was destroyed all the same, only the local result may still be used.
    if (!self) return done;
    sending_ = false;
    setEnabled(true);
    host::Host().StatusText(QString());
    // Must follow setEnabled(true), because a widget in a disabled window does not take the focus.
    if (run.bankCode.isEmpty()) control(QStringLiteral("txt(5)"))->setFocus();
    if (done) LoadSchedule();
    return done;
}

int frmScadView::ExportGrid(const QString& path) {
    return WriteGridWorkbook(shownGrid(), path, windowTitle(), GridWorkbookHeading());
}

void frmScadView::ClearFilters() {
    // The column filters are removed before the load, as bindRows would put them back on the new
    // rows. The days return to 60, the value build starts with.
    grd_->clearFilters();
    grd_->applyFilters();
    filterText_.clear();
    setText(QStringLiteral("txt(2)"), QStringLiteral("60"));
    LoadSchedule();
}

// Both the window frame's close button and the quit button end up here, so the one check covers
// them.
void frmScadView::closeEvent(QCloseEvent* event) {
    if (sending_) {
        event->ignore();
        return;
    }
    forms::FieldTableForm::closeEvent(event);
}

// Reuses the window if there is one and only brings it to the front. Init runs in both cases, so
// an open window moves to the page and client now asked for.
void OpenScheduleView(const documents::DocumentContext& context, const QString& tipoAnag, const QString& codice) {
    if (!theWindow) {
        theWindow = new frmScadView(context);
        host::Host().ShowDataWindow(theWindow);
    }
    theWindow->raise();
    theWindow->Init(tipoAnag, codice);
}

// Null while no schedule window exists; it does not open one.
frmScadView* OpenScheduleViewWindow() { return theWindow; }

// Rows are hidden and not removed, so their numbers go on matching kPageKeys, and the row handler
// in build can index by them. Called at each ShowPage, so it follows the rights as they are then.
void frmScadView::showAllowedPages() {
    for (int row = 0; row < kPageKeys.size(); ++row)
        tasks_->item(row)->setHidden(!host::LevelMayView(host::KeyLevel(ScheduleViewPageKey(kPageKeys[row]))));
}

// The reminders page has no right of its own: it falls under the clients' key, so whoever may view
// clients may open it too.
QString ScheduleViewPageKey(const QString& page) {
    return page == QLatin1String("for") ? QStringLiteral("contab\\scadview\\f") : QStringLiteral("contab\\scadview\\c");
}

}  // namespace velmarp::collections
