/*
 * Builds the window that turns a payroll summary file into services and carries it from preview to
 * log. The constructor lays out and wires the controls, then refreshPreview fills file_ and
 * mapping_, the two members the rest depends on. Choosing a column brings its mapped service into
 * the entry fields, and associating one updates both the stored mapping and mapping_. importFile
 * hands file_ and mapping_ to a PayrollImport, so it works on the file as last previewed, whatever
 * path or start line was typed since. Columns count from 1 in mapping_ and selectColumn, but from
 * 0 in the grid and the list.
 */
#include "imports/frmServiziOpt.h"

#include <QCloseEvent>
#include <algorithm>
#include <climits>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QColor>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "core/Clock.h"
#include "core/FileDialogs.h"
#include "core/Prompt.h"
#include "errors/ErrorReporter.h"
#include "files/ProgramFolders.h"
#include "forms/FieldFinishing.h"
#include "forms/FieldLeaveCheck.h"
#include "forms/FormControls.h"
#include "forms/FormPages.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "imports/ImportFieldKeys.h"
#include "imports/ImportWindowParts.h"
#include "text/TypedEntry.h"

namespace velmarp::services {

namespace {

const QString kCaption = QStringLiteral("Servizi - Utilità e opzioni");
const QString kRightsKey = QStringLiteral("zaru\\utilita");
// The preview: the columns before the items on grey, a mapped column's heading in bold.
const QString kGreyStyle = QStringLiteral("fixed");
const QString kMappedStyle = QStringLiteral("mapped");
// Compared with a column index that counts from 0, so indexes 0 to 3 turn grey. Whether a column
// can be mapped is decided by PayrollFirstItemColumn in selectColumn, so the two constants have to
// agree.
constexpr int kGreyColumns = 4;

// Shared by the check pass and the import pass, so that the log ends with the same words whichever
// of them found the errors.
QString notImported(int errors) {
    return QStringLiteral("Errori rilevati: %1 - importazione non eseguita.").arg(errors);
}

}  // namespace

frmServiziOpt::frmServiziOpt(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmServiziOpt"));
    setWindowTitle(kCaption);
    auto* pages = new forms::FormPages(this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pages->titleBand(kCaption));
    auto* body = new QHBoxLayout;
    body->addWidget(pages->sideList());
    pages->addItem(1, QStringLiteral("  Importa da cedolini"));
    QWidget* page = pages->page(1);
    auto* layout = new QGridLayout(page);

    fileField = new QLineEdit(page);
    forms::SetControlName(fileField, QStringLiteral("txt"), 5);
    auto* open = new QPushButton(QStringLiteral("Apri file..."), page);
    open->setObjectName(open->text());
    auto* preview = new QPushButton(QStringLiteral("Aggiorna anteprima file"), page);
    preview->setObjectName(preview->text());
    startLineField = new QLineEdit(page);
    forms::SetControlName(startLineField, QStringLiteral("txt"), 13);
    yearField = new QLineEdit(page);
    yearField->setObjectName(QStringLiteral("txtAnno"));
    yearField->setMaxLength(4);
    layout->addWidget(new QLabel(QStringLiteral("Importa da file Tesvana:"), page), 0, 0);
    layout->addWidget(fileField, 0, 1, 1, 3);
    layout->addWidget(open, 0, 4);
    layout->addWidget(preview, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Importa a partire dalla riga"), page), 1, 1);
    layout->addWidget(startLineField, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Anno"), page), 1, 3);
    layout->addWidget(yearField, 1, 4);

    grid = new DataGrid(page);
    grid->setObjectName(QStringLiteral("grd"));
    grid->setMinimumHeight(260);
    InitSGrid(*grid);
    grid->horizontalHeader()->setHighlightSections(false);
    // refreshPreview and showMapping refer to these styles by name, so they are defined here,
    // before the first preview adds a column.
    grid->addStyle(kGreyStyle).backColor = QColor(Qt::lightGray);
    grid->addStyle(kMappedStyle).bold = true;
    layout->addWidget(grid, 2, 0, 1, 5);

    columnList = new QComboBox(page);
    forms::SetControlName(columnList, QStringLiteral("cbo"), 5);
    serviceField = new QLineEdit(page);
    forms::SetControlName(serviceField, QStringLiteral("txt"), 0);
    serviceField->setMaxLength(20);
    serviceName = new QLabel(page);
    forms::SetControlName(serviceName, QStringLiteral("pnl"), 0);
    associateButton = new QPushButton(QStringLiteral("Associa"), page);
    associateButton->setObjectName(associateButton->text());
    layout->addWidget(new QLabel(QStringLiteral("Associa la colonna"), page), 3, 0);
    layout->addWidget(columnList, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("al codice servizio (F8)"), page), 3, 2);
    layout->addWidget(serviceField, 3, 3);
    layout->addWidget(associateButton, 3, 4);
    layout->addWidget(serviceName, 4, 3, 1, 2);
    body->addWidget(pages->stack(), 1);
    outer->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    // Kept in a member as well, because setRightsLevel has to lock this button later. The other
    // command buttons are needed just for the wiring below.
    QPushButton* confirm = confirmButton_ = AddCommandButton(buttons, this, QStringLiteral("&Conferma"));
    QPushButton* clear = AddCommandButton(buttons, this, QStringLiteral("&Pulisci"));
    for (const char* disabled : {"&Stampa", "&Aggiunte..."}) AddCommandButton(buttons, this, disabled)->setEnabled(false);
    buttons->addStretch();
    AddCommandButton(buttons, this, QStringLiteral("E&limina"))->setEnabled(false);
    QPushButton* exit = AddCommandButton(buttons, this, QStringLiteral("&Esci"));
    forms::LeavesFieldUnfinished(clear);
    forms::LeavesFieldUnfinished(exit);
    outer->addLayout(buttons);

    // Choosing a file merely fills the field; nothing is read until the preview button is pressed.
    // An empty path, as from a cancelled dialog, leaves the field as it was.
    connect(open, &QPushButton::clicked, this, [this] {
        const QString path = CurrentFileDialogs().getOpenFileName(this, QStringLiteral("Percorso del file da importare"),
                                                                  ProgramFolder(),
                                                                  QStringLiteral("Riepiloghi (*.txt *.csv)"));
        if (!path.isEmpty()) fileField->setText(QDir::toNativeSeparators(path));
    });
    connect(preview, &QPushButton::clicked, this, &frmServiziOpt::refreshPreview);
    connect(associateButton, &QPushButton::clicked, this, &frmServiziOpt::associate);
    forms::CheckWhenLeft(serviceField, [this] { return checkServiceField(); });
    WatchImportField(serviceField, [] { return CatalogueList(QStringLiteral("txt(0)")); }, [this] { checkServiceField(); });
    for (QWidget* field : std::initializer_list<QWidget*>{fileField, startLineField, yearField, columnList})
        WatchImportField(field);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so
    // selectColumn can move the list without calling itself again. Both connections add 1 to a Qt
    // index: a click in the third grid column has index 2 and selects column 3.
    connect(columnList, &QComboBox::activated, this, [this](int index) { selectColumn(index + 1); });
    connect(grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { selectColumn(index.column() + 1); });
    // DataOK looks at the year alone. The content of the file is judged later, by the check pass
    // inside importFile.
    connect(confirm, &QPushButton::clicked, this, [this] {
        if (DataOK()) importFile();
    });
    connect(clear, &QPushButton::clicked, this, &frmServiziOpt::Clear);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    pages->showItem(0);
    IsLoaded = true;
    // Comes last because it writes to the fields, the grid and the list, which must all exist by
    // now.
    Clear();
}

void frmServiziOpt::closeEvent(QCloseEvent* event) {
    IsLoaded = false;
    QWidget::closeEvent(event);
}

// Losing the right locks both buttons at once. Gaining it does not unlock associateButton here,
// because that also depends on the chosen column; selectColumn weighs both conditions at the next
// choice.
void frmServiziOpt::setRightsLevel(const QString& level) {
    mayWrite_ = host::LevelMayWrite(level);
    confirmButton_->setEnabled(mayWrite_);
    if (!mayWrite_) associateButton->setEnabled(false);
}

void frmServiziOpt::Clear() {
    fileField->clear();
    startLineField->setText(QStringLiteral("2"));
    yearField->setText(QString::number(DefaultPayrollYear(Today())));
    file_ = PayrollFile();
    grid->clearColumns();
    grid->setDataArray(ValueGrid());
    columnList->clear();
    serviceField->clear();
    serviceName->clear();
    fileField->setFocus();
}

void frmServiziOpt::refreshPreview() {
    const QString path = fileField->text().trimmed();
    QFile file(path);
    // Leaves before file_ or the grid is touched, so after a wrong path the previous preview is
    // still there and still matches file_.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        ShowMessage(QStringLiteral("File non trovato ") + path, kCaption, PromptIcon::Warning);
        return;
    }
    // The start line is brought into the range of an int before the cast. A missing number or 0
    // becomes 1, and 3000000000 becomes INT_MAX instead of wrapping to a negative line.
    file_ = ReadPayrollFile(file, int(std::clamp<long long>(ReadWholeEntry(startLineField->text()).value_or(1), 1, INT_MAX)));
    grid->clearColumns();
    columnList->clear();
    for (int i = 0; i < file_.columns.size(); ++i) {
        AddImportColumn(*grid, QStringLiteral("<colonna %1>").arg(i), file_.columns[i], 1200, i);
        if (i < kGreyColumns) grid->columnAt(i).style = kGreyStyle;
        columnList->addItem(file_.columns[i]);
    }
    grid->applyColumnLayout();
    // The grid is sized as columns by rows and counts from 0, while field() counts from 1: cell
    // (0, 0) takes field(1) of the first line read.
    ValueGrid data(int(file_.columns.size()), int(file_.lines.size()));
    for (int r = 0; r < int(file_.lines.size()); ++r)
        for (int c = 0; c < file_.columns.size(); ++c) data.at(c, r) = Value(file_.lines[size_t(r)].field(c + 1));
    grid->setDataArray(data);
    // Without an open company the mapping is empty. If reading it fails, the error is reported,
    // mapping_ keeps its former content and the preview carries on.
    try {
        const std::optional<ServicesContext> context = OpenCompanyServices();
        mapping_ = context ? ReadPayrollMapping(context->connection()) : PayrollMapping();
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Ripristino impostazioni trascodifica"));
    }
    showMapping();
    // An empty file has no cell to make current. selectColumn(1) needs no such test, as it ignores
    // a column that is not in the list.
    if (!file_.lines.empty()) grid->setCurrentCell(0, 0);
    selectColumn(1);
}

// Goes through every column, not just the mapped ones, so a heading that is no longer mapped loses
// its bold. Mapping keys count from 1: key 5 marks the grid column with index 4.
void frmServiziOpt::showMapping() {
    for (int i = 0; i < grid->columnCount(); ++i)
        grid->columnAt(i).headingStyle = mapping_.count(i + 1) ? kMappedStyle : QString();
    grid->refreshAll();
}

// Ignores numbers outside the list, such as 1 when the file gave no columns. Columns before the
// first item column can be chosen but not mapped, so the service field and button are disabled for
// them.
void frmServiziOpt::selectColumn(int column) {
    if (column < 1 || column > columnList->count()) return;
    columnList->setCurrentIndex(column - 1);
    const bool mappable = column >= PayrollFirstItemColumn;
    serviceField->setEnabled(mappable);
    associateButton->setEnabled(mappable && mayWrite_);
    // Uses find because mapping_[column] would insert an empty code for a column merely looked at,
    // and showMapping would then show it as mapped.
    const auto found = mapping_.find(column);
    serviceField->setText(found == mapping_.end() ? QString() : found->second);
    // Setting the text from code is not leaving the field, so the check is called here to bring
    // serviceName into line with the new code.
    checkServiceField();
}

bool frmServiziOpt::checkServiceField() { return LookUpServiceField(serviceField, serviceName, kCaption); }

void frmServiziOpt::associate() {
    // With nothing chosen the index is -1 and the column 0, which the next test turns away
    // together with the columns before the items.
    const int column = columnList->currentIndex() + 1;
    if (column < PayrollFirstItemColumn || serviceField->text().trimmed().isEmpty() || !checkServiceField()) return;
    if (!host::CheckMayWrite(kRightsKey, kCaption)) return;
    const std::optional<ServicesContext> context = OpenCompanyServices();
    if (!context) return;
    try {
        SavePayrollMapping(context->connection(), column, file_.columns.value(column - 1), serviceField->text(),
                           context->documents.userName);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Associa"));
        return;
    }
    // Reached only after the save succeeded. A failed save returns above, so the bold headings do
    // not show a mapping that was not stored.
    mapping_[column] = serviceField->text();
    showMapping();
}

bool frmServiziOpt::DataOK() {
    const std::optional<long long> year = ReadWholeEntry(yearField->text());
    // The upper limit is tested on the long long, before the cast: 4294969320 would wrap to 2024
    // as a 32-bit int and could pass for a real year.
    if (!year || *year > 9999 || !IsValidPayrollYear(int(*year))) {
        ShowMessage(QStringLiteral("Anno non valido!"), kCaption, PromptIcon::Warning);
        yearField->setFocus();
        return false;
    }
    return true;
}

// Runs up to two passes with the same PayrollImport, collecting their lines in one log. Missing
// rights or no open company end it before a log exists; after that the log is written whether the
// passes succeed, find errors, are declined or throw.
void frmServiziOpt::importFile() {
    if (!host::CheckMayWrite(kRightsKey, kCaption)) return;
    const std::optional<ServicesContext> context = OpenCompanyServices();
    if (!context) return;
    const PayrollImport run(*context, file_, mapping_, int(ShownWhole(yearField->text())));
    QStringList log = run.logHead(Now());
    try {
        const PayrollPassResult checked = run.check(log);
        // The question is asked only when the check found no errors. Answering no also reaches the
        // else branch, but with 0 errors nothing is added and the log ends with the check pass.
        if (checked.errors == 0 &&
            AskYesNo(QStringLiteral("Controllo completato con successo! Procedere con l'importazione definitiva dei "
                                    "servizi?"),
                     kCaption)) {
            log << QString() << QStringLiteral("IMPORTAZIONE:");
            const PayrollPassResult imported = run.import(log);
            if (imported.errors > 0) {
                log << QString() << notImported(imported.errors);
            } else {
                log << QStringLiteral("Servizi importati: %1").arg(imported.services);
                if (imported.skipped > 0)
                    log << QStringLiteral("Servizi già importati (saltati): %1").arg(imported.skipped);
            }
        } else if (checked.errors > 0) {
            log << QString() << notImported(checked.errors);
        }
    } catch (const std::exception& e) {
        log << QString() << QStringLiteral("*** Importazione interrotta, nessun servizio registrato: %1")
                                .arg(QString::fromUtf8(e.what()));
    }
    host::Host().StatusText(QString());
    const QString path = QDir(logFolder.isEmpty() ? DataFolder() : logFolder).filePath(kPayrollLogName);
    try {
        WritePayrollLog(path, log);
    } catch (const std::exception& e) {
        MngError(e, kCaption);
        // Without a written file there is nothing for the viewer to open.
        return;
    }
    ShowLogViewer(this, path, kPayrollLogName);
}

}  // namespace velmarp::services
