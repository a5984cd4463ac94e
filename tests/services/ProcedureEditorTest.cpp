// The generation-procedure editor driven offscreen as the user would: types
// added and excluded, the advanced frame with a type's overrides, saving,
// restoring, confirming and leaving, prompts answered by script.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "db/Connection.h"
#include "db/LookupConnection.h"
#include "dialogs/ModalRunner.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FieldListOpener.h"
#include "procedures/GenerationProcedures.h"
#include "procedures/ProcedureStore.h"
#include "procedures/frmDocAutoProc.h"
#include "services/ServicesDatabase.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::services {
namespace {

class ProcedureEditor : public ::testing::TestWithParam<db::Engine> {
protected:
    test::ServicesDatabase db{GetParam()};
    test::ScriptedPrompter prompts;
    // Taken from the front, one entry per list opened. When it is empty the opener returns false,
    // as if the user had closed the list without choosing.
    QStringList chosen;  // what the next lookup lists answer, in turn
    // Filled before an answer is looked for, so a request is recorded even when the list is then
    // left without a choice.
    std::vector<forms::FieldList> listed;

    void SetUp() override {
        db::SetLookupConnection(&db.connection());
        // The lambda captures this fixture, so it must not stay installed after the test ends;
        // TearDown replaces it with an empty opener.
        forms::SetFieldListOpener([this](QWidget* control, const forms::FieldList& list, int, int) {
            listed.push_back(list);
            if (chosen.isEmpty()) return false;
            forms::SetControlText(control, chosen.takeFirst());
            return true;
        });
        // Register V, series 1, in year 1. The validation test relies on V/1 being found while
        // register X and series 2 are not.
        c().execute(QStringLiteral("INSERT INTO ProtContatIVA (poanno, poquale, poprotocollo, podescrizione) "
                                   "VALUES (1, 'V', '1', 'Vendite')"));
        // Types that generate FATT take their default register from here, which is why PROF
        // without an override row shows V and 1.
        c().execute(QStringLiteral("UPDATE TipiDoc SET Protocollo = 'V', Serie = '1' WHERE Codice = 'FATT'"));
    }
    void TearDown() override {
        forms::SetFieldListOpener({});
        db::SetLookupConnection(nullptr);
    }
    db::Connection& c() { return db.connection(); }

    // The memo is the list of source types, each closed by a bar, as in "PROF|NOTA|". The
    // description column goes through the dialect because DESC is an SQL keyword and needs
    // quoting.
    void addProcedure(const char* code, const char* name, const char* memo, bool services = false) {
        c().execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, Memo1, flg1) VALUES ('DX', ?, ?, ?, ?)")
                        .arg(c().dialect().identifier(QStringLiteral("Desc"))),
                    {Value(code), Value(name), Value(memo), Value(services)});
    }
    // Codice holds the source type and CodSub the procedure code. Whatever the type, the row has
    // reason VEN, series Z, flg1 true and register V/1, so tests tell two rows apart by target
    // type and flags.
    void addOverride(const char* type, const char* code, const char* newType, int flags) {
        c().execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str10a, str10b, str10c, flg1, "
                                   "str1a, str1b, Flags) VALUES (?, 'DX', ?, ?, 'VEN', 'Z', ?, 'V', '1', ?)"),
                    {Value(type), Value(code), Value(newType), Value(true), Value(flags)});
    }
    long long overrides(const char* type, const char* code) {
        return db.count(QStringLiteral("SELECT COUNT(*) FROM TipiDocExt WHERE Tipo = 'DX' AND Codice = ? AND "
                                       "CodSub = ?"),
                        {Value(type), Value(code)});
    }
    // The code has to be set before Init, which loads the procedure it names; 0 opens the form for
    // a new one.
    void open(frmDocAutoProc& f, int code) {
        f.code = code;
        f.Init();
    }
    QString text(frmDocAutoProc& f, const char* key) { return f.text(QString::fromLatin1(key)); }
    QCheckBox* box(frmDocAutoProc& f, const char* key) {
        return qobject_cast<QCheckBox*>(f.control(QString::fromLatin1(key)));
    }
    // Reads column 0, the type codes, in list order; column 1 holds the descriptions.
    QStringList types(frmDocAutoProc& f) {
        QStringList out;
        for (int i = 0; i < f.typeList()->topLevelItemCount(); ++i) out << f.typeList()->topLevelItem(i)->text(0);
        return out;
    }
    // Guards back(), which is undefined on an empty container, so a missing prompt shows up as a
    // failed comparison instead.
    QString lastPrompt() const { return prompts.asked().empty() ? QString() : prompts.asked().back().text; }
};

TEST_P(ProcedureEditor, ANewProcedureIsCheckedThenStoredWithTheNextCode) {
    // With 4 as the highest code the new procedure must get 5; numbering by row count would give
    // 2.
    addProcedure("4", "Esistente", "NOTA|");
    frmDocAutoProc f(db.context());
    open(f, 0);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Generazione automatica documenti"));
    EXPECT_FALSE(f.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(f.advancedFrame()->isVisibleTo(&f));
    EXPECT_FALSE(f.typeButton(1)->isEnabled());

    // The advanced settings wait for the first save.
    prompts.answer(PromptAnswer::Ok);
    // The box is ticked by the test but must be found unticked afterwards: the form takes the tick
    // back when it refuses to open the frame.
    box(f, "chk(0)")->setChecked(true);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Per accedere alle impostazioni avanzate è necessario che la procedura di "
                                           "generazione documenti venga prima salvata!"));
    EXPECT_FALSE(box(f, "chk(0)")->isChecked());
    EXPECT_FALSE(f.advancedFrame()->isVisibleTo(&f));

    prompts.answer(PromptAnswer::Ok);
    // Types and name are both missing at this point, and the message is about the types. The name
    // is asked for only further down, once the list has entries.
    f.button(0)->click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("E' necessario specificare almeno un tipo di documento sorgente!"));

    chosen = {"PROF", "prof", "NOTA", "NONE"};
    // Each click opens one list and uses up one entry of chosen, so four clicks yield two rows.
    for (int i = 0; i < 4; ++i) f.typeButton(0)->click();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed[0].title, QStringLiteral("Tipi documenti sorgenti"));
    EXPECT_EQ(types(f), (QStringList{"PROF", "NOTA"}));  // the same type in lower case, a missing type: not added
    EXPECT_EQ(f.typeList()->topLevelItem(0)->text(1), QStringLiteral("Notula pro-forma"));
    // Adding NOTA does not move the selection: the first type added stays current, and the label
    // describes it.
    EXPECT_EQ(f.typeList()->currentItem()->text(0), QStringLiteral("PROF"));
    EXPECT_EQ(f.typeLabel()->text(), QStringLiteral("(per il documento Notula pro-forma)"));
    EXPECT_TRUE(f.typeButton(1)->isEnabled());

    prompts.answer(PromptAnswer::Ok);
    f.button(0)->click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("E' necessario assegnare un nome alla procedura!"));
    // Rejected is also the result a QDialog starts with, so this shows that the refused
    // confirmation did not accept the dialog.
    EXPECT_EQ(f.result(), QDialog::Rejected);

    // The outer spaces are there to be trimmed: the stored name is compared without them.
    f.setText(QStringLiteral("txt(0)"), QStringLiteral("  Proforma in fattura "));
    f.button(0)->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The form writes the new number back into code, which is how its caller learns it.
    EXPECT_EQ(f.code, 5);
    const auto stored = LoadGenerationProcedure(c(), 5);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("Proforma in fattura"));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Tabelle WHERE Cat = 'DX' AND Cod = '5' AND "
                                      "Memo1 = 'PROF|NOTA|'")),
              1);
}

TEST_P(ProcedureEditor, TheShownRowSetsEveryBoxAndTypesWithoutRowsShowTheirDefaults) {
    addProcedure("1", "Proforma", "PROF|NOTA|NC|");
    // The two rows carry different single flags: keeping warehouses is bit 1, shown by chk(3), and
    // copying notes is bit 2, shown by chk(4). Moving between them must therefore set one box and
    // clear the other.
    addOverride("PROF", "1", "NOTA", ProcedureFlagKeepWarehouses);
    addOverride("NOTA", "1", "FATT", ProcedureFlagCopyNotes);
    frmDocAutoProc f(db.context());
    open(f, 1);
    EXPECT_EQ(text(f, "txt(0)"), QStringLiteral("Proforma"));
    EXPECT_EQ(types(f), (QStringList{"PROF", "NOTA", "NC"}));
    box(f, "chk(0)")->setChecked(true);
    EXPECT_TRUE(f.advancedFrame()->isVisibleTo(&f));
    EXPECT_TRUE(f.advancedFrame()->isEnabled());
    EXPECT_FALSE(f.control(QStringLiteral("txt(15)"))->isVisibleTo(&f));
    // With the advanced frame open, the window must still ask for no more than 1366 by 700.
    const QSize advanced = f.sizeHint();
    EXPECT_LE(advanced.width(), 1366);
    EXPECT_LE(advanced.height(), 700);

    EXPECT_EQ(text(f, "txt(7)"), QStringLiteral("NOTA"));
    // The panels show descriptions looked up from the codes beside them: NOTA in txt(7) gives
    // "Notula", VEN gives "Vendita prestazioni".
    EXPECT_EQ(text(f, "pnl(2)"), QStringLiteral("Notula"));
    EXPECT_EQ(text(f, "pnl(3)"), QStringLiteral("Vendita prestazioni"));
    EXPECT_TRUE(box(f, "chk(3)")->isChecked());
    EXPECT_FALSE(box(f, "chk(4)")->isChecked());
    // This box follows flg1, which addOverride stores as true, and not a bit of Flags.
    EXPECT_TRUE(box(f, "chk(2)")->isChecked());

    f.typeList()->setCurrentItem(f.typeList()->topLevelItem(1));
    EXPECT_EQ(text(f, "txt(7)"), QStringLiteral("FATT"));
    EXPECT_FALSE(box(f, "chk(3)")->isChecked());  // cleared: its bit is not set on this row
    EXPECT_TRUE(box(f, "chk(4)")->isChecked());

    // NC has no row: its own settings, the register of the type it makes (none), no flags.
    f.typeList()->setCurrentItem(f.typeList()->topLevelItem(2));
    EXPECT_EQ(text(f, "txt(7)"), QString());
    EXPECT_EQ(text(f, "pnl(2)"), QString());
    EXPECT_FALSE(box(f, "chk(2)")->isChecked());
    EXPECT_FALSE(box(f, "chk(4)")->isChecked());
    EXPECT_EQ(f.typeLabel()->text(), QStringLiteral("(per il documento Nota di credito)"));
}

TEST_P(ProcedureEditor, OverridesAreSavedRestoredAndDroppedWithTheirType) {
    addProcedure("2", "Proforma", "PROF|NOTA|");
    addOverride("NOTA", "2", "FATT", 0);
    frmDocAutoProc f(db.context());
    open(f, 2);
    box(f, "chk(0)")->setChecked(true);
    // PROF without a row: its defaults, with the register of FATT, the type it makes.
    EXPECT_EQ(text(f, "txt(7)"), QStringLiteral("FATT"));
    EXPECT_EQ(text(f, "txt(8)"), QStringLiteral("VEN"));
    EXPECT_EQ(text(f, "txt(1)"), QStringLiteral("V"));
    EXPECT_EQ(text(f, "txt(2)"), QStringLiteral("1"));

    f.setText(QStringLiteral("txt(9)"), QStringLiteral("B"));
    box(f, "chk(3)")->setChecked(true);
    box(f, "chk(4)")->setChecked(true);
    prompts.answer(PromptAnswer::Ok);
    // Button 10 stores the overrides of the type shown, while button 0 stores the procedure
    // itself; the steps below depend on the two being separate.
    f.button(10)->click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Salvataggio eseguito con successo!"));
    auto stored = ReadTypeOverrides(c(), 2, QStringLiteral("PROF"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->newDocSerie, QStringLiteral("B"));
    // The register was never typed in: saving stores the whole frame, defaults on display
    // included.
    EXPECT_EQ(stored->regIvaTipo, QStringLiteral("V"));
    // Both boxes ticked: 1 + 2 = 3.
    EXPECT_EQ(stored->flags, 3);

    // Changed and confirmed without "&Salva": the overrides stay as stored.
    f.setText(QStringLiteral("txt(9)"), QStringLiteral("C"));
    f.setText(QStringLiteral("txt(0)"), QStringLiteral("Rinominata"));
    f.button(0)->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.code, 2);
    EXPECT_EQ(ReadTypeOverrides(c(), 2, QStringLiteral("PROF"))->newDocSerie, QStringLiteral("B"));
    EXPECT_EQ(LoadGenerationProcedure(c(), 2)->name, QStringLiteral("Rinominata"));

    // "&Ripristina": asked first; on Yes the defaults come back and the row goes.
    prompts.answer(PromptAnswer::No);
    f.button(11)->click();
    EXPECT_EQ(overrides("PROF", "2"), 1);
    prompts.answer(PromptAnswer::Yes);
    f.button(11)->click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Eliminare le impostazioni personalizzate e ripristinare quelle predefinite?"));
    EXPECT_EQ(overrides("PROF", "2"), 0);
    // The "C" typed earlier is gone as well, since restoring reloads the frame from the type's own
    // settings, where PROF has no series.
    EXPECT_EQ(text(f, "txt(9)"), QString());
    EXPECT_FALSE(box(f, "chk(3)")->isChecked());

    // Excluding NOTA deletes its row though its frame was never shown.
    f.typeList()->setCurrentItem(f.typeList()->topLevelItem(1));
    prompts.answer(PromptAnswer::No);
    f.typeButton(1)->click();
    EXPECT_EQ(types(f), (QStringList{"PROF", "NOTA"}));
    prompts.answer(PromptAnswer::Yes);
    f.typeButton(1)->click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Escludere il tipo documento NOTA dalla lista dei documenti da elaborare?\n"
                                           "(L'esclusione comporterà l'eventuale cancellazione dei parametri "
                                           "personalizzati di generazione documento)."));
    EXPECT_EQ(types(f), QStringList{"PROF"});
    EXPECT_EQ(overrides("NOTA", "2"), 0);
    // With NOTA gone, the selection falls back to the remaining type.
    EXPECT_EQ(f.typeList()->currentItem()->text(0), QStringLiteral("PROF"));
}

TEST_P(ProcedureEditor, AServicesProcedureUsesTheServicesRow) {
    addProcedure("3", "Servizi", "PROF|");
    // Settings for services sit in the same table as the type overrides, under the reserved type
    // code "@SERV@".
    addOverride("@SERV@", "3", "PROF", 0);
    frmDocAutoProc f(db.context());
    open(f, 3);
    box(f, "chk(0)")->setChecked(true);
    EXPECT_EQ(text(f, "txt(7)"), QStringLiteral("FATT"));  // PROF has no override row: its defaults
    // Ticking the box empties and locks the type list and switches the frame to the "@SERV@" row,
    // so the target type changes from FATT to PROF.
    box(f, "chk(1)")->setChecked(true);
    EXPECT_TRUE(types(f).isEmpty());
    EXPECT_FALSE(f.typeList()->isEnabled());
    EXPECT_FALSE(f.typeButton(0)->isEnabled());
    EXPECT_FALSE(f.typeButton(1)->isEnabled());
    EXPECT_TRUE(f.advancedFrame()->isEnabled());
    EXPECT_EQ(text(f, "txt(7)"), QStringLiteral("PROF"));
    EXPECT_EQ(f.typeLabel()->text(), QString());

    f.setText(QStringLiteral("txt(7)"), QStringLiteral("FATT"));
    prompts.answer(PromptAnswer::Ok);
    // While the services box is ticked, the same save button writes the "@SERV@" row, as the next
    // line reads back.
    f.button(10)->click();
    EXPECT_EQ(ReadServicesProcedure(c(), QStringLiteral("3"))->targetType, QStringLiteral("FATT"));
    f.button(0)->click();
    const auto stored = LoadGenerationProcedure(c(), 3);
    EXPECT_TRUE(stored->billsServices);
    EXPECT_TRUE(stored->sourceTypes.isEmpty());
}

TEST_P(ProcedureEditor, FieldsAreLookedUpWhenLeft) {
    addProcedure("1", "Proforma", "PROF|");
    frmDocAutoProc f(db.context());
    open(f, 1);
    box(f, "chk(0)")->setChecked(true);
    QWidget* registerType = f.control(QStringLiteral("txt(1)"));
    f.setText(QStringLiteral("txt(1)"), QStringLiteral("X"));
    prompts.answer(PromptAnswer::Ok);
    // Validate is called directly, in place of moving the focus. A refused value raises a prompt,
    // so an answer must be queued before the call.
    EXPECT_FALSE(f.Validate(forms::ValidateField, registerType));  // no register X in the current year: code 50
    EXPECT_EQ(prompts.asked().back().title, QStringLiteral("Validazione dati"));
    f.setText(QStringLiteral("txt(1)"), QStringLiteral("v"));
    EXPECT_TRUE(f.Validate(forms::ValidateField, registerType));
    EXPECT_EQ(text(f, "txt(1)"), QStringLiteral("V"));
    // Register V exists, but not with series 2, so the series is checked as well as the type.
    f.setText(QStringLiteral("txt(2)"), QStringLiteral("2"));
    prompts.answer(PromptAnswer::Ok);
    EXPECT_FALSE(f.Validate(forms::ValidateField, f.control(QStringLiteral("txt(2)"))));

    f.setText(QStringLiteral("txt(8)"), QStringLiteral("ven"));
    EXPECT_TRUE(f.Validate(forms::ValidateField, f.control(QStringLiteral("txt(8)"))));
    EXPECT_EQ(text(f, "txt(8)"), QStringLiteral("VEN"));
    EXPECT_EQ(text(f, "pnl(3)"), QStringLiteral("Vendita prestazioni"));

    // The list key on the register series lists the registers of the year into both fields.
    chosen = {"V"};
    f.Browse(f.control(QStringLiteral("txt(2)")));
    // Exactly one request in total, so none of the validations above opened a list.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].title, QStringLiteral("Registri I.V.A."));
    // One choice is meant to fill both fields. The scripted opener writes only to the control it
    // is given, so the test checks the request and not the second field.
    EXPECT_EQ(listed[0].targets, QStringLiteral("txt(1),txt(2)"));
    EXPECT_TRUE(listed[0].source.contains(QStringLiteral("poanno = 1")));
}

TEST_P(ProcedureEditor, LeavingKeepsTheCodeAndViewRightsWriteNothing) {
    addProcedure("1", "Proforma", "PROF|");
    frmDocAutoProc f(db.context());
    // Set before open, so that Init already finds the view level when it prepares the buttons.
    f.rightsLevel = QStringLiteral("VIEW");
    open(f, 1);
    EXPECT_FALSE(f.button(0)->isEnabled());
    EXPECT_FALSE(f.typeButton(0)->isEnabled());
    EXPECT_FALSE(f.typeButton(1)->isEnabled());
    // View rights still allow the advanced settings to be looked at; only saving them is disabled.
    box(f, "chk(0)")->setChecked(true);
    EXPECT_FALSE(f.button(10)->isEnabled());
    f.setText(QStringLiteral("txt(0)"), QStringLiteral("Cambiata"));
    f.button(99)->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    // The code survives a rejected dialog, so the caller can select the same procedure again.
    EXPECT_EQ(f.code, 1);
    EXPECT_EQ(LoadGenerationProcedure(c(), 1)->name, QStringLiteral("Proforma"));
}

// As the billing-run window opens it: the code it reads back names the procedure to select.
TEST_P(ProcedureEditor, OpenedModallyItAnswersTheCodeToSelect) {
    addProcedure("7", "Proforma", "PROF|");
    int shown = 0;
    // Takes the place of the modal loop: the lambda receives the dialog, acts as the user and
    // returns the result. The reference cast throws if another kind of dialog is opened.
    ScopedModalRunner user([&](QDialog& dialog) {
        auto& f = dynamic_cast<frmDocAutoProc&>(dialog);
        ++shown;
        if (f.code == 7) {  // edit, then leave without saving
            EXPECT_EQ(f.text(QStringLiteral("txt(0)")), QStringLiteral("Proforma"));
            f.button(99)->click();
        } else {
            f.setText(QStringLiteral("txt(0)"), QStringLiteral("Servizi"));
            qobject_cast<QCheckBox*>(f.control(QStringLiteral("chk(1)")))->setChecked(true);
            f.button(0)->click();
        }
        return f.result();
    });
    // Leaving without saving still answers 7. The second call creates a procedure, and its code is
    // the next after 7.
    EXPECT_EQ(EditGenerationProcedure(db.context(), 7, QString()), 7);
    EXPECT_EQ(EditGenerationProcedure(db.context(), 0, QStringLiteral("EDIT")), 8);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(LoadGenerationProcedure(c(), 8)->billsServices);
}

VELMARP_ON_BOTH_ENGINES(ProcedureEditor);

}  // namespace
}  // namespace velmarp::services
