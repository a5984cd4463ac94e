#include "editor/frmDoc.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ProgramHost.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "dialogs/FormHelpers.h"
#include "dialogs/GradientBand.h"
#include "editor/DocFields.h"
#include "editor/EditorPickLists.h"
#include "errors/ErrorReporter.h"
#include "fileview/FileView.h"
#include "forms/CheckField.h"
#include "forms/ClearForm.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldLooks.h"
#include "forms/FieldSpecLookup.h"
#include "forms/FormBinders.h"
#include "forms/FormBuilder.h"
#include "forms/FormControls.h"
#include "forms/FormKeys.h"
#include "forms/KeyString.h"
#include "forms/ZoomEditor.h"
#include "grid/FlexGrid.h"
#include "grid/GridLayout.h"
#include "grid/UserSettingsStore.h"
#include "records/DocumentStates.h"
#include "text/ValueFormat.h"

namespace velmarp::documents {

namespace {

using host::Host;

const QString InitTitle = QStringLiteral("Inizializzazione documento");
const QString ShowTitle = QStringLiteral("Visualizzazione documento");
const char* const CausesValidation = "CausesValidation";
const int TwipsPerPixel = 15;
const int GridRowsStep = 50;

const QString GridHint = QStringLiteral(
    "Digitate il dettaglio del documento spostandovi tra le celle con il tasto Invio o con i tasti freccia. "
    "Premete F8 sulla cella Servizio per aprire l'elenco servizi. Se necessario aggiungete per ultimo il codice "
    "servizio relativo al contributo previdenziale.");

enum Button { Conferma = 0, Pulisci = 1, Elimina = 3, Stampa = 4, GeneraXml = 20, Azioni = 80, Esci = 99 };

int px(int twips) { return twips / TwipsPerPixel; }

QString partyCaption(const QString& type) {
    const QString t = type.toUpper();
    if (t == QLatin1String("C")) return QStringLiteral("Cliente");
    if (t == QLatin1String("F")) return QStringLiteral("(Fornitore)");
    if (t == QLatin1String("X")) return QStringLiteral("Codice");
    if (t == QLatin1String("M")) return QStringLiteral("(Magazzino)");
    return {};
}

// Short codes and numbers get a box of their size; descriptions and notes stretch.
int fieldWidth(const forms::FieldSpec& f) {
    using W = forms::FieldWidget;
    if (f.widget == W::Panel || f.widget == W::MultiLineText || f.widget == W::Check || f.widget == W::Label) return 0;
    if (f.check == forms::CheckDate) return px(1200);
    if (f.check == forms::CheckTime) return px(800);
    if (f.check == forms::CheckNumeric || f.check == forms::CheckNumber) return px(1100);
    if (f.maxLength > 0 && f.maxLength <= 20) return px(300 + 110 * f.maxLength);
    return 0;
}

// Emptying or filling the grid enters its cells, which must not take the
// focus from the field the user is in.
class KeepFocusOutOf {
public:
    explicit KeepFocusOutOf(QWidget* grid) : grid_(grid), focus_(QApplication::focusWidget()) {}
    ~KeepFocusOutOf() {
        QWidget* now = QApplication::focusWidget();
        if (focus_ && now != focus_ && now && grid_->isAncestorOf(now) && !grid_->isAncestorOf(focus_))
            focus_->setFocus(Qt::OtherFocusReason);
    }

private:
    QWidget* grid_;
    QPointer<QWidget> focus_;
};

bool isTextBox(QWidget* w) { return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w); }

}  // namespace

frmDoc::frmDoc(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmDoc"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    buildWindow();
}

frmDoc::~frmDoc() = default;

DocumentContext frmDoc::context() const {
    db::Connection* c = Host().CompanyConnection();
    if (!c) throw db::DbError(3704, QStringLiteral("Nessuna azienda aperta"));
    const ConfigContabile& ctx = Host().Context();
    return DocumentContext{*c, Host().Session().UserName, Host().Session().IDPC,
                           ctx.CodValuta.isEmpty() ? QStringLiteral("EUR") : ctx.CodValuta, ctx.Esercizio};
}

void frmDoc::setAnnoDoc(int year) { annoDoc_ = year > 0 && year < 1900 ? Host().GetAnnoEsercizio(year) : year; }

void frmDoc::setRights(const QStringList& rights) {
    rightsLevel_ = rights.value(0).toUpper();
    rightsGiven_ = true;
}

int frmDoc::fiscalYear() const {
    QWidget* w = const_cast<frmDoc*>(this)->control(QStringLiteral("pnlEsercizio"));
    return int(Value(forms::DisplayText(forms::ControlValue(w))).toInt());
}

QWidget* frmDoc::control(const QString& key) {
    QWidget* found = nullptr;
    forms::FindControl(this, key, found);
    return found;
}

QString frmDoc::text(const QString& key) { return forms::DisplayText(forms::ControlValue(control(key))).trimmed(); }

QPushButton* frmDoc::button(int index) const {
    for (QPushButton* b : buttons_)
        if (forms::ControlIndex(b) == index) return b;
    return nullptr;
}

int frmDoc::serviceLink(int gridRow) const {
    return gridRow >= 0 && size_t(gridRow) < serviceLinks_.size() ? int(serviceLinks_[size_t(gridRow)]) : 0;
}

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
        cancel = !Validate(forms::ValidateField, grid_, row, col);
    });
    connect(grid_, &FlexGrid::KeyDown, this, [this](int& keyCode, int shift) {
        lastKey_ = shift * 1000 + keyCode;
        if (lastKey_ == forms::ListKey()) {
            keyCode = 0;
            Browse(grid_, grid_->Row(), grid_->Col());
        } else if (keyCode == 120 && shift == 0) {
            keyCode = 0;
            BrowseCustom(grid_, grid_->Row(), grid_->Col());
        }
    });
    connect(grid_, &FlexGrid::KeyPress, this, [this](int&) { modified_ = true; });
    connect(grid_, &FlexGrid::RowColChange, this, [this](int oldRow, int, int newRow, int, bool&) {
        if (IsLoaded && oldRow != newRow) rowInfo_->setText(QStringLiteral("Riga ") + QString::number(newRow));
    });
    grid_->installEventFilter(this);
    grid_->innerGrid()->installEventFilter(this);
    grid_->editor()->installEventFilter(this);

    for (QWidget* w : forms::FormControlsOf(this)) {
        if (w == grid_) continue;
        w->installEventFilter(this);
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }
    setMinimumSize(px(5000), px(5600));
}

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
    auto* hidden = new QWidget(box);
    hidden->hide();
    auto* hiddenRows = new QVBoxLayout(hidden);
    pages_.clear();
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
        default: parent = pages_[int(row.area)]; target = static_cast<QBoxLayout*>(parent->layout()); break;
        }
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        for (const QString& key : row.keys) {
            const forms::FieldSpec* f = forms::FindField(table, key);
            if (!f) continue;
            if (!f->caption.isEmpty() && f->widget != forms::FieldWidget::Check && f->widget != forms::FieldWidget::Label)
                line->addWidget(new QLabel(f->caption, parent));
            QWidget* w = forms::CreateFieldWidget(*f, DocHeaderSource, parent);
            if (!f->hint.isEmpty()) w->setToolTip(f->hint);
            if (auto* multiLine = qobject_cast<QPlainTextEdit*>(w)) multiLine->setTabChangesFocus(true);
            const int width = key == QLatin1String("pnl(6)") ? px(400) : fieldWidth(*f);
            if (width > 0) w->setFixedWidth(width);
            const bool wide = f->widget == forms::FieldWidget::Panel && key.startsWith(QLatin1String("pnl("));
            line->addWidget(w, wide ? 2 : (f->widget == forms::FieldWidget::MultiLineText ? 1 : 0));
            if (key == QLatin1String("txt(4)")) {
                cmdBrowse_ = new QPushButton(QStringLiteral("..."), parent);
                cmdBrowse_->setObjectName(QStringLiteral("cmdBrowse"));
                cmdBrowse_->setToolTip(QStringLiteral("Lista documenti"));
                cmdBrowse_->setProperty(CausesValidation, false);
                cmdBrowse_->setFocusPolicy(Qt::ClickFocus);  // Enter on the number goes on to the date
                cmdBrowse_->setFixedWidth(24);
                connect(cmdBrowse_, &QPushButton::clicked, this, [this] { Browse(control(QStringLiteral("txt(4)"))); });
                line->addWidget(cmdBrowse_);
            }
        }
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
        lbl->installEventFilter(this);
    }
    if (auto* notesHint = new QLabel(QStringLiteral("per andare a capo:    ctrl + invio"), pages_[3]))
        static_cast<QBoxLayout*>(pages_[3]->layout())->addWidget(notesHint);
    for (int n : {1, 2}) static_cast<QBoxLayout*>(pages_[n]->layout())->addStretch(1);
    if (auto* t = control(QStringLiteral("txt(11)"))) t->setMinimumHeight(px(1395));
    // Transport date and time set to now.
    auto* now = new QPushButton(QStringLiteral("Adesso"), pages_[2]);
    now->setObjectName(QStringLiteral("cmdAdesso"));
    connect(now, &QPushButton::clicked, this, [this] { SetDataOraTrasporto(); });
    static_cast<QBoxLayout*>(pages_[2]->layout())->insertWidget(3, now, 0, Qt::AlignLeft);

    picXml_ = new QWidget(box);
    auto* xml = new QHBoxLayout(picXml_);
    xml->setContentsMargins(2, 0, 2, 0);
    lblXml_ = new QLabel(picXml_);
    lblXml_->setObjectName(QStringLiteral("lblXML"));
    xml->addWidget(lblXml_);
    xml->addStretch(1);
    picXml_->hide();

    strip->setMinimumHeight(px(435));
    v->addWidget(strip);
    v->addWidget(accounting_);
    v->addWidget(picXml_);
    v->addWidget(hidden);
    return box;
}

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
        pages_[n]->setParent(box);
        pages_[n]->setMinimumHeight(px(2595) - tabs_->sizeHint().height());
        v->addWidget(pages_[n], pages_[n] == pages_[3] ? 1 : 0);
        pages_[n]->hide();
    }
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
    static const char* const captions[] = {"Tot. Qtà", "Imponibile", "Imposta", "Totale", "Ritenuta", "Acconto",
                                           "Residuo"};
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
        if (DataOK() && SaveData()) Clear(0);
    });
    connect(add(Pulisci, "&Pulisci", false), &QPushButton::clicked, this, [this] { Clear(0); });
    add(Stampa, "&Stampa", true, QStringLiteral("Scegliere il tipo di report da stampare"));
    add(Azioni, "&Azioni...", false)->hide();
    add(GeneraXml, "Genera &XML...", false);
    static const char* const arrows[] = {"|<", "<", ">", ">|"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(arrows[i]), box);
        forms::SetControlName(b, QStringLiteral("cmdMove"), i);
        b->setProperty(CausesValidation, false);
        b->setFixedWidth(px(315) + 8);
        connect(b, &QPushButton::clicked, this, [this, i] { MoveDocument(i); });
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

void frmDoc::initDocGrid() {
    columns_ = DocGridColumns(type_, Host().Session().DebugMode);
    grid_->setRedrawEnabled(false);
    grid_->setFixedCols(0);
    grid_->setFixedRows(1);
    grid_->setCols(int(columns_.size()));
    for (int c = 0; c < int(columns_.size()); ++c) {
        const DocGridColumn& col = columns_[size_t(c)];
        grid_->setColname(c, col.key);
        grid_->setColCaption(c, col.caption);
        grid_->setColAlignment(c, int(col.align));
        grid_->setColWidth(c, col.width);
        grid_->setColDataType(c, int(col.type));
        grid_->setColVisible(c, col.visible);
        grid_->setColLocked(c, col.locked);
    }
    QTableWidget* inner = grid_->innerGrid();
    inner->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: rgb(114,140,165); color: white; }"));
    inner->setWordWrap(true);
    grid_->setGridFont(QFont(QStringLiteral("Tahoma"), 8));
    grid_->setAllowAddNew(true);
    grid_->setRows(GridRowsStep + 1);
    grid_->setRedrawEnabled(true);
    try {
        UserSettingsStore settings(context().connection, Host().Session().UserName);
        const int height = int(Value(settings.get(QStringLiteral("Documenti\\") + TipoDoc + QStringLiteral("\\GridLayout"),
                                                  QStringLiteral("RowsHeight")))
                                   .toInt());
        if (height > 0) grid_->setRowsHeight(height);  // no setting: the rows take the font's height
    } catch (const std::exception& e) {
        MngError(e, InitTitle);
    }
    Host().RaiseHook({QStringLiteral("DocInit"), QVariant::fromValue<QObject*>(this)});
}

// --- opening ---

void frmDoc::Init() {
    if (IsLoaded) {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
        return;
    }
    TipoDoc = TipoDoc.toUpper();
    SerieDoc = SerieDoc.toUpper();
    try {
        type_ = RecuperoParametriTipoDocumento(context(), TipoDoc);
    } catch (const std::exception& e) {
        MngError(e, InitTitle);
        close();
        return;
    }
    setWindowTitle(type_.Descrizione);
    if (!rightsGiven_) rightsLevel_ = Host().KeyRights(QStringLiteral("documenti\\") + TipoDoc).value(0).toUpper();
    accounting_->setVisible(type_.FlgMovCont);
    if (type_.FlgTrasporto)
        FillTabs(*tabs_, QStringLiteral("Documento|Trasporto|Note|Allegati"), QStringLiteral("1|2|3|4"));
    else
        FillTabs(*tabs_, QStringLiteral("Documento|Note|Allegati"), QStringLiteral("1|3|4"));
    totalCaptions_[4]->setVisible(type_.GestioneRit);
    totals_[4]->setVisible(type_.GestioneRit);
    forms::SetLocked(control(QStringLiteral("txt(7)")), true);
    selectTab(0);
    initDocGrid();
    const QString cat = type_.Categoria.toUpper();
    forms::SetControlTag(button(GeneraXml), cat == QLatin1String("FA") || cat == QLatin1String("NC") ||
                                                    cat == QLatin1String("PA")
                                                ? QStringLiteral("ENABLED")
                                                : QString());
    button(GeneraXml)->setEnabled(false);
    show();
    QApplication::processEvents();
    customArticleLookup_ =
        Host().RaiseHook({QStringLiteral("DocLookupArtCustom"), QVariant::fromValue<QObject*>(this)}) == 0;
    forms::SetControlText(control(QStringLiteral("txt(5)")), type_.DocSerie);
    navigation_.forget();
    Clear(0);
    IsLoaded = true;
    if (NumDoc > 0) {
        QApplication::processEvents();
        forms::SetControlText(control(QStringLiteral("txt(5)")), SerieDoc);
        forms::SetControlText(control(QStringLiteral("txt(4)")), QString::number(NumDoc));
        Validate(forms::ValidateField, control(QStringLiteral("txt(4)")));
    }
}

void frmDoc::decode(const QString& key) {
    int code = forms::FieldValid;
    Lookup(control(key), code);
}

void frmDoc::Clear(int mode) {
    const KeepFocusOutOf keep(grid_);
    const QString series = text(QStringLiteral("txt(5)"));
    QWidget* number = control(QStringLiteral("txt(4)"));
    number->setEnabled(true);
    suspended_ = true;
    const int keptMode = fillMode_;
    fillMode_ = forms::FillLoading;
    forms::ClearForm(this);
    if (annoDoc_ == 0) annoDoc_ = Host().Context().AnnoEsercizio;
    forms::SetControlText(control(QStringLiteral("txtAnno")), QString::number(annoDoc_));
    forms::SetControlText(control(QStringLiteral("pnlEsercizio")), QString::number(Host().EsercizioDaAnno(annoDoc_)));
    picXml_->hide();
    lblXml_->clear();
    for (QLabel* t : totals_) t->clear();
    control(QStringLiteral("chkIVAInc"))->setEnabled(true);

    grid_->setRedrawEnabled(false);
    grid_->Clear();
    grid_->setRows(GridRowsStep + 1);
    QTableWidget* inner = grid_->innerGrid();
    for (int r = 0; r < inner->rowCount(); ++r)
        for (int c = 0; c < inner->columnCount(); ++c)
            if (QTableWidgetItem* item = inner->item(r, c)) {
                item->setData(Qt::ForegroundRole, QVariant());
                item->setData(Qt::BackgroundRole, QVariant());
            }
    const bool debug = Host().Session().DebugMode;
    for (const char* key : {"scInc1", "scInc2"}) grid_->setColVisible(grid_->ColByName(QString::fromLatin1(key)), debug);
    grid_->setRedrawEnabled(true);
    LockImporti(false);
    restoreGridLayout();
    grid_->MoveTo(1, 0);
    serviceLinks_.assign(size_t(grid_->Rows()), 0);

    attachments_->Clear();
    attachments_->setEnabledState(true);
    setWindowTitle(type_.Descrizione);
    forms::SetControlText(control(QStringLiteral("txt(5)")), series);
    fillMode_ = keptMode;

    try {
        const DocumentContext ctx = context();
        if (mode == 0 || mode == 2) NewDocNumbers();
        forms::SetControlText(control(QStringLiteral("txt(6)")), type_.CodCauMag);
        decode(QStringLiteral("txt(6)"));
        if (type_.FlgMovCont) {
            forms::SetControlText(control(QStringLiteral("txt(23)")), type_.CodCauCont);
            decode(QStringLiteral("txt(23)"));
            forms::SetControlText(control(QStringLiteral("txt(24)")), type_.Protocollo);
            forms::SetControlText(control(QStringLiteral("txt(25)")), type_.Serie);
            decode(QStringLiteral("txt(25)"));
        }
        editable_ = deletable_ = false;
        partyLoaded_.clear();
        button(Elimina)->setEnabled(false);
        button(Stampa)->setEnabled(false);
        button(GeneraXml)->setEnabled(false);
        button(Conferma)->setEnabled(true);
        newDocument_ = true;
        QString currency = Host().Context().CodValuta;
        if (currency.isEmpty()) currency = ctx.defaultCurrency;
        forms::SetControlText(control(QStringLiteral("txt(10)")), currency);
        decode(QStringLiteral("txt(10)"));
        currency_ = GetCurrencyFormat(ctx, currency);
        EditorSettings settings;
        settings.currency = currency;
        settings.decimals = currency_.decimals;
        settings.hasWithholding = type_.GestioneRit;
        settings.flgImballi = type_.FlgImballi;
        engine_ = std::make_unique<EditorEngine>(settings);
        const QString shown = text(QStringLiteral("txt(5)"));
        if (shown != navigation_.seriesKey()) navigation_.load(ctx.connection, fiscalYear(), TipoDoc, shown);
    } catch (const std::exception& e) {
        MngError(e, InitTitle);
    }
    if (!engine_) engine_ = std::make_unique<EditorEngine>(EditorSettings{});
    rowInfo_->clear();
    if (mode == 0) number->setFocus(Qt::OtherFocusReason);
    ApplyRights();
    modified_ = false;
    suspended_ = false;
}

void frmDoc::NewDocNumbers() {
    const DocumentContext ctx = context();
    const QString numbering = type_.TipoDocNum.isEmpty() ? TipoDoc : type_.TipoDocNum;
    const ProposedNumbers n = PeekNewDocNumbers(ctx, fiscalYear(), numbering, text(QStringLiteral("txt(5)")));
    forms::SetControlText(control(QStringLiteral("txt(1)")), n.registration < 0 ? QString() : QString::number(n.registration));
    const QString today = Today().toString(QStringLiteral("dd/MM/yyyy"));
    forms::SetControlText(control(QStringLiteral("txt(2)")), today);
    forms::SetControlText(control(QStringLiteral("txt(3)")), today);
    forms::SetControlText(control(QStringLiteral("txt(4)")), n.document < 0 ? QString() : QString::number(n.document));
}

void frmDoc::ApplyRights() {
    DocButtons b{button(Conferma)->isEnabled(), button(Stampa)->isEnabled(), button(Elimina)->isEnabled()};
    b = ApplyRightsLevel(rightsLevel_, b);
    button(Conferma)->setEnabled(b.conferma);
    button(Stampa)->setEnabled(b.stampa);
    button(Elimina)->setEnabled(b.elimina);
}

void frmDoc::LockImporti(bool freeze) {
    for (const QString& key : FrozenAmountColumns()) {
        const int c = grid_->ColByName(key);
        if (c >= 0) grid_->setColLocked(c, freeze);
    }
    forms::SetLocked(control(QStringLiteral("txt(15)")), freeze);
    grid_->setAllowDelete(!freeze);
    amountsFrozen_ = freeze;
}

void frmDoc::setCaption(const QString& suffix) { setWindowTitle(type_.Descrizione + suffix); }

// --- loading a document ---

void frmDoc::ShowData() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (;;) {
        try {
            loadDocument();
            break;
        } catch (const std::exception& e) {
            fillMode_ = forms::FillEditing;
            suspended_ = false;
            QApplication::restoreOverrideCursor();
            const int answer = MngError(e, ShowTitle);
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
    suspended_ = false;
}

void frmDoc::loadDocument() {
    const KeepFocusOutOf keep(grid_);
    const DocumentContext ctx = context();
    const int esercizio = fiscalYear();
    const QString series = text(QStringLiteral("txt(5)"));
    const long long number = Value(text(QStringLiteral("txt(4)"))).toInt();
    db::Recordset header = ReadDocumentHeader(ctx.connection, TipoDoc, esercizio, series, number);
    suspended_ = true;
    if (header.isEmpty()) {
        Clear(2);
        newDocument_ = true;
        setCaption(QStringLiteral(" - Inserimento"));
        editable_ = true;
    } else {
        Clear(1);
        suspended_ = true;
        newDocument_ = false;
        Host().StatusText(QStringLiteral("Apertura documento in corso..."));
        const long long numero = header.integer(QStringLiteral("Numero"));
        const int state = int(header.integer(QStringLiteral("Stato")));
        forms::SetControlText(control(QStringLiteral("pnlID")), QString::number(header.integer(QStringLiteral("ID"))));
        editable_ = deletable_ = IsDocumentEditable(state);
        forms::SetControlText(control(QStringLiteral("txt(1)")), QString::number(numero));
        setCaption(editable_ ? QStringLiteral(" - Variazione")
                             : QStringLiteral(" - Visualizzazione (documento NON MODIFICABILE)"));
        forms::SetControlText(control(QStringLiteral("txt(6)")), header.text(QStringLiteral("Causale")));
        decode(QStringLiteral("txt(6)"));
        fillMode_ = forms::FillLoading;
        forms::SetControlText(control(QStringLiteral("pnl(6)")), header.text(QStringLiteral("TipoControparte")).toUpper());
        forms::ShowFormData(this, header, DocHeaderSource);
        partyLoaded_ = text(QStringLiteral("txt(8)"));
        forms::SetControlText(control(QStringLiteral("txt(16)")), header.text(QStringLiteral("CodBanca")));
        decode(QStringLiteral("txt(16)"));
        const QDateTime transport = header.dateTime(QStringLiteral("DataTrasporto"));
        if (transport.isValid()) {
            forms::SetControlText(control(QStringLiteral("txt(21)")), transport.date().toString(QStringLiteral("dd/MM/yyyy")));
            forms::SetControlText(control(QStringLiteral("txt(22)")), transport.time().toString(QStringLiteral("hh:mm")));
        }
        control(QStringLiteral("chkIVAInc"))->setEnabled(false);
        fillMode_ = forms::FillEditing;

        currency_ = GetCurrencyFormat(ctx, text(QStringLiteral("txt(10)")));
        engine_->settings().currency = text(QStringLiteral("txt(10)"));
        engine_->settings().decimals = currency_.decimals;
        fillRows(ReadDocumentRows(ctx.connection, columns_, esercizio, numero, currency_.format));
        grid_->MoveTo(1, grid_->ColByName(QStringLiteral("articolo")));
        rowInfo_->setText(QStringLiteral("Riga 1"));
        showTotals();
        QApplication::processEvents();

        Host().StatusText(QStringLiteral("Caricamento allegati in corso..."));
        attachments_->Clear();
        attachments_->setBuffer(ReadAttachments(ctx.connection, header.integer(QStringLiteral("ID"))));
        attachments_->setEnabledState(true);
        showXmlMark(esercizio, numero);

        button(Conferma)->setEnabled(editable_);
        button(Elimina)->setEnabled(deletable_);
        button(GeneraXml)->setEnabled(editable_ && forms::ControlTag(button(GeneraXml)) == QLatin1String("ENABLED"));
        if (shiftEnter_) {
            button(Elimina)->setEnabled(true);
            control(QStringLiteral("txt(4)"))->setEnabled(false);
            shiftEnter_ = false;
        }
        if (editable_ && type_.FlgScadenze && Host().VerificaScadenzeDoc(esercizio, numero) >= 1) {
            setCaption(QStringLiteral(" - Visualizzazione (IMPORTI NON MODIFICABILI - SCADENZE MODIFICATE)"));
            LockImporti(true);
        }
        forms::SetControlText(control(QStringLiteral("txtStato")),
                              QString::number(state) + QStringLiteral(": ") + DescrizioneStatoDocumento(state));
    }
    if (header.isEmpty())
        forms::SetControlText(control(QStringLiteral("txtStato")),
                              QStringLiteral("0: ") + DescrizioneStatoDocumento(DocStateNew));
    navigation_.position(Value(text(QStringLiteral("txt(4)"))).toInt());
    button(Stampa)->setEnabled(true);
    ApplyRights();
}

void frmDoc::fillRows(const std::vector<StoredRow>& rows) {
    grid_->setRedrawEnabled(false);
    bool unconditional = false;
    std::vector<EditorRow>& engineRows = engine_->rows();
    engineRows.clear();
    int r = 0;
    for (const StoredRow& row : rows) {
        ++r;
        while (r >= grid_->Rows()) grid_->setRows(grid_->Rows() + GridRowsStep);
        for (int c = 0; c < int(row.cells.size()); ++c)
            if (!row.cells[size_t(c)].isEmpty()) grid_->setTextMatrix(r, c, row.cells[size_t(c)]);
        if (row.unconditionalDiscount) unconditional = true;
        if (row.state == RowStateCancelled) {
            // The inner table has no heading row.
            QTableWidget* inner = grid_->innerGrid();
            const int innerRow = r - grid_->FixedRows();
            for (int c = 0; c < grid_->Cols(); ++c) {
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
        if (serviceLinks_.size() <= size_t(r)) serviceLinks_.resize(size_t(grid_->Rows()), 0);
        serviceLinks_[size_t(r)] = row.idServizio;
    }
    grid_->setRedrawEnabled(true);
    grid_->Refresh();
    if (unconditional)
        for (const char* key : {"scInc1", "scInc2"}) grid_->setColVisible(grid_->ColByName(QString::fromLatin1(key)), true);
}

void frmDoc::showTotals() {
    const DocumentTotals& t = engine_->Recalc();
    auto amount = [&](Money m) { return m.isZero() ? QString() : FormatAsText(Value(m), currency_.format); };
    totals_[1]->setText(amount(t.taxable));
    totals_[2]->setText(amount(t.tax));
    totals_[3]->setText(amount(t.total));
    totals_[4]->setText(amount(t.withholdingAmount));
}

void frmDoc::showXmlMark(int esercizio, long long numero) {
    if (forms::ControlTag(button(GeneraXml)) != QLatin1String("ENABLED")) return;
    const std::optional<XmlExportMark> mark = LatestXmlExport(context().connection, esercizio, numero);
    if (!mark) return;
    lblXml_->setText(XmlExportCaption(*mark));
    const bool folder = !Host().EinvoiceWorkFolder().isEmpty();
    QFont f = lblXml_->font();
    f.setUnderline(folder);
    lblXml_->setFont(f);
    lblXml_->setCursor(folder ? Qt::PointingHandCursor : Qt::ArrowCursor);
    picXml_->show();
}

// --- field rules ---

bool frmDoc::Validate(int mode, QWidget* ctl, int row, int col) {
    if (suspended_ || !ctl) return false;
    if (ctl == grid_) return true;
    const forms::FieldSpec* field = forms::FindField(DocFieldTable(), forms::ControlKey(ctl));
    if (!field) return true;
    int code = forms::FieldValid;
    if (field->check >= 0)
        forms::CheckField(ctl, field->check, field->maxLength, field->required, code, row, col);
    else if (field->required && forms::DisplayText(forms::ControlValue(ctl)).isEmpty())
        code = forms::FieldRequired;
    if (code == forms::FieldValid) Lookup(ctl, code, row, col);
    return forms::ShowFieldError(code, QString(), ctl, mode);
}

void frmDoc::Lookup(QWidget* ctl, int& errorCode, int row, int col) {
    if (!ctl) return;
    const QString key = forms::ControlKey(ctl);
    const forms::FieldSpec* field = forms::FindField(DocFieldTable(), key);
    if (!field) return;
    forms::LookUpFieldSpec(*field, fillMode_, ctl, errorCode, row, col);
    if (key == QLatin1String("pnl(6)")) {
        if (auto* lbl = qobject_cast<QLabel*>(control(QStringLiteral("pnl(4)"))))
            lbl->setText(partyCaption(text(QStringLiteral("pnl(6)"))));
    }
    if (key == QLatin1String("txt(8)") && errorCode == forms::FieldValid) {
        QString name;
        const QString code = text(QStringLiteral("txt(8)"));
        if (!code.isEmpty()) {
            db::Connection& c = context().connection;
            db::Recordset r = c.query(
                QStringLiteral("SELECT %1, Indirizzo, Cap, %2 FROM qry_Anagrafiche WHERE TipoControparte = ? "
                               "AND Codice = ? AND Dest = 0")
                    .arg(c.dialect().identifier(QStringLiteral("ragione sociale")),
                         c.dialect().identifier(QStringLiteral("località"))),
                {Value(text(QStringLiteral("pnl(6)"))), Value(code)});
            if (!r.isEmpty())
                name = r.text(QStringLiteral("ragione sociale")) + QStringLiteral(" - ") + r.text(QStringLiteral("Indirizzo")) +
                       QLatin1Char(' ') + r.text(QStringLiteral("Cap")) + QLatin1Char(' ') + r.text(QStringLiteral("località"));
        }
        forms::SetControlText(control(QStringLiteral("pnl(2)")), name);
    }
    if (errorCode == forms::FieldValid && fillMode_ == forms::FillEditing) Exec(key, Value(row), col);
}

void frmDoc::Exec(const QString& name, const Value&, int) {
    const QString key = name.toLower();
    try {
        if (key == QLatin1String("txtanno")) {
            annoDoc_ = int(Value(text(QStringLiteral("txtAnno"))).toInt());
            NewDocNumbers();
        } else if (key == QLatin1String("txt(4)")) {
            ShowData();
        } else if (key == QLatin1String("txt(6)")) {
            // The causal names the kind of counterpart of a new document.
            if (text(QStringLiteral("pnl(6)")).isEmpty()) {
                forms::SetControlText(control(QStringLiteral("pnl(6)")), text(QStringLiteral("pnlTipoAnag")).toUpper());
                decode(QStringLiteral("pnl(6)"));
            }
        } else if (key == QLatin1String("txt(10)")) {
            // The exchange rate of the currency; a currency without a rate gives 0, which the rate's check refuses.
            Decimal8 rate;
            QWidget* field = control(QStringLiteral("txt(28)"));
            forms::SetControlText(field, QString());
            if (GetCambio(context(), text(QStringLiteral("txt(10)")), rate) == 0)
                forms::SetControlText(field, FormatAsText(Value(rate), QStringLiteral("general number")));
        } else if (key == QLatin1String("txt(5)")) {
            if (control(QStringLiteral("txt(4)"))->isEnabled()) NewDocNumbers();
            const QString series = text(QStringLiteral("txt(5)"));
            if (series != navigation_.seriesKey())
                navigation_.load(context().connection, fiscalYear(), TipoDoc, series);
        }
    } catch (const std::exception& e) {
        MngError(e, ShowTitle);
    }
}

// --- lists ---

void frmDoc::Browse(QWidget* ctl, int row, int col) {
    if (!ctl) return;
    QString key = forms::ControlKey(ctl, ctl == grid_ ? col : -1);
    if (ctl == grid_) key = QStringLiteral("vfx:") + grid_->colname(col).toLower();
    forms::FieldList list;
    try {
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
        list = EditorPickList(context().connection, key, s);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Lista"));
        return;
    }
    if (!list.isSet()) return;
    if (ctl == grid_ && grid_->ColLocked(col)) return;
    if (ctl != grid_ && forms::IsLocked(ctl)) return;
    if (list.targets.isEmpty() && ctl == grid_) list.targets = grid_->colname(col);
    const bool chosen = forms::OpenFieldList(ctl, list, row, col);
    if (ctl->isEnabled()) ctl->setFocus(Qt::OtherFocusReason);
    if (!chosen) return;
    if (key == QLatin1String("txtdoccli")) {
        QWidget* number = control(QStringLiteral("txt(4)"));
        number->setFocus(Qt::OtherFocusReason);
        forms::SendKeyString(QStringLiteral("{TAB}"));
        return;
    }
    modified_ = true;
    if (ctl == grid_) grid_->MoveTo(row, col);
    else forms::SendKeyString(QStringLiteral("{TAB}"));
}

void frmDoc::BrowseCustom(QWidget* ctl, int row, int col) {
    if (ctl != grid_ || grid_->colname(col).compare(QLatin1String("articolo"), Qt::CaseInsensitive) != 0) return;
    if (grid_->inEditMode()) grid_->Update();
    QVariant reply;
    const int answer = Host().RaiseHook({QStringLiteral("BROWSE"), grid_->TextMatrix(row, col)}, &reply);
    grid_->setFocus(Qt::OtherFocusReason);
    if (answer != 0) return;
    const QVariantList values = reply.toList();
    grid_->setTextMatrix(row, col, values.isEmpty() ? reply.toString() : values.first().toString());
    grid_->MoveTo(row, col);
    modified_ = true;
}

void frmDoc::openPartyRegistry() {
    const QString code = text(QStringLiteral("txt(8)"));
    auto* label = qobject_cast<QLabel*>(control(QStringLiteral("pnl(4)")));
    if (code.isEmpty() || !label || label->text().isEmpty()) return;
    // There is no supplier registry: a supplier's label opens nothing.
    const QString type = text(QStringLiteral("pnl(6)")).toUpper();
    QString key;
    if (type == QLatin1String("C")) key = QStringLiteral("archivi\\clienti\\");
    else if (type == QLatin1String("X")) key = QStringLiteral("archivi\\anag_x\\");
    else return;
    control(QStringLiteral("txt(8)"))->setFocus(Qt::OtherFocusReason);
    Host().RunCommand(key + code);
}

// --- navigation ---

void frmDoc::MoveDocument(int direction) {
    const long long number = navigation_.move(direction);
    if (number < 0) return;
    QWidget* field = control(QStringLiteral("txt(4)"));
    forms::SetControlText(field, QString::number(number));
    Validate(forms::ValidateField, field);
}

void frmDoc::SetDataOraTrasporto() {
    const QDateTime now = Now();
    forms::SetControlText(control(QStringLiteral("txt(21)")), now.date().toString(QStringLiteral("dd/MM/yyyy")));
    forms::SetControlText(control(QStringLiteral("txt(22)")), now.time().toString(QStringLiteral("hh:mm")));
    modified_ = true;
}

// --- tabs and notes ---

void frmDoc::selectTab(int index) {
    if (index < 0 || index >= tabs_->count()) return;
    if (chkExpand_->isChecked()) chkExpand_->setChecked(false);
    tabs_->setCurrentIndex(index);
    SwitchPageByKey(TabKey(*tabs_, index), currentPage_, pages_);
}

void frmDoc::expandNotes(bool on) {
    auto* notes = qobject_cast<QPlainTextEdit*>(control(QStringLiteral("txt(11)")));
    grid_->setVisible(!on);
    QFont f = notes->font();
    f.setPointSize(on ? 9 : 8);
    notes->setFont(f);
    notes->setMinimumHeight(on ? 0 : px(1395));
    pages_[3]->setMaximumHeight(on ? QWIDGETSIZE_MAX : pages_[3]->minimumHeight());
    if (on) pages_[3]->parentWidget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout()->invalidate();
}

// --- grid layout ---

void frmDoc::restoreGridLayout() {
    try {
        UserSettingsStore settings(context().connection, Host().Session().UserName);
        SaveRestoreGridLayout(settings, QStringLiteral("Documenti\\") + TipoDoc, grid_, 1);
    } catch (const std::exception& e) {
        MngError(e, InitTitle);
    }
}

void frmDoc::saveGridLayout() {
    try {
        UserSettingsStore settings(context().connection, Host().Session().UserName);
        settings.save(QStringLiteral("Documenti\\") + TipoDoc + QStringLiteral("\\GridLayout"),
                      QStringLiteral("RowsHeight"), QString::number(grid_->RowsHeight()));
        SaveRestoreGridLayout(settings, QStringLiteral("Documenti\\") + TipoDoc, grid_, 0);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Chiusura documento"));
    }
}

// --- keys, focus and closing ---

bool frmDoc::handleKey(int keyValue, QWidget* focus) {
    switch (keyValue) {
    case 117:  // F6
        NextTab(*tabs_);
        selectTab(tabs_->currentIndex());
        return true;
    case 118:  // F7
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
        if (grid_->RowsHeight() >= 50) grid_->setRowsHeight(grid_->RowsHeight() - 50);
        return true;
    default:
        return false;
    }
}

bool frmDoc::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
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
        if (inGrid || qobject_cast<QPushButton*>(field)) return false;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        if (guardingFocus_ || !IsLoaded || suspended_) return false;
        QWidget* next = QApplication::focusWidget();
        if (next && next->property(CausesValidation).isValid() && !next->property(CausesValidation).toBool())
            return false;
        guardingFocus_ = true;
        const bool valid = Validate(forms::ValidateField, field);
        if (!valid) field->setFocus(Qt::OtherFocusReason);
        guardingFocus_ = false;
        return !valid && field->hasFocus();
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        int value = forms::KeyDownValue(key);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && value == 1013) {
            shiftEnter_ = true;
            value = forms::KeyEnter;
        } else if (!translatingEnter_) {
            shiftEnter_ = false;
        }
        if (handleKey(value, inGrid ? grid_->editor() : field)) return true;
        if (inGrid || qobject_cast<QPushButton*>(field)) return false;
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
        if (enter) {
            modified_ = true;
            int character = forms::KeyEnter;
            translatingEnter_ = true;
            forms::KeyPressAsTab(character, lastKey_);
            translatingEnter_ = false;
            return true;
        }
        if (!key->text().isEmpty()) modified_ = true;
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (field == control(QStringLiteral("pnl(4)"))) openPartyRegistry();
        return false;
    case QEvent::MouseButtonDblClick:
        if (!inGrid && isTextBox(field)) Browse(field);
        return false;
    default:
        return false;
    }
}

void frmDoc::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(forms::KeyDownValue(event), QApplication::focusWidget())) QWidget::keyPressEvent(event);
}

void frmDoc::closeEvent(QCloseEvent* event) {
    if (modified_ && button(Conferma)->isEnabled() &&
        ShowMessage(QStringLiteral("Il documento risulta modificato. Uscire senza salvare le modifiche?"),
                    QStringLiteral("Chiusura documento"), PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes) {
        event->ignore();
        return;
    }
    suspended_ = true;
    if (IsLoaded) saveGridLayout();
    Host().Hint(QString());
    IsLoaded = false;
    event->accept();
}

}  // namespace velmarp::documents
