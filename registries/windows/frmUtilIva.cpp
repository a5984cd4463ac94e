/*
 * Replaces one VAT code with another in the groups of records the user ticks. Init opens the
 * window with a proposed pair of codes and all boxes ticked; Confirm runs DataOK and then
 * SaveData. DataOK may first add the default new code to the VAT table, then checks the fields and
 * the boxes. SaveData gathers codes and boxes into one VatReplacement, which the preview, the
 * rights check, the question and the run all share, so the user confirms the same request that is
 * carried out.
 */
#include "windows/frmUtilIva.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "RecordRights.h"
#include "catalogue/ReplacementLog.h"
#include "catalogue/VatReplacement.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/FormControls.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldError.h"
#include "forms/KeyString.h"
#include "forms/ValidationCodes.h"
#include "windows/CommandButtons.h"
#include "windows/FieldSpecs.h"
#include "windows/WindowOpening.h"
#include "windows/ReplacementWindows.h"

namespace velmarp::registries {

using namespace forms;

namespace {

const QString kTitle = QStringLiteral("Utilità - Sostituzione aliquota I.V.A.");
const QString kRunTitle = QStringLiteral("Aggiornamento dati");
const QString kRightsKey = QStringLiteral("zaru\\updiva");
// The VAT codes are kept in "Tabelle generali".
const QString kVatTableKey = QStringLiteral("tabelle\\generali");

// Builds the same field for the old and the new code; only key, caption and panel differ. The
// lookup's targets are joined from the two names: "txt(0)" and "pnl(0)" give "txt(0),pnl(0)", so
// Codice_IVA goes to the field and Descrizione to the panel beside it. Both codes are looked up in
// TabIVA.
FieldSpec vatCode(const char* key, const char* caption, const char* panel) {
    return FieldSpec(key, QString::fromUtf8(caption))
        .checked(CheckText, 10)
        .mandatory()
        .formatted(">")
        .lookedUp("SELECT Codice_IVA, Descrizione FROM TabIVA WHERE Codice_IVA = ?", "Codice_IVA,Descrizione",
                  QStringLiteral("%1,%2").arg(QString::fromLatin1(key), QString::fromLatin1(panel)))
        .listed("SELECT Codice_IVA AS Codice, Descrizione, Aliquota FROM TabIVA", "Codice", {}, "Codici IVA", "Codice");
}

}  // namespace

frmUtilIva::frmUtilIva(db::Connection& company, QWidget* parent)
    : FieldTableForm({vatCode("txt(0)", "Codice I.V.A. da sostituire", "pnl(0)"), PanelField("pnl(0)"),
                      vatCode("txt(1)", "Nuovo codice I.V.A. da utilizzare", "pnl(1)"), PanelField("pnl(1)")},
                     parent),
      company_(company) {
    setObjectName(QStringLiteral("frmUtilIva"));
    setWindowTitle(kTitle);
    setLookUpOnWholeCheck(true);
    buildWindow();
}

void frmUtilIva::buildWindow() {
    auto* outer = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    addFields({"txt(0)|pnl(0)", "txt(1)|pnl(1)"}, QString(), this, fields);
    outer->addLayout(fields);
    outer->addWidget(new QLabel(QStringLiteral("Sostituisci il nuovo codice I.V.A. ..."), this));
    // The order is binding: SaveData reads the boxes by index as clients, services, recorded and
    // proformas. Moving a caption here without changing SaveData would make a box update other
    // records than it names.
    const char* boxes[] = {"... in tutte le anagrafiche clienti", "... in tutte le anagrafiche servizi",
                           "... in tutte le registrazioni di servizi non ancora proformati/fatturati",
                           "... in tutti i documenti proforma ancora da fatturare"};
    for (int i = 0; i < 4; ++i) {
        chk_[i] = new QCheckBox(QString::fromUtf8(boxes[i]), this);
        SetControlName(chk_[i], QStringLiteral("chk"), i);
        outer->addWidget(chk_[i]);
    }
    auto* buttons = new QHBoxLayout;
    AddConfirmAndQuit(buttons, this, [this] { Confirm(); });
    outer->addLayout(buttons);
    watchFields();
    setFixedSize(640, 300);
}

void frmUtilIva::Init() {
    // Nothing is proposed on false, so codes and ticks already in the window stay as they are.
    if (!ShowOrBringForward(*this)) return;
    PredefinitiSostituzioneIva();
}

void frmUtilIva::PredefinitiSostituzioneIva() {
    const std::pair<const char*, const char*> codes[] = {{"txt(0)", "20"}, {"txt(1)", "21"}};
    for (const auto& [key, code] : codes) {
        setText(QString::fromLatin1(key), QString::fromLatin1(code));
        int error = FieldValid;
        // Run for each code in turn, so that both panels show their descriptions as soon as the
        // window opens.
        Lookup(control(QString::fromLatin1(key)), error);
    }
    for (QCheckBox* box : chk_) box->setChecked(true);
}

// Returns true when the confirmation may go on, which includes a code that needs no adding and a
// user who answers no. False comes only from a missing right.
bool frmUtilIva::addDefaultCodeAsked() {
    // The table is queried only if the typed code, trimmed and in capitals, is the default one;
    // for other codes the short circuit spares the query.
    if (text(QStringLiteral("txt(1)")).trimmed().toUpper() != kDefaultVatCode || !DefaultVatCodeMissing(company_))
        return true;
    // Adding the code writes to the VAT table as well, so the right to that table is needed
    // besides the one for this utility. Both are checked before the question, so nobody is offered
    // an addition they may not make.
    if (!host::CheckMayWrite(kRightsKey, kRunTitle) || !host::CheckMayWrite(kVatTableKey, kRunTitle)) return false;
    if (!AskYesNo(QStringLiteral("Il codice I.V.A. %1 non esiste: aggiungerlo alla tabella dei codici I.V.A. con la "
                                 "descrizione \"IVA 21%\" e l'aliquota 21?")
                      .arg(kDefaultVatCode),
                  kTitle))
        return true;  // the replacement then says that the code's rate cannot be read
    AddDefaultVatCode(company_);
    return true;
}

bool frmUtilIva::DataOK() {
    // The order matters: a default code that has just been added is already stored when
    // validateAll checks the fields.
    if (!addDefaultCodeAsked() || !validateAll()) return false;
    // One ticked box is enough; the message is reached only when all four are empty, since the run
    // would then have nothing to update.
    for (QCheckBox* box : chk_)
        if (box->isChecked()) return true;
    ShowMessage(QStringLiteral("Selezionare almeno un'operazione di aggiornamento!"), kTitle, PromptIcon::Warning);
    return false;
}

bool frmUtilIva::SaveData() {
    if (!CheckSaveRight(kRightsKey, kRunTitle)) return false;
    VatReplacement r;
    r.oldCode = text(QStringLiteral("txt(0)")).trimmed().toUpper();
    r.newCode = text(QStringLiteral("txt(1)")).trimmed().toUpper();
    r.clients = chk_[0]->isChecked();
    r.services = chk_[1]->isChecked();
    r.recorded = chk_[2]->isChecked();
    r.proformas = chk_[3]->isChecked();
    VatReplacementCounts counts;
    try {
        // The rate is read before the preview, so a code without one is refused before the user is
        // asked anything.
        if (!ReadVatRate(company_, r.newCode)) {
            ShowMessage(QStringLiteral("Impossibile leggere l'aliquota del codice I.V.A. '%1': nessun dato è stato "
                                       "modificato.")
                            .arg(r.newCode),
                        kRunTitle, PromptIcon::Warning);
            return false;
        }
        counts = PreviewVatReplacement(company_, r);
    } catch (const std::exception& e) {
        MngError(e, kRunTitle);
        return false;
    }
    // The keys depend on the ticked boxes and on the counts, so this check has to follow the
    // preview.
    if (!CheckSaveRights(VatReplacementKeys(r, counts), kRunTitle)) return false;
    if (!AskYesNo(VatPreviewText(r, counts) + QStringLiteral("\n\nProcedere con l'aggiornamento?"), kTitle)) return false;
    VatReplacementRun run;
    RunUnderProgress(kTitle, [&] { run = RunVatReplacement(company_, r, HostDocumentRecalc()); });
    // The run reports a missing rate itself, since the table can change between the first reading
    // and the user's answer.
    if (run.outcome == VatReplacementRun::NoRate)
        ShowMessage(QStringLiteral("Impossibile leggere l'aliquota del codice I.V.A. '%1': nessun dato è stato "
                                   "modificato.")
                        .arg(r.newCode),
                    kRunTitle, PromptIcon::Warning);
    // Any outcome other than Done ends here without opening a log; only NoRate has been given a
    // message above.
    if (run.outcome != VatReplacementRun::Done) return false;
    FinishReplacement(kVatLogPrefix, run.log, kRunTitle);
    return true;
}

// SaveData relies on DataOK having passed, as it does not check again for mandatory codes or for a
// ticked box.
bool frmUtilIva::Confirm() { return DataOK() && SaveData(); }

}  // namespace velmarp::registries
