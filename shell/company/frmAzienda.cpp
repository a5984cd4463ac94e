/*
 * Shows and edits the Ditta row of the session's company. A table of field specs ties control keys
 * to their check, format, column and look-up; the window is built from it, ShowData fills the
 * controls from the row and SaveData writes them back. Three combo boxes have no column in the
 * table, so both methods handle them by hand. Init shows the window before it loads the row, and
 * Confirm validates, saves, notifies the owner and closes, in that order. Typing in a header field
 * rebuilds the print preview unless a load is running.
 */
#include "company/frmAzienda.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "app/cApplication.h"
#include "company/CompanyLists.h"
#include "company/HeaderPreview.h"
#include "tax/PartyTaxChecks.h"
#include "core/Prompt.h"
#include "db/OperationRunner.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ControlValue.h"
#include "forms/DataForm.h"
#include "forms/FieldColors.h"
#include "forms/ValidationCodes.h"
#include "forms/ComboItems.h"
#include "forms/FieldLooks.h"
#include "forms/FormBinders.h"
#include "forms/FormControls.h"
#include "forms/Regions.h"
#include "forms/FieldFinishing.h"

namespace velmarp {

using namespace forms;

// The picture box that draws the print header.
class HeaderPreviewBox : public QWidget {
public:
    explicit HeaderPreviewBox(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("picHeader"));
        setMinimumHeight(140);
        // With this flag Qt fills the widget with the palette's Window colour, white here, before
        // paintEvent runs, so paintEvent has to draw the text and nothing else.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }
    void setLines(std::vector<HeaderLine> lines) {
        lines_ = std::move(lines);
        // update() only schedules a repaint. Several setLines calls in a row, as when the user
        // types fast, can therefore end in a single paint of the latest lines.
        update();
    }
    const std::vector<HeaderLine>& lines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        int y = 1;  // 10 twips
        for (const HeaderLine& line : lines_) {
            QFont font(QStringLiteral("Tahoma"));
            QColor colour = Qt::black;
            switch (line.style) {
            case HeaderLine::Style::Name: font.setPointSize(14); font.setBold(true); break;
            case HeaderLine::Style::Header: font.setPointSize(11); break;
            case HeaderLine::Style::Detail: font.setPointSize(8); colour = QColor(128, 128, 128); break;
            }
            painter.setFont(font);
            painter.setPen(colour);
            const QFontMetrics metrics(font);
            // drawText takes y as the baseline, so the ascent is added while y itself stays the
            // top of the line. Adding the font's height afterwards gives the top of the next line,
            // whatever its size.
            painter.drawText(3, y + metrics.ascent(), line.text);  // 50 twips from the left
            y += metrics.height();
        }
    }

private:
    std::vector<HeaderLine> lines_;
};

namespace {

const QString kSource = QStringLiteral("Ditta");
const QString kShowTitle = QStringLiteral("Visualizzazione azienda");
const QString kSaveTitle = QStringLiteral("Salvataggio dati azienda");

// Builds the field table that the base class works from. descColumn is the Desc column's name as
// the dialect writes it; it is put into the SQL as text because a column name cannot be a bound
// parameter, while the code being looked up goes through the "?".
FieldTable companyFields(const QString& descColumn) {
    const QString upper = QStringLiteral(">");
    const QString lower = QStringLiteral("<");
    // Captions go through fromUtf8 because some hold accented letters, such as "attività"; keys
    // and column names are plain ASCII, for which fromLatin1 is enough.
    auto text = [](const char* key, const char* caption, int max, const char* column) {
        return FieldSpec(QString::fromLatin1(key), QString::fromUtf8(caption)).checked(CheckText, max).bound(
            QString::fromLatin1(column));
    };
    auto date = [](const char* key, const char* caption, const char* column) {
        return FieldSpec(QString::fromLatin1(key), QString::fromUtf8(caption)).checked(CheckDate).bound(
            QString::fromLatin1(column));
    };
    auto check = [](const char* key, const char* caption, const char* column) {
        return FieldSpec(QString::fromLatin1(key), QString::fromUtf8(caption), FieldWidget::Check)
            .bound(QString::fromLatin1(column));
    };
    auto panel = [](const char* key, const char* caption) {
        return FieldSpec(QString::fromLatin1(key), QString::fromUtf8(caption), FieldWidget::Panel);
    };
    // The three combos have no bound column, so a new combo needs its own lines in ShowData and
    // SaveData. In a look-up the column list and the target list are written in the same order:
    // for the bank, Codice_ABI stands third and so does pnl(3). Change both lists together. pnl(0)
    // holds the company code that SaveData uses to find the row again.
    return {
        // page 0
        FieldSpec(QStringLiteral("pnl(0)"), QStringLiteral("Codice"), FieldWidget::Panel).bound(QStringLiteral("DtCodice_Ditta")),
        text("txt(1)", "Ragione sociale", 60, "DtDenominazione").mandatory(),
        text("txt(2)", "Indirizzo", 100, "DtIndirizzo"),
        text("txt(3)", "CAP, Loc., Prov.", 5, "DtCap"),
        text("txt(4)", "", 50, "DtCitta"),
        text("txt(5)", "", 2, "Prov").formatted(upper),
        FieldSpec(QStringLiteral("cbo(0)"), QStringLiteral("Regione"), FieldWidget::Combo),
        text("txt(6)", "Nazione", 4, "Nazione")
            .formatted(upper)
            .lookedUp(QStringLiteral("SELECT Cod, %1 FROM qry_TabNA WHERE Cod = ?").arg(descColumn),
                      QStringLiteral("Cod,Desc"), QStringLiteral("txt(6),pnl(1)"))
            .listed(QStringLiteral("SELECT Cod AS Codice, %1 AS Descrizione FROM Tabelle WHERE Cat = 'NA'").arg(descColumn),
                    QStringLiteral("Codice"), {}, QStringLiteral("Nazioni"), QStringLiteral("Codice")),
        panel("pnl(1)", ""),
        text("txt(7)", "Partita I.V.A.", 11, "DtPartita IVA").formatted(upper),
        text("txt(8)", "Cod. fiscale", 16, "DtCodice Fiscale").formatted(upper),
        check("chk(0)", "Persona fisica", "PersonaFisica"),
        text("txt(9)", "Telefono", 20, "Tel1"),
        text("txt(10)", "", 20, "Tel2"),
        text("txt(11)", "Fax/Modem", 20, "Fax"),
        text("txt(12)", "", 20, "Modem"),
        text("txt(13)", "Internet", 50, "Internet").formatted(lower),
        text("txt(14)", "E-mail", 50, "DtE-mail").formatted(lower),
        text("txt(15)", "Riferimento", 20, "Riferimento"),
        // page 1: general data
        text("txt(37)", "Codice e descrizione attività", 6, "CodAtt"),
        text("txt(38)", "", 60, "DesAtt"),
        text("txt(16)", "N° iscrizione Reg. Imprese", 11, "DtNumero Iscrizione Registro Imprese"),
        date("txt(17)", "Data", "DtData Iscrizione Registro Imprese"),
        text("txt(23)", "Provincia", 20, "PrvRegImprese"),
        text("txt(18)", "N° iscrizione R.E.A.", 10, "DtNumero Iscrizione Rea"),
        date("txt(19)", "Data", "DtData Iscrizione Rea"),
        text("txt(42)", "Provincia", 0, "PrvREA"),
        text("txt(20)", "N° iscrizione R.E.C.", 10, "DtNumero Iscrizione Rec"),
        date("txt(21)", "Data", "DtData Iscrizione Rec"),
        text("txt(24)", "Ufficio I.V.A. di", 30, "UfficioIVA"),
        FieldSpec(QStringLiteral("txt(43)"), QStringLiteral("Capitale sociale")).checked(CheckNumber).bound(QStringLiteral("CapSociale")),
        check("chk(1)", "Socio unico", "SocioUnico"),
        check("chk(2)", "In liquidazione", "InLiquidazione"),
        FieldSpec(QStringLiteral("cboRegimeFisc"), QStringLiteral("Regime Fiscale"), FieldWidget::Combo),
        FieldSpec(QStringLiteral("cboTipoCassa"), QStringLiteral("Tipo Cassa"), FieldWidget::Combo),
        text("txt(32)", "Cognome e Nome", 50, "Titolare"),
        text("txt(39)", "", 30, "TitolareNome"),
        text("txt(40)", "Cod. fiscale", 16, "TitolareCF").formatted(upper),
        date("txt(25)", "Data di nascita", "DataNascita"),
        text("txt(26)", "Luogo e prov. di nascita", 50, "LuogoNascita"),
        text("txt(27)", "", 2, "ProvNascita").formatted(upper),
        text("txt(29)", "Luogo e prov. di residenza", 0, "LocResidenza"),
        text("txt(28)", "", 2, "PrvResidenza").formatted(upper),
        text("txt(30)", "Indirizzo residenza", 0, "IndResidenza"),
        text("txt(41)", "Sesso", 1, "TitolareSesso").formatted(upper),
        // page 4: bank
        text("txt(33)", "Codice banca", 10, "CodBanca")
            .formatted(upper)
            .lookedUp(QStringLiteral("SELECT Codice_Banca, Descrizione_Banca, Codice_ABI, Codice_CAB, IBAN FROM TabBanch "
                                     "WHERE Codice_Banca = ?"),
                      QStringLiteral("Codice_Banca,Descrizione_Banca,Codice_ABI,Codice_CAB,IBAN"),
                      QStringLiteral("txt(33),pnl(2),pnl(3),pnl(4),txt(34)"))
            .listed(QStringLiteral("SELECT Codice_Banca AS Codice, Descrizione_Banca AS Descrizione, Agenzia FROM "
                                   "TabBanch"),
                    QStringLiteral("Codice"), {}, QStringLiteral("Banche"), QStringLiteral("Codice")),
        panel("pnl(2)", ""),
        panel("pnl(3)", "ABI"),
        panel("pnl(4)", "CAB"),
        FieldSpec(QStringLiteral("txt(34)"), QStringLiteral("IBAN"), FieldWidget::Panel).bound(QStringLiteral("IBAN")).formatted(upper),
        text("txt(35)", "CIN", 1, "CIN").formatted(upper),
        text("txt(36)", "Numero C/C", 20, "ContoCorrente").formatted(upper),
        // page 2: print header
        text("txt(46)", "Seconda riga", 0, "Intestazione2"),
        text("txt(47)", "Terza riga", 0, "Intestazione3"),
        text("txt(31)", "Codice personalizzazione stampe", 10, "CodCustom"),
        // page 3: notes
        FieldSpec(QStringLiteral("txt(22)"), QStringLiteral("Note"), FieldWidget::MultiLineText).bound(QStringLiteral("Note")),
    };
}

QPushButton* commandButton(const QString& caption, int index, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    SetControlName(b, QStringLiteral("cmd"), index);
    return b;
}

}  // namespace

// The base class is constructed before app_, so the field table is built from the parameter app
// and not from the member.
frmAzienda::frmAzienda(cApplication& app, QWidget* parent)
    : forms::FieldTableForm(companyFields(app.cnn->dialect().identifier(QStringLiteral("Desc"))), parent), app_(app) {
    setObjectName(QStringLiteral("frmAzienda"));
    // Qt deletes the window once it has closed, so it must be created with new, and a pointer kept
    // elsewhere is no longer valid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Makes the whole-record check test codes too: an unknown country or bank code then stops
    // Confirm, and not just the move out of the field.
    setLookUpOnWholeCheck(true);
    buildWindow();
}

// Builds the window once, from the constructor. addFields creates the controls, so the lookups
// with control(), the combo items and the signal connections have to come after it, and
// watchFields comes last because it needs the finished set of fields.
void frmAzienda::buildWindow() {
    setWindowTitle(QStringLiteral("Anagrafica azienda"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(titleStrip(windowTitle()));

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Frame0"));
    auto* topLayout = new QGridLayout(top);
    // Keys joined by "|" share one line of the grid: "txt(3)|txt(4)|txt(5)" puts postcode, town
    // and province side by side under the caption of the first.
    addFields({"pnl(0)", "txt(1)", "txt(2)", "txt(3)|txt(4)|txt(5)", "cbo(0)|txt(6)|pnl(1)", "txt(7)|txt(8)|chk(0)",
               "txt(9)|txt(10)|txt(11)|txt(12)", "txt(13)|txt(14)", "txt(15)"},
              kSource, top, topLayout);
    outer->addWidget(top);

    auto* middle = new QHBoxLayout;
    middle->addWidget(sideList(), 0);
    middle->addWidget(pageStack(), 1);
    outer->addLayout(middle, 1);
    sideList()->setMaximumWidth(160);

    // Gives the page its grid and fills it. The layout is returned so that pages 2 and 3 can add
    // widgets which are not in the field table.
    auto fill = [this](int number, const QStringList& keys) {
        QWidget* p = page(number);
        auto* layout = new QGridLayout(p);
        addFields(keys, kSource, p, layout);
        return layout;
    };
    fill(1, {"txt(37)|txt(38)", "txt(16)|txt(17)|txt(23)", "txt(18)|txt(19)|txt(42)", "txt(20)|txt(21)",
             "txt(24)|txt(43)", "chk(1)|chk(2)", "cboRegimeFisc|cboTipoCassa", "txt(32)|txt(39)", "txt(40)|txt(25)",
             "txt(26)|txt(27)", "txt(29)|txt(28)", "txt(30)|txt(41)"});
    fill(4, {"txt(33)|pnl(2)", "pnl(3)|pnl(4)", "txt(34)", "txt(35)|txt(36)"});
    QGridLayout* header = fill(2, {"txt(46)", "txt(47)"});
    // Row numbers start at 0, so rowCount() is the first free row below the fields: the label goes
    // there, the preview one row lower and the footnote two rows lower.
    const int row = header->rowCount();
    header->addWidget(new QLabel(QStringLiteral("Risultato in stampa (*):"), page(2)), row, 0, 1, 2);
    preview_ = new HeaderPreviewBox(page(2));
    header->addWidget(preview_, row + 1, 0, 1, 2);
    header->addWidget(new QLabel(QStringLiteral("(*) il risultato potrebbe variare dipendentemente dal modulo di "
                                                "stampa utilizzato."),
                                 page(2)),
                      row + 2, 0, 1, 2);
    addFields({"txt(31)"}, kSource, page(2), header);
    QGridLayout* notes = fill(3, {"txt(22)"});
    notes->addWidget(new QLabel(QStringLiteral("per andare a capo:    ctrl + invio"), page(3)), notes->rowCount(), 1);

    // The order of these calls sets the row numbers that showSideItem expects, and they differ
    // from the page numbers: row 0 is page 1, row 1 is page 4, row 2 is page 2 and row 3 is page
    // 3. Init relies on rows 0 and 3.
    addSideItem(1, QStringLiteral("  Dati generali"));
    addSideItem(4, QStringLiteral("  Dati bancari"));
    addSideItem(2, QStringLiteral("  Intest. stampe"));
    addSideItem(3, QStringLiteral("  Note"));

    // The casts give null if a key stops being a combo in the field table. The pointers are used
    // from here on without a null test, so table and casts must change together.
    region_ = qobject_cast<QComboBox*>(control(QStringLiteral("cbo(0)")));
    regime_ = qobject_cast<QComboBox*>(control(QStringLiteral("cboRegimeFisc")));
    fund_ = qobject_cast<QComboBox*>(control(QStringLiteral("cboTipoCassa")));
    FillRegioni(region_);
    regime_->addItems(TaxRegimeItems());
    fund_->addItems(FundTypeItems());

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = commandButton(QStringLiteral("&Conferma"), 0, this);
    QPushButton* options = commandButton(QStringLiteral("&Opzioni..."), 1, this);
    QPushButton* print = commandButton(QStringLiteral("&Stampa"), 2, this);
    QPushButton* quit = commandButton(QStringLiteral("&Esci"), 99, this);
    LeavesFieldUnfinished(quit);
    print->setVisible(false);
    print->setEnabled(false);
    buttons->addStretch();
    for (QPushButton* b : {ok, options, print, quit}) buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(options, &QPushButton::clicked, this, [this] {
        // Split at "|" this text gives five captions of which only the third is filled, so the
        // parameters window lists its page 3 alone. The callback is tested on each click, which
        // lets the owner set it after construction.
        if (openOptions) openOptions(QStringLiteral("||") + QStringLiteral("Parametri fatturazione") + QStringLiteral("||"));
    });
    // Closes without calling SaveData, so changes not yet confirmed are dropped.
    connect(quit, &QPushButton::clicked, this, &QWidget::close);

    // A field that redrawPreview reads has to be in this list, or the preview would not follow the
    // typing in it.
    for (const char* key : {"txt(1)", "txt(2)", "txt(3)", "txt(4)", "txt(5)", "txt(6)", "txt(7)", "txt(8)", "txt(9)",
                            "txt(10)", "txt(11)", "txt(12)", "txt(13)", "txt(14)", "txt(46)", "txt(47)"})
        if (auto* line = qobject_cast<QLineEdit*>(control(QString::fromLatin1(key))))
            connect(line, &QLineEdit::textChanged, this, [this] {
                // While ShowData fills the fields their change signals arrive one by one; they are
                // skipped here and ShowData redraws once at the end.
                if (!isLoading()) redrawPreview();
            });
    watchFields();
}

// Opens the window, or brings it to the front when it is already open. In the second case nothing
// is read again, so text the user has typed stays. MemoMode has to be set before the call.
void frmAzienda::Init() {
    if (IsLoaded) {
        raise();
        activateWindow();
        return;
    }
    showSideItem(0);
    show();
    IsLoaded = true;
    ShowData();
    // Must follow ShowData, which ends by giving the focus to txt(1); done earlier, the notes box
    // would lose the focus again.
    if (MemoMode) {
        showSideItem(3);
        QWidget* notes = control(QStringLiteral("txt(22)"));
        SetBackgroundColor(notes, QColor(255, 255, 192));
        notes->setFocus(Qt::OtherFocusReason);
    }
}

// Reads the row of the session's company into the controls. The loading flag and the FillLoading
// state are set first, so that values being filled in are not checked as if the user had typed
// them.
void frmAzienda::ShowData() {
    setLoading(true);
    setValidationState(FillLoading);
    // Cleared before the query, so that a missing record or a failed read does not leave an
    // earlier region selected.
    region_->setCurrentIndex(-1);
    try {
        db::Recordset rs = app_.cnn->query(QStringLiteral("SELECT * FROM Ditta WHERE DtCodice_Ditta = ?"),
                                           {Value(app_.session().IDAzienda)});
        if (rs.isEmpty()) {
            ShowMessage(QStringLiteral("Impossibile trovare il record relativo all'azienda corrente! L'azienda non è "
                                       "stata generata correttamente!"),
                        kShowTitle, PromptIcon::Error);
        } else {
            ShowFormData(this, rs, kSource);
            // A blank region is passed on as an empty code instead of being read as a number; a
            // stored 9 is looked for as "9".
            SelectItemByCode(region_, rs.value(QStringLiteral("CodRegione")).isBlank()
                                          ? QString()
                                          : QString::number(rs.integer(QStringLiteral("CodRegione"))));
            SelectItemByCode(regime_, rs.text(QStringLiteral("RegimeFiscale")));
            SelectItemByCode(fund_, rs.text(QStringLiteral("TipoCassa")));
        }
    } catch (const std::exception& e) {
        // The error is reported and not thrown on, so the two resets below run after a failure
        // too. Otherwise the window would stay in its loading state with checks and preview
        // switched off.
        MngError(e, kShowTitle);
    }
    setValidationState(FillEditing);
    setLoading(false);
    redrawPreview();
    control(QStringLiteral("txt(1)"))->setFocus(Qt::OtherFocusReason);
}

bool frmAzienda::DataOK() {
    return validateAll();
}

// Writes the controls back to the row named by pnl(0). The right to write is tested before the
// database is touched. A missing row is refused here and not created, and the result is true only
// when the row was found and saved.
bool frmAzienda::SaveData() {
    if (!host::CheckMayWrite(QStringLiteral("archivi\\azienda"), kSaveTitle)) return false;
    const QString code = text(QStringLiteral("pnl(0)"));
    // Carries the missing row out of the lambda. The early return there ends the operation without
    // an error, so saved can be true although nothing was written; the test after the call
    // separates the two cases and shows the message once the operation is over.
    bool missing = false;
    const bool saved = db::RunOperation(*app_.cnn, kSaveTitle, [&] {
        db::Recordset rs = app_.cnn->openForEdit(kSource, QStringLiteral("DtCodice_Ditta = ?"), {Value(code)});
        missing = rs.isEmpty();
        if (missing) return;
        rs.edit();
        SaveFormData(this, rs, kSource, false, app_.session().UserName);
        const QString region = ComboTextBefore(region_).trimmed();
        // toInt() of an empty text would give 0, so no selection is stored as an empty Value
        // instead of region 0.
        rs.setValue(QStringLiteral("CodRegione"), region.isEmpty() ? Value() : Value(region.toInt()));
        rs.setValue(QStringLiteral("RegimeFiscale"), Value(ComboTextBefore(regime_).trimmed()));
        rs.setValue(QStringLiteral("TipoCassa"), Value(ComboTextBefore(fund_).trimmed()));
        rs.update();
    });
    if (saved && missing) {
        ShowMessage(QStringLiteral("Impossibile trovare il record dell'azienda. L'azienda non è stata generata "
                                   "correttamente."),
                    kSaveTitle, PromptIcon::Error);
        return false;
    }
    return saved;
}

// SaveData runs only if DataOK accepts the fields, and false leaves the window open with the
// user's text. onSaved comes before close() because closing leads to the window's deletion, and
// the callback with it.
bool frmAzienda::Confirm() {
    if (!DataOK() || !SaveData()) return false;
    if (onSaved) onSaved();
    close();
    return true;
}

// Adds the tax code checks and the M/F check to what the table can express. For the tax codes an
// error code is enough; the M/F rule has its own text, so it sets FieldOwnMessage together with
// message.
void frmAzienda::checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString& message) {
    const QString key = field.key;
    const QString value = text(key).trimmed().toUpper();
    if (key == QLatin1String("txt(7)")) {
        if (!VerificaPIVA(*app_.cnn, false, value, QString(), QString())) errorCode = FieldVatNumberRefused;
    } else if (key == QLatin1String("txt(8)") || key == QLatin1String("txt(40)")) {
        if (!VerificaCodFis(*app_.cnn, false, value, QString(), QString())) errorCode = FieldFiscalCodeRefused;
    } else if (key == QLatin1String("txt(41)")) {
        // Written back before the test, so "m" becomes "M" in the field and is accepted, and a
        // refused letter is shown in upper case too. An empty field is allowed.
        SetControlText(control, value);
        if (!value.isEmpty() && value != QLatin1String("M") && value != QLatin1String("F")) {
            errorCode = FieldOwnMessage;
            message = QStringLiteral("I valori accettati sono 'M' o 'F'");
        }
    }
}

// Takes the values from the controls and not from the record, so the preview shows edits that are
// not saved yet. preview_ must already exist, which holds because buildWindow creates it before it
// connects the signals.
void frmAzienda::redrawPreview() {
    HeaderData d;
    d.name = text(QStringLiteral("txt(1)"));
    d.header2 = text(QStringLiteral("txt(46)"));
    d.header3 = text(QStringLiteral("txt(47)"));
    d.address = text(QStringLiteral("txt(2)"));
    d.cap = text(QStringLiteral("txt(3)"));
    d.city = text(QStringLiteral("txt(4)"));
    d.province = text(QStringLiteral("txt(5)"));
    d.vatNumber = text(QStringLiteral("txt(7)"));
    d.fiscalCode = text(QStringLiteral("txt(8)"));
    d.phone = text(QStringLiteral("txt(9)"));
    d.fax = text(QStringLiteral("txt(11)"));
    d.web = text(QStringLiteral("txt(13)"));
    d.email = text(QStringLiteral("txt(14)"));
    preview_->setLines(HeaderPreviewLines(d));
}

}  // namespace velmarp
