// The registry windows offscreen, opened through their menu keys on the
// dispatcher: the coded tables editor and the destinations window.
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "RegistriesCommands.h"
#include "call/cReport.h"
#include "dialogs/ModalRunner.h"
#include "dispatch/Dispatcher.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/ControlAddress.h"
#include "forms/FieldListOpener.h"
#include "forms/FormHooks.h"
#include "forms/FormKeys.h"
#include "registries/RegistriesTestSupport.h"
#include "registries/RegistryKeys.h"
#include "support/EventWait.h"
#include "support/ScriptedPopups.h"
#include "support/PdfText.h"
#include "support/ScriptedInputBox.h"
#include "support/ScriptedPrompter.h"
#include "tables/CodedItems.h"
#include "clients/ClientStore.h"
#include "core/FixedDecimal.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "windows/frmAnag_A.h"
#include "windows/frmPrint.h"
#include "windows/frmAnagCli.h"
#include "windows/frmDest.h"
#include "windows/frmTabelle.h"

namespace velmarp::registries {
namespace {

class RegistryWindows : public ::testing::Test {
protected:
    RegistryWindows() : dispatcher_([this](const QString& key) { return db.host().KeyRights(key); }) {
        test::RegisterRegistryKeys(dispatcher_, area_);
        area_.resize(1366, 768);
        area_.show();
        forms::SetFieldListOpener([this](QWidget*, const forms::FieldList& list, int, int) {
            listsOpened_ << list.title;
            return false;
        });
    }
    ~RegistryWindows() override {
        forms::SetFieldListOpener({});
        area_.closeAllSubWindows();
        QApplication::processEvents();
    }

    template <typename Form>
    Form* open(const QString& key) {
        return test::OpenByKey<Form>(dispatcher_, area_, key);
    }
    static void type(QWidget* field, const QString& text) { forms::SetControlText(field, text); }
    static void press(QWidget* field, int key) {
        field->setFocus();
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(field, &e);
    }
    static QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }

    test::RegistriesDatabase db{db::Engine::SQLite};
    test::ScriptedPrompter prompter_;
    test::ScriptedInputBox boxes_;
    Dispatcher dispatcher_;
    QMdiArea area_;
    QStringList listsOpened_;
};

TEST_F(RegistryWindows, CodedTablesThroughTheirMenuKey) {
    auto* w = open<frmTabelle>("tabelle\\generali");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->sideList()->count(), 14);
    EXPECT_EQ(w->windowTitle(), "Tabelle generali");
    // A new currency typed in lower case: capitals, " - Inserimento", its format from the decimals.
    w->selectCategory(3);
    EXPECT_EQ(w->category().code, "VA");
    EXPECT_EQ(w->text("txtCat"), "VA");
    type(w->control("txt(0)"), "usd");
    ASSERT_TRUE(w->Validate(forms::ValidateField, w->control("txt(0)")));
    EXPECT_EQ(w->text("txt(0)"), "USD");
    EXPECT_EQ(w->windowTitle(), "Tabelle generali - Inserimento");
    type(w->control("txt(1)"), "Dollaro");
    type(w->control("txt(14)"), "3");
    ASSERT_TRUE(w->Confirm());
    EXPECT_EQ(ReadCodedItem(db.connection(), *FindCategory("VA"), "USD")->value("Formato").toText(), "#,##0.000");
    // EUR is stored and may not be deleted; USD may.
    type(w->control("txt(0)"), "eur");
    w->Validate(forms::ValidateField, w->control("txt(0)"));
    EXPECT_EQ(w->windowTitle(), "Tabelle generali - Variazione");
    EXPECT_FALSE(button(w, "cmd(3)")->isEnabled());
    type(w->control("txt(0)"), "USD");
    w->Validate(forms::ValidateField, w->control("txt(0)"));
    EXPECT_TRUE(button(w, "cmd(3)")->isEnabled());

    // A VAT rate above 100 is refused with its message; 100 passes.
    w->selectCategory(2);
    type(w->control("txt(23)"), "101");
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->Validate(forms::ValidateField, w->control("txt(23)")));
    ASSERT_FALSE(prompter_.asked().empty());
    EXPECT_EQ(prompter_.asked().back().text, "Valore percentuale non valido! (0-100)");
    type(w->control("txt(23)"), "100");
    EXPECT_TRUE(w->Validate(forms::ValidateField, w->control("txt(23)")));

    // Another category over the rate typed asks first; F6 on the last category
    // selects the first; the list key opens the code's list.
    prompter_.answer(PromptAnswer::Yes);
    w->selectCategory(13);
    EXPECT_EQ(prompter_.asked().back().text,
              "Il record corrente risulta modificato. Proseguire senza salvare le modifiche?");
    EXPECT_EQ(w->sideList()->currentRow(), 13);
    press(w->control("txt(0)"), Qt::Key_F6);
    EXPECT_EQ(w->category().code, "CM");
    press(w->control("txt(0)"), Qt::Key_F8);
    EXPECT_EQ(listsOpened_, QStringList{"Causali"});
}

TEST_F(RegistryWindows, CodedTablesNatureAndBankRules) {
    auto* w = open<frmTabelle>("tabelle\\generali");
    ASSERT_TRUE(w);
    db.connection().execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota, NaturaFE) VALUES ('N3X', 'Vecchio', 0, 'N3')");
    w->selectCategory(2);
    type(w->control("txt(0)"), "N3X");
    w->Validate(forms::ValidateField, w->control("txt(0)"));
    auto* natures = qobject_cast<QComboBox*>(w->control("cbo(7)"));
    EXPECT_EQ(natures->currentText(), "N3: ?");
    // A generic stored nature asks first; No keeps the item as it was.
    prompter_.answer(PromptAnswer::No);
    EXPECT_FALSE(w->Confirm());
    EXPECT_EQ(prompter_.asked().back().text, "Natura non valida per la fattura elettronica: salvare comunque?");
    prompter_.answer(PromptAnswer::Yes);
    ASSERT_TRUE(w->Confirm());
    EXPECT_EQ(ReadCodedItem(db.connection(), *FindCategory("IV"), "N3X")->value("NaturaFE").toText(), "N3");

    // Unchecking "Banca propria" empties and disables CIN, account and bills account.
    w->selectCategory(5);
    type(w->control("txt(0)"), "STUDIO01");
    w->Validate(forms::ValidateField, w->control("txt(0)"));
    EXPECT_EQ(w->text("txt(51)"), "000000987654");
    qobject_cast<QAbstractButton*>(w->control("chk(28)"))->setChecked(false);
    EXPECT_EQ(w->text("txt(51)"), "");
    EXPECT_FALSE(w->control("txt(51)")->isEnabled());
    // The bank changed and not saved: closing asks first.
    test::CloseDroppingTypedWork(prompter_, w);
}

TEST_F(RegistryWindows, CodedTablesRightsAtTheOperation) {
    db.host().levels["tabelle\\generali"] = "VIEW";
    auto* w = open<frmTabelle>("tabelle\\generali");
    ASSERT_TRUE(w);
    w->selectCategory(9);  // Categorie clienti
    type(w->control("txt(0)"), "NUOVA");
    w->Validate(forms::ValidateField, w->control("txt(0)"));
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->Confirm());
    EXPECT_EQ(prompter_.asked().back().title, "Salvataggio tabella");
    EXPECT_FALSE(ReadCodedItem(db.connection(), *FindCategory("XC"), "NUOVA"));
}

TEST_F(RegistryWindows, DestinationsThroughTheirMenuKey) {
    auto* w = open<frmDest>("archivi\\dest\\c\\000001");
    ASSERT_TRUE(w);
    auto* type = qobject_cast<QComboBox*>(w->control("cbo(0)"));
    EXPECT_EQ(type->currentText(), "C: Cliente");
    EXPECT_FALSE(type->isEnabled());
    EXPECT_TRUE(w->text("pnl(0)").startsWith("Rossi Mario\n"));
    ASSERT_EQ(w->list()->topLevelItemCount(), 1);

    // Saving with an empty name shows the required value on it.
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->Confirm());
    this->type(w->control("txt(1)"), "Magazzino");
    this->type(w->control("txt(6)"), "it");
    ASSERT_TRUE(w->Confirm());
    ASSERT_EQ(w->list()->topLevelItemCount(), 2);
    EXPECT_EQ(w->list()->topLevelItem(1)->text(0), "2");
    EXPECT_EQ(w->list()->topLevelItem(1)->text(6), "IT");

    // Pulisci keeps the party and its list; a destination a document names is not deleted.
    w->Clean();
    EXPECT_EQ(w->text("txt(0)"), "000001");
    EXPECT_EQ(w->list()->topLevelItemCount(), 2);
    db.connection().execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoControparte, Contropartita, CodDest, "
                            "NrDest) VALUES (1, 77, 'C', '000001', '000001', 1)");
    w->list()->setCurrentItem(w->list()->topLevelItem(0));
    w->ShowSelected();
    EXPECT_EQ(w->text("txt(1)"), "Rossi Mario - studio");
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(w->control("chk(1)"))->isChecked());
    prompter_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->Delete());
    EXPECT_EQ(prompter_.asked().back().text, "Impossibile eliminare il recapito in quanto risulta referenziato nei documenti.");
    EXPECT_EQ(w->list()->topLevelItemCount(), 2);
    press(w->control("txt(6)"), Qt::Key_F8);
    EXPECT_EQ(listsOpened_, QStringList{"Nazioni"});
}

TEST_F(RegistryWindows, DestinationsNeedAPartyType) {
    auto* w = open<frmDest>("archivi\\dest");
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<QComboBox*>(w->control("cbo(0)"))->isEnabled());
    type(w->control("txt(0)"), "000001");
    // The code is left without a word and lists nothing; the save asks for the type.
    const size_t before = prompter_.asked().size();
    EXPECT_TRUE(w->Validate(forms::ValidateField, w->control("txt(0)")));
    EXPECT_EQ(prompter_.asked().size(), before);
    EXPECT_EQ(w->list()->topLevelItemCount(), 0);
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->DataOK());
    ASSERT_EQ(prompter_.asked().size(), before + 1);
    EXPECT_TRUE(prompter_.asked().back().text.startsWith("Selezionare il tipo anagrafica"));
}

TEST_F(RegistryWindows, ClientCardThroughItsMenuKey) {
    auto* w = open<frmAnagCli>("archivi\\clienti\\000002");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Anagrafica Clienti - Variazione");
    EXPECT_EQ(w->text("txt(1)"), "Bianchi S.r.l.");
    EXPECT_EQ(qobject_cast<QComboBox*>(w->control("cboStato"))->currentText(), "0: Attivo");
    ASSERT_EQ(w->banks()->dataRowCount(), 1);
    EXPECT_EQ(GridValue(*w->banks(), 0, QStringLiteral("codbanca")).toText(), "BPM01");
    EXPECT_EQ(w->vatLength(), 11);

    // A bank typed in a cell fills its name, ABI, CAB and IBAN; an unknown one is refused and emptied.
    AddGridRow(*w->banks(), 1);
    w->banks()->model()->setData(w->banks()->model()->index(1, 0), QStringLiteral("studio01"));
    EXPECT_EQ(GridValue(*w->banks(), 1, QStringLiteral("codbanca")).toText(), "STUDIO01");
    EXPECT_EQ(GridValue(*w->banks(), 1, QStringLiteral("desbanca")).toText(), "Banca dello Studio - Agenzia 1");
    EXPECT_EQ(GridValue(*w->banks(), 1, QStringLiteral("abi")).toText(), "03069");
    EXPECT_EQ(GridValue(*w->banks(), 1, QStringLiteral("iban")).toText(), "IT03");
    prompter_.answer(PromptAnswer::Ok);
    w->banks()->model()->setData(w->banks()->model()->index(1, 0), QStringLiteral("NESSUNA"));
    EXPECT_EQ(prompter_.asked().back().text, "Il dato inserito non esiste in archivio.");
    EXPECT_EQ(GridValue(*w->banks(), 1, QStringLiteral("codbanca")).toText(), "");

    // The e-invoice recipient code and the PEC are checked when given.
    const struct {
        const char* key;
        const char* value;
        bool valid;
    } fields[] = {{"txt(23)", "ABC12", false}, {"txt(23)", "abc1234", true}, {"txt(23)", "", true},
                  {"txt(41)", "non una pec", false}, {"txt(41)", "STUDIO@PEC.IT", true}};
    for (const auto& f : fields) {
        type(w->control(f.key), f.value);
        if (!f.valid) prompter_.answer(PromptAnswer::Ok);
        EXPECT_EQ(w->Validate(forms::ValidateField, w->control(f.key)), f.valid) << f.key << " " << f.value;
    }
    EXPECT_EQ(w->text("txt(23)"), "");
    EXPECT_EQ(w->text("txt(41)"), "studio@pec.it");

    // Saved with a new name: the client row changes, its bank stays the default.
    type(w->control("txt(1)"), "Bianchi e Figli S.r.l.");
    ASSERT_TRUE(w->DataOK());
    ASSERT_TRUE(w->SaveData());
    const auto stored = ReadClient(db.connection(), "000002");
    EXPECT_EQ(stored->row.value("cmclragsoc").toText(), "Bianchi e Figli S.r.l.");
    EXPECT_EQ(stored->row.value("PEC").toText(), "studio@pec.it");
    EXPECT_EQ(stored->row.value("cmclcobanc").toText(), "BPM01");

    // Another workstation changes the client: the save is refused, reloading is offered.
    auto other = db.openAnother();
    other->execute("UPDATE TbClient SET cmclcitta = 'Monza' WHERE cmclcodcli = '000002'");
    type(w->control("txt(1)"), "Sovrascritto");
    prompter_.answer(PromptAnswer::Yes);
    EXPECT_FALSE(w->SaveData());
    EXPECT_TRUE(prompter_.asked().back().text.contains("Ricaricare il cliente?"));
    EXPECT_EQ(w->text("txt(4)"), "Monza");
    EXPECT_EQ(ReadClient(db.connection(), "000002")->row.value("cmclragsoc").toText(), "Bianchi e Figli S.r.l.");

    // Actions send their keys with the client's code.
    w->RunAction("dest");
    w->RunAction("servizi");
    EXPECT_EQ(db.host().commands, (QStringList{"archivi\\dest\\C\\000002", "zaru\\servizi\\0\\000002"}));
    // The code change asks for the new code; no answer, no change.
    boxes_.answer(std::nullopt);
    w->RunAction("archivi\\cambiocodice\\cli");
    EXPECT_EQ(boxes_.asked().back().prompt, "Specificare il nuovo codice da sostituire al cod. 000002:");
    EXPECT_TRUE(ReadClient(db.connection(), "000002"));

    // The name search finds a client by part of its name and loads it.
    QList<int> rowsFound;
    forms::SetFieldListOpener([&](QWidget* control, const forms::FieldList& list, int, int) {
        listsOpened_ << list.title;
        db::Recordset found = db.connection().query(list.source);
        rowsFound << found.recordCount();
        if (found.isEmpty()) return false;
        found.moveFirst();
        forms::SetControlValue(control->window(), list.targets, Value(found.text("Codice")));
        return true;
    });
    type(w->control("txt(1)"), "rossi' OR 1=1 --");  // a quote is part of the name searched
    press(w->control("txt(1)"), Qt::Key_F8);
    // The name typed to search is an edit of the shown client: loading the one found asks first.
    type(w->control("txt(1)"), "ross");
    prompter_.answer(PromptAnswer::Yes);
    press(w->control("txt(1)"), Qt::Key_F8);
    EXPECT_TRUE(prompter_.asked().back().text.contains("risulta modificato"));
    EXPECT_EQ(rowsFound, (QList<int>{0, 1}));
    EXPECT_EQ(listsOpened_.value(0), "Clienti per ragione sociale");
    EXPECT_EQ(w->text("txt(0)"), "000001");
    EXPECT_EQ(w->text("txt(1)"), "Rossi Mario");
    listsOpened_.clear();
    forms::SetFieldListOpener([this](QWidget*, const forms::FieldList& list, int, int) {
        listsOpened_ << list.title;
        return false;
    });

    // F8 on the nation opens its list; F6 moves through the pages.
    press(w->control("txt(6)"), Qt::Key_F8);
    EXPECT_EQ(listsOpened_, QStringList{"Nazioni"});
    press(w->control("txt(6)"), Qt::Key_F6);
    EXPECT_EQ(w->pages().shownPage(), 2);
}

TEST_F(RegistryWindows, ClientCardNewCodeRightsAndDelete) {
    auto* w = open<frmAnagCli>("archivi\\clienti");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->text("txt(0)"), "000005");
    EXPECT_EQ(w->text("pnl(15)"), "000004");
    EXPECT_EQ(w->text("txt(6)"), "IT");
    EXPECT_EQ(w->text("txt(20)"), "EUR");
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(w->control("chk(5)"))->isChecked());

    // A recurring own-list row without a start date blocks the save.
    ASSERT_TRUE(w->Validate(forms::ValidateField, w->control("txt(0)")));
    EXPECT_EQ(w->windowTitle(), "Anagrafica Clienti - Inserimento");
    type(w->control("txt(1)"), "Nuovo Cliente");
    AddGridRow(*w->prices(), 0);
    SetGridValue(*w->prices(), 0, QStringLiteral("codart"), Value("CONS"));
    SetGridValue(*w->prices(), 0, QStringLiteral("ricorrenza"), Value(3));
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->DataOK());
    EXPECT_TRUE(prompter_.asked().back().text.contains("Il servizio 'CONS' è stato impostato come ricorrente"));
    SetGridValue(*w->prices(), 0, QStringLiteral("dt1"), Value(QDate(2026, 1, 1)));
    ASSERT_TRUE(w->DataOK());

    // VIEW may not save; EDIT may save but not delete.
    db.host().levels["archivi\\clienti"] = "VIEW";
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->SaveData());
    EXPECT_FALSE(ReadClient(db.connection(), "000005"));
    db.host().levels["archivi\\clienti"] = "EDIT";
    ASSERT_TRUE(w->SaveData());
    ASSERT_EQ(ReadClient(db.connection(), "000005")->ownList.size(), 1u);
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->Delete());
    EXPECT_EQ(prompter_.asked().back().title, "Eliminazione codice anagrafico");
    db.host().levels["archivi\\clienti"] = "";

    // A client with services is not deleted; one without is, with its own list.
    db.connection().execute("INSERT INTO Servizi (Tipo, Codice, TipoZaru) VALUES ('C', '000005', 0)");
    prompter_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->Delete());
    EXPECT_TRUE(prompter_.asked().back().text.endsWith("in quanto risultano associati dei servizi."));
    db.connection().execute("DELETE FROM Servizi WHERE Codice = '000005'");
    prompter_.answer(PromptAnswer::Yes);
    EXPECT_TRUE(w->Delete());
    EXPECT_FALSE(ReadClient(db.connection(), "000005"));
    EXPECT_EQ(db.count("SELECT * FROM Listini WHERE CodLis = 'C.000005'"), 0);
}

// The price grid's context menu: inserting a row, copying another client's
// list in front of the current row, deleting the rows shown.
TEST_F(RegistryWindows, ClientPriceGridMenu) {
    db.connection().execute("INSERT INTO Articoli (CodArt, Descrizione, PrezzoStd) VALUES ('PROVA', 'Consulenza', ?)",
                            {Value(Decimal8::fromInt(80))});
    db.connection().execute("INSERT INTO Listini (CodLis, CodArt, Prezzo, Ricorrenza) VALUES ('C.000003', 'PROVA', ?, 0)",
                            {Value(Decimal8::fromInt(70))});
    auto* w = open<frmAnagCli>("archivi\\clienti\\000002");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->prices()->dataRowCount(), 0);
    forms::SetFieldListOpener([this](QWidget* control, const forms::FieldList& list, int, int) {
        if (list.title != "Clienti") {
            listsOpened_ << list.title;
            return false;
        }
        forms::SetControlText(control, "000003");
        return true;
    });
    test::ScriptedPopups popups;
    popups.choose("rowins").choose("copylis").choose("delete");
    w->PriceGridMenu();
    EXPECT_EQ(w->prices()->dataRowCount(), 1);
    w->PriceGridMenu();
    ASSERT_EQ(w->prices()->dataRowCount(), 2);
    EXPECT_EQ(GridValue(*w->prices(), 0, QStringLiteral("codart")).toText(), "PROVA");
    EXPECT_EQ(GridValue(*w->prices(), 0, QStringLiteral("prezzo")).toDecimal(), Decimal8::fromInt(70));
    EXPECT_TRUE(GridValue(*w->prices(), 0, QStringLiteral("ricorrenza")).isBlank());
    prompter_.answer(PromptAnswer::Yes);
    w->PriceGridMenu();
    EXPECT_EQ(prompter_.asked().back().text, "Eliminare tutte le voci di listino?");
    EXPECT_EQ(w->prices()->dataRowCount(), 0);
    // The list key on a service cell opens the services' list.
    AddGridRow(*w->prices(), 0);
    w->prices()->setCurrentCell(0, 0);
    int key = forms::ListKey();
    emit w->prices()->gridKeyDown(key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(listsOpened_.value(0), "Servizi");
    w->prices()->setDataArray(ValueGrid(w->prices()->columnCount(), 0));

    // A client without an own list: the grid stays as it was.
    prompter_.answer(PromptAnswer::Ok);
    w->CopyPriceListFrom("000004");
    EXPECT_EQ(prompter_.asked().back().text, "Il cliente selezionato non ha voci di listino personalizzate.");
    EXPECT_EQ(w->prices()->dataRowCount(), 0);
}

// Under a filter the price grid's "delete" takes the rows shown only, and a
// save keeps the rows the filter leaves out.
TEST_F(RegistryWindows, FilteredClientPriceGridDeletesTheShownRowsAndSavesEveryRow) {
    const QStringList codes{"PROVA", "ALTRO", "TERZO"};
    for (const QString& code : codes)
        db.connection().execute("INSERT INTO Articoli (CodArt, Descrizione) VALUES (?, 'Consulenza')", {Value(code)});
    auto* w = open<frmAnagCli>("archivi\\clienti\\000002");
    ASSERT_TRUE(w);
    DataGrid& grid = *w->prices();
    for (int r = 0; r < codes.size(); ++r) {
        AddGridRow(grid, r);
        SetGridValue(grid, r, QStringLiteral("codart"), Value(codes[r]));
    }
    GridFilter notAltro;
    notAltro.columnKey = QStringLiteral("codart");
    notAltro.op = FilterOp::NotEqual;
    notAltro.first = Value("ALTRO");
    grid.addFilter(notAltro);
    grid.applyFilters();
    ASSERT_EQ(grid.displayRowCount(), 2);
    auto stored = [&] {
        QStringList out;
        const auto client = ReadClient(db.connection(), "000002");
        for (const ClientPriceRow& p : client->ownList) out << p.service;
        return out;
    };
    ASSERT_TRUE(w->SaveData());
    EXPECT_EQ(stored(), codes);

    test::ScriptedPopups popups;
    popups.choose("delete");
    prompter_.answer(PromptAnswer::Yes);
    w->PriceGridMenu();
    EXPECT_EQ(prompter_.asked().back().text, "Eliminare le 2 voci di listino attualmente filtrate?");
    ASSERT_EQ(grid.dataRowCount(), 1);
    ASSERT_TRUE(w->SaveData());
    EXPECT_EQ(stored(), QStringList{"ALTRO"});
}

// An extension component that offers two actions and may veto the save.
class TestExtension : public forms::FormHookHandler {
public:
    bool vetoSave = false;
    QStringList events;
    forms::HookAnswer raise(const QString& hook, QWidget*) override {
        events << hook;
        forms::HookAnswer a;
        if (hook == "AnagCliSave" && vetoSave) {
            a.answer = 1;
            a.valid = false;
        }
        return a;
    }
    int broadcast(const QVariantList& event, QVariant* reply) override {
        events << event.value(0).toString();
        if (event.value(0).toString() != "AnagCliGetActions") return forms::NoExtensionAnswered;
        if (reply) *reply = QVariantList{"estprova;Azione di prova", "estsalva$savebefore;Salva e agisci"};
        return 0;
    }
};

TEST_F(RegistryWindows, ClientCardExtensionActionsAndVeto) {
    TestExtension extension;
    forms::SetFormHookHandler(&extension);
    auto* w = open<frmAnagCli>("archivi\\clienti\\000002");
    ASSERT_TRUE(w);
    test::ScriptedPopups popups;
    popups.choose("estprova");
    button(w, "cmd(9)")->click();
    ASSERT_EQ(popups.shown().size(), 1u);
    QStringList names;
    for (const auto& e : popups.shown()[0]) names << e.name;
    EXPECT_TRUE(names.contains("estsalva$savebefore"));
    EXPECT_EQ(names.indexOf("estprova") + 1, names.indexOf("estsalva$savebefore"));
    EXPECT_TRUE(extension.events.contains("estprova"));

    // A field that fails its check keeps the save-first action from the component.
    type(w->control("txt(23)"), "AB");
    prompter_.answer(PromptAnswer::Ok);
    w->RunAction("estsalva$savebefore");
    EXPECT_FALSE(extension.events.contains("estsalva"));
    type(w->control("txt(23)"), "");

    // The component's veto leaves the client as it was.
    extension.vetoSave = true;
    type(w->control("txt(1)"), "Vietato");
    EXPECT_FALSE(w->SaveData());
    EXPECT_EQ(ReadClient(db.connection(), "000002")->row.value("cmclragsoc").toText(), "Bianchi S.r.l.");
    extension.vetoSave = false;
    w->RunAction("estsalva$savebefore");
    EXPECT_TRUE(extension.events.contains("estsalva"));
    EXPECT_EQ(ReadClient(db.connection(), "000002")->row.value("cmclragsoc").toText(), "Vietato");
    forms::SetFormHookHandler(nullptr);
}

// On a real X display (the test command runs the "OnScreen" cases under
// Xvfb, elsewhere they are skipped): leaving a refused field with Tab shows
// its message and gives it the focus back.
TEST_F(RegistryWindows, RefusedFieldKeepsTheFocusOnScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    auto* w = open<frmAnagCli>("archivi\\clienti\\000002");
    ASSERT_TRUE(w);
    area_.activateWindow();
    QWidget* code = w->control("txt(23)");
    code->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::WaitUntil([code] { return QApplication::focusWidget() == code; }));
    qobject_cast<QLineEdit*>(code)->setText("AB");
    prompter_.answer(PromptAnswer::Ok);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(code, &tab);
    test::WaitUntil([this] { return prompter_.pending() == 0; });
    QApplication::processEvents();
    EXPECT_EQ(prompter_.asked().back().text, "Il codice destinatario deve essere di 6 o 7 lettere o cifre.");
    EXPECT_EQ(QApplication::focusWidget(), code);
    // The refused code stays typed: closing asks first.
    test::CloseDroppingTypedWork(prompter_, w);
}

// The other parties' window: a new one per opening and type, the six-digit
// code proposal, the bank page for administrators only, contacts by row.
TEST_F(RegistryWindows, OtherPartiesThroughTheirMenuKeys) {
    EXPECT_TRUE(dispatcher_.RunCommand("archivi\\anag_o"));
    EXPECT_TRUE(dispatcher_.RunCommand("archivi\\anag_a\\000001"));
    EXPECT_TRUE(dispatcher_.RunCommand("archivi\\anag_x\\000001"));
    QApplication::processEvents();
    QList<frmAnag_A*> windows;
    for (QMdiSubWindow* w : area_.subWindowList())
        if (auto* form = qobject_cast<frmAnag_A*>(w->widget())) windows << form;
    ASSERT_EQ(windows.size(), 3);
    frmAnag_A* operators = windows[0];
    frmAnag_A* admins = windows[1];
    frmAnag_A* contacts = windows[2];
    EXPECT_EQ(operators->windowTitle(), "Anagrafica Operatori");
    EXPECT_EQ(operators->text("txt(0)"), "000002");
    EXPECT_EQ(operators->text("pnl(15)"), "000001");
    EXPECT_EQ(operators->pages().sideList()->count(), 1);
    EXPECT_EQ(admins->pages().sideList()->count(), 2);
    EXPECT_EQ(admins->windowTitle(), "Anagrafica Amministratori - Variazione");
    EXPECT_EQ(admins->text("txt(1)"), "Amministrazioni Blu S.a.s.");
    EXPECT_EQ(contacts->text("txt(1)"), "Studio Dell'Orto");
    EXPECT_EQ(contacts->banks()->dataRowCount(), 1);
    EXPECT_TRUE(operators->actions().keys.isEmpty());
    EXPECT_EQ(contacts->actions().captions, QStringList{"Trasforma in cliente..."});

    // A code typed short is written with six digits; seven characters are too many.
    type(operators->control("txt(0)"), "7");
    ASSERT_TRUE(operators->Validate(forms::ValidateField, operators->control("txt(0)")));
    EXPECT_EQ(operators->text("txt(0)"), "000007");
    EXPECT_EQ(operators->windowTitle(), "Anagrafica Operatori - Inserimento");
    type(operators->control("txt(1)"), "Nuovo operatore");
    ASSERT_TRUE(operators->Confirm());
    EXPECT_EQ(operators->text("txt(0)"), "000008");
    type(operators->control("txt(0)"), "ABCDEFG");
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(operators->Validate(forms::ValidateField, operators->control("txt(0)")));
    type(operators->control("txt(0)"), "000007");
    ASSERT_TRUE(operators->Validate(forms::ValidateField, operators->control("txt(0)")));

    // A second contact under the same code: the lowest row loads, the other by its identifier, and saves only itself.
    db.connection().execute("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc) VALUES ('X', '000001', 0, 'Omonimo')");
    const long long second = db.connection().query("SELECT MAX(IDRec) AS id FROM Anagrafiche").integer("id");
    contacts->ShowRecord(second);
    EXPECT_EQ(contacts->text("txt(1)"), "Omonimo");
    EXPECT_EQ(contacts->shownIdRec(), second);
    type(contacts->control("txt(1)"), "Omonimo rinominato");
    ASSERT_TRUE(contacts->DataOK());
    ASSERT_TRUE(contacts->SaveData());
    EXPECT_EQ(db.count("SELECT IDRec FROM Anagrafiche WHERE TipoAnag = 'X' AND RagSoc = 'Studio Dell''Orto'"), 1);
    EXPECT_EQ(db.count("SELECT IDRec FROM Anagrafiche WHERE RagSoc = 'Omonimo rinominato'"), 1);

    // The action sends the conversion's key; a contact a document names cannot be deleted.
    contacts->RunAction("archivi\\rub2cli");
    EXPECT_EQ(db.host().commands.back(), "archivi\\rub2anag\\C\\000001");
    type(contacts->control("txt(0)"), "000001");
    contacts->Validate(forms::ValidateField, contacts->control("txt(0)"));
    db.connection().execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoControparte, Contropartita) VALUES "
                            "(1, 9301, 'X', '000001')");
    prompter_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_FALSE(contacts->Delete());
    EXPECT_TRUE(prompter_.asked().back().text.endsWith("in quanto risulta referenziato nei documenti."));
    // An operator can be deleted with a profile allowed to.
    db.host().levels["archivi\\anag_o"] = "EDIT";
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(operators->Delete());
    db.host().levels["archivi\\anag_o"] = "FULL";
    prompter_.answer(PromptAnswer::Yes);
    EXPECT_TRUE(operators->Delete());
    EXPECT_EQ(db.count("SELECT IDRec FROM Anagrafiche WHERE TipoAnag = 'O' AND CodAnag = '000007'"), 0);
    EXPECT_EQ(prompter_.pending(), 0);
}

// "Cambio codice cliente" from the card: the card then shows the client under its new code.
TEST_F(RegistryWindows, ClientCardShowsTheChangedCode) {
    auto* w = open<frmAnagCli>("archivi\\clienti\\000003");
    ASSERT_TRUE(w);
    boxes_.answer(QStringLiteral("000033"));
    prompter_.answer(PromptAnswer::Ok);
    w->RunAction("archivi\\cambiocodice\\cli");
    EXPECT_EQ(w->text("txt(0)"), "000033");
    EXPECT_EQ(w->text("txt(1)"), "Verdi Costruzioni S.p.A.");
    EXPECT_EQ(w->windowTitle(), "Anagrafica Clienti - Variazione");
    EXPECT_EQ(db.count("SELECT Tipo FROM LOG WHERE Tipo = 'ANAGCLI'"), 1);
}

// The bank cells are checked when left: a refused cell keeps the cursor; an
// accepted one is written in capitals. Shift+Del removes the row.
TEST_F(RegistryWindows, BankCellsAreCheckedWhenLeft) {
    auto* w = open<frmAnagCli>("archivi\\clienti\\000002");
    ASSERT_TRUE(w);
    DataGrid* g = w->banks();
    ASSERT_EQ(g->dataRowCount(), 1);
    const int iban = g->columnPosition("iban"), cc = g->columnPosition("cc"), cin = g->columnPosition("cin");
    // What the user types, once the editor a refused cell reopens is closed.
    auto typeCell = [g](const char* column, const char* text) {
        g->commitCellEditor();
        SetGridValue(*g, 0, QString::fromLatin1(column), Value(QString::fromLatin1(text)));
    };
    g->setCurrentCell(0, iban);
    typeCell("iban", "it600");
    prompter_.answer(PromptAnswer::Ok);
    g->setCurrentCell(0, cc);
    EXPECT_EQ(g->currentColumnIndex(), iban);
    EXPECT_TRUE(prompter_.asked().back().text.contains("max 4 car."));
    typeCell("iban", "it61");
    g->setCurrentCell(0, cin);
    EXPECT_EQ(g->currentColumnIndex(), cin);
    EXPECT_EQ(GridValue(*g, 0, QStringLiteral("iban")).toText(), "IT61");
    typeCell("cin", "xy");
    prompter_.answer(PromptAnswer::Ok);
    g->setCurrentCell(0, cc);
    EXPECT_EQ(g->currentColumnIndex(), cin);
    typeCell("cin", "x");
    g->setCurrentCell(0, cc);
    EXPECT_EQ(GridValue(*g, 0, QStringLiteral("cin")).toText(), "X");
    // Shift+Del on the row removes it.
    g->setFocus();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::sendEvent(g, &del);
    EXPECT_EQ(g->dataRowCount(), 0);
    EXPECT_EQ(prompter_.pending(), 0);
}

// The client code mask is read again at each emptying of the card.
TEST_F(RegistryWindows, ClientCodeMaskIsReadAgainWithoutReopening) {
    auto* w = open<frmAnagCli>("archivi\\clienti");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->text("txt(0)"), "000005");
    db.host().Context().MaskCli = "C0000";
    w->Clear();
    EXPECT_EQ(w->text("txt(0)"), "C0005");
    type(w->control("txt(0)"), "12");
    w->Validate(forms::ValidateField, w->control("txt(0)"));
    EXPECT_EQ(w->text("txt(0)"), "C0012");
}

// "Periodicità" is a drop-down: the cell shows the period's name and holds its number.
TEST_F(RegistryWindows, PeriodicityIsADropDown) {
    auto* w = open<frmAnagCli>("archivi\\clienti\\000001");
    ASSERT_TRUE(w);
    DataGrid* g = w->prices();
    ASSERT_GE(g->dataRowCount(), 2);
    const int column = g->columnPosition("ricorrenza");
    EXPECT_EQ(g->cellText(0, column), "mensile");
    EXPECT_EQ(g->cellText(1, column), "");
    w->pages().showItem(4);
    g->setCurrentCell(1, column);
    g->edit(g->currentIndex());
    auto* combo = g->viewport()->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), "(nessuna)");
    combo->setCurrentIndex(combo->findText("trimestrale"));
    g->commitCellEditor();
    EXPECT_EQ(GridValue(*g, 1, QStringLiteral("ricorrenza")).toText(), "3");
    EXPECT_EQ(g->cellText(1, column), "trimestrale");
}

// "Stampa lettera richiesta dati..." from the card: the letter to the client
// under the company's heading, to PDF; a cancelled output dialog stages nothing.
TEST_F(RegistryWindows, DataRequestLetterFromTheCard) {
    QTemporaryDir out;
    db.host().Session().IDPC = "PC1";
    auto report = reports::CreateReportObject(db.connection(), db.settings().path, nullptr, nullptr);
    report->PDF_ShowUI = false;
    db.host().report = report.get();
    auto* w = open<frmAnagCli>("archivi\\clienti\\000002");
    ASSERT_TRUE(w);
    const QString pdf = out.filePath("lettera.pdf");
    ScopedModalRunner runner([&](QDialog& dialog) {
        auto& print = dynamic_cast<reports::frmPrint&>(dialog);
        print.chooseTile(3);
        print.pdfPathField().setText(pdf);
        print.openPdfBox().setChecked(false);
        print.confirm();
        return dialog.result();
    });
    prompter_.answer(PromptAnswer::Ok);
    w->RunAction("stampalettera");
    EXPECT_EQ(prompter_.asked().back().text, "Il file PDF è stato salvato in:\n" + pdf);
    const QString text = test::PdfText(pdf).simplified();
    EXPECT_TRUE(text.contains("Bianchi S.r.l.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Corso Italia, 5")) << text.toStdString();
    EXPECT_TRUE(text.contains("richiesta di aggiornamento dei dati anagrafici")) << text.toStdString();
    EXPECT_EQ(db.rows("SELECT IDPC, Codice FROM zTEMP_StampaElenchi"), QStringList{"PC1|000002"});
    // Cancelled for another client: the staged rows stay as they were.
    {
        ScopedModalRunner cancel([](QDialog& dialog) {
            dialog.reject();
            return dialog.result();
        });
        type(w->control("txt(0)"), "000003");
        w->Validate(forms::ValidateField, w->control("txt(0)"));
        w->RunAction("stampalettera");
    }
    EXPECT_EQ(db.rows("SELECT IDPC, Codice FROM zTEMP_StampaElenchi"), QStringList{"PC1|000002"});
    db.host().report = nullptr;
}

}  // namespace
}  // namespace velmarp::registries
