/*
 * Lets the user choose a document type, narrow the list of its documents with filters, tick some
 * and mail each one to its client as a PDF. Accepting a new type in validateField loads the
 * documents and the type's reports; the other fields only change the grid's filters. Conferma
 * checks the whole form, then InviaDocumenti copies the ticked visible rows and passes them one by
 * one to DocPdfMailing through sendOne. The send runs in the window's own thread and handles
 * pending events between documents, so sending_ guards against reloading or closing meanwhile and
 * stopRequested_ carries the user's wish to stop. Rows are addressed by their index in the loaded
 * data, not by their place on screen.
 */
#include "pdfsend/frmDocPdfSend.h"

#include "forms/FieldLeaveCheck.h"
#include "pdfsend/DocPdfMailing.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "call/cReport.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/WholeNumberFields.h"
#include "forms/FieldError.h"
#include "forms/FormControls.h"
#include "forms/ValidationCodes.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridLayout.h"
#include "grid/UserSettingsStore.h"
#include "grid/GridPopupActions.h"
#include "grid/GridWorkbook.h"
#include "forms/FormKeys.h"
#include "lists/Lista.h"
#include "menus/CommandBar.h"
#include "menus/PopupMenus.h"
#include "text/Checks.h"
#include "text/ValueFormat.h"
#include "core/FixedDecimal.h"
#include "forms/FieldFinishing.h"

namespace velmarp {

namespace {

const QString kCaption = QStringLiteral("Generazione ed invio documenti PDF");
const QString kSendTitle = QStringLiteral("Invio documenti PDF via Mail");
const QString kLoadTitle = QStringLiteral("Caricamento dati procedura di generazione");
// These two captions are also the state of the button: selectAll compares its text with kSelectAll
// to decide whether to tick or untick, so any code that resets the list must set the caption back
// too.
const QString kSelectAll = QStringLiteral("&Seleziona tutti");
const QString kDeselectAll = QStringLiteral("&Deseleziona tutti");

// One column of the list. Its position in kColumns becomes its data index, so an entry out of step
// with DocPdfColumn would show another column's values. Keys are lowered when the columns are
// added, and the filters refer to them in that form.
struct ColumnSpec {
    const char* key;
    const char* caption;
    int width;
    int alignment;
    bool shown;
    int valueType;
    const char* format;
};
// In the order of DocPdfColumn.
constexpr ColumnSpec kColumns[] = {
    {"Selected", "", 350, AlignCentre, true, GridType::Boolean, ""},
    {"Status", "", 350, AlignCentre, false, GridType::Double, ""},
    {"esercizio", "Esercizio", 750, AlignLeft, false, GridType::Double, ""},
    {"numero", "Numero", 750, AlignLeft, false, GridType::Double, ""},
    {"id", "ID", 750, AlignLeft, false, GridType::Double, ""},
    {"tipodoc", "Tipo doc", 800, AlignLeft, true, GridType::Text, ""},
    {"anno", "Anno", 650, AlignLeft, true, GridType::Double, ""},
    {"seriedoc", "Serie", 475, AlignLeft, true, GridType::Text, ""},
    {"numdoc", "Numero", 750, AlignRight, true, GridType::Double, ""},
    {"datadoc", "Data", 1000, AlignLeft, true, GridType::Date, "dd/mm/yyyy"},
    {"stato", "Stato", 500, AlignCentre, true, GridType::Double, ""},
    {"codanag", "Cliente", 1000, AlignLeft, true, GridType::Text, ""},
    {"ragsoc", "Ragione sociale", 2500, AlignLeft, true, GridType::Text, ""},
    {"email", "E-Mail", 3000, AlignLeft, true, GridType::Text, ""},
    {"InviatoIl", "InviatoIl", 2000, AlignLeft, true, GridType::Text, ""},
    {"InviatoDa", "InviatoDa", 3000, AlignLeft, false, GridType::Text, ""},
    {"InviatoA", "InviatoA", 3000, AlignLeft, false, GridType::Text, ""},
    {"User", "User", 3000, AlignLeft, false, GridType::Text, ""},
};

// The filter fields: the field, the column it narrows and how.
struct FilterSpec {
    // Index of the field in txt_, which also becomes part of the filter's name.
    int field;
    const char* column;
    int op;
};
// A range is two entries on one column, one for each bound. The type, field 6, is absent because
// it decides which documents are loaded rather than which are shown.
const FilterSpec kFilters[] = {{0, "datadoc", FilterOp::GreaterEqual}, {1, "datadoc", FilterOp::LessEqual},
                               {2, "numdoc", FilterOp::GreaterEqual},  {3, "numdoc", FilterOp::LessEqual},
                               {4, "codanag", FilterOp::GreaterEqual}, {5, "codanag", FilterOp::LessEqual},
                               {10, "seriedoc", FilterOp::Equal}};

// Indexed by field number, 0 to 5, in the loop of build that creates the range fields.
const char* const kHints[] = {
    "Specificare l'intervallo delle date documento per la selezione",
    "Specificare l'intervallo delle date documento per la selezione",
    "Specificare l'intervallo dei numeri documento per la selezione",
    "Specificare l'intervallo dei numeri documento per la selezione",
    "Specificare l'intervallo dei codici clienti per la selezione (* vuoto = tutti i clienti)",
    "Specificare l'intervallo dei codici clienti per la selezione",
};

// Can be null, so callers test the result before they use it.
db::Connection* Company() { return host::Host().CompanyConnection(); }

// A document number as plain digits: "1.200" is 1200, as an Italian user
// writes it; a text that reads as no number stays as typed.
QString PlainDigits(const QString& text) {
    const QString t = text.trimmed();
    // One to three digits followed by full groups of three: "1.200" and "12.345.678" match, while
    // "12.00" does not and goes on to the parser below.
    static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{3})+$"));
    if (grouped.match(t).hasMatch()) return QString(t).remove(QLatin1Char('.'));
    if (const auto n = FixedDecimal<0>::parseItalian(t, Rounding::HalfUp)) return QString::fromStdString(n->toString());
    return t;
}

}  // namespace

frmDocPdfSend::frmDocPdfSend(QWidget* parent) : QWidget(parent) {
    // The window is destroyed when it closes; OpenDocPdfSend therefore holds it through a
    // QPointer, which then turns null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    // The controls must exist before PulisciFiltri, which touches nearly all of them.
    build();
    PulisciFiltri();
}

// Creates the controls and connects them. Fields and buttons are kept in txt_ and cmd_ under fixed
// numbers that the rest of the class uses (6 is the type, 10 the series, 0 to 5 the ranges), so a
// number cannot be changed here alone.
void frmDocPdfSend::build() {
    auto* top = new QVBoxLayout(this);
    auto* fra = new QGroupBox(QStringLiteral("Filtri e opzioni"));
    auto* g = new QGridLayout(fra);
    // The label takes the given grid column and the field the next one, so two fields on a row
    // start at columns 0 and 2.
    auto addField = [&](int index, const QString& caption, int row, int column) {
        txt_[index] = new QLineEdit;
        forms::SetControlName(txt_[index], QStringLiteral("txt"), index);
        g->addWidget(new QLabel(caption), row, column);
        g->addWidget(txt_[index], row, column + 1);
    };
    addField(6, QStringLiteral("Tipo documento"), 0, 0);
    txt_[6]->setMaxLength(10);
    txt_[6]->setToolTip(QStringLiteral("Premere F8 per scegliere il tipo di documento"));
    pnl_ = new QLabel;
    forms::SetControlName(pnl_, QStringLiteral("pnl"), 6);
    pnl_->setFrameShape(QFrame::StyledPanel);
    g->addWidget(pnl_, 0, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Report da utilizzare")), 0, 4);
    cboReport_ = new QComboBox;
    cboReport_->setObjectName(QStringLiteral("cboReport"));
    g->addWidget(cboReport_, 0, 5);
    const char* captions[] = {"Da data", "a data", "Dal numero", "al numero", "Da cliente", "a cliente"};
    for (int i = 0; i < 6; ++i) {
        // Fields go in pairs, one pair to a row: for i = 3 the row is 1 + 3 / 2 = 2 and the column
        // (3 % 2) * 2 = 2, which puts "al numero" to the right of "Dal numero".
        addField(i, QString::fromUtf8(captions[i]), 1 + i / 2, (i % 2) * 2);
        txt_[i]->setToolTip(QString::fromUtf8(kHints[i]));
    }
    for (int i : {2, 3}) forms::MarkWholeNumberField(txt_[i]);
    chk_ = new QCheckBox(QStringLiteral("Filtra serie doc."));
    chk_->setToolTip(QStringLiteral("E' possibile selezionare solo una particolare serie di numerazione"));
    g->addWidget(chk_, 1, 4);
    txt_[10] = new QLineEdit;
    forms::SetControlName(txt_[10], QStringLiteral("txt"), 10);
    // One character, the same limit validateField applies to the series.
    txt_[10]->setMaxLength(1);
    g->addWidget(txt_[10], 1, 5);
    chkInclude_ = new QCheckBox(QStringLiteral("Includi elementi già inviati"));
    g->addWidget(chkInclude_, 2, 4, 1, 2);
    // The list holds the documents of the fiscal year the session works in; the others on request.
    chkAllYears_ = new QCheckBox(QStringLiteral("Tutti gli esercizi"));
    chkAllYears_->setObjectName(QStringLiteral("chkAllYears"));
    g->addWidget(chkAllYears_, 3, 4, 1, 2);
    top->addWidget(fra);

    top->addWidget(
        new QLabel(QStringLiteral("Selezionare i documenti da esportare in PDF e da inviare via posta elettronica:")));
    grd_ = new DataGrid;
    grd_->setContextMenuPolicy(Qt::CustomContextMenu);
    top->addWidget(grd_, 1);

    auto* bar = new QHBoxLayout;
    lblmsg_ = new QLabel;
    bar->addWidget(lblmsg_, 1);
    pbr_ = new QProgressBar;
    pbr_->setMaximumWidth(200);
    pbr_->hide();
    bar->addWidget(pbr_);
    top->addLayout(bar);

    auto* buttons = new QHBoxLayout;
    const std::pair<int, const char*> specs[] = {{0, "&Conferma"}, {1, "&Pulisci"}, {5, "&Seleziona tutti"},
                                                 {8, "&Azioni"},   {2, "&Interrompi invio..."}};
    for (const auto& [index, caption] : specs) {
        cmd_[index] = new QPushButton(QString::fromUtf8(caption));
        buttons->addWidget(cmd_[index]);
    }
    // Shown by setSending only while a send runs.
    cmd_[2]->hide();
    buttons->addStretch(1);
    cmd_[99] = new QPushButton(QStringLiteral("&Esci"));
    forms::LeavesFieldUnfinished(cmd_[1]);
    forms::LeavesFieldUnfinished(cmd_[99]);
    buttons->addWidget(cmd_[99]);
    top->addLayout(buttons);

    defineColumns();
    // Comes after the last field is created, so that field 10 gets the event filter as well.
    for (auto& [index, f] : txt_) f->installEventFilter(this);
    // A field that refuses what was typed keeps the cursor, whatever took it away.
    for (int i : {0, 1, 2, 3, 4, 5, 10})
        forms::CheckWhenLeft(txt_[i], [this, i] { return validateField(i, forms::ValidateField); });
    // The type is checked only when it differs from the loaded one, ignoring case and outer
    // spaces: with "FT" loaded, "ft " passes. With nothing loaded an empty field matches too, so
    // it can be left blank.
    forms::CheckWhenLeft(txt_[6], [this] {
        return txt_[6]->text().trimmed().toUpper() == grdType_ || validateField(6, forms::ValidateField);
    });
    // The box decides whether the series counts at all, so only filter 10 has to be redone.
    connect(chk_, &QCheckBox::toggled, this, [this](bool on) {
        txt_[10]->setEnabled(on);
        ApplicaFiltri(10);
    });
    // Both options change the query itself, not the filters, so the list is read again. Without a
    // type there is nothing to read, and during a send the list must stay.
    for (QCheckBox* reload : {chkInclude_, chkAllYears_})
        connect(reload, &QCheckBox::toggled, this, [this] {
            if (!grdType_.isEmpty() && !sending_) CaricaDocumenti();
        });
    // Ticking a row changes the grid's data, and this keeps the count of selected documents in
    // step.
    connect(grd_->model(), &QAbstractItemModel::dataChanged, this, [this] { AggiornaContatori(); });
    connect(grd_, &QWidget::customContextMenuRequested, this, [this] { showListMenu(); });
    connect(cmd_[0], &QPushButton::clicked, this, [this] { Conferma(); });
    connect(cmd_[1], &QPushButton::clicked, this, [this] { PulisciFiltri(); });
    connect(cmd_[5], &QPushButton::clicked, this, [this] { selectAll(); });
    connect(cmd_[8], &QPushButton::clicked, this, [this] { showActions(); });
    connect(cmd_[2], &QPushButton::clicked, this, [this] { requestStop(); });
    connect(cmd_[99], &QPushButton::clicked, this, [this] { close(); });
}

// Turns kColumns into grid columns and adds the named row styles that loading and sending later
// refer to.
void frmDocPdfSend::defineColumns() {
    int dbIndex = 0;
    for (const ColumnSpec& s : kColumns) {
        GridColumn& c = grd_->addColumn(QString::fromLatin1(s.key).toLower());
        c.caption = QString::fromUtf8(s.caption);
        c.width = s.width;
        c.alignment = s.alignment;
        c.hidden = !s.shown;
        c.valueType = s.valueType;
        c.format = QString::fromLatin1(s.format);
        // The value before the increment is stored, so the first column gets 0, which is
        // PdfSelected; the two lines below rely on it to make the tick box the one editable
        // column.
        c.dbIndex = dbIndex++;
        c.readOnly = c.dbIndex != PdfSelected;
        if (c.dbIndex == PdfSelected) c.editKind = EditCheckBox;
    }
    grd_->addStyle(QStringLiteral("NoMail")).foreColor = QColor(255, 0, 0);
    grd_->addStyle(QStringLiteral("Sending")).italic = true;
    grd_->applyColumnLayout();
    // Needs the columns in place, since the layout is applied to them.
    gridLayout(1);
}

// Handles the user's own column layout, stored under the session's user name. It runs with mode 1
// once the columns are defined and with mode 0 when the window closes; without an open company
// nothing is done.
void frmDocPdfSend::gridLayout(int mode) {
    db::Connection* c = Company();
    if (!c) return;
    try {
        UserSettingsStore settings(*c, host::Host().Session().UserName);
        SaveRestoreGridLayout(settings, QStringLiteral("DocPdfSend"), grd_, mode);
    } catch (const std::exception&) {
        // The widths are a convenience: the list works without them.
    }
}

// Takes a data row, not a display row. Once filters or sorting apply the two can differ, so
// callers that start from a screen position convert it with rowDataIndex first.
Value frmDocPdfSend::cell(int dataRow, int column) const { return grd_->arrayValue(dataRow, column); }

// Returns the window to its starting state. The boxes for documents already sent and for all years
// keep their setting.
void frmDocPdfSend::PulisciFiltri() {
    for (auto& [index, f] : txt_) f->clear();
    pnl_->clear();
    // Forgetting the loaded type matters: otherwise typing the same type again would count as
    // unchanged and leave the list empty.
    grdType_.clear();
    chk_->setChecked(false);
    // Set explicitly because the toggled signal does not fire when the box was already clear, as
    // on the first call from the constructor.
    txt_[10]->setEnabled(false);
    cboReport_->clear();
    reportList_.clear();
    grd_->clearFilters();
    grd_->setDataArray(ValueGrid(PdfColumnCount, 0));
    cmd_[5]->setText(kSelectAll);
    AggiornaContatori();
    txt_[6]->setFocus();
}

// Does what typing the code would do: a new, valid type also loads its documents and reports.
// False means the type was refused.
bool frmDocPdfSend::setDocumentType(const QString& code) {
    txt_[6]->setText(code);
    return validateField(6, forms::ValidateField);
}

// Checks one field, puts its text into standard form and, when it is valid, brings the list up to
// date. The whole-form check sets wholeFormCheck_ to get the checks alone, without a reload or a
// filter pass for each field. The mode only goes to ShowFieldError, which gives the result.
bool frmDocPdfSend::validateField(int index, int mode) {
    QLineEdit* f = txt_.at(index);
    int code = forms::FieldValid;
    bool ok = true;
    switch (index) {
    case 0: case 1: ok = forms::CheckField(f, forms::CheckDate, 10, false, code); break;
    case 2: case 3:
        ok = forms::CheckField(f, forms::CheckNumeric, 0, false, code);
        // The plain form is written back, so the filter and the user see the same number.
        if (ok) f->setText(PlainDigits(f->text()));
        break;
    case 4: case 5: case 10:
        // Client codes as the registry stores them: "12" is "000012" under a mask of six zeros.
        if (index != 10 && !f->text().trimmed().isEmpty())
            f->setText(FormatValue(f->text().trimmed(), host::Host().Context().MaskCli));
        f->setText(f->text().toUpper());
        ok = forms::CheckField(f, forms::CheckText, index == 10 ? 1 : 16, false, code);
        break;
    case 6: {
        if (sending_) {
            // The send keeps its type: the list stays as it is.
            f->setText(grdType_);
            break;
        }
        f->setText(f->text().trimmed().toUpper());
        ok = forms::CheckField(f, forms::CheckText, 10, true, code);
        if (!ok) break;
        db::Connection* c = Company();
        const QString description = c ? DocTypeDescription(*c, f->text()) : QString();
        // An empty description does not prove the type unknown, so the code itself is looked up
        // before refusing. Without an open company the type is refused.
        if (description.isEmpty() && (!c || c->query(QStringLiteral("SELECT Codice FROM TipiDoc WHERE Codice = ?"),
                                                     {Value(f->text())}).isEmpty())) {
            ok = false;
            code = forms::FieldNotInArchive;
            break;
        }
        pnl_->setText(description);
        if (!wholeFormCheck_ && grdType_ != f->text()) {
            // Set before the two loaders, which both read the type from here and not from the
            // field.
            grdType_ = f->text();
            // Lets pending events through, so the new description can be painted before the
            // queries hold up the window.
            QCoreApplication::processEvents();
            CaricaDocumenti();
            CaricaReport();
        }
        break;
    }
    default: break;
    }
    // Only the filter of this field is redone. The type is left out because CaricaDocumenti
    // already applies them all.
    if (ok && !wholeFormCheck_ && index != 6) ApplicaFiltri(index);
    return forms::ShowFieldError(ok ? forms::FieldValid : code, QString(), f, mode);
}

// Loads the documents of grdType_ and then puts the filters back from the fields, so a range typed
// earlier also narrows the new list.
void frmDocPdfSend::CaricaDocumenti() {
    db::Connection* c = Company();
    if (!c || sending_) return;
    host::Host().StatusText(QStringLiteral("Ricerca documenti in corso..."));
    grd_->clearFilters();
    // Repeats the read for as long as it fails and the user answers retry. Any other answer leaves
    // an empty list, so that rows of the previous type do not stay under the new one.
    for (;;) {
        try {
            grd_->setDataArray(ReadDocPdfDocuments(*c, grdType_, chkInclude_->isChecked(),
                                                   chkAllYears_->isChecked() ? 0 : host::Host().Context().Esercizio));
            break;
        } catch (const AppError& e) {
            if (MngError(e, kLoadTitle) != ErrAnswerRetry) {
                grd_->setDataArray(ValueGrid(PdfColumnCount, 0));
                break;
            }
        }
    }
    // Clients without an address stand out in red; their documents can still be ticked, and
    // VerificaSelezione stops them later.
    for (int r = 0; r < grd_->dataRowCount(); ++r)
        if (cell(r, PdfEmail).toText().isEmpty()) grd_->setRowStyle(r, QStringLiteral("NoMail"));
    if (grd_->displayRowCount() > 0) grd_->setCurrentCell(0, 0);
    ApplicaFiltri();
    host::Host().StatusText(QString());
    txt_[0]->setFocus();
}

// Fills the report box in the order of reportList_: InviaDocumenti uses the box's index to find
// the layout file, so the two must stay parallel. If the read fails both stay empty, and Conferma
// then refuses to go on.
void frmDocPdfSend::CaricaReport() {
    cboReport_->clear();
    reportList_.clear();
    db::Connection* c = Company();
    if (!c) return;
    try {
        reportList_ = reports::ReadTypeReports(*c, grdType_);
    } catch (const AppError& e) {
        MngError(e, kCaption);
    }
    for (const reports::TypeReport& r : reportList_) cboReport_->addItem(r.title);
    if (!reportList_.empty()) cboReport_->setCurrentIndex(0);
}

// Rebuilds the grid's filters from the fields: the one given, or all of them when the number is
// negative. Each old filter is removed before the field is looked at, so an emptied field simply
// opens its side of the range.
void frmDocPdfSend::ApplicaFiltri(int field) {
    for (const FilterSpec& s : kFilters) {
        if (field >= 0 && s.field != field) continue;
        const QString column = QString::fromLatin1(s.column);
        // The field number keeps the two bounds of a range apart: "datadoc(0)" and "datadoc(1)"
        // can both hold on one column, and each can be replaced alone.
        const QString name = QStringLiteral("%1(%2)").arg(column).arg(s.field);
        grd_->removeFilter(name);
        const QString text = txt_.at(s.field)->text().trimmed();
        if (text.isEmpty() || (s.field == 10 && !chk_->isChecked())) continue;
        const GridColumn* col = grd_->column(column);
        const std::optional<Value> v = FilterValueFromText(text, col->valueType);
        // A text that does not convert to the column's type sets no filter.
        if (!v) continue;
        GridFilter f;
        f.name = name;
        f.columnKey = column;
        f.op = s.op;
        f.first = *v;
        grd_->addFilter(f);
    }
    grd_->applyFilters();
    AggiornaContatori();
}

// Both numbers concern visible rows, so a ticked document that a filter hides is not counted, just
// as it would not be sent.
void frmDocPdfSend::AggiornaContatori() {
    lblmsg_->setText(QStringLiteral("Numero documenti: %1  -  Documenti selezionati: %2")
                         .arg(GridVisibleRowCount(*grd_))
                         .arg(tickedVisibleRows().size()));
}

// The button alternates between ticking and unticking, and its caption says which comes next.
void frmDocPdfSend::selectAll() {
    const bool tick = cmd_[5]->text() == kSelectAll;
    SetColumnAllRows(*grd_, tick, PdfSelected);
    cmd_[5]->setText(tick ? kDeselectAll : kSelectAll);
    AggiornaContatori();
}

// The data rows that are ticked and not hidden, in display order. The counter, the check and the
// send all use this list, so what is announced is what goes out.
std::vector<int> frmDocPdfSend::tickedVisibleRows() const {
    std::vector<int> rows;
    for (int r = 0; r < grd_->displayRowCount(); ++r) {
        if (grd_->isRowHidden(r)) continue;
        const int dataRow = grd_->rowDataIndex(r);
        if (cell(dataRow, PdfSelected).toBool()) rows.push_back(dataRow);
    }
    return rows;
}

// Checks every field, then the addresses of the ticked documents, before anything is sent. The
// type comes first, and the first field refused ends the check.
bool frmDocPdfSend::VerificaSelezione() {
    // Must be cleared on both ways out of the loop; left on, later edits would no longer load or
    // filter the list.
    wholeFormCheck_ = true;
    for (int i : {6, 0, 1, 2, 3, 4, 5, 10})
        if (!validateField(i, forms::ValidateWhole)) {
            wholeFormCheck_ = false;
            return false;
        }
    wholeFormCheck_ = false;
    // The list is sent as the filters now read.
    ApplicaFiltri(-1);
    const std::vector<int> rows = tickedVisibleRows();
    // The first invalid address ends the check with the client's name; with nothing ticked the
    // loop does nothing and the message below applies.
    for (int r : rows)
        if (!IsEmailAddress(cell(r, PdfEmail).toText())) {
            ShowMessage(QStringLiteral("Impostare un indirizzo E-Mail valido per il cliente '%1'")
                            .arg(cell(r, PdfRagSoc).toText()),
                        kCaption, PromptIcon::Warning);
            return false;
        }
    if (rows.empty()) {
        ShowMessage(QStringLiteral("E' necessario selezionare almeno un documento da elaborare!"), kCaption,
                    PromptIcon::Information);
        return false;
    }
    return true;
}

// Goes from the button to the finished send: report present, form and selection valid, user
// agrees, send, reload.
void frmDocPdfSend::Conferma() {
    if (sending_) return;
    // Only a loaded type can lack a report; with no type chosen the checks in VerificaSelezione
    // take over.
    if (!grdType_.isEmpty() && (reportList_.empty() || cboReport_->currentIndex() < 0)) {
        ShowMessage(QStringLiteral("Il tipo di documento %1 non ha un report di stampa: impossibile generare i "
                                   "documenti PDF.")
                        .arg(grdType_),
                    kCaption, PromptIcon::Warning);
        return;
    }
    if (!VerificaSelezione()) return;
    const size_t count = tickedVisibleRows().size();
    if (!AskYesNo(QStringLiteral("Procedere con l'invio via E-mail dei %1 documenti selezionati?").arg(count),
                  kCaption, PromptIcon::Question))
        return;
    // False means that no sending began, so the list and its ticks stay for another try. A send
    // stopped halfway returns true and is followed by the reload.
    if (!InviaDocumenti()) return;
    CaricaDocumenti();
    // Freshly read rows are unticked, so the button must offer to tick again.
    cmd_[5]->setText(kSelectAll);
    lower();
}

// What the send keeps of each ticked document when it starts: the row is
// found again by the document's id, the message carries the values sent.
struct frmDocPdfSend::Outgoing {
    long long id = 0;
    DocPdfMessage message;
};

// Finds a document's present data row, or -1 when the list does not hold it. Row numbers are not
// kept during a send; the id is.
int frmDocPdfSend::dataRowOf(long long id) const {
    for (int r = 0; r < grd_->dataRowCount(); ++r)
        if (cell(r, PdfId).toInt() == id) return r;
    return -1;
}

// Marks a document as waiting (status 1, italic) or as sent (status 0, with the time). One skipped
// after an error stays marked as waiting until Conferma reloads the list.
void frmDocPdfSend::markRow(long long id, bool sent) {
    const int r = dataRowOf(id);
    if (r < 0) return;
    grd_->setArrayValue(r, PdfStatus, Value(sent ? 0 : 1));
    if (!sent) {
        grd_->setRowStyle(r, QStringLiteral("Sending"));
        return;
    }
    // Same format as ReadDocPdfDocuments gives, so the row looks as it would after a reload.
    grd_->setArrayValue(r, PdfInviatoIl, Value(Now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))));
    grd_->setRowStyle(r, cell(r, PdfEmail).toText().isEmpty() ? QStringLiteral("NoMail") : QString());
}

void frmDocPdfSend::setSending(bool on) {
    sending_ = on;
    // Cleared at the start and at the end, so a stop asked for in one send cannot cut short the
    // next.
    stopRequested_ = false;
    // While a send runs nothing may reload the list under it.
    for (int i : {0, 1, 5}) cmd_[i]->setEnabled(!on);
    txt_[6]->setEnabled(!on);
    chkInclude_->setEnabled(!on);
    chkAllYears_->setEnabled(!on);
    cmd_[2]->setVisible(on);
}

// Sends one document, asking what to do when it fails: true to go on with
// the next, false to end the send.
bool frmDocPdfSend::sendOne(DocPdfMailing& mailing, const Outgoing& o) {
    // Each pass is one attempt; only the retry answer leads to another.
    for (;;) {
        QString spool;
        // Starts as a failure, so an exception from the send leads to the same question as an
        // error number.
        long result = -1;
        try {
            result = mailing.send(o.message, spool);
        } catch (const std::exception&) {
            // A print or mail error of this document: asked below like a refusal.
        }
        if (result == 0) {
            markRow(o.id, true);
            // The row's values have changed, so the filters and the counters are brought up to
            // date.
            ApplicaFiltri();
            return true;
        }
        PromptRequest ask;
        ask.title = kSendTitle;
        ask.text = QStringLiteral("Errore durante la stampa ed invio del documento %1.\r\nRiprova: invia di nuovo il "
                                  "documento; Ignora: passa al successivo; Interrompi: termina l'invio.")
                       .arg(spool);
        ask.icon = PromptIcon::Warning;
        ask.buttons = PromptButtons::AbortRetryIgnore;
        // Escape ends the whole send rather than skipping one document.
        ask.escapeAnswer = PromptAnswer::Abort;
        const PromptAnswer answer = CurrentPrompter().ask(ask);
        if (answer == PromptAnswer::Retry) continue;
        return answer == PromptAnswer::Ignore;
    }
}

// Runs the send in three steps: copy the ticked rows, set up the mailing, send one by one. True
// means the mailing was set up, even if the user then stopped; false leaves Conferma without a
// reload.
bool frmDocPdfSend::InviaDocumenti() {
    // Each send is recorded on its document.
    if (!host::CheckMayWrite(QStringLiteral("zaru\\docpdf"), kSendTitle)) return false;
    host::ProgramHost& h = host::Host();
    reports::cReport* report = h.ReportObject();
    if (!Company() || !report) {
        MngError(AppError(91, QStringLiteral("Nessuna azienda aperta.")), kSendTitle);
        return false;
    }
    // Taken before the first message: the filter fields stay usable during the send, and what they
    // hide later must not change what is sent. The values follow the member order of
    // DocPdfMessage.
    std::vector<Outgoing> outgoing;
    for (int r : tickedVisibleRows())
        outgoing.push_back({cell(r, PdfId).toInt(),
                            {int(cell(r, PdfEsercizio).toInt()), cell(r, PdfNumero).toInt(), int(cell(r, PdfAnno).toInt()),
                             cell(r, PdfSerie).toText(), cell(r, PdfNumDoc).toInt(),
                             cell(r, PdfDataDoc).toDateTime().date(), cell(r, PdfEmail).toText()}});
    setSending(true);
    for (const Outgoing& o : outgoing) markRow(o.id, false);
    grd_->refreshAll();

    bool ended = true;
    // Optional because the constructor can throw: it stays empty after a failure, and the loop
    // tries again until it holds a value or the user gives up.
    std::optional<DocPdfMailing> mailing;
    // The report, its layout and the type's texts; a failure may be retried.
    while (!mailing) {
        try {
            mailing.emplace(*report, grdType_, pnl_->text(), reportList_.at(size_t(cboReport_->currentIndex())).file);
        } catch (const std::exception& e) {
            if (MngError(e, kSendTitle) == ErrAnswerRetry) continue;
            ended = false;
            break;
        }
    }
    if (mailing) {
        pbr_->setRange(0, int(outgoing.size()));
        pbr_->setValue(0);
        pbr_->show();
        int done = 0;
        for (const Outgoing& o : outgoing) {
            if (stopRequested_) break;
            // Counts documents begun, not finished: with five of them the bar shows 1 during the
            // first and 5 during the last.
            pbr_->setValue(++done);
            h.StatusText(QStringLiteral("Invio documento %1  a:   %2...")
                             .arg(mailing->fileName(o.message), mailing->recipientOf(o.message)));
            // Here a click on the stop button gets handled. The flag is read at the top of the
            // loop, so a stop accepted while document 3 is announced still lets 3 go out and ends
            // before 4.
            QCoreApplication::processEvents();
            if (!sendOne(*mailing, o)) break;
        }
    }
    pbr_->setValue(0);
    pbr_->hide();
    h.StatusText(QString());
    // Must come before the return: Conferma reloads next, and CaricaDocumenti does nothing while
    // sending_ is set.
    setSending(false);
    grd_->refreshAll();
    return ended;
}

// Only raises the flag; the loop in InviaDocumenti acts on it between documents.
void frmDocPdfSend::requestStop() {
    if (sending_ && AskYesNo(QStringLiteral("Interrompere l'invio in corso?"), kSendTitle, PromptIcon::Question))
        stopRequested_ = true;
}

// Carries out a choice from the list's menu. The grid's general actions are tried first, then the
// mail details, and any other key runs as a program command.
void frmDocPdfSend::listMenuAction(const QString& key) {
    // Without a current row the first one is taken; on an empty list the data index is then tested
    // below.
    const int display = std::max(0, grd_->currentRowIndex());
    const int r = grd_->rowDataIndex(display);
    QString filters;
    const int column = std::max(0, grd_->currentColumnIndex());
    if (PopupAction(key, *grd_, grd_->columnAt(column).key, QString(), filters, this)) {
        // A general action may have changed which rows are visible.
        AggiornaContatori();
        return;
    }
    if (r < 0) return;
    if (key == QLatin1String("infomail")) {
        ShowMessage(QStringLiteral("Documento inviato il %1\r\nDall'utente %2\r\nMittente: %3\r\nDestinatario: %4\r\n")
                        .arg(cell(r, PdfInviatoIl).toText(), cell(r, PdfUser).toText(), cell(r, PdfInviatoDa).toText(),
                             cell(r, PdfInviatoA).toText()),
                    kCaption, PromptIcon::Information);
        return;
    }
    host::Host().RunCommand(key);
}

// Builds the menu for the current row; an empty list offers only the copy.
void frmDocPdfSend::showListMenu() {
    const int r = grd_->rowDataIndex(std::max(0, grd_->currentRowIndex()));
    const bool empty = r < 0 || grd_->dataRowCount() == 0;
    QString keys = QStringLiteral("pop\\copy");
    QString captions = QStringLiteral("&Copia");
    QString images = QStringLiteral("pop\\copy");
    if (!empty) {
        // The row's values are written into the commands: type FT, fiscal year 3, series A and
        // number 15 give "documenti\FT\3\A\15", which listMenuAction passes on unchanged.
        keys += QStringLiteral(";documenti\\%1\\%2\\%3\\%4;archivi\\clienti\\%5;infomail;vendite\\docinviato\\%2\\%6")
                    .arg(cell(r, PdfTipoDoc).toText(), cell(r, PdfEsercizio).toText(), cell(r, PdfSerie).toText(),
                         cell(r, PdfNumDoc).toText(), cell(r, PdfCodAnag).toText(), cell(r, PdfNumero).toText());
        // Keys, captions and images are parallel lists split at semicolons. Five entries each are
        // needed, so the images end in two empty ones.
        captions += QStringLiteral(";&Apri documento....;&Anagrafica cliente...;&Info sull'invio...;Registra invio...");
        images += QStringLiteral(";docs;cli;;");
    }
    const QString key = ShowPopupMenu(keys, captions, images, {}, true, false);
    if (!key.isEmpty()) listMenuAction(key);
}

void frmDocPdfSend::showActions() {
    const QString key =
        ShowPopupMenu(QStringLiteral("grd2xls"), QStringLiteral("&Esporta su Excel..."), QStringLiteral("msexcel"));
    if (key != QLatin1String("grd2xls")) return;
    ExportGrid(*grd_, kCaption);
}

// Offers a choice list for the type, the dates and the client codes; other fields have none and
// return false.
bool frmDocPdfSend::Browse(int index) {
    QLineEdit* f = txt_.at(index);
    bool chosen = false;
    const QString key = QStringLiteral("txt(%1)").arg(index);
    switch (index) {
    case 6:
        chosen = Lista(f, QStringLiteral("SELECT Codice, Descrizione FROM TipiDoc"), QStringLiteral("Codice"), key, -1,
                       -1, QStringLiteral("Tipi documento"), QStringLiteral("Codice"));
        break;
    case 0: case 1:
        chosen = Lista(f, QStringLiteral("CALENDAR"), QString(), key, -1, -1, QString(), QString());
        break;
    case 4: case 5:
        chosen = Lista(f, QStringLiteral("SELECT * FROM qry_Anagrafiche WHERE TipoControparte = 'C' AND Dest = 0"),
                       QStringLiteral("Codice"), key, -1, -1, QStringLiteral("Anagrafiche"), QStringLiteral("Codice"));
        break;
    default: return false;
    }
    f->setFocus();
    // Moves on as after typing, so the field is left and its check can run on the chosen value.
    if (chosen) focusNextChild();
    return chosen;
}

// Gives the fields their shared behaviour: hint and selection on entry, the choice list on a
// double click or the list key, the next field on Enter. Returning true consumes the event, while
// entering a field passes on to the normal handling.
bool frmDocPdfSend::eventFilter(QObject* watched, QEvent* event) {
    for (const auto& [index, f] : txt_) {
        if (watched != f) continue;
        if (event->type() == QEvent::FocusIn) {
            host::Host().Hint(f->toolTip());
            f->selectAll();
        } else if (event->type() == QEvent::MouseButtonDblClick ||
                   (event->type() == QEvent::KeyPress &&
                    SystemKeyCode(static_cast<QKeyEvent*>(event)->key()) == forms::ListKey())) {
            Browse(index);
            return true;
        } else if (event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                         static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter)) {
            focusNextChild();
            return true;
        }
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void frmDocPdfSend::closeEvent(QCloseEvent* event) {
    // The send loop is still on the call stack when events are handled between documents; closing
    // would delete the window under it.
    if (sending_) {
        event->ignore();
        return;
    }
    host::Host().Hint(QString());
    gridLayout(0);
    QWidget::closeEvent(event);
}

// Keeps a single window: a second call brings the open one to the front with its filters and list
// as they were.
frmDocPdfSend* OpenDocPdfSend() {
    static QPointer<frmDocPdfSend> open;
    if (open) {
        // Inside the main window the frame is the parent, and it is the frame that must be
        // restored and raised; without a parent the window itself serves.
        QWidget* frame = open->parentWidget() ? open->parentWidget() : open.data();
        frame->showNormal();
        frame->raise();
        frame->activateWindow();
        return open;
    }
    open = new frmDocPdfSend;
    host::Host().ShowDataWindow(open);
    // Only a window placed in an MDI frame is moved and stretched to fill the area.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget())) {
        sub->move(0, 0);
        if (QMdiArea* area = sub->mdiArea()) sub->resize(area->viewport()->size());
    }
    open->field(6)->setFocus();
    return open;
}

}  // namespace velmarp
