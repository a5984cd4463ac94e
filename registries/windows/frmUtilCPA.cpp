/*
 * Replaces one C.P.A. service code with another after showing the user what would change. Init
 * opens the window and fills in proposed values, and Confirm runs DataOK and then SaveData.
 * SaveData goes from the fields to a preview, from the preview to the rights it calls for and to a
 * question, and only after a yes to the run and its log. What is typed lives in the controls
 * alone, so each step reads it from there again, trimmed and in capitals for the codes.
 */
#include "windows/frmUtilCPA.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ProgramHost.h"
#include "RecordRights.h"
#include "catalogue/CpaReplacement.h"
#include "catalogue/PriceMath.h"
#include "catalogue/ReplacementLog.h"
#include "core/Prompt.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FieldListOpener.h"
#include "forms/KeyString.h"
#include "forms/ValidationCodes.h"
#include "text/TypedEntry.h"
#include "windows/CommandButtons.h"
#include "windows/FieldSpecs.h"
#include "windows/ReplacementWindows.h"
#include "windows/WindowOpening.h"

namespace velmarp::registries {

using namespace forms;

namespace {

const QString kTitle = QStringLiteral("Utilità - Sostituzione C.P.A.");
const QString kRunTitle = QStringLiteral("Aggiornamento dati");
const QString kCpaList = QStringLiteral("SELECT CodArt AS Codice, Descrizione FROM Articoli WHERE TipoZaru = 2");

// The lookup of txt(0) fills both the code and pnl(0), so the panel shows the description of the
// service to be replaced. txt(1) has the same list but no lookup, because the new code need not be
// in Articoli yet. txt(3) is the one typed field that is not mandatory; SaveData supplies a value
// when it cannot be read.
FieldTable cpaFields() {
    return {
        FieldSpec("txt(0)", "Codice C.P.A. da sostituire  (es.  'RIT2')")
            .checked(CheckText, 20)
            .mandatory()
            .formatted(">")
            .lookedUp("SELECT CodArt, Descrizione FROM Articoli WHERE CodArt = ?", "CodArt,Descrizione", "txt(0),pnl(0)")
            .listed(kCpaList, "Codice", {}, "Codici CPA", "Codice"),
        PanelField("pnl(0)"),
        FieldSpec("txt(1)", "Nuovo codice C.P.A. da utilizzare (es. 'RIT4')")
            .checked(CheckText, 20)
            .mandatory()
            .formatted(">")
            .listed(kCpaList, "Codice", {}, "Codici CPA", "Codice"),
        FieldSpec("txt(2)", "Descrizione relativa al nuovo codice").checked(CheckText, 60).mandatory(),
        FieldSpec("txt(3)", "% imponibile").checked(CheckNumeric).formatted("0.0"),
    };
}

}  // namespace

frmUtilCPA::frmUtilCPA(db::Connection& company, QWidget* parent) : FieldTableForm(cpaFields(), parent), company_(company) {
    setObjectName(QStringLiteral("frmUtilCPA"));
    setWindowTitle(kTitle);
    setLookUpOnWholeCheck(true);
    buildWindow();
}

void frmUtilCPA::buildWindow() {
    auto* outer = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("Il nuovo codice C.P.A. verrà sostituito al vecchio in tutti i documenti di "
                                           "tipo PROFORMA non ancora fatturati (completati).  Il vecchio codice C.P.A. "
                                           "verrà mantenuto per compatibilità e verrà modificato in 'onorario' in modo "
                                           "da non essere più utilizzato dalle procedure automatiche."),
                            this);
    note->setWordWrap(true);
    outer->addWidget(note);
    auto* fields = new QGridLayout;
    addFields({"txt(0)|pnl(0)", "txt(1)", "txt(2)", "txt(3)"}, QString(), this, fields);
    outer->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    AddConfirmAndQuit(buttons, this, [this] { Confirm(); });
    outer->addLayout(buttons);
    watchFields();
    setFixedSize(680, 300);
}

void frmUtilCPA::Init() {
    // On false the method stops before the defaults, so the entries in the window are not
    // overwritten.
    if (!ShowOrBringForward(*this)) return;
    PredefinitiSostituzioneCpa();
}

void frmUtilCPA::PredefinitiSostituzioneCpa() {
    // Stays empty both when no current service is found and when the read throws; in either case
    // the fields are left as they are.
    std::optional<QString> current;
    try {
        current = CurrentCpaService(company_);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Visualizzazione dati"));
    }
    if (!current) return;
    setText(QStringLiteral("txt(0)"), *current);
    int error = FieldValid;
    // Must come before the description is proposed: the lookup fills pnl(0), and the text for
    // txt(2) is built from that panel.
    Lookup(control(QStringLiteral("txt(0)")), error);
    setText(QStringLiteral("txt(1)"), QStringLiteral("RIT4"));
    setText(QStringLiteral("txt(2)"), ProposedCpaDescription(text(QStringLiteral("pnl(0)"))));
    setText(QStringLiteral("txt(3)"), QStringLiteral("4,0"));
}

void frmUtilCPA::checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString& message) {
    // The rule concerns the pair of codes, so it is tied to txt(1) alone and to the FillChecking
    // state.
    if (field.key != QLatin1String("txt(1)") || validationState() != FillChecking) return;
    // Only the two codes matter here, so description and percentage are left blank. They are
    // normalised as in SaveData: " rit4 " becomes "RIT4" in both places, and the check judges the
    // same code that the run will use.
    const CpaReplacement r{text(QStringLiteral("txt(0)")).trimmed().toUpper(),
                           DisplayText(ControlValue(control)).trimmed().toUpper(), QString(), Decimal8()};
    const QString refusal = CpaCodesRefusal(company_, r);
    if (!refusal.isEmpty()) {
        errorCode = FieldOwnMessage;
        message = refusal;
    }
}

bool frmUtilCPA::DataOK() { return validateAll(); }

bool frmUtilCPA::SaveData() {
    if (!CheckSaveRight(QStringLiteral("zaru\\updcpa"), kRunTitle)) return false;
    CpaReplacement r;
    r.oldCode = text(QStringLiteral("txt(0)")).trimmed().toUpper();
    r.newCode = text(QStringLiteral("txt(1)")).trimmed().toUpper();
    r.description = text(QStringLiteral("txt(2)")).trimmed();
    // An entry that does not read as a number, an empty one included, becomes a default Decimal8
    // instead of stopping the save.
    r.percent = ReadNumberEntry(text(QStringLiteral("txt(3)"))).value_or(Decimal8());
    CpaReplacementCounts counts;
    try {
        // The counts decide both the further rights to ask for and the text of the question, so a
        // failed preview ends the save before anything is run.
        counts = PreviewCpaReplacement(company_, r);
    } catch (const std::exception& e) {
        MngError(e, kRunTitle);
        return false;
    }
    // A second check, after the general one at the top: these keys depend on what the preview
    // found and cannot be known earlier.
    if (!CheckSaveRights(CpaReplacementKeys(counts), kRunTitle)) return false;
    if (!AskYesNo(CpaPreviewText(r, counts) + QStringLiteral("\n\nProcedere con l'aggiornamento?"), kTitle)) return false;
    CpaReplacementRun run;
    // The lambda hands its result back through the captured run, which is tested next; without
    // done, no log is shown and the save counts as failed.
    RunUnderProgress(kTitle, [&] { run = RunCpaReplacement(company_, r, HostDocumentRecalc()); });
    if (!run.done) return false;
    FinishReplacement(kCpaLogPrefix, run.log, kRunTitle);
    return true;
}

// The short circuit keeps SaveData from running on fields that DataOK has refused.
bool frmUtilCPA::Confirm() { return DataOK() && SaveData(); }

}  // namespace velmarp::registries
