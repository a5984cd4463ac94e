/*
 * Builds the document editor's window in code and prepares its row grid. `buildWindow` stacks
 * header, tab pages, grid, totals and buttons, then connects the grid's signals and installs the
 * event filters once the controls exist. The header must be built before the pages: it creates the
 * first three pages and fills them from the field table, and `buildPages` then moves them under
 * the tab bar and adds the attachments page. The columns are set apart from this, in
 * `initDocGrid`, because they depend on the document type.
 */
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ProgramHost.h"
#include "db/Connection.h"
#include "dialogs/GradientBand.h"
#include "editor/DocFields.h"
#include "errors/ErrorReporter.h"
#include "fileview/FileView.h"
#include "forms/CheckField.h"
#include "forms/FieldError.h"
#include "forms/FormBuilder.h"
#include "forms/FormControls.h"
#include "forms/FormKeys.h"
#include "grid/FlexGrid.h"
#include "grid/UserSettingsStore.h"

namespace velmarp::documents {

using namespace doc_detail;
using host::Host;

namespace {

// Short codes and numbers get a box of their size; descriptions and notes stretch.
int fieldWidth(const forms::FieldSpec& f) {
    using W = forms::FieldWidget;
    // Zero means no fixed width, so the layout decides the size.
    if (f.widget == W::Panel || f.widget == W::MultiLineText || f.widget == W::Check || f.widget == W::Label) return 0;
    if (f.check == forms::CheckDate) return px(1200);
    if (f.check == forms::CheckTime) return px(800);
    if (f.check == forms::CheckNumeric || f.check == forms::CheckNumber) return px(1100);
    // A length of 5 gives `px(850)` and 20 gives `px(2500)`; from 21 on, or with no length set,
    // the field is left to stretch.
    if (f.maxLength > 0 && f.maxLength <= 20) return px(300 + 110 * f.maxLength);
    return 0;
}

}  // namespace

// --- building the window ---

void frmDoc::buildWindow() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);
    outer->addWidget(buildHeader());
    outer->addWidget(buildPages());
    grid_ = new FlexGrid(this);
    grid_->setObjectName(QStringLiteral("vfx"));
    forms::SetControlName(grid_, QStringLiteral("vfx"));
    grid_->setToolTip(GridHint);
    outer->addWidget(grid_, 1);
    outer->addWidget(buildTotals());
    outer->addWidget(buildButtons());

    connect(grid_, qOverload<int, int, bool&>(&FlexGrid::ValidateCell), this, [this](int row, int col, bool& cancel) {
        // The grid asks whether to cancel and `Validate` says whether the cell is good, hence the
        // negation.
        cancel = !Validate(forms::ValidateField, grid_, row, col);
    });
    connect(grid_, &FlexGrid::KeyDown, this, [this](int& keyCode, int shift) {
        // Packs modifier and key into one number, so key 120 with shift 1 becomes 1120. It is kept
        // in `lastKey_` before any branch zeroes the key code.
        lastKey_ = shift * 1000 + keyCode;
        if (lastKey_ == forms::ListKey()) {
            // Zeroing the code tells the grid that the key has been dealt with here; the two
            // branches below do the same.
            keyCode = 0;
            Browse(grid_, grid_->Row(), grid_->Col());
        } else if (keyCode == 120 && shift == 0) {
            keyCode = 0;
            BrowseCustom(grid_, grid_->Row(), grid_->Col());
        } else if (gridFunctionKey(keyCode, shift)) {
            keyCode = 0;
        }
    });
    connect(grid_, &FlexGrid::MouseUp, this, [this](int button, int, int, int) {
        if (button == 2) GridPopupMenu();
    });
    connect(grid_, &FlexGrid::AfterRowInsert, this, [this](int index) { rowInserted(index); });
    connect(grid_, &FlexGrid::AfterRowDelete, this, [this](int index) { rowDeleted(index); });
    connect(grid_, &FlexGrid::KeyPress, this, [this](int&) { modified_ = true; });
    connect(grid_, &FlexGrid::RowColChange, this, [this](int oldRow, int, int newRow, int, bool&) {
        // Before loading is complete the row changes come from filling the grid, and moving along
        // the same row needs no new text.
        if (IsLoaded && oldRow != newRow) rowInfo_->setText(QStringLiteral("Riga ") + QString::number(newRow));
    });
    // Looked up by name among the header's controls, so it has to come after `buildHeader`.
    if (auto* inclusive = qobject_cast<QCheckBox*>(control(QStringLiteral("chkIVAInc"))))
        connect(inclusive, &QCheckBox::toggled, this, [this](bool on) { vatInclusiveChanged(on); });
    // An event filter sees only the events of the object it is installed on, so the grid, its
    // inner table and its cell editor each need it.
    grid_->installEventFilter(this);
    grid_->innerGrid()->installEventFilter(this);
    grid_->editor()->installEventFilter(this);

    for (QWidget* w : forms::FormControlsOf(this)) {
        // The grid already has its filter from the lines above.
        if (w == grid_) continue;
        w->installEventFilter(this);
        // The line edit inside an editable combo is a widget of its own, and a filter on the combo
        // does not see its events.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }
    setMinimumSize(px(5000), px(5600));
}

// Creates the header's controls from two tables: `DocFieldRows` says which keys share a line and
// in which area, `DocFieldTable` describes each field. It also creates pages 1 to 3, which
// `buildPages` places later.
QWidget* frmDoc::buildHeader() {
    const forms::FieldTable& table = DocFieldTable();
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    auto* strip = new QWidget(box);
    auto* stripRows = new QVBoxLayout(strip);
    stripRows->setContentsMargins(2, 2, 2, 2);
    accounting_ = new QWidget(box);
    auto* accRows = new QVBoxLayout(accounting_);
    accRows->setContentsMargins(2, 0, 2, 2);
    // Fields of the hidden area are still created, so code that looks them up by name finds them
    // although they are not displayed.
    auto* hidden = new QWidget(box);
    hidden->hide();
    auto* hiddenRows = new QVBoxLayout(hidden);
    pages_.clear();
    // Five slots so that page numbers serve directly as indexes: 0 stays null and 4 is filled by
    // `buildPages`.
    for (int i = 0; i <= 4; ++i) pages_.append(nullptr);
    for (int n = 1; n <= 3; ++n) {
        pages_[n] = new QWidget(this);
        auto* rows = new QVBoxLayout(pages_[n]);
        rows->setContentsMargins(4, 4, 4, 4);
        rows->setSpacing(2);
    }
    for (const DocFieldRow& row : DocFieldRows()) {
        QBoxLayout* target = nullptr;
        QWidget* parent = nullptr;
        switch (row.area) {
        case DocArea::Header: target = stripRows; parent = strip; break;
        case DocArea::Accounting: target = accRows; parent = accounting_; break;
        case DocArea::Hidden: target = hiddenRows; parent = hidden; break;
        // The area's value is used as the page index, so an area that has no case above must have
        // a value from 1 to 3; slots 0 and 4 are still null here. The cast holds because each of
        // these pages was given a box layout.
        default: parent = pages_[int(row.area)]; target = static_cast<QBoxLayout*>(parent->layout()); break;
        }
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        for (const QString& key : row.keys) {
            const forms::FieldSpec* f = forms::FindField(table, key);
            // A key in the rows that the field table lacks is skipped and leaves no gap.
            if (!f) continue;
            QLabel* caption = nullptr;
            // Check boxes and labels get no separate caption in front of them.
            if (!f->caption.isEmpty() && f->widget != forms::FieldWidget::Check && f->widget != forms::FieldWidget::Label) {
                caption = new QLabel(f->caption, parent);
                // The bank's caption follows the payment type ("Banca ns.", "Banca app.").
                if (key == QLatin1String("txt(16)")) forms::SetControlName(caption, QStringLiteral("lbl"), 1);
                line->addWidget(caption);
            }
            QWidget* w = forms::CreateFieldWidget(*f, DocHeaderSource, parent);
            if (caption) caption->setBuddy(w);  // the field's name in its messages
            if (!f->hint.isEmpty()) w->setToolTip(f->hint);
            // Tab moves on to the next field instead of putting a tab character in the text.
            if (auto* multiLine = qobject_cast<QPlainTextEdit*>(w)) multiLine->setTabChangesFocus(true);
            // `pnl(6)` is a panel, for which `fieldWidth` would return 0 and let it stretch, so
            // its width is given here.
            const int width = key == QLatin1String("pnl(6)") ? px(400) : fieldWidth(*f);
            if (width > 0) w->setFixedWidth(width);
            const bool wide = f->widget == forms::FieldWidget::Panel && key.startsWith(QLatin1String("pnl("));
            // Spare width on a line is shared by the stretch factors: 2 for `pnl(` panels, 1 for
            // multi-line text, 0 for the rest, which keep their own size.
            line->addWidget(w, wide ? 2 : (f->widget == forms::FieldWidget::MultiLineText ? 1 : 0));
            if (key == QLatin1String("txt(4)")) {
                cmdBrowse_ = new QPushButton(QStringLiteral("..."), parent);
                cmdBrowse_->setObjectName(QStringLiteral("cmdBrowse"));
                cmdBrowse_->setToolTip(QStringLiteral("Lista documenti"));
                // Opening the list must not first demand a valid value in the field being left.
                cmdBrowse_->setProperty(CausesValidation, false);
                cmdBrowse_->setFocusPolicy(Qt::ClickFocus);  // Enter on the number goes on to the date
                cmdBrowse_->setFixedWidth(24);
                connect(cmdBrowse_, &QPushButton::clicked, this, [this] { Browse(control(QStringLiteral("txt(4)"))); });
                line->addWidget(cmdBrowse_);
            }
        }
        // The stretch at the end pushes the fields to the left. Note lines go without it so that
        // the text box gets the spare width.
        if (row.area != DocArea::Note) line->addStretch(1);
        if (row.area == DocArea::Note && row.keys.contains(QStringLiteral("txt(11)"))) {
            chkExpand_ = new QCheckBox(QStringLiteral("<>"), parent);
            chkExpand_->setObjectName(QStringLiteral("chkExpand"));
            chkExpand_->setToolTip(QStringLiteral("Premere qui per estendere le note documento"));
            chkExpand_->setFocusPolicy(Qt::ClickFocus);  // Enter in the notes goes on to the internal notes
            connect(chkExpand_, &QCheckBox::toggled, this, [this](bool on) { expandNotes(on); });
            line->addWidget(chkExpand_, 0, Qt::AlignTop);
        }
        target->addLayout(line);
    }
    if (auto* lbl = qobject_cast<QLabel*>(control(QStringLiteral("pnl(4)")))) {
        QFont f = lbl->font();
        f.setUnderline(true);
        lbl->setFont(f);
        lbl->setMinimumWidth(px(900));
        lbl->setCursor(Qt::PointingHandCursor);
        // A plain label has no clicked signal, so the editor sees the mouse on it through its
        // event filter.
        lbl->installEventFilter(this);
    }
    if (auto* notesHint = new QLabel(QStringLiteral("per andare a capo:    ctrl + invio"), pages_[3]))
        static_cast<QBoxLayout*>(pages_[3]->layout())->addWidget(notesHint);
    // Keeps the rows of pages 1 and 2 at the top when the page is taller than they are; page 3
    // leaves that room to the notes.
    for (int n : {1, 2}) static_cast<QBoxLayout*>(pages_[n]->layout())->addStretch(1);
    if (auto* t = control(QStringLiteral("txt(11)"))) t->setMinimumHeight(px(1395));
    // Transport date and time set to now.
    auto* now = new QPushButton(QStringLiteral("Adesso"), pages_[2]);
    now->setObjectName(QStringLiteral("cmdAdesso"));
    connect(now, &QPushButton::clicked, this, [this] { SetDataOraTrasporto(); });
    // Position 3 counts the layout's items, so the button lands after the first three lines of
    // page 2. Adding, removing or moving a line above it in `DocFieldRows` shifts the button
    // relative to the fields.
    static_cast<QBoxLayout*>(pages_[2]->layout())->insertWidget(3, now, 0, Qt::AlignLeft);

    picXml_ = new QWidget(box);
    auto* xml = new QHBoxLayout(picXml_);
    xml->setContentsMargins(2, 0, 2, 0);
    lblXml_ = new QLabel(picXml_);
    lblXml_->setObjectName(QStringLiteral("lblXML"));
    watchXmlLabel();
    xml->addWidget(lblXml_);
    xml->addStretch(1);
    // The XML strip starts hidden and takes no room in the header until it is shown.
    picXml_->hide();

    strip->setMinimumHeight(px(435));
    v->addWidget(strip);
    v->addWidget(accounting_);
    v->addWidget(picXml_);
    v->addWidget(hidden);
    return box;
}

// Puts the tab bar above the four pages. The pages are stacked in one layout and start hidden; the
// tab chosen decides what is shown. Needs `pages_[1]` to `pages_[3]` from `buildHeader`.
QWidget* frmDoc::buildPages() {
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    tabs_ = new QTabBar(box);
    tabs_->setObjectName(QStringLiteral("tbs"));
    v->addWidget(tabs_);
    pages_[4] = new QWidget(box);
    auto* files = new QVBoxLayout(pages_[4]);
    files->addWidget(new QLabel(QStringLiteral("Files allegati:"), pages_[4]));
    attachments_ = new FileView(pages_[4]);
    attachments_->setObjectName(QStringLiteral("fvw"));
    files->addWidget(attachments_, 1);
    for (int n = 1; n <= 4; ++n) {
        // The header created the pages as children of the editor itself; from here on they belong
        // to this box.
        pages_[n]->setParent(box);
        // The tab bar's height is taken off, so bar and page together ask for at least `px(2595)`.
        pages_[n]->setMinimumHeight(px(2595) - tabs_->sizeHint().height());
        // Only the notes page takes extra height.
        v->addWidget(pages_[n], pages_[n] == pages_[3] ? 1 : 0);
        pages_[n]->hide();
    }
    // This signal comes from the mouse alone, also on the tab already current, and not when code
    // changes the tab. A click on the empty part of the bar arrives as -1.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) { selectTab(index); });
    return box;
}

QWidget* frmDoc::buildTotals() {
    totalsBar_ = new GradientBand(this, QColor(Qt::white), QColor(114, 140, 165));
    totalsBar_->setObjectName(QStringLiteral("picTotali"));
    totalsBar_->setMinimumHeight(px(375));
    auto* h = new QHBoxLayout(totalsBar_);
    h->setContentsMargins(4, 2, 4, 2);
    rowInfo_ = new QLabel(totalsBar_);
    rowInfo_->setObjectName(QStringLiteral("lblArt"));
    h->addWidget(rowInfo_);
    h->addStretch(1);
    // The position in this array is the index of the total in `totals_` and in its control name,
    // so the order must not change by itself. One caption has an accented letter, hence `fromUtf8`
    // below.
    static const char* const captions[] = {"Tot. Qtà", "Imponibile", "Imposta", "Totale", "Ritenuta", "Acconto",
                                           "Residuo"};
    // Order on screen, which differs from the index order: quantity, Acconto and Residuo stand to
    // the left of the four main totals.
    for (int i : {0, 5, 6, 1, 2, 3, 4}) {
        totalCaptions_[size_t(i)] = new QLabel(QString::fromUtf8(captions[i]), totalsBar_);
        totals_[size_t(i)] = new QLabel(totalsBar_);
        forms::SetControlName(totals_[size_t(i)], QStringLiteral("lbltot"), i);
        totals_[size_t(i)]->setMinimumWidth(px(900));
        totals_[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = totals_[size_t(i)]->font();
        bold.setBold(true);
        totals_[size_t(i)]->setFont(bold);
        h->addWidget(totalCaptions_[size_t(i)]);
        h->addWidget(totals_[size_t(i)]);
        h->addSpacing(px(240));
        // Quantity, Acconto and Residuo (0, 5 and 6) start hidden; the four from Imponibile to
        // Ritenuta start visible.
        const bool shown = i >= 1 && i <= 4;
        totalCaptions_[size_t(i)]->setVisible(shown);
        totals_[size_t(i)]->setVisible(shown);
    }
    return totalsBar_;
}

QWidget* frmDoc::buildButtons() {
    auto* box = new QWidget(this);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(2, 0, 2, 0);
    // Creates a button, names it by the index given and appends it to `buttons_` in the order of
    // the calls. `validates` tells whether pressing it first checks the field being left; it is
    // false for buttons such as Pulisci and Esci, which must work with a wrong value in a field.
    auto add = [&](int index, const char* caption, bool validates, const QString& tip = {}) {
        auto* b = new QPushButton(QString::fromUtf8(caption), box);
        forms::SetControlName(b, QStringLiteral("cmd"), index);
        b->setProperty(CausesValidation, validates);
        b->setToolTip(tip);
        buttons_.append(b);
        h->addWidget(b);
        return b;
    };
    connect(add(Conferma, "&Conferma", true), &QPushButton::clicked, this, [this] {
        // The order matters: nothing is saved unless the checks pass, and the editor is cleared
        // only after a successful save.
        if (DataOK() && SaveData()) Clear(0);
    });
    connect(add(Pulisci, "&Pulisci", false), &QPushButton::clicked, this, [this] {
        if (changesDropAsked(windowTitle())) Clear(0);
    });
    connect(add(Stampa, "&Stampa", true, QStringLiteral("Scegliere il tipo di report da stampare")),
            &QPushButton::clicked, this, [this] { StampaDoc(); });
    QPushButton* azioni = add(Azioni, "&Azioni...", false);
    // Stays hidden until `GetAzioni` finds something to offer.
    azioni->hide();
    // The empty key makes `ExecAzione` open its menu.
    connect(azioni, &QPushButton::clicked, this, [this] { ExecAzione(QString()); });
    connect(add(GeneraXml, "Genera &XML...", false), &QPushButton::clicked, this, [this] { GeneraXML(); });
    static const char* const arrows[] = {"|<", "<", ">", ">|"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(arrows[i]), box);
        forms::SetControlName(b, QStringLiteral("cmdMove"), i);
        b->setProperty(CausesValidation, false);
        b->setFixedWidth(px(315) + 8);
        // `i` is captured by value, so each button keeps its own direction, from 0 for the first
        // document to 3 for the last.
        connect(b, &QPushButton::clicked, this, [this, i] { MoveDocument(i); });
        // Kept apart from `buttons_`, so the filter loop at the end of this method does not cover
        // the arrows.
        moveButtons_[size_t(i)] = b;
        h->addWidget(b);
    }
    h->addStretch(1);
    connect(add(Elimina, "E&limina", false), &QPushButton::clicked, this, [this] {
        if (Delete()) Clear(0);
    });
    connect(add(Esci, "&Esci", false), &QPushButton::clicked, this, [this] { close(); });
    for (QPushButton* b : buttons_) b->installEventFilter(this);
    return box;
}

// Sets up the grid's columns from the document type, reads the user's row height and then tells
// the extensions. Column `c` of the grid is entry `c` of `columns_`, and the cell code relies on
// that match.
void frmDoc::initDocGrid() {
    columns_ = DocGridColumns(type_, Host().Session().DebugMode);
    // Redrawing is off while the columns change and comes back on once the rows exist.
    grid_->setRedrawEnabled(false);
    grid_->setFixedCols(0);
    grid_->setFixedRows(1);
    // The count comes first, since the loop addresses columns that must already exist.
    grid_->setCols(int(columns_.size()));
    for (int c = 0; c < int(columns_.size()); ++c) {
        const DocGridColumn& col = columns_[size_t(c)];
        grid_->setColname(c, col.key);
        grid_->setColCaption(c, col.caption);
        grid_->setColAlignment(c, int(col.align));
        grid_->setColWidth(c, col.width);
        grid_->setColDataType(c, int(col.type));
        // Columns with another kind of format keep the grid's default here.
        if (col.cellFormat == CellFormat::Pattern) grid_->setColFormat(c, col.format);
        grid_->setColVisible(c, col.visible);
        grid_->setColLocked(c, col.locked);
    }
    QTableWidget* inner = grid_->innerGrid();
    inner->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: rgb(114,140,165); color: white; }"));
    inner->setWordWrap(true);
    grid_->setGridFont(QFont(QStringLiteral("Tahoma"), 8));
    grid_->setAllowAddNew(true);
    // One heading row plus `GridRowsStep` empty rows to type in.
    grid_->setRows(GridRowsStep + 1);
    grid_->setRedrawEnabled(true);
    // The row height is only a preference, so a failure to read it is reported and the setup goes
    // on.
    try {
        UserSettingsStore settings(context().connection, Host().Session().UserName);
        const int height = int(Value(settings.get(QStringLiteral("Documenti\\") + TipoDoc + QStringLiteral("\\GridLayout"),
                                                  QStringLiteral("RowsHeight")))
                                   .toInt());
        if (height > 0) grid_->setRowsHeight(height);  // no setting: the rows take the font's height
    } catch (const std::exception& e) {
        MngError(e, InitTitle);
    }
    // Raised last so that an extension finds the columns and rows in place, even when the settings
    // could not be read.
    Host().RaiseHook({QStringLiteral("DocInit"), QVariant::fromValue<QObject*>(this)});
}

}  // namespace velmarp::documents
