/*
 * Edits the company's parameters: columns of its Ditta row, plus the year's currency in TbEsercizi
 * and the electronic invoice counter, which are loaded and stored separately. Small tables of
 * index, column and caption become field specs, and the same indices name the controls on the
 * pages. Init turns UsrTabList into page captions before it builds the window; a page without a
 * caption is still built, loaded and saved but gets no entry in the side list. Confirm validates,
 * saves, reloads the application's context and closes.
 */
#include "company/frmOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <tuple>

#include "KeyRights.h"
#include "app/cApplication.h"
#include "company/EInvoiceCounter.h"
#include "core/FixedDecimal.h"
#include "core/Prompt.h"
#include "db/OperationRunner.h"
#include "errors/ErrorReporter.h"
#include "files/IniAccess.h"
#include "forms/CheckExistsAndFill.h"
#include "forms/CheckField.h"
#include "forms/ComboItems.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/DataForm.h"
#include "forms/FormBinders.h"
#include "forms/FormControls.h"
#include "forms/ValidationCodes.h"
#include "text/TypedEntry.h"
#include "forms/FieldFinishing.h"

namespace velmarp {

using namespace forms;

namespace {

const QString kSource = QStringLiteral("Ditta");
const QString kShowTitle = QStringLiteral("Visualizzazione dati");
const QString kSaveTitle = QStringLiteral("Salvataggio parametri");
const QString kUpper = QStringLiteral(">");
// These four fields have rules of their own in checkFieldRules, so their keys are named once and
// shared by the field table, the pages and the checks.
const QString kCounterKey = QStringLiteral("txt(56)");
const QString kCurrencyKey = QStringLiteral("txt(61)");
const QString kInterestKey = QStringLiteral("txt(33)");
const QString kBanksKey = QStringLiteral("txt(12)");

// The index makes the control keys: 30 stands for the field txt(30) and its description pnl(30),
// while in kOtherFlags 4 stands for chk(4). Controls are found by key, so an index must not be
// used twice for the same kind of control.
struct Coded {
    int index;
    const char* column;
    const char* caption;
};

// Page 1: accounts, each with its description panel.
const Coded kAccounts[] = {
    {0, "DtContoClienti", "Conto clienti"},
    {1, "DtContoFornitori", "Conto fornitori"},
    {2, "DtContoVendite", "Conto vendite"},
    {3, "DtContoAcquisti", "Conto acquisti"},
    {4, "DtContoIVA", "IVA vendite"},
    {5, "ContoIVAAcq", "IVA acquisti"},
    {6, "ContoIVACEE", "IVA ven. intra-CEE"},
    {7, "ContoIVAAcqCEE", "IVA acq. intra-CEE"},
    {8, "ContoIVAVenREV", "IVA vendite reverse charge"},
    {9, "ContoIVAAcqREV", "IVA acquisti reverse charge"},
    {10, "DtContoIvaIndetraibile", "Conto I.V.A. ind."},
    {11, "DtContoCassa", "Conto cassa"},
    {12, "ContoBanche", "Conto banche"},
    {13, "ContoEffetti", "Conto effetti"},
    {14, "DtCreditiVsClienti", "Crediti vs clienti"},
    {15, "DtDebitiVsFornitori", "Debiti vs fornitori"},
    {16, "DtAbbuoniAttivi", "Abbuoni attivi"},
    {17, "DtAbbuoniPassivi", "Abbuoni passivi"},
    {18, "ContoAnticipiCli", "Anticipi da clienti"},
    {19, "DtBilancioApertura", "Bilancio d'apertura"},
    {20, "DtBilancioChiusura", "Bilancio di chiusura"},
    {21, "DtPerditeProfitti", "Perdite e profitti"},
    {22, "DtUtileEsercizio", "Utile di esercizio"},
    {23, "DtPerditeEsercizio", "Perdita di esercizio"},
    {24, "DtRecuperoSpeseFatture", "Recupero spese su fatture"},
    {25, "ContoRitenuteE", "Erario c/to ritenute su fattura emesse"},
    {26, "ContoRitenuteR", "Erario c/to ritenute su fattura ricevute"},
    {27, "ContoEnasarco", "Conto ENASARCO"},
};

const Coded kVatCodes[] = {
    {30, "DtCodiceIvaDifetto", "Codice I.V.A. di difetto"},
    {31, "DtCodiceIvaPlafond", "Codice I.V.A. plafond"},
    {32, "DtCodiceIvaSpese", "Codice I.V.A. spese"},
};

// Same look-up and pick list as kOtherCausals; the two tables are apart because these fields stand
// on page 2 and the others on page 5.
const Coded kVatCausals[] = {
    {36, "CauStornoIVA", "Causale Fattura storno IVA acquisti INTRA-CEE"},
    {37, "CauStornoIVA3", "Causale Nota Credito storno IVA acquisti INTRA-CEE"},
    {40, "CauStornoIVA2", "Causale storno IVA acquisti reverse charge"},
};

const Coded kOtherCausals[] = {
    {62, "DtCausIncFatVendita", "Causale incasso su fatture di vendita"},
    {63, "DtCausPagFatAcquisto", "Causale pagamento su fatture di acquisto"},
    {64, "DtCausXApertura", "Causale per movimenti di apertura"},
    {65, "DtCausXChiusura", "Causale per movimenti di chiusura"},
    {66, "CauEffetti", "Causale per contabilizzazione effetti"},
};

// Numbering goes on from chk(0) to chk(3), which parameterFields adds by hand for page 2.
const Coded kOtherFlags[] = {
    {4, "DtMovPagAutomatico",
     "Generazione automatica movimenti di pagamento in fase di registrazione manuale fatture"},
    {5, "PagAutoContFatt",
     "Generazione automatica movimenti di pagamento in fase di contabilizzazione fatture magazzino"},
    {6, "ScadenzeAuto", "Generazione automatica scadenze  "},
    {7, "DataPagRit", "Imposta la data pagamento delle ritenute alla registrazione della fattura"},
    {8, "DtStampeConGrafica", "Abilita stampe con elementi grafici"},
    {9, "NoRichConf", "Non chiedere conferma al salvataggio delle registrazioni contabili"},
    {10, "ScadRifDoc", "Riporta i riferimenti ai documenti nel recupero da scadenziario (F12)"},
};

QString txt(int i) { return QStringLiteral("txt(%1)").arg(i); }
QString pnl(int i) { return QStringLiteral("pnl(%1)").arg(i); }
QString chk(int i) { return QStringLiteral("chk(%1)").arg(i); }

// Makes an upper-case code field. An empty column leaves it unbound, as for the currency, and an
// empty sql leaves out the look-up, as for the VAT registers. The look-up fills "c,d" into field
// and panel, so any statement passed here must name its two columns c and d: for index 30 they go
// to "txt(30),pnl(30)".
FieldSpec codeField(int i, const QString& caption, int max, const QString& column, const QString& sql) {
    FieldSpec f(txt(i), caption);
    f.checked(CheckText, max).formatted(kUpper);
    if (!column.isEmpty()) f.bound(column);
    if (!sql.isEmpty()) f.lookedUp(sql, QStringLiteral("c,d"), txt(i) + QLatin1Char(',') + pnl(i));
    return f;
}

FieldSpec panelField(int i) { return FieldSpec(pnl(i), QString(), FieldWidget::Panel); }

FieldSpec checkField(int i, const QString& caption, const QString& column) {
    return FieldSpec(chk(i), caption, FieldWidget::Check).bound(column);
}

FieldSpec textField(int i, const QString& caption, int max, const QString& column) {
    return FieldSpec(txt(i), caption).checked(CheckText, max).bound(column);
}

// The pick lists of the coded fields: the chosen row's Codice (Unione for
// accounts) goes into the field, and a Tab follows.
struct ParameterLists {
    QString accounts;  // the session's chart-of-accounts statement
    QString ledgers;   // ledgers and accounts, for the bank account
    QString vat, currencies, causals, registers;
    // codedSql has one marker left, "%2", and arg puts the category there: coded("UM") gives a
    // statement with Cat = 'UM'.
    QString coded(const char* category) const { return codedSql.arg(QLatin1String(category)); }
    QString codedSql;
};

ParameterLists parameterLists(const db::Dialect& d, const QString& accountList, int year) {
    const QString desc = d.identifier(QStringLiteral("Desc"));
    ParameterLists l;
    l.accounts = accountList;
    // Codice is the dotted form for the reader, while Unione is the plain code that goes into the
    // field. The '000' condition offers just the rows that the check on the bank account accepts,
    // since it wants a code ending in 000.
    l.ledgers = QStringLiteral("SELECT %1 AS Codice, cmpcdescrizione AS Descrizione, cmpccodice AS Unione FROM TbPiacon "
                               "WHERE cmpcsottoconto = '000' ORDER BY cmpccodice")
                    .arg(d.concat({QStringLiteral("cmpcmastro"), QStringLiteral("'.'"), QStringLiteral("cmpcconto"),
                                   QStringLiteral("'.'"), QStringLiteral("cmpcsottoconto")}));
    l.vat = QStringLiteral("SELECT Codice_IVA AS Codice, Descrizione, Aliquota FROM TabIVA ORDER BY Codice_IVA");
    l.currencies = QStringLiteral("SELECT Codice_Valuta AS Codice, Descrizione FROM TabValut ORDER BY Codice_Valuta");
    l.causals = QStringLiteral("SELECT CodCauCont AS Codice, DesCauCont AS Descrizione FROM TabCauCont ORDER BY CodCauCont");
    // The list source is one plain statement without parameters, so the year is written into it.
    // It is the year current when the window is constructed.
    l.registers = QStringLiteral("SELECT poquale AS Registro, poprotocollo AS Serie, podescrizione AS Descrizione FROM "
                                 "ProtContatIVA WHERE poanno = %1 ORDER BY poquale, poprotocollo")
                      .arg(d.integerLiteral(year));
    // arg replaces the lowest marker first, so this call fills "%1" with the column name and
    // leaves "%2" for coded().
    l.codedSql = QStringLiteral("SELECT Cod AS Codice, %1 AS Descrizione FROM Tabelle WHERE Cat = '%2' ORDER BY Cod").arg(desc);
    return l;
}

// Attaches a pick list to f and returns f itself, so the call can stand inside push_back; f has to
// be a named variable. The last argument of listed() is the first of the fields: "Registro,Serie"
// gives "Registro".
FieldSpec& listedAs(FieldSpec& f, const QString& source, const char* title, const QString& fields = QStringLiteral("Codice"),
                    const QString& targets = {}) {
    return f.listed(source, fields, targets, QString::fromUtf8(title), fields.section(QLatin1Char(','), 0, 0));
}

// Builds the field table of the five pages. Coded fields are followed by a panel with the same
// index, which receives the description found by the look-up. Combos, currency and counter carry
// no column, because ShowData and SaveData move their values themselves.
FieldTable parameterFields(const QString& desc, const ParameterLists& lists) {
    const QString account = QStringLiteral("SELECT CmpCCodice AS c, cmpcdescrizione AS d FROM TbPiacon WHERE CmpCCodice = ?");
    const QString vat = QStringLiteral("SELECT Codice_IVA AS c, Descrizione AS d FROM TabIVA WHERE Codice_IVA = ?");
    const QString causal = QStringLiteral("SELECT CodCauCont AS c, DesCauCont AS d FROM TabCauCont WHERE CodCauCont = ?");
    // Both markers are filled in one call, and the "?" stays in the text for the code typed by the
    // user.
    const auto coded = [&](const char* cat) {
        return QStringLiteral("SELECT Cod AS c, %1 AS d FROM Tabelle WHERE Cat = '%2' AND Cod = ?").arg(desc, QLatin1String(cat));
    };
    const QString unione = QStringLiteral("Unione");
    FieldTable t;
    for (const Coded& a : kAccounts) {
        FieldSpec f = codeField(a.index, QString::fromUtf8(a.caption), 7, QString::fromLatin1(a.column), account);
        // The bank account takes a ledger and so has its own list. The other accounts use the
        // session's list, and when that is empty they get no pick list but keep their look-up.
        if (txt(a.index) == kBanksKey) listedAs(f, lists.ledgers, "Piano dei Conti", unione);
        else if (!lists.accounts.isEmpty()) listedAs(f, lists.accounts, "Piano dei Conti", unione);
        t.push_back(f);
        t.push_back(panelField(a.index));
    }
    for (const Coded& v : kVatCodes) {
        FieldSpec f = codeField(v.index, QString::fromUtf8(v.caption), 10, QString::fromLatin1(v.column), vat);
        t.push_back(listedAs(f, lists.vat, "Codici I.V.A."));
        t.push_back(panelField(v.index));
    }
    t.push_back(checkField(0, QStringLiteral("Gestione registri I.V.A."), QStringLiteral("DtRegistriIva")));
    t.push_back(FieldSpec(QStringLiteral("cbo(0)"), QStringLiteral("Periodicità liquidazione I.V.A."), FieldWidget::Combo));
    // The table checks that the entry is numeric; the range from 0 to 100 and the case of an empty
    // field are handled in checkFieldRules.
    t.push_back(FieldSpec(kInterestKey, QStringLiteral("% interesse su dilazione"))
                    .checked(CheckNumeric)
                    .formatted(QStringLiteral("0.00"))
                    .bound(QStringLiteral("IVAInteresse")));
    t.push_back(textField(34, QStringLiteral("Descrizione generale registro Vendite"), 30, QStringLiteral("RegVenDes")));
    t.push_back(textField(35, QStringLiteral("Descrizione generale registro Acquisti"), 30, QStringLiteral("RegAcqDes")));
    t.push_back(checkField(1, QStringLiteral("Ventilazione"), QStringLiteral("DtVentilazione")));
    t.push_back(checkField(2, QStringLiteral("Serie su protocollo I.V.A."), QStringLiteral("DtSerieSuProtocollo")));
    t.push_back(checkField(3, QStringLiteral("Serie su documento"), QStringLiteral("DtSerieSudocumento")));
    for (const Coded& c : kVatCausals) {
        FieldSpec f = codeField(c.index, QString::fromUtf8(c.caption), 10, QString::fromLatin1(c.column), causal);
        t.push_back(listedAs(f, lists.causals, "Causali contabili"));
        t.push_back(panelField(c.index));
    }
    // VAT registers for the reversing entries: register type and series (their look-ups need the year);
    // a register chosen from the list fills both.
    const QString registerFields = QStringLiteral("Registro,Serie");
    // In both pairs the series index is the type index plus one, 38 with 39 and 41 with 42. Lookup
    // depends on this when it goes from a series back to its register type.
    for (const auto& [type, series, typeColumn, seriesColumn] :
         {std::tuple{38, 39, "RegIVAstornoIntra", "SerieIVAstornoIntra"},
          std::tuple{41, 42, "RegIVAstornoRevChg", "SerieIVAstornoRevChg"}}) {
        // With "txt(38),txt(39)" as targets for "Registro,Serie", a row chosen from the list of
        // either field fills both.
        const QString both = txt(type) + QLatin1Char(',') + txt(series);
        FieldSpec typeField = codeField(type, QStringLiteral("Registro IVA predefinito per mov. di storno"), 1,
                                        QString::fromLatin1(typeColumn), QString());
        FieldSpec seriesField = codeField(series, QString(), 1, QString::fromLatin1(seriesColumn), QString());
        t.push_back(listedAs(typeField, lists.registers, "Registri I.V.A.", registerFields, both));
        t.push_back(listedAs(seriesField, lists.registers, "Registri I.V.A.", registerFields, both));
        // The description belongs to type and series together, so there is one panel for the pair,
        // under the series index.
        t.push_back(panelField(series));
    }

    FieldSpec um = codeField(50, QStringLiteral("Unità di misura predefinita per i servizi"), 10,
                             QStringLiteral("dftZaruUM"), coded("UM"));
    t.push_back(listedAs(um, lists.coded("UM"), "Unità di misura"));
    t.push_back(panelField(50));
    FieldSpec feeVat = codeField(51, QStringLiteral("Codice I.V.A. predefinito Onorari"), 4, QStringLiteral("dftZaruCodIvaOn"), vat);
    t.push_back(listedAs(feeVat, lists.vat, "Codici I.V.A."));
    t.push_back(panelField(51));
    FieldSpec withholding = codeField(52, QStringLiteral("Ritenuta predefinita Onorari"), 10, QStringLiteral("dftZaruRitOn"),
                                      coded("RI"));
    t.push_back(listedAs(withholding, lists.coded("RI"), "Causali ritenute"));
    t.push_back(panelField(52));
    FieldSpec expenseVat = codeField(53, QStringLiteral("Codice I.V.A. predefinito Spese/Anticipi"), 4,
                                     QStringLiteral("dftZaruCodIvaSp"), vat);
    t.push_back(listedAs(expenseVat, lists.vat, "Codici I.V.A."));
    t.push_back(panelField(53));
    t.push_back(FieldSpec(QStringLiteral("cbo(1)"), QStringLiteral("Gestione incassi su documenti di tipo"), FieldWidget::Combo));
    FieldSpec paid = codeField(54, QStringLiteral("Codice pagamento avvenuto"), 10, QStringLiteral("CodPagEff"), coded("CP"));
    t.push_back(listedAs(paid, lists.coded("CP"), "Condizioni di pagamento"));
    t.push_back(panelField(54));
    t.push_back(FieldSpec(txt(55), QStringLiteral("Maschera per codici clienti numerici")).bound(QStringLiteral("MaskCli")));
    // Left without a column because the number is not part of the Ditta row: ShowData reads it
    // with PeekEInvoiceCounter and SaveData stores it with StoreEInvoiceCounter.
    t.push_back(FieldSpec(kCounterKey, QStringLiteral("Progressivo numerico fatturazione elettronica XML")).checked(CheckText, 10));
    // A panel in spite of its txt key. It shows the counter as EInvoiceCounterHex returns it and
    // follows the typing in the field before it.
    t.push_back(FieldSpec(txt(57), QStringLiteral(">>"), FieldWidget::Panel));

    t.push_back(FieldSpec(txt(60), QStringLiteral("Maschera per codici articoli numerici")).bound(QStringLiteral("MaskArt")));
    t.push_back(FieldSpec(QStringLiteral("cbo(2)"), QStringLiteral("Valorizzazione scarichi di magazzino"), FieldWidget::Combo));

    // No column here, since the currency is kept for each fiscal year in TbEsercizi and not in the
    // company's row.
    FieldSpec currency = codeField(61, QStringLiteral("Valuta di conto esercizio corrente"), 10, QString(),
                                   QStringLiteral("SELECT Codice_Valuta AS c, Descrizione AS d FROM TabValut WHERE "
                                                  "Codice_Valuta = ?"));
    t.push_back(listedAs(currency, lists.currencies, "Valute"));
    t.push_back(panelField(61));
    for (const Coded& c : kOtherCausals) {
        FieldSpec f = codeField(c.index, QString::fromUtf8(c.caption), 10, QString::fromLatin1(c.column), causal);
        t.push_back(listedAs(f, lists.causals, "Causali contabili"));
        t.push_back(panelField(c.index));
    }
    FieldSpec advances = codeField(67, QStringLiteral("Codice pagamento anticipi da clienti"), 10,
                                   QStringLiteral("CodPagAnticipiCli"), coded("CP"));
    t.push_back(listedAs(advances, lists.coded("CP"), "Condizioni di pagamento"));
    t.push_back(panelField(67));
    t.push_back(FieldSpec(txt(68), QStringLiteral("Maschera per codici fornitori numerici")).bound(QStringLiteral("MaskFor")));
    for (const Coded& f : kOtherFlags) t.push_back(checkField(f.index, QString::fromUtf8(f.caption), QString::fromLatin1(f.column)));
    return t;
}

// The lines of coded fields, each with its description beside it when `panels`.
QStringList keysOf(const Coded* begin, const Coded* end, bool panels) {
    QStringList keys;
    // For index 30 this gives "txt(30)|pnl(30)", which puts field and description on one line, or
    // plain "txt(30)" without panels.
    for (const Coded* c = begin; c != end; ++c) keys << (panels ? txt(c->index) + QLatin1Char('|') + pnl(c->index) : txt(c->index));
    return keys;
}

}  // namespace

// The base class is constructed before app_, hence the use of the parameter app in its arguments.
// Unlike frmAzienda, the window is not built here: the side list depends on UsrTabList, which the
// owner can still set before Init.
frmOptions::frmOptions(cApplication& app, QWidget* parent)
    : forms::FieldTableForm(
          parameterFields(app.cnn->dialect().identifier(QStringLiteral("Desc")),
                          parameterLists(app.cnn->dialect(), app.session().AccountBrowseSql, app.context().Esercizio)),
          parent),
      app_(app) {
    setObjectName(QStringLiteral("frmOptions"));
    setAttribute(Qt::WA_DeleteOnClose);
}

// Page numbers start at 1 and the list at 0. value() returns an empty text for a position past the
// end, so a short list simply leaves the later pages out, and before Init no page counts as
// listed.
bool frmOptions::pageListed(int number) const { return !captions_.value(number - 1).isEmpty(); }

// Called once by Init, after captions_ is set. The five pages are filled whatever the captions
// say, because loading, checks and saving work on the whole field table; the captions decide just
// which pages the user can choose.
void frmOptions::buildWindow() {
    setWindowTitle(QStringLiteral("Parametri azienda"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(titleStrip(windowTitle()));
    auto* middle = new QHBoxLayout;
    middle->addWidget(sideList(), 0);
    middle->addWidget(pageStack(), 1);
    sideList()->setMaximumWidth(170);
    outer->addLayout(middle, 1);

    const auto fill = [this](int number, const QStringList& keys) {
        QWidget* p = page(number);
        auto* layout = new QGridLayout(p);
        addFields(keys, kSource, p, layout);
    };
    fill(1, keysOf(std::begin(kAccounts), std::end(kAccounts), true));
    QStringList vat = keysOf(std::begin(kVatCodes), std::end(kVatCodes), true);
    vat << "chk(0)" << "cbo(0)" << kInterestKey << "txt(34)" << "txt(35)" << "chk(1)" << "chk(2)" << "chk(3)"
        << keysOf(std::begin(kVatCausals), std::end(kVatCausals), true) << "txt(38)" << "txt(39)|pnl(39)"
        << "txt(41)" << "txt(42)|pnl(42)";
    fill(2, vat);
    fill(3, {"txt(50)|pnl(50)", "txt(51)|pnl(51)", "txt(52)|pnl(52)", "txt(53)|pnl(53)", "cbo(1)", "txt(54)|pnl(54)",
             "txt(55)", kCounterKey + QStringLiteral("|txt(57)")});
    fill(4, {"txt(60)", "cbo(2)"});
    QStringList other{kCurrencyKey + QStringLiteral("|pnl(61)")};
    other << keysOf(std::begin(kOtherCausals), std::end(kOtherCausals), true) << "txt(67)|pnl(67)" << "txt(68)";
    for (const Coded& f : kOtherFlags) other << chk(f.index);
    fill(5, other);

    // The three boxes stay visible with their stored value, but the user cannot change them here.
    for (const char* disabled : {"chk(2)", "chk(3)", "chk(8)"}) control(QString::fromLatin1(disabled))->setEnabled(false);

    vatPeriod_ = qobject_cast<QComboBox*>(control(QStringLiteral("cbo(0)")));
    // The texts begin with the stored code: ShowData searches for "1:" or "3:", and SaveData turns
    // the part before the description back into a number. Keep that form when adding an item.
    vatPeriod_->addItems({QStringLiteral("1:  Mensile"), QStringLiteral("3:  Trimestrale")});
    collections_ = qobject_cast<QComboBox*>(control(QStringLiteral("cbo(1)")));
    collections_->addItems({QStringLiteral("PF: Proforma"), QStringLiteral("FA: Fattura")});
    valuation_ = qobject_cast<QComboBox*>(control(QStringLiteral("cbo(2)")));
    // Here the stored number is the item's data and not part of its text, so the captions can
    // change freely. The data values must stay as they are, because SaveData writes them to
    // TipoValMag.
    valuation_->addItem(QStringLiteral("al costo standard"), 0);
    valuation_->addItem(QStringLiteral("al costo medio"), 1);
    const QString prefix =
        IniRead(QStringLiteral("GENERALE"), QStringLiteral("PrefissoCostoScontato"), app_.session().IniFile).trimmed();
    // Adds the third choice when the company code begins with the prefix from the ini file,
    // ignoring case: prefix "ab" matches company "AB01". The empty prefix is excluded first, since
    // startsWith is true for an empty text and the choice would appear for any company.
    if (!prefix.isEmpty() && app_.session().IDAzienda.startsWith(prefix, Qt::CaseInsensitive))
        valuation_->addItem(QStringLiteral("Costo scontato"), 11);

    auto* counter = qobject_cast<QLineEdit*>(control(kCounterKey));
    // Not held back while loading, so the text that ShowData puts into the counter fills the panel
    // as well.
    connect(counter, &QLineEdit::textChanged, this,
            [this](const QString& typed) { setText(QStringLiteral("txt(57)"), EInvoiceCounterHex(typed)); });

    // Items are added in page order but without the pages that have no caption, so a row in the
    // side list need not match a page number. With the third caption alone, row 0 is page 3.
    for (int n = 1; n <= 5; ++n)
        if (pageListed(n)) addSideItem(n, QStringLiteral("  ") + captions_.value(n - 1));

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&Conferma"), this);
    auto* print = new QPushButton(QStringLiteral("&Stampa"), this);
    auto* quit = new QPushButton(QStringLiteral("&Esci"), this);
    SetControlName(ok, QStringLiteral("cmd"), 0);
    SetControlName(print, QStringLiteral("cmd"), 1);
    SetControlName(quit, QStringLiteral("cmd"), 99);
    LeavesFieldUnfinished(quit);
    print->setVisible(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    watchFields();
}

// Opens the window, or brings it to the front if it is open. UsrTabList is read on the first call
// only; a value set while the window is open changes nothing.
void frmOptions::Init() {
    if (IsLoaded) {
        raise();
        activateWindow();
        return;
    }
    if (UsrTabList.isEmpty())
        UsrTabList = QStringList{QStringLiteral("Conti predefiniti"), QStringLiteral("Gestione I.V.A."),
                                 kFeeBillingPageCaption, QStringLiteral("Magazzino"), QStringLiteral("Altri parametri")}
                         .join(QLatin1Char('|'));
    // split keeps empty parts, so a caption's position is its page number: "A||C" lists pages 1
    // and 3. This has to come before buildWindow, which reads captions_ for the side list.
    captions_ = UsrTabList.split(QLatin1Char('|'));
    buildWindow();
    showSideItem(0);
    show();
    IsLoaded = true;
    ShowData();
}

// Loads the Ditta row and then the values kept elsewhere. Loading flag and FillLoading state are
// on during the work, and an exception is reported and not passed on, so both are reset in either
// case.
void frmOptions::ShowData() {
    setLoading(true);
    setValidationState(FillLoading);
    try {
        db::Recordset rs = app_.cnn->query(QStringLiteral("SELECT * FROM Ditta WHERE DtCodice_Ditta = ?"),
                                           {Value(app_.session().IDAzienda)});
        if (!rs.isEmpty()) {
            setWindowTitle(QStringLiteral("Parametri azienda - ") + app_.session().IDAzienda);
            ShowFormData(this, rs, kSource);
            const int period = int(rs.integer(QStringLiteral("DtPeriodicitaLiquidazioneIva")));
            // A stored 3 is searched as "3:"; zero or a negative number counts as not set and is
            // searched as "1:", the monthly period.
            ComboSelectText(vatPeriod_, period > 0 ? QString::number(period) + QLatin1Char(':') : QStringLiteral("1:"),
                            true);
            // A period without an item, such as 2, falls back to the first entry, so that SaveData
            // has a number to read from the box.
            if (vatPeriod_->currentIndex() < 0) vatPeriod_->setCurrentIndex(0);
            ComboSelectData(valuation_, rs.integer(QStringLiteral("TipoValMag")));
            const QString collections = rs.text(QStringLiteral("TipoGestioneIncassi")).trimmed();
            // Selection is cleared first, so an empty column shows as an empty box instead of the
            // first item that addItems selected.
            collections_->setCurrentIndex(-1);
            if (!collections.isEmpty()) ComboSelectText(collections_, collections + QStringLiteral(": "), true);
        }
        // Placed outside the test for the row, because currency and counter do not come from it
        // and are needed even for a company without a Ditta row.
        setText(kCurrencyKey, app_.context().CodValuta);
        int code = FieldValid;
        // The look-ups from here on serve to fill the description panels. The code they return is
        // not looked at, so an unknown code does not stop the load.
        Lookup(control(kCurrencyKey), code);
        // Run by hand because the table holds no look-up for these fields. They must follow
        // ShowFormData: the search for a series also reads the register type from the field before
        // it.
        for (const char* series : {"txt(39)", "txt(42)"}) Lookup(control(QString::fromLatin1(series)), code);
        // Kept as text, exactly as shown, so that saveCounterAllowed can tell later whether the
        // user changed the field.
        counterAsRead_ = QString::number(PeekEInvoiceCounter(*app_.cnn));
        setText(kCounterKey, counterAsRead_);
    } catch (const std::exception& e) {
        MngError(e, kShowTitle);
    }
    setValidationState(FillEditing);
    setLoading(false);
}

// Handles the four VAT register fields, whose statements need the fiscal year and, for a series,
// the register type too. The look-up in the field table passes on just the typed code, so these
// cannot be described there; the other fields go to the base class.
void frmOptions::Lookup(QWidget* ctl, int& errorCode, int row, int col) {
    const QString key = forms::ControlKey(ctl);
    const QString value = text(key).trimmed().toUpper();
    const int year = app_.context().Esercizio;
    const auto registers = [&](const QString& sql, std::vector<Value> params, const QString& fields,
                               const QString& targets) {
        // Puts the trimmed upper-case text back into the field before the search, so the field
        // shows the same code that is looked for.
        SetControlText(ctl, value);
        CheckExistsAndFill(validationState(), ctl, {sql, std::move(params)}, errorCode, fields, targets);
    };
    if (key == QLatin1String("txt(38)") || key == QLatin1String("txt(41)")) {
        registers(QStringLiteral("SELECT poquale FROM ProtContatIVA WHERE poanno = ? AND poquale = ?"),
                  {Value(year), Value(value)}, QStringLiteral("poquale"), key);
    } else if (key == QLatin1String("txt(39)") || key == QLatin1String("txt(42)")) {
        // The type stands one index before the series. For txt(42) the search uses the type in
        // txt(41), and the results go to "txt(42),pnl(42)".
        const int index = key == QLatin1String("txt(39)") ? 39 : 42;
        registers(QStringLiteral("SELECT poprotocollo, podescrizione FROM ProtContatIVA WHERE poanno = ? AND poquale = ? "
                                 "AND poprotocollo = ?"),
                  {Value(year), Value(text(txt(index - 1)).trimmed().toUpper()), Value(value)},
                  QStringLiteral("poprotocollo,podescrizione"), key + QLatin1Char(',') + pnl(index));
    } else {
        forms::FieldTableForm::Lookup(ctl, errorCode, row, col);
    }
}

// Adds the rules for the four named fields. An empty rate or currency is an error only when its
// page is listed: the user could not reach a field on an unlisted page, and Confirm would be
// blocked with no way to correct it.
void frmOptions::checkFieldRules(const FieldSpec& field, QWidget*, int& errorCode, QString& message) {
    const QString value = text(field.key).trimmed();
    if (field.key == kInterestKey) {
        if (value.isEmpty()) {
            if (pageListed(2)) errorCode = FieldRequired;
            return;
        }
        const auto rate = ReadNumberEntry(value);
        if (!rate) {
            errorCode = FieldNotNumeric;
        } else if (*rate < Decimal8() || *rate > Decimal8::fromInt(100)) {
            // Both limits are allowed: 0 and 100 pass, 100.01 and -1 are refused.
            errorCode = -9;
            message = QStringLiteral("La percentuale deve essere un numero tra 0 e 100");
        }
    } else if (field.key == kBanksKey) {
        // The account must be a ledger without a sub-account, so 1203000 passes and 1203001 is
        // refused. An empty field is accepted.
        if (!value.isEmpty() && !value.endsWith(QLatin1String("000"))) {
            errorCode = -99;
            message = QStringLiteral("E' richiesto un mastro/conto valido (no sottoconto)");
        }
    } else if (field.key == kCurrencyKey) {
        if (value.isEmpty() && pageListed(5)) errorCode = FieldRequired;
    } else if (field.key == kCounterKey) {
        // A negative result stands for an entry that is not a valid counter; saveCounterAllowed
        // relies on the same convention.
        if (ParseEInvoiceCounter(value) < 0) {
            errorCode = FieldOwnMessage;
            message = QStringLiteral("Il progressivo deve essere un numero intero da 1 a %1").arg(kEInvoiceCounterMax);
        }
    }
}

// setLookUpOnWholeCheck stays off in this window, so the whole-record check applies formats and
// rules but does not test again that the codes exist. That is done when the user leaves a field.
bool frmOptions::DataOK() {
    return validateAll();
}

// Lowering the number repeats file names already sent: asked first, outside
// any transaction.
bool frmOptions::saveCounterAllowed(long long& number, bool& changed) {
    const QString typed = text(kCounterKey).trimmed();
    // Compares texts, not numbers: with "7" loaded, "007" counts as changed. When nothing changed
    // the method returns at once and leaves number untouched, so the caller may use it only if
    // changed is true.
    changed = typed != counterAsRead_;
    if (!changed) return true;
    number = ParseEInvoiceCounter(typed);
    // Stops the save without a message of its own, because checkFieldRules gives the explanation
    // when Confirm runs DataOK first.
    if (number < 0) return false;
    // Read again at this point because the stored counter may have moved since ShowData. With 120
    // stored, 120 and 125 go through and 100 brings up the question.
    const long long stored = PeekEInvoiceCounter(*app_.cnn);
    if (number >= stored) return true;
    return AskYesNo(QStringLiteral("Il progressivo della fatturazione elettronica %1 è inferiore a quello memorizzato "
                                   "(%2): i nomi dei file XML già generati potrebbero ripetersi.\nProseguire comunque?")
                        .arg(number)
                        .arg(stored),
                    kSaveTitle, PromptIcon::Warning);
}

// Writes the Ditta row, the year's currency and, if changed, the counter within one operation. The
// right to write and the question about the counter come first, so a refusal leaves the database
// as it was.
bool frmOptions::SaveData() {
    if (!host::CheckMayWrite(QStringLiteral("contab\\parametri"), kSaveTitle)) return false;
    long long counter = 0;
    bool counterChanged = false;
    // The counter is read here before RunOperation starts, so a database error has to be caught
    // and reported on the spot.
    try {
        if (!saveCounterAllowed(counter, counterChanged)) return false;
    } catch (const std::exception& e) {
        MngError(e, kSaveTitle);
        return false;
    }
    const QString company = app_.session().IDAzienda;
    const bool saved = db::RunOperation(*app_.cnn, kSaveTitle, [&] {
        db::Recordset rs = app_.cnn->openForEdit(kSource, QStringLiteral("DtCodice_Ditta = ?"), {Value(company)});
        // A missing row is created here, whereas frmAzienda refuses to save without one. That is
        // why the company code is set again before update(): a new row has no key yet.
        if (rs.isEmpty()) rs.addNew();
        else rs.edit();
        SaveFormData(this, rs, kSource, true, app_.session().UserName);
        rs.setValue(QStringLiteral("DtPeriodicitaLiquidazioneIva"), Value(ComboTextBefore(vatPeriod_).trimmed().toInt()));
        rs.setValue(QStringLiteral("TipoGestioneIncassi"), Value(ComboTextBefore(collections_).trimmed()));
        // With nothing selected the column is left out, so the stored value stays and no made-up 0
        // is written.
        if (valuation_->currentIndex() >= 0)
            rs.setValue(QStringLiteral("TipoValMag"), Value(valuation_->currentData().toInt()));
        rs.setValue(QStringLiteral("DtCodice_Ditta"), Value(company));
        rs.update();
        // Touches the row of the current fiscal year alone; other years keep their own currency.
        app_.cnn->execute(QStringLiteral("UPDATE TbEsercizi SET CodVal = ? WHERE escznum = ?"),
                          {Value(text(kCurrencyKey).trimmed().toUpper()), Value(app_.context().Esercizio)});
        // Skipped when the field was not edited: writing back the number read at load time could
        // undo an advance of the counter made in the meantime.
        if (counterChanged) StoreEInvoiceCounter(*app_.cnn, counter);
    });
    // Updated after a successful save only. After a failure the old text remains, so the next
    // attempt still sees the change and stores it.
    if (saved && counterChanged) counterAsRead_ = QString::number(counter);
    return saved;
}

// Saves and closes, or returns false and leaves the window open. The context is reloaded after the
// save because it holds the currency that ShowData displays; without it, reopening the window
// would show the old one.
bool frmOptions::Confirm() {
    if (!DataOK() || !SaveData()) return false;
    app_.CaricaContesto();
    close();
    return true;
}

}  // namespace velmarp
