/*
 * Shows the open document rows of a run in an editable grid, so that quantities, prices, discounts
 * and the final, partial or cancelled state can be checked before processing. The caller sets the
 * buffer and the NonConformita flag, then calls InitRowsForm, which builds the grids and fills
 * them. Grid row r stands for buffer_[r - 1], since row 0 is the heading, and rows must keep that
 * order for the whole dialog. Edits of quantities, prices and states live as cell text until
 * confirm reads them back into the buffer and lists the price changes, cancellations and
 * non-conformities. The side panel works on one row at a time, held in panelRow_, and keeps its
 * entries by grid row in entered_.
 */
#include "docrun/frmDocmngRow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "calc/AmountMath.h"
#include "calc/Currencies.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "dialogs/ModalRunner.h"
#include "forms/FieldListOpener.h"
#include "forms/FormKeys.h"
#include "text/TypedEntry.h"
#include "text/ValueFormat.h"

namespace velmarp::services {

namespace {

// The three state captions are at once the drop-down entries, the cell contents and what stateOf,
// DataOK and validateMain compare with, so a changed wording must be changed here and nowhere
// else.
const QString kValidation = QStringLiteral("Validazione dati");
const QString kAcconto = QStringLiteral("Acconto");
const QString kSaldo = QStringLiteral("Saldo");
const QString kAnnulla = QStringLiteral("Annulla");
// Cell text of a check box column; confirm and DataOK count a row as ticked on an exact match with
// "1".
const QString kTicked = QStringLiteral("1");
const QString kUnticked = QStringLiteral("0");

struct ColumnSpec {
    const char* key;
    const char* caption;
    int width;
    int alignment;  // 0 left, 4 centre, 7 right
    bool editable;
    bool visible;
};

// The position in this table is the column index in the grid, while the code finds columns by key,
// so entries can be moved but a key cannot be renamed alone. Hidden columns still carry data: sc3,
// scextra and scval enter the net price, ordinato and consegnato decide between Saldo and Acconto,
// and tipo tells headers from detail rows.
constexpr ColumnSpec kColumns[] = {
    {"selected", "", 450, 4, true, true},
    {"docriga", "DOCUMENTO\nRiga", 1500, 0, false, true},
    {"articolo", "CLI/FOR\nServizio", 2000, 0, false, true},
    {"descrizione", "RAGIONE SOCIALE\nDescrizione", 3000, 0, false, true},
    {"um", "UM", 300, 0, false, true},
    {"qta", "Da evadere", 800, 7, true, true},
    {"accontosaldo", "Acconto - Saldo - Annulla", 1150, 0, true, true},
    {"prezzo", "Prezzo", 800, 7, true, true},
    {"sc1", "sc1 %", 480, 7, true, true},
    {"sc2", "sc2 %", 480, 7, true, true},
    {"sc3", "sc3 %", 480, 7, true, false},
    {"scextra", "sc ex%", 480, 7, true, false},
    {"scval", "sc val", 800, 7, true, false},
    {"prznetto", "Prz netto", 800, 7, false, false},
    {"scinc1", "sc.inc1", 580, 7, false, true},
    {"scinc2", "sc.inc2", 580, 7, false, true},
    {"imponibile", "Imponibile", 1000, 7, false, true},
    {"ordinato", "Q.tà richiesta", 800, 7, false, false},
    {"consegnato", "Q.ta Evasa", 800, 7, false, false},
    {"consegna", "Consegna richiesta", 1000, 0, false, false},
    {"tipo", "Tipo", 500, 0, false, false},
    {"um2", "UM2", 300, 0, false, false},
    {"qta2", "Qta2", 800, 7, true, false},
    {"nonconf", "NonConf", 800, 0, false, false},
};

QString number(Decimal8 v, const char* format) { return FormatAsText(Value(v), QString::fromLatin1(format)); }

// A blank cell counts as zero, while text that ReadNumberEntry cannot read gives no value, which
// lets the validators tell an emptied cell from a wrong one.
std::optional<Decimal8> parsed(const QString& text) {
    if (text.trimmed().isEmpty()) return Decimal8();
    return ReadNumberEntry(text);
}

// Turns unreadable text into zero without a message, so entries that need refusing must go through
// parsed first.
Decimal8 read(const QString& text) { return parsed(text).value_or(Decimal8()); }

// Any state other than final or none shows as Acconto; stateOf mirrors this by reading any unknown
// caption as partial.
QString stateText(int state) { return state == TakeFinal ? kSaldo : state == TakeNone ? kAnnulla : kAcconto; }

int stateOf(const QString& text) {
    if (text == kSaldo) return TakeFinal;
    if (text == kAnnulla) return TakeNone;
    return TakePartial;
}

}  // namespace

frmDocmngRow::frmDocmngRow(const ServicesContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    setWindowTitle(QStringLiteral("Evasione manuale righe documento"));
    // Sizes are written in twips at 15 to the pixel, with integer division: 15280 / 15 gives 1018
    // and 6000 / 15 gives 400.
    resize(15280 / 15, 6000 / 15);
    // The title across the top, the grid filling the rest down to the buttons,
    // which keep to the bottom edge ("&Esci" to the right).
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    title_ = new QLabel(QStringLiteral("Verificare le effettive quantità di evasione per i documenti selezionati (è "
                                       "possibile modificare i valori direttamente sulle righe dei documenti):"),
                        this);
    title_->setWordWrap(true);
    title_->setFixedHeight(510 / 15);
    title_->setAutoFillBackground(true);
    title_->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(114,140,165), "
                                         "stop:1 rgb(192,192,192)); padding: 4px;"));
    layout->addWidget(title_);
    grd_ = new FlexGrid(this);
    layout->addWidget(grd_, 1);

    picNC_ = new QFrame(this);
    auto* nc = new QVBoxLayout(picNC_);
    auto* ncHead = new QHBoxLayout;
    ncTitle_ = new QLabel(QStringLiteral("Registrazione non conformità per la riga "), picNC_);
    auto* close = new QPushButton(QStringLiteral("X"), picNC_);
    close->setFixedWidth(30);
    ncHead->addWidget(ncTitle_, 1);
    ncHead->addWidget(close);
    nc->addLayout(ncHead);
    grdNC_ = new FlexGrid(picNC_);
    grdNC_->setMinimumHeight(110);
    nc->addWidget(grdNC_);
    picNC_->setStyleSheet(QStringLiteral("QFrame { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                         "stop:0 rgb(114,140,165), stop:1 rgb(147,173,188)); border: 1px solid gray; }"));
    picNC_->hide();
    layout->addWidget(picNC_);
    layout->addSpacing(120 / 15);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    cmdConferma_ = new QPushButton(QStringLiteral("&Conferma"), this);
    cmdSelect_ = new QPushButton(QStringLiteral("&Deseleziona tutti"), this);
    cmdNonConf_ = new QPushButton(QStringLiteral("&Non conformità (F11)"), this);
    cmdEsci_ = new QPushButton(QStringLiteral("&Esci"), this);
    // Hidden and disabled until InitRowsForm finds NonConformita set. The enabled state is also
    // what keyPressEvent and ToggleNonConformityPanel test, so F11 does nothing while the button
    // is off.
    cmdNonConf_->hide();
    cmdNonConf_->setEnabled(false);
    for (QPushButton* b : {cmdConferma_, cmdSelect_, cmdNonConf_}) {
        // In a QDialog an auto-default button is pressed by Enter; switching this off leaves Enter
        // free to move the focus in keyPressEvent.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    cmdEsci_->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(cmdEsci_);
    layout->addLayout(buttons);
    keepMinimumSize();

    // The keypad's decimal key types a comma in the cells.
    grd_->editor()->installEventFilter(this);
    grdNC_->editor()->installEventFilter(this);

    connect(cmdConferma_, &QPushButton::clicked, this, &frmDocmngRow::confirm);
    connect(cmdEsci_, &QPushButton::clicked, this, &frmDocmngRow::leave);
    connect(cmdSelect_, &QPushButton::clicked, this, &frmDocmngRow::SelectAllRows);
    connect(cmdNonConf_, &QPushButton::clicked, this, [this] { ToggleNonConformityPanel(true); });
    connect(close, &QPushButton::clicked, this, [this] { ToggleNonConformityPanel(false); });
    connect(grd_, qOverload<int, int, bool&>(&FlexGrid::ValidateCell), this, &frmDocmngRow::validateMain);
    connect(grdNC_, qOverload<int, int, bool&>(&FlexGrid::ValidateCell), this, &frmDocmngRow::validateNonConformity);
    // The panel belongs to the row it was opened on, so moving in the main grid closes it. The
    // check uses panelRow_, not the grid's current row, which may already be another one.
    connect(grd_, &FlexGrid::RowColChange, this, [this](int, int, int, int, bool&) {
        if (panelRow_ > 0) ToggleNonConformityPanel(false);
    });
    connect(grdNC_, &FlexGrid::KeyDown, this, [this](int& code, int shift) {
        // Key and modifiers are packed into one number, shift * 1000 + code, to compare with the
        // configured list key; the list opens only from the code column.
        if (shift * 1000 + code != forms::ListKey() || grdNC_->colname(grdNC_->Col()) != QLatin1String("codnc")) return;
        // Desc is a reserved word in SQL, so the dialect has to quote the column name for the
        // connected database.
        forms::FieldList list{QStringLiteral("SELECT Cod AS Codice, %1 AS Descrizione FROM Tabelle WHERE Cat = 'NC' "
                                             "ORDER BY Cod")
                                  .arg(context_.connection().dialect().identifier(QStringLiteral("Desc"))),
                              QStringLiteral("Codice"), QStringLiteral("codnc"),
                              QStringLiteral("Codici Non conformità"), QStringLiteral("Codice")};
        forms::OpenFieldList(grdNC_, list, grdNC_->Row(), grdNC_->Col());
        code = 0;
    });
}

// The indexes are not contiguous: 99 is the exit button, and an unknown index gives a null pointer
// that the caller must expect.
QPushButton* frmDocmngRow::button(int index) const {
    switch (index) {
    case 0: return cmdConferma_;
    case 1: return cmdSelect_;
    case 2: return cmdNonConf_;
    case 99: return cmdEsci_;
    default: return nullptr;
    }
}

// Never smaller than 5000 x 3000 twips, nor than the buttons need.
void frmDocmngRow::keepMinimumSize() {
    setMinimumSize(layout()->minimumSize().expandedTo(QSize(5000 / 15, 3000 / 15)));
}

int frmDocmngRow::col(const char* key) const { return grd_->ColByName(QString::fromLatin1(key)); }
QString frmDocmngRow::cell(int row, const char* key) const { return grd_->TextMatrix(row, col(key)); }
void frmDocmngRow::setCell(int row, const char* key, const QString& text) { grd_->setTextMatrix(row, col(key), text); }

// Call it after the buffer and NonConformita have been set and before the dialog is run. The grids
// are built before the data is shown because setCell finds its column by a name that buildGrids
// assigns.
void frmDocmngRow::InitRowsForm() {
    if (NonConformita) {
        cmdNonConf_->show();
        cmdNonConf_->setEnabled(true);
        // A Qt layout leaves hidden widgets out of its minimum size, so the minimum has to be
        // worked out again once this button is visible.
        keepMinimumSize();
    }
    currencyDecimals_ = documents::GetCurrencyFormat(context_.documents, context_.documents.defaultCurrency).decimals;
    buildGrids();
    ShowData();
}

// Switches redrawing off for both grids and leaves it off; ShowData switches it on again after
// filling, so the two must run as a pair.
void frmDocmngRow::buildGrids() {
    grd_->setRedrawEnabled(false);
    grd_->setCols(int(std::size(kColumns)));
    grd_->setHeadingRowHeight(500);
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
        const ColumnSpec& k = kColumns[c];
        grd_->setColname(c, QString::fromLatin1(k.key));
        grd_->setColCaption(c, QString::fromUtf8(k.caption));
        grd_->setColWidth(c, k.width);
        grd_->setColAlignment(c, k.alignment);
        grd_->setColVisible(c, k.visible);
        // The table says which columns can be edited, the grid wants to know which are locked,
        // hence the negation.
        grd_->setColLocked(c, !k.editable);
    }
    grd_->setColStyle(col("selected"), FlexGrid::CheckBox);
    grd_->setColStyle(col("accontosaldo"), FlexGrid::DropDownList);
    grd_->setColListItem(col("accontosaldo"), {kSaldo, kAcconto, kAnnulla});
    grd_->setAllowAddNew(false);
    grd_->setAllowDelete(false);

    grdNC_->setRedrawEnabled(false);
    grdNC_->setCols(2);
    grdNC_->setColname(0, QStringLiteral("codnc"));
    grdNC_->setColCaption(0, QStringLiteral("Codice NC (F8)"));
    grdNC_->setColWidth(0, 1500);
    grdNC_->setColname(1, QStringLiteral("qta"));
    grdNC_->setColCaption(1, QStringLiteral("Q.tà"));
    grdNC_->setColWidth(1, 1200);
    grdNC_->setColAlignment(1, 7);
    // Row 0 is the heading, which leaves five lines for entries; showNonConformities adds more
    // when a row has many.
    grdNC_->setRows(6);
    grdNC_->setAllowDelete(false);
}

// Writes the whole buffer into the grid, one row further down because of the heading. It
// overwrites cell text, so calling it again discards edits not yet taken over by confirm.
void frmDocmngRow::ShowData() {
    grd_->setRedrawEnabled(false);
    grd_->setRows(int(buffer_.size()) + 1);
    const QColor heading(147, 173, 188);
    for (size_t i = 0; i < buffer_.size(); ++i) {
        const ProcessingRow& b = buffer_[i];
        const int r = int(i) + 1;
        setCell(r, "selected", b.tick ? kTicked : kUnticked);
        setCell(r, "docriga", b.document);
        setCell(r, "articolo", b.code);
        setCell(r, "descrizione", b.name);
        // RecalcRow and DataOK recognise detail and header rows by this hidden letter, whereas the
        // validators look at the buffer.
        setCell(r, "tipo", b.header ? QStringLiteral("H") : QStringLiteral("D"));
        if (b.header) {
            for (int c = 0; c < grd_->Cols(); ++c) {
                // Empty heading cells receive a space before the styling. The item is still tested
                // for null, because a Qt table returns none for a cell that was never given one.
                if (grd_->TextMatrix(r, c).isEmpty()) grd_->setTextMatrix(r, c, QStringLiteral(" "));
                if (QTableWidgetItem* item = grd_->innerGrid()->item(r, c)) {
                    item->setBackground(heading);
                    QFont bold = item->font();
                    bold.setBold(true);
                    item->setFont(bold);
                }
            }
            continue;
        }
        setCell(r, "um", b.um);
        setCell(r, "accontosaldo", stateText(b.state));
        // A descriptive row has no amounts: its quantities show as 0 and its prices stay blank,
        // which read later takes as zero.
        if (b.descriptive) {
            for (const char* zero : {"qta", "ordinato", "consegnato"}) setCell(r, zero, QStringLiteral("0"));
            continue;
        }
        setCell(r, "qta", number(b.toTake, "0.0##"));
        setCell(r, "prezzo", number(b.prezzo, "#,0.00####"));
        // The three parts of the format serve positive, negative and zero values, so a missing
        // discount shows as a plain 0.
        setCell(r, "sc1", number(b.sc1, "0.00;-0.00;0"));
        setCell(r, "sc2", number(b.sc2, "0.00;-0.00;0"));
        setCell(r, "sc3", number(b.sc3, "0.00;-0.00;0"));
        setCell(r, "scextra", number(b.scExtra, "0.00;-0.00;0"));
        setCell(r, "scval", number(b.scVal, "#,0.000###"));
        setCell(r, "prznetto", number(b.przNetto, "#,0.00###"));
        setCell(r, "scinc1", number(b.scInc1, "0.00;-0.00;0"));
        setCell(r, "scinc2", number(b.scInc2, "0.00;-0.00;0"));
        setCell(r, "imponibile", FormatAsText(Value(b.totImp), b.amountFormat));
        setCell(r, "ordinato", number(b.quantita, "0.0##"));
        setCell(r, "consegnato", number(b.qte, "0.0##"));
        setCell(r, "consegna", b.dataCons.isValid() ? b.dataCons.date().toString(QStringLiteral("dd/MM/yyyy")) : QString());
        setCell(r, "um2", b.um2);
        setCell(r, "qta2", number(b.qta2, "0.0##"));
    }
    grd_->setRedrawEnabled(true);
    grdNC_->setRedrawEnabled(true);
    grd_->Refresh();
    // Row 1 normally holds the first document's header, so the cursor starts one row below it, on
    // the quantity; with fewer than two rows there is nowhere to go.
    if (buffer_.size() >= 2) grd_->MoveTo(2, col("qta"));
}

// Works from the cell texts, not the buffer, so that edits not yet confirmed count. The price and
// the four discounts plus scval give the net price first; the quantity, that net price and the two
// scinc percentages then give the taxable amount. Only the two result cells change, and header
// rows are skipped.
void frmDocmngRow::RecalcRow(int row) {
    if (row < 1 || cell(row, "tipo") != QLatin1String("D")) return;
    const Decimal8 net = documents::NetPrice(read(cell(row, "prezzo")),
                                             {read(cell(row, "sc1")), read(cell(row, "sc2")), read(cell(row, "sc3")),
                                              read(cell(row, "scextra"))},
                                             read(cell(row, "scval")));
    setCell(row, "prznetto", number(net, "#,0.00###"));
    const Money taxable = documents::RowAmount(read(cell(row, "qta")), net, {}, Decimal8(),
                                               {read(cell(row, "scinc1")), read(cell(row, "scinc2"))}, currencyDecimals_);
    // The buffer is needed here only for the row's own amount format.
    const ProcessingRow& b = buffer_[size_t(row - 1)];
    setCell(row, "imponibile", FormatAsText(Value(taxable), b.amountFormat));
}

// Checks numeric cells when they are left; header rows and other columns pass untouched. A blank
// becomes zero, and a negative value is refused for qta alone, so prices, discounts and qta2 may
// be below zero.
void frmDocmngRow::validateMain(int row, int c, bool& cancel) {
    if (row < 1 || row > int(buffer_.size()) || buffer_[size_t(row - 1)].header) return;
    const QString key = grd_->colname(c);
    const QString text = grd_->TextMatrix(row, c);
    const bool quantity = key == QLatin1String("qta") || key == QLatin1String("qta2");
    const bool percent = key == QLatin1String("sc1") || key == QLatin1String("sc2") || key == QLatin1String("sc3") ||
                         key == QLatin1String("scextra");
    const bool amount = key == QLatin1String("prezzo") || key == QLatin1String("scval");
    if (!quantity && !percent && !amount) return;
    const std::optional<Decimal8> v = parsed(text);
    if (!v || (key == QLatin1String("qta") && v->isNegative())) {
        ShowMessage(key == QLatin1String("qta") ? QStringLiteral("E' richiesta una quantità valida!")
                                                : QStringLiteral("E' richiesto un valore numerico!"),
                    kValidation, PromptIcon::Warning);
        cancel = true;
        return;
    }
    // The normalised text goes into the cell before RecalcRow, which reads its figures from there.
    grd_->setTextMatrix(row, c, number(*v, quantity ? "0.0##" : percent ? "0.00;-0.00;0" : "#,0.000###"));
    RecalcRow(row);
    // Compares what is still open with the quantity typed. With 10 ordered and 4 delivered, 6
    // remain: typing 5 gives Acconto because 6 > 5, while 6 or more gives Saldo. A row set to
    // Annulla keeps that state whatever quantity is typed.
    if (key == QLatin1String("qta") && cell(row, "accontosaldo") != kAnnulla)
        setCell(row, "accontosaldo", read(cell(row, "ordinato")) - read(cell(row, "consegnato")) > *v ? kAcconto : kSaldo);
}

// Checks form only: the code is trimmed, put in upper case and limited to ten characters. Whether
// it exists in the table is asked when the panel closes.
void frmDocmngRow::validateNonConformity(int row, int c, bool& cancel) {
    if (grdNC_->colname(c) == QLatin1String("codnc")) {
        const QString code = grdNC_->TextMatrix(row, c).trimmed().toUpper();
        if (code.size() > 10) {
            ShowMessage(QStringLiteral("Il codice non può superare 10 caratteri!"), kValidation, PromptIcon::Warning);
            cancel = true;
            return;
        }
        grdNC_->setTextMatrix(row, c, code);
        // A new code with no quantity proposes the row's whole quantity. On a row of 8, a second
        // code would also get 8, and the total of 16 is refused on closing until the figures are
        // split.
        if (!code.isEmpty() && read(grdNC_->TextMatrix(row, 1)).isZero() && panelRow_ > 0)
            grdNC_->setTextMatrix(row, 1, cell(panelRow_, "qta"));
    } else {
        const std::optional<Decimal8> v = parsed(grdNC_->TextMatrix(row, c));
        if (!v || v->isNegative()) {
            ShowMessage(QStringLiteral("E' richiesta una quantità valida!"), kValidation, PromptIcon::Warning);
            cancel = true;
            return;
        }
        grdNC_->setTextMatrix(row, c, number(*v, "0.0##"));
    }
}

// Closing can fail: if closeNonConformityPanel refuses the entries, the panel stays open for
// correction. Opening is silently ignored when the feature is off or the current row is outside
// the buffer, a header or descriptive.
void frmDocmngRow::ToggleNonConformityPanel(bool show) {
    if (!show) {
        if (closeNonConformityPanel()) {
            picNC_->hide();
            grd_->setFocus();
        }
        return;
    }
    const int row = grd_->Row();
    if (!cmdNonConf_->isEnabled() || row < 1 || row > int(buffer_.size()) || buffer_[size_t(row - 1)].header ||
        buffer_[size_t(row - 1)].descriptive)
        return;
    showNonConformities(row);
}

void frmDocmngRow::showNonConformities(int row) {
    panelRow_ = row;
    ncTitle_->setText(QStringLiteral("Registrazione non conformità per la riga ") + cell(row, "docriga") +
                      QStringLiteral(" - ") + buffer_[size_t(row - 1)].documentText);
    const auto& entries = entered_[row];
    grdNC_->setRedrawEnabled(false);
    // Leaves room for the heading, the stored entries and one blank line, with six rows at least:
    // 3 entries give 6 rows, 7 entries give 9.
    grdNC_->setRows(std::max<int>(6, int(entries.size()) + 2));
    // Every line is written, blank ones included, otherwise codes from the row shown before would
    // remain in the panel.
    for (int r = 1; r < grdNC_->Rows(); ++r) {
        const bool filled = size_t(r - 1) < entries.size();
        grdNC_->setTextMatrix(r, 0, filled ? entries[size_t(r - 1)].first : QString());
        grdNC_->setTextMatrix(r, 1, filled ? number(entries[size_t(r - 1)].second, "0.0##") : QString());
    }
    grdNC_->setRedrawEnabled(true);
    picNC_->show();
    grdNC_->MoveTo(1, 0);
    grdNC_->setFocus();
}

// Checks and keeps the panel's rows; false (with the message) when they cannot be kept.
bool frmDocmngRow::closeNonConformityPanel() {
    // With no panel open there is nothing to check, which lets confirm call this unconditionally.
    if (panelRow_ < 1) return true;
    // Brings text still in the cell editor into the grid, or the last entry typed would be missed
    // by the loop below.
    grdNC_->commitEditor();
    std::vector<std::pair<QString, Decimal8>> entries;
    Decimal8 sum;
    for (int r = 1; r < grdNC_->Rows(); ++r) {
        const QString code = grdNC_->TextMatrix(r, 0).trimmed().toUpper();
        // A line without a code is dropped, even if it has a quantity.
        if (code.isEmpty()) continue;
        const bool known = !context_.connection()
                                .query(QStringLiteral("SELECT Cod FROM Tabelle WHERE Cat = 'NC' AND Cod = ?"), {Value(code)})
                                .isEmpty();
        if (!known) {
            ShowMessage(QStringLiteral("Codice non conformità inesistente: %1").arg(code), kValidation,
                        PromptIcon::Warning);
            return false;
        }
        const Decimal8 qta = read(grdNC_->TextMatrix(r, 1));
        sum += qta;
        entries.emplace_back(code, qta);
    }
    // The total may equal the row's quantity but not exceed it: for 5 to take, 3 + 2 is accepted
    // and 3 + 3 is refused.
    if (sum > read(cell(panelRow_, "qta"))) {
        ShowMessage(QStringLiteral("La quantità non conforme supera la quantità da evadere!"), kValidation,
                    PromptIcon::Warning);
        return false;
    }
    const QColor red(255, 0, 0);
    setCell(panelRow_, "nonconf", entries.empty() ? QString() : QStringLiteral("1"));
    // Red text marks a row with non-conformities; once its entries are all removed the normal text
    // colour comes back.
    for (int c = 0; c < grd_->Cols(); ++c)
        if (QTableWidgetItem* item = grd_->innerGrid()->item(panelRow_, c))
            item->setForeground(entries.empty() ? palette().color(QPalette::Text) : red);
    // Stored only after every check has passed, so a refusal leaves the earlier entries and
    // panelRow_ as they were. The move must come after the lines above, which still test whether
    // entries is empty.
    entered_[panelRow_] = std::move(entries);
    panelRow_ = -1;
    return true;
}

// The button's caption is the only record of what the next press does, so the texts compared and
// set here must match exactly. The constructor starts with "&Deseleziona tutti", hence the first
// press unticks. Headers are left alone because DataOK insists that they stay ticked.
void frmDocmngRow::SelectAllRows() {
    const bool tick = cmdSelect_->text() == QLatin1String("&Seleziona tutti");
    for (size_t i = 0; i < buffer_.size(); ++i) {
        if (buffer_[i].header) continue;
        buffer_[i].tick = tick;
        setCell(int(i) + 1, "selected", tick ? kTicked : kUnticked);
    }
    cmdSelect_->setText(tick ? QStringLiteral("&Deseleziona tutti") : QStringLiteral("&Seleziona tutti"));
}

// Requires each document header to be ticked and followed by at least one ticked row that is not
// Annulla. The flag starts as true, so an empty buffer passes.
bool frmDocmngRow::DataOK() {
    bool documentOpen = false, documentHasRow = true;
    for (int r = 1; r <= int(buffer_.size()); ++r) {
        const bool ticked = cell(r, "selected") == kTicked;
        if (cell(r, "tipo") == QLatin1String("H")) {
            // Reaching a header closes the document before it, which is judged here; the last
            // document has no header after it and is judged after the loop. With two ticked
            // headers where only the first has a ticked row, the loop runs to its end and the flag
            // is left false by the second.
            if (!ticked || (documentOpen && !documentHasRow)) {
                documentHasRow = false;
                break;
            }
            documentOpen = true;
            documentHasRow = false;
        } else if (ticked && cell(r, "accontosaldo") != kAnnulla) {
            documentHasRow = true;
        }
    }
    if (documentHasRow) return true;
    ShowMessage(QStringLiteral("Per escludere un documento dall'elaborazione modificare i parametri di selezione "
                               "oppure procedere con una selezione manuale dei documenti."),
                windowTitle(), PromptIcon::Warning);
    return false;
}

// Everything that can refuse comes first: the open cell, the panel's entries, then the check per
// document. Only after that are the buffer and the result lists changed, so a refusal leaves them
// as they were and the operator can go on editing.
void frmDocmngRow::confirm() {
    grd_->commitEditor();
    if (grd_->ValidateCell()) return;
    if (!closeNonConformityPanel()) return;
    picNC_->hide();
    if (!DataOK()) return;
    // The lists are rebuilt from scratch on each confirmation, so nothing is entered twice.
    corrections_.clear();
    nonConformities_.clear();
    for (int r = 1; r <= int(buffer_.size()); ++r) {
        ProcessingRow& b = buffer_[size_t(r - 1)];
        b.tick = cell(r, "selected") == kTicked;
        if (b.header) continue;
        b.state = stateOf(cell(r, "accontosaldo"));
        if (b.descriptive) {
            // A descriptive row has no price to correct, so it yields a correction only when
            // cancelled, and is then unticked to keep it out of the run.
            if (b.state == TakeNone) corrections_.push_back({b.esercizio, b.numero, b.numRiga, std::nullopt, true});
            if (b.state == TakeNone) b.tick = false;
            continue;
        }
        b.toTake = read(cell(r, "qta"));
        b.qta2 = read(cell(r, "qta2"));
        SourceRowCorrection k{b.esercizio, b.numero, b.numRiga, std::nullopt, b.state == TakeNone};
        const SourceRowCorrection::Price price{read(cell(r, "prezzo")), read(cell(r, "sc1")),    read(cell(r, "sc2")),
                                               read(cell(r, "sc3")),    read(cell(r, "scextra")), read(cell(r, "scval")),
                                               read(cell(r, "prznetto"))};
        // Compared with the buffer's values, which are still those the dialog was given. The net
        // price is not compared since it follows from the others, but it is passed along with
        // them.
        if (price.costounitario != b.prezzo || price.sc1 != b.sc1 || price.sc2 != b.sc2 || price.sc3 != b.sc3 ||
            price.scExtra != b.scExtra || price.scVal != b.scVal)
            k.price = price;
        // One correction can carry both a new price and a cancellation. It is recorded before the
        // tick is looked at, so a changed price on an unticked row is still reported.
        if (k.price || k.cancel) corrections_.push_back(k);
        if (k.cancel) b.tick = false;
        // Non-conformities count only for rows still ticked, so those entered on a row later
        // cancelled or unticked are left out.
        if (b.tick)
            for (const auto& [code, qta] : entered_[r])
                nonConformities_.push_back({b.esercizio, b.numero, b.numRiga, code, qta});
    }
    // Must be set before the dialog closes, since the caller decides by this flag and not by the
    // dialog's result code.
    OKSelected = true;
    accept();
}

void frmDocmngRow::leave() {
    OKSelected = false;
    reject();
}

void frmDocmngRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F11 && cmdNonConf_->isEnabled()) {
        ToggleNonConformityPanel(true);
        return;
    }
    // The first Escape closes the panel, or tries to, and only one pressed with no panel open
    // leaves the dialog. The order of these two tests matters.
    if (event->key() == Qt::Key_Escape && panelRow_ > 0) {
        ToggleNonConformityPanel(false);
        return;
    }
    // Handled here because QDialog's own Escape calls reject directly and would bypass leave,
    // which resets OKSelected.
    if (event->key() == Qt::Key_Escape) {
        leave();
        return;
    }
    // Enter not taken by a grid moves on as Tab does.
    if (forms::KeyDownValue(event) == forms::KeyEnter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmDocmngRow::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the two cell editors are handled, which is also what makes the casts
    // below valid; a true result keeps the key from reaching the editor.
    if (event->type() == QEvent::KeyPress && (watched == grd_->editor() || watched == grdNC_->editor()))
        return forms::ApplyFieldKeys(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event), false);
    return QDialog::eventFilter(watched, event);
}

// The returned function holds the context by reference, so the context must outlive it. Each call
// builds a new dialog, sets its inputs before InitRowsForm, and copies the results out before the
// dialog is destroyed. If the operator leaves, it returns false and result is not touched.
RowReviewDialog StandardRowReviewDialog(const ServicesContext& context) {
    return [&context](const ProcessingBuffer& buffer, bool nonConformity, RowReviewResult& result) {
        frmDocmngRow dialog(context);
        dialog.Mode = 1;
        dialog.NonConformita = nonConformity;
        dialog.setBuffer(buffer);
        dialog.InitRowsForm();
        RunModal(dialog);
        if (!dialog.OKSelected) return false;
        result.buffer = dialog.Buffer();
        result.corrections = dialog.Corrections();
        result.nonConformities = dialog.NonConformities();
        return true;
    };
}

}  // namespace velmarp::services
