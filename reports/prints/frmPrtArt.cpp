/*
 * Prints the list of services, with no value, the standard price or the prices of a price list.
 * Init fills the combos and lets an extension take part through a hook; the value mode then
 * decides whether the price-list fields can be used. Lookup normalises and checks each code and,
 * when no error is set, hands over to Exec for the follow-up changes in other fields. PrintData
 * computes the rows in one database operation, asks the extension for a template if one of its
 * entries is chosen, and prints them by the workstation's IDPC.
 */
#include "prints/frmPrtArt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "call/cReport.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/Recordset.h"
#include "engine/FormulaLiteral.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/FormHooks.h"
#include "forms/ValidationCodes.h"
#include "lookup/ReportFileLookup.h"
#include "prints/PrintContext.h"
#include "prints/PrintFieldSpecs.h"
#include "text/ValueFormat.h"

namespace velmarp::reports {

using namespace forms;

namespace {

// The window built last. The pointer turns null when that window is destroyed, so instance() never
// returns a dangling address.
QPointer<frmPrtArt> theWindow;
// Serves as the window's title and as the report's title when neither the field nor an extension
// gives one.
const QString kCaption = QStringLiteral("Stampa servizi/listini");

FieldSpec Check(const char* key, const char* caption) {
    return FieldSpec(QString::fromLatin1(key), QString::fromUtf8(caption), FieldWidget::Check);
}
// Builds one end of the service range. The last two controls named are where the found code and
// its description go: for "txt(0)" and "pnl(0)" the target list is "txt(0),pnl(0)".
FieldSpec Service(const char* key, const char* caption, const char* panel) {
    return CodeField(key, caption, 20)
        .lookedUp(QStringLiteral("SELECT CodArt AS Codice, Descrizione FROM Articoli WHERE CodArt = ?"),
                  QStringLiteral("Codice,Descrizione"), QStringLiteral("%1,%2").arg(QLatin1String(key), QLatin1String(panel)))
        .listed(QStringLiteral("SELECT CodArt AS Codice, Descrizione FROM Articoli ORDER BY CodArt"), QStringLiteral("Codice"),
                {}, QStringLiteral("Servizi"), QStringLiteral("Codice"));
}

// Two fields have no query of their own here. The line in txt(54) is known only together with the
// group in txt(3), so lookUpLine and listOf handle it; the price list in txt(2) fills several
// controls at once, which Lookup does itself. Despite its key, txt(7) is a panel and not an input.
FieldTable Fields() {
    return {
        FieldSpec(QStringLiteral("cbo(3)"), QStringLiteral("Tipo stampa"), FieldWidget::Combo),
        FieldSpec(QStringLiteral("txt(6)"), QStringLiteral("Titolo stampa * (facoltativo)")).checked(CheckText, 100),
        Service("txt(0)", "Da codice", "pnl(0)"), PanelField("pnl(0)"),
        Service("txt(1)", "A codice", "pnl(1)"), PanelField("pnl(1)"),
        CodeField("txt(3)", "Gruppo/Categoria", 4)
            .lookedUp(QStringLiteral("SELECT Gruppo AS Codice, DesGruppo AS Descrizione FROM GruppiMerceologici WHERE Linea = '' AND Gruppo = ?"),
                      QStringLiteral("Codice,Descrizione"), QStringLiteral("txt(3),pnl(4)"))
            .listed(QStringLiteral("SELECT Gruppo AS Codice, DesGruppo AS Descrizione FROM GruppiMerceologici WHERE Linea = '' ORDER BY Gruppo"),
                    QStringLiteral("Codice"), {}, QStringLiteral("Gruppi merceologici - Gruppi"), QStringLiteral("Codice")),
        PanelField("pnl(4)"),
        CodeField("txt(54)", "Linea", 4), PanelField("pnl(3)"),
        FieldSpec(QStringLiteral("cbo(1)"), QString(), FieldWidget::Combo),
        Check("chk(2)", "Stampa valori"),
        FieldSpec(QStringLiteral("cbo(0)"), QStringLiteral("Valore proposto"), FieldWidget::Combo),
        CodeField("txt(2)", "Codice listino", 10)
            .listed(QStringLiteral("SELECT Codice, Descrizione, ValidoDal, ValidoAl, CASE WHEN flgContratto THEN 'CONTRATTO' "
                                   "ELSE 'LISTINO' END AS Genere, CASE WHEN Tipo = 0 THEN 'acquisto' ELSE 'vendita' END AS Uso "
                                   "FROM TabLis ORDER BY Codice"),
                    QStringLiteral("Codice"), {}, QStringLiteral("Listini e Contratti"), QStringLiteral("Codice")),
        PanelField("pnl(2)"),
        CodeField("txt(4)", "Da codice sel.", 10),
        CodeField("txt(5)", "a codice sel.", 10),
        Check("chk(0)", "Stampa solo le voci di listino"),
        Check("chk(4)", "Stampa prezzi con I.V.A."),
        FieldSpec(QStringLiteral("txt(7)"), QString(), FieldWidget::Panel),
    };
}

// Null when the key names no check box; callers do not test for it.
QCheckBox* CheckBox(frmPrtArt* w, const char* key) { return qobject_cast<QCheckBox*>(w->control(QString::fromLatin1(key))); }

}  // namespace

frmPrtArt* frmPrtArt::instance() { return theWindow; }

frmPrtArt::frmPrtArt(QWidget* parent) : PrintForm(Fields(), parent) {
    setObjectName(QStringLiteral("frmPrtArt"));
    setWindowTitle(kCaption);
    auto* main = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    addFields({"cbo(3)", "txt(6)"}, QString(), this, top);
    main->addLayout(top);
    auto* filters = new QGroupBox(QStringLiteral(" Filtri"), this);
    auto* grid = new QGridLayout(filters);
    addFields({"txt(0)|pnl(0)", "txt(1)|pnl(1)", "txt(3)|pnl(4)|txt(54)|pnl(3)|cbo(1)", "chk(2)", "cbo(0)",
               "txt(2)|pnl(2)|txt(7)", "txt(4)|txt(5)", "chk(0)", "chk(4)"},
              QString(), filters, grid);
    main->addWidget(filters);
    // Kept out of sight but still in use: it holds the CodVal of the price list found, which
    // PrintData puts into the "DesVal" formula.
    control(QStringLiteral("txt(7)"))->setVisible(false);
    confirm_ = addConfirmClearExit(main, [this] { PrintData(); });
    // The activated signal comes only from a choice made by the user, not from setCurrentIndex, so
    // selectValueMode has to call valueModeChosen itself.
    for (const char* key : {"cbo(0)", "cbo(1)", "cbo(3)"})
        connect(combo(QString::fromLatin1(key)), qOverload<int>(&QComboBox::activated), this, [this] { valueModeChosen(); });
    watchFields();
    // A window built later takes the place of an earlier one here.
    theWindow = this;
}

QComboBox* frmPrtArt::combo(const QString& key) { return qobject_cast<QComboBox*>(control(key)); }

void frmPrtArt::Init() {
    if (IsLoaded) {
        raise();
        return;
    }
    setLoading(true);
    combo(QStringLiteral("cbo(1)"))->addItems(ServiceStateEntries());
    QComboBox* values = combo(QStringLiteral("cbo(0)"));
    // The number stored with each entry is the value mode, and it differs from the position:
    // "Prezzo di listino" stands at index 2 but means 7. Code that needs the mode must read the
    // data, not the index.
    values->addItem(QStringLiteral("Nessuno"), 0);
    values->addItem(QStringLiteral("Prezzo Standard"), 1);
    values->addItem(QStringLiteral("Prezzo di listino"), 7);
    // Raised with the window as argument before the entries of cbo(3) are counted, so entries
    // added during the hook are enough to enable that combo. Without any, it stays disabled and
    // PrintData works with option 0.
    forms::RaiseHook({QStringLiteral("PrtArtInit"), QVariant::fromValue<QObject*>(this)});
    QComboBox* options = combo(QStringLiteral("cbo(3)"));
    options->setEnabled(options->count() > 0);
    setLoading(false);
    IsLoaded = true;
    Clear();
    // A price list set in CodLis before Init is preselected. This has to follow Clear, which would
    // empty it again, and the value mode must be 7 first, since any other mode clears these
    // fields.
    if (!CodLis.isEmpty()) {
        selectValueMode(7);
        CheckBox(this, "chk(0)")->setChecked(true);
        setText(QStringLiteral("txt(2)"), CodLis);
        int error = 0;
        // Called by hand because setting the text alone does not bring in the description, the
        // CodVal or the title taken from the list.
        Lookup(control(QStringLiteral("txt(2)")), error);
    }
}

void frmPrtArt::Clear() {
    setLoading(true);
    for (const FieldSpec& f : fields())
        if (f.widget == FieldWidget::Text || f.widget == FieldWidget::Panel) setText(f.key, QString());
    for (const char* key : {"chk(0)", "chk(4)"}) CheckBox(this, key)->setChecked(false);
    CheckBox(this, "chk(2)")->setChecked(true);
    setWindowTitle(kCaption);
    combo(QStringLiteral("cbo(1)"))->setCurrentIndex(0);
    setLoading(false);
    // Going back to mode 0 also disables the price-list fields, so their state always agrees with
    // the combo after a reset.
    selectValueMode(0);
    control(QStringLiteral("txt(0)"))->setFocus();
}

void frmPrtArt::selectValueMode(int mode) {
    QComboBox* values = combo(QStringLiteral("cbo(0)"));
    // Finds the entry by its stored number: mode 7 selects index 2. A number that no entry carries
    // gives -1, which leaves nothing selected and then counts as mode 0.
    values->setCurrentIndex(values->findData(mode));
    valueModeChosen();
}

void frmPrtArt::valueModeChosen() {
    const bool list = combo(QStringLiteral("cbo(0)"))->currentData().toInt() == 7;
    for (const char* key : {"txt(2)", "txt(4)", "txt(5)", "chk(0)"}) {
        QWidget* field = control(QString::fromLatin1(key));
        field->setEnabled(list);
        // The caption of a field is a separate label tied to it as its buddy; it is greyed
        // together with the field.
        for (QLabel* label : findChildren<QLabel*>())
            if (label->buddy() == field) label->setEnabled(list);
    }
    // Disabled fields would still be read by selection(), so a price list left over from before
    // must be emptied, not merely locked.
    if (!list) {
        for (const char* key : {"txt(2)", "pnl(2)", "txt(4)", "txt(5)", "txt(7)"}) setText(QString::fromLatin1(key), QString());
        CheckBox(this, "chk(0)")->setChecked(false);
    }
}

void frmPrtArt::Lookup(QWidget* field, int& errorCode, int row, int col) {
    const QString key = ControlKey(field);
    const PrintContext context = CurrentPrintContext();
    // Only the code's form is settled here; the search for the service is done by the general
    // lookup in the last branch.
    if ((key == QLatin1String("txt(0)") || key == QLatin1String("txt(1)")) && !context.serviceMask.isEmpty() &&
        !text(key).trimmed().isEmpty())
        setText(key, FormatValue(text(key).trimmed(), context.serviceMask));
    if (key == QLatin1String("txt(54)")) {
        lookUpLine(errorCode);
    } else if (key == QLatin1String("txt(2)")) {
        const QString code = text(key).trimmed().toUpper();
        setText(key, code);
        // Both derived values go before the search, so that an empty or unknown code does not
        // leave those of the previous price list.
        setText(QStringLiteral("pnl(2)"), QString());
        setText(QStringLiteral("txt(7)"), QString());
        if (!code.isEmpty() && context.connection) {
            const db::Recordset found = context.connection->query(
                QStringLiteral("SELECT Descrizione, CodVal, flgContratto FROM TabLis WHERE Codice = ?"), {Value(code)});
            if (found.isEmpty()) {
                errorCode = FieldNotInArchive;
            } else {
                setText(QStringLiteral("pnl(2)"), found.value(0).toText());
                setText(QStringLiteral("txt(7)"), found.value(1).toText());
                // The title follows the price list and replaces whatever stood in the field: a
                // list described as "Base" gives "Listino: Base", a contract "Contratto: Base".
                setText(QStringLiteral("txt(6)"), (found.value(2).toBool() ? QStringLiteral("Contratto: ")
                                                                           : QStringLiteral("Listino: ")) +
                                                      found.value(0).toText());
            }
        }
    } else if (key == QLatin1String("txt(4)") || key == QLatin1String("txt(5)")) {
        setText(key, text(key).trimmed().toUpper());
    } else {
        FieldTableForm::Lookup(field, errorCode, row, col);
    }
    // Follow-up changes are made only for an accepted field. The branches above set errorCode on
    // failure and do not reset it, so the caller must pass it in as 0.
    if (errorCode == 0) Exec(key);
}

void frmPrtArt::lookUpLine(int& errorCode) {
    const QString line = text(QStringLiteral("txt(54)")).trimmed().toUpper();
    setText(QStringLiteral("txt(54)"), line);
    setText(QStringLiteral("pnl(3)"), QString());
    const PrintContext context = CurrentPrintContext();
    if (line.isEmpty() || !context.connection) return;
    // Group and line are searched as a pair, with the group as it stands in txt(3) at this moment;
    // a line code without its group is normally not found.
    const db::Recordset found = context.connection->query(
        QStringLiteral("SELECT DesLinea FROM GruppiMerceologici WHERE Gruppo = ? AND Linea = ?"),
        {Value(text(QStringLiteral("txt(3)")).trimmed()), Value(line)});
    if (found.isEmpty()) errorCode = FieldNotInArchive;
    else setText(QStringLiteral("pnl(3)"), found.value(0).toText());
}

void frmPrtArt::Exec(const QString& name, const Value&, int) {
    // Naming a price list ticks the box that limits the print to its entries; the user can untick
    // it afterwards.
    if (name == QLatin1String("txt(2)") && !text(name).trimmed().isEmpty()) CheckBox(this, "chk(0)")->setChecked(true);
    // The start of the selection range is copied to an empty end: "A1" alone becomes the range A1
    // to A1. An end already typed is kept.
    if (name == QLatin1String("txt(4)") && text(QStringLiteral("txt(5)")).trimmed().isEmpty())
        setText(QStringLiteral("txt(5)"), text(name));
}

ServiceCatalogSelection frmPrtArt::selection() {
    ServiceCatalogSelection s;
    s.codeFrom = text(QStringLiteral("txt(0)"));
    s.codeTo = text(QStringLiteral("txt(1)"));
    s.group = text(QStringLiteral("txt(3)"));
    s.line = text(QStringLiteral("txt(54)"));
    // The state is derived from the position in the combo, so the entries from ServiceStateEntries
    // must stay in the order ServiceStateOf expects.
    s.state = ServiceStateOf(combo(QStringLiteral("cbo(1)"))->currentIndex());
    s.valueMode = combo(QStringLiteral("cbo(0)"))->currentData().toInt();
    s.priceList = text(QStringLiteral("txt(2)"));
    s.selectionFrom = text(QStringLiteral("txt(4)"));
    s.selectionTo = text(QStringLiteral("txt(5)"));
    // The tick counts only together with a price list: with txt(2) blank it is ignored, as there
    // is no list to limit the services to.
    s.onlyListed = CheckBox(this, "chk(0)")->isChecked() && !s.priceList.trimmed().isEmpty();
    s.withVat = CheckBox(this, "chk(4)")->isChecked();
    s.esercizio = CurrentPrintContext().esercizio;
    return s;
}

bool frmPrtArt::PrintData() {
    const PrintContext context = CurrentPrintContext();
    if (!context.connection || !context.report) return false;
    cReport& report = *context.report;
    StatusCleared guard{context};
    report.Init();
    report.Title = QStringLiteral("Stampa elenco servizi");
    if (!report.GetReportOutput()) return false;
    // Guards the cursor reset at the end against a window destroyed in the meantime. No return
    // lies between setting the cursor and that reset, and new code should keep it so.
    QPointer<frmPrtArt> self(this);
    setCursor(Qt::WaitCursor);
    context.status(QStringLiteral("Attendere: ricerca dati in corso..."));
    const ServiceCatalogSelection s = selection();
    // With nothing selected, as when the combo is empty, the option is 0 and the standard template
    // is used without asking an extension.
    const int option = combo(QStringLiteral("cbo(3)"))->currentIndex() >= 0
                           ? combo(QStringLiteral("cbo(3)"))->currentData().toInt()
                           : 0;
    db::Connection& c = *context.connection;
    bool printed = false;
    const bool filled = db::RunOperation(c, QStringLiteral("Stampa articoli/listino"), [&] {
        FillServiceCatalog(c, context.idpc, s, context.currencyFormat);
    });
    QString file = QStringLiteral("articoli.servizi.rpt");
    QString title = text(QStringLiteral("txt(6)")).trimmed();
    QString subTitle;
    bool go = filled;
    // Reached only when the rows were computed, so they already exist when the extension is
    // called.
    if (go && option != 0) {
        QVariant reply;
        const int answer =
            forms::RaiseHook({QStringLiteral("PRTARTEXEC"), QVariant::fromValue<QObject*>(this), option}, &reply);
        const QVariantList fields = reply.toList();
        // As with the statistics, the print goes on only if the answer is 0 and field 0 of the
        // reply is non-zero; an empty reply stops it.
        go = answer == 0 && !fields.isEmpty() && fields.value(0).toInt() != 0;
        if (go) {
            file = fields.value(1).toString();
            // The template is always taken from the reply, but the title only when it is not
            // empty; otherwise the one typed in txt(6) stands.
            if (!fields.value(2).toString().isEmpty()) title = fields.value(2).toString();
            subTitle = fields.value(5).toString();
        }
    }
    if (go) {
        const QString path = FindReportFile(context.reportsPath, context.customCode, file, false);
        if (!path.isEmpty()) {
            context.status(QStringLiteral("Stampa in corso..."));
            // Last resort after the extension's title and the typed one; it must come before the
            // formulas, which carry the same title.
            if (title.isEmpty()) title = kCaption;
            report.Title = title;
            QStringList formulas{FormulaAssignment(QStringLiteral("IDPC"), Value(context.idpc)),
                                 FormulaAssignment(QStringLiteral("Title"), Value(title)),
                                 FormulaAssignment(QStringLiteral("DesVal"),
                                                   Value(ServiceValueDescription(combo(QStringLiteral("cbo(0)"))->currentText(),
                                                                                 s.valueMode, text(QStringLiteral("txt(7)")))))};
            // Added only when an extension gave a subtitle; otherwise the report gets no such
            // assignment at all.
            if (!subTitle.isEmpty()) formulas << FormulaAssignment(QStringLiteral("SubTitle"), Value(subTitle));
            report.ReportFormulas = formulas;
            short destination = DestinationNone;
            printed = report.StampaReport(path, QString(), std::nullopt, destination, 0) == 0;
        }
    }
    if (self) unsetCursor();
    return printed;
}

FieldList frmPrtArt::listOf(const QString& key) {
    // The choices depend on the group currently in txt(3), so this list is built anew at each
    // request.
    if (key == QLatin1String("txt(54)"))
        return GroupLinesList(CurrentPrintContext().connection, text(QStringLiteral("txt(3)")));
    if (key == QLatin1String("txt(0)") || key == QLatin1String("txt(1)"))
        return RegistryList(QStringLiteral("ARTICOLI"), PrintForm::listOf(key));
    return PrintForm::listOf(key);
}

}  // namespace velmarp::reports
