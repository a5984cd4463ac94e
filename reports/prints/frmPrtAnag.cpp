/*
 * Collects a choice of clients, suppliers or agents and prints it as a registry report. One window
 * serves the three modes: the constructor builds the controls of all of them, and Init, which
 * needs Mode set beforehand, shows and fills those that apply before Clear puts in the defaults.
 * Code fields are checked by Lookup against the table of the mode. On confirmation selection()
 * gathers the controls into a plain structure, from which PrintRegistry obtains the template,
 * record selection, sort field and subtitle.
 */
#include "prints/frmPrtAnag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "call/cReport.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "engine/FormulaLiteral.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/FieldListOpener.h"
#include "forms/ValidationCodes.h"
#include "lookup/ReportFileLookup.h"
#include "prints/DocSelection.h"
#include "prints/PrintContext.h"
#include "prints/PrintFieldSpecs.h"
#include "text/ValueFormat.h"

namespace velmarp::reports {

using namespace forms;

namespace {

// Shared by the list of the agent field and, in agents' mode, by the lists of the two code fields.
// Agents are the TbFornitori rows with the agent flag.
const QString kAgents = QStringLiteral(
    "SELECT cmfocodfor AS Codice, cmforagsoc AS \"Ragione Sociale\" FROM TbFornitori WHERE cmfoFlagAgente = TRUE "
    "ORDER BY cmfocodfor");

// The two code fields carry no query here because their table depends on the mode, which is not
// known while the fields are built; Lookup and listOf supply it. In the other fields the column
// names and the target controls are parallel lists: Codice goes to txt(5), Descrizione to pnl(5).
FieldTable Fields() {
    return {
        CodeField("txt(0)", "Da codice", 16), PanelField("pnl(0)"),
        CodeField("txt(1)", "A codice", 16), PanelField("pnl(1)"),
        CodeField("txt(5)", "Tipologia", 10)
            .lookedUp(QStringLiteral("SELECT Cod AS Codice, \"desc\" AS Descrizione FROM Tabelle WHERE Cat = 'TC' AND Cod = ?"),
                      QStringLiteral("Codice,Descrizione"), QStringLiteral("txt(5),pnl(5)"))
            .listed(QStringLiteral("SELECT Cod AS Codice, \"desc\" AS Descrizione FROM Tabelle WHERE Cat = 'TC' ORDER BY Cod"),
                    QStringLiteral("Codice"), {}, QStringLiteral("Tipologie"), QStringLiteral("Codice")),
        PanelField("pnl(5)"),
        FieldSpec(QStringLiteral("cbo(0)"), QStringLiteral("Stampa ordinata per"), FieldWidget::Combo),
        FieldSpec(QStringLiteral("cboStato"), QStringLiteral("Stato"), FieldWidget::Combo),
        ZoneField("txt(2)", "Da zona", "pnl(2)"), PanelField("pnl(2)"),
        ZoneField("txt(3)", "A zona", "pnl(3)"), PanelField("pnl(3)"),
        CodeField("txt(4)", "Agente competenza", 16)
            .lookedUp(QStringLiteral("SELECT cmfocodfor AS Codice, cmforagsoc AS Descrizione FROM TbFornitori "
                                     "WHERE cmfoFlagAgente = TRUE AND cmfocodfor = ?"),
                      QStringLiteral("Codice,Descrizione"), QStringLiteral("txt(4),pnl(4)"))
            .listed(kAgents, QStringLiteral("Codice"), {}, QStringLiteral("Agenti"), QStringLiteral("Codice")),
        PanelField("pnl(4)"),
        FieldSpec(QStringLiteral("cboGG(0)"), QStringLiteral("Giorno visita"), FieldWidget::Combo),
        FieldSpec(QStringLiteral("chk(0)"), QStringLiteral("Stampa percipienti"), FieldWidget::Check),
        FieldSpec(QStringLiteral("chk(1)"), QStringLiteral("Stampa agenti"), FieldWidget::Check),
        FieldSpec(QStringLiteral("chk(2)"), QStringLiteral("Stampa spedizionieri"), FieldWidget::Check),
    };
}

// Gives null when the key is not a check box; the callers use the result unchecked, so the key
// must name one from the field table.
QCheckBox* Check(frmPrtAnag* w, const char* key) { return qobject_cast<QCheckBox*>(w->control(QString::fromLatin1(key))); }

}  // namespace

frmPrtAnag::frmPrtAnag(QWidget* parent) : PrintForm(Fields(), parent) {
    setObjectName(QStringLiteral("frmPrtAnag"));
    auto* main = new QVBoxLayout(this);
    // Mode is still empty at this point, so the strip first carries the clients' caption;
    // showCaption corrects it once Init runs.
    QWidget* strip = titleStrip(RegistryCaption(mode()));
    strip_ = strip->findChild<QLabel*>();
    main->addWidget(strip);
    auto* top = new QGridLayout;
    addFields({"txt(0)|pnl(0)", "txt(1)|pnl(1)", "txt(5)|pnl(5)", "cbo(0)|cboStato"}, QString(), this, top);
    main->addLayout(top);
    clients_ = new QGroupBox(this);
    auto* clientGrid = new QGridLayout(clients_);
    addFields({"txt(2)|pnl(2)", "txt(3)|pnl(3)", "txt(4)|pnl(4)", "cboGG(0)"}, QString(), clients_, clientGrid);
    main->addWidget(clients_);
    suppliers_ = new QGroupBox(QStringLiteral("Stampa fornitori"), this);
    auto* supplierGrid = new QGridLayout(suppliers_);
    addFields({"chk(0)|chk(1)|chk(2)"}, QString(), suppliers_, supplierGrid);
    main->addWidget(suppliers_);
    main->addStretch();
    confirm_ = addConfirmClearExit(main, [this] { PrintRegistry(); });
    watchFields();
}

void frmPrtAnag::showCaption() {
    setWindowTitle(RegistryCaption(mode()));
    // The leading blank only sets the text off from the edge; stripCaption trims it away again.
    if (strip_) strip_->setText(QLatin1Char(' ') + RegistryCaption(mode()));
}

QString frmPrtAnag::stripCaption() const { return strip_ ? strip_->text().trimmed() : QString(); }

QComboBox* frmPrtAnag::combo(const QString& key) { return qobject_cast<QComboBox*>(control(key)); }

QChar frmPrtAnag::mode() const {
    const QString m = Mode.trimmed().toUpper();
    // Blanks and case do not matter: " f " gives F. Anything other than F or A, an empty Mode
    // included, means clients, so callers need to handle just three values.
    return m == QLatin1String("F") || m == QLatin1String("A") ? m.at(0) : QLatin1Char('C');
}

void frmPrtAnag::Init() {
    // A second call only brings the window forward; running on would add the combo entries twice
    // and wipe what was typed.
    if (IsLoaded) {
        raise();
        return;
    }
    setLoading(true);
    // The order matters: selection() takes index 1 to mean sorting by name.
    combo(QStringLiteral("cbo(0)"))->addItems({QStringLiteral("Codice"), QStringLiteral("Ragione sociale")});
    // These texts are data as well as labels, since selection() passes the chosen one to
    // StatesOfEntry to get the state's number. Rewording an entry can change what is selected.
    combo(QStringLiteral("cboStato"))->addItems({QStringLiteral("0: Attivo"), QStringLiteral("-1: Bloccato"),
                                                  QStringLiteral("-2: Annullato"), QStringLiteral("-3: Non solvente")});
    const bool clients = mode() == QLatin1Char('C');
    clients_->setVisible(clients);
    suppliers_->setVisible(!clients);
    if (clients) {
        QComboBox* days = combo(QStringLiteral("cboGG(0)"));
        days->addItem(QString());
        for (int day = 1; day <= 7; ++day) days->addItem(VisitDayName(day));
    }
    // Agents share the suppliers' group, but their choice is fixed: the boxes are locked here and
    // Clear ticks the agents' box.
    if (mode() == QLatin1Char('A'))
        for (const char* key : {"chk(0)", "chk(1)", "chk(2)"}) Check(this, key)->setEnabled(false);
    showCaption();
    setLoading(false);
    IsLoaded = true;
    // Comes after the combos are filled, because Clear selects their first entries, and an empty
    // combo has none to select.
    Clear();
}

void frmPrtAnag::Clear() {
    setLoading(true);
    for (const FieldSpec& f : fields())
        if (f.widget == FieldWidget::Text || f.widget == FieldWidget::Panel) setText(f.key, QString());
    for (const char* key : {"chk(0)", "chk(1)", "chk(2)"}) Check(this, key)->setChecked(false);
    // Needed because the boxes are disabled in this mode, so nobody could tick it again after the
    // reset above.
    if (mode() == QLatin1Char('A')) Check(this, "chk(1)")->setChecked(true);
    showCaption();
    combo(QStringLiteral("cbo(0)"))->setCurrentIndex(0);
    combo(QStringLiteral("cboStato"))->setCurrentIndex(0);
    // Index -1 means nothing chosen, which also holds for suppliers and agents, where this combo
    // was never filled.
    combo(QStringLiteral("cboGG(0)"))->setCurrentIndex(-1);
    control(QStringLiteral("txt(0)"))->setFocus();
    setLoading(false);
}

void frmPrtAnag::Lookup(QWidget* field, int& errorCode, int row, int col) {
    const QString key = ControlKey(field);
    if (key != QLatin1String("txt(0)") && key != QLatin1String("txt(1)")) {
        if (key == QLatin1String("txt(4)")) {
            const QString mask = CurrentPrintContext().supplierMask;
            // An agent's code is a supplier's code, so it is brought into the suppliers' mask
            // before the general lookup searches for it.
            if (!mask.isEmpty() && !text(key).trimmed().isEmpty()) setText(key, FormatValue(text(key).trimmed(), mask));
        }
        FieldTableForm::Lookup(field, errorCode, row, col);
        return;
    }
    const PrintContext context = CurrentPrintContext();
    const QString panel = key == QLatin1String("txt(0)") ? QStringLiteral("pnl(0)") : QStringLiteral("pnl(1)");
    QString code = text(key).trimmed().toUpper();
    const QString mask = mode() == QLatin1Char('C') ? context.clientMask : context.supplierMask;
    // The mask is applied to the trimmed upper-case code, and the result goes back into the field,
    // so the search and the later selection use the same form.
    if (!mask.isEmpty() && !code.isEmpty()) code = FormatValue(code, mask);
    setText(key, code);
    // Emptied before the search, so that a code that is not found does not keep the name of the
    // previous one.
    setText(panel, QString());
    // Agents' codes are taken as they are: one that is no agent simply selects nothing.
    if (code.isEmpty() || mode() == QLatin1Char('A') || !context.connection) return;
    const db::Recordset found = context.connection->query(
        mode() == QLatin1Char('C') ? QStringLiteral("SELECT cmclragsoc FROM TbClient WHERE cmclcodcli = ?")
                                   : QStringLiteral("SELECT cmforagsoc FROM TbFornitori WHERE cmfocodfor = ?"),
        {Value(code)});
    // On failure the code stays in the field and only the error is reported; on success errorCode
    // is left as the caller set it.
    if (found.isEmpty()) errorCode = FieldNotInArchive;
    else setText(panel, found.value(0).toText());
}

RegistrySelection frmPrtAnag::selection() {
    RegistrySelection s;
    s.mode = mode();
    s.codeFrom = text(QStringLiteral("txt(0)"));
    s.codeTo = text(QStringLiteral("txt(1)"));
    s.typology = text(QStringLiteral("txt(5)"));
    s.typologyName = text(QStringLiteral("pnl(5)"));
    s.stateText = combo(QStringLiteral("cboStato"))->currentText();
    s.state = StatesOfEntry(s.stateText).toInt();
    s.byName = combo(QStringLiteral("cbo(0)"))->currentIndex() == 1;
    // Zones and agent belong to the clients' group; in the other modes that group is hidden and
    // these members keep their defaults.
    if (s.mode == QLatin1Char('C')) {
        s.zoneFrom = text(QStringLiteral("txt(2)"));
        s.zoneTo = text(QStringLiteral("txt(3)"));
        s.agent = text(QStringLiteral("txt(4)"));
        s.agentName = text(QStringLiteral("pnl(4)"));
    }
    // Read in every mode: for clients the boxes are hidden and were unticked by Clear, for agents
    // they hold the fixed choice.
    s.recipients = Check(this, "chk(0)")->isChecked();
    s.agents = Check(this, "chk(1)")->isChecked();
    s.carriers = Check(this, "chk(2)")->isChecked();
    return s;
}

bool frmPrtAnag::PrintRegistry() {
    const PrintContext context = CurrentPrintContext();
    if (!context.report) return false;
    cReport& report = *context.report;
    report.Init();
    report.Title = windowTitle();
    if (!report.GetReportOutput()) return false;
    // Becomes null if the window is destroyed while the report runs, so the cursor is reset at the
    // end only on a window that still exists.
    QPointer<frmPrtAnag> self(this);
    setCursor(Qt::WaitCursor);
    const RegistryPrintRequest request = RegistryRequest(selection());
    const QString path = FindReportFile(context.reportsPath, context.customCode, request.file, false);
    bool printed = false;
    if (!path.isEmpty()) {
        // Selection, sorting and formulas are set on the report itself, after its Init; that is
        // why StampaReport is handed an empty filter and no formulas.
        report.SelectionFormula = request.selection;
        report.SortFields = QStringList{request.sortField};
        report.ReportFormulas = QStringList{FormulaAssignment(QStringLiteral("SubTitle"), Value(request.subTitle))};
        short destination = DestinationNone;
        // StampaReport answers 0 on success. When no template was found this is not reached, and
        // the result stays false.
        printed = report.StampaReport(path, QString(), std::nullopt, destination, 0) == 0;
    }
    if (self) unsetCursor();
    return printed;
}

FieldList frmPrtAnag::listOf(const QString& key) {
    if (key == QLatin1String("txt(0)") || key == QLatin1String("txt(1)")) {
        // The default branch is the clients' one, matching mode(), which returns nothing but A, F
        // or C.
        switch (mode().unicode()) {
        case 'A': return {kAgents, QStringLiteral("Codice"), {}, QStringLiteral("Agenti"), QStringLiteral("Codice")};
        case 'F': return SuppliersList();
        default: return ClientsList();
        }
    }
    return PrintForm::listOf(key);
}

}  // namespace velmarp::reports
