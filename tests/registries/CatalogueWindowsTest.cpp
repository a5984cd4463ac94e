// The catalogue's windows offscreen, opened through their menu keys on the
// dispatcher: the services with their type defaults, VAT-inclusive price,
// line under its group and client prices; the merchandise groups; the
// price-list update; the VAT and C.P.A. code replacements; and the
// price-list generation dialog on its own.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "db/Recordset.h"
#include "dispatch/Dispatcher.h"
#include "files/ProgramFolders.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FieldListOpener.h"
#include "forms/FormControls.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "registries/CatalogueTestSupport.h"
#include "registries/RegistryKeys.h"
#include "support/Refusals.h"
#include "support/ScriptedPrompter.h"
#include "windows/frmAnagSer.h"
#include "windows/frmGenLis.h"
#include "windows/frmGrMer.h"
#include "windows/frmListiniUpd.h"
#include "windows/frmLogView.h"
#include "windows/frmUtilCPA.h"
#include "windows/frmUtilIva.h"

namespace velmarp::registries {
namespace {

// The parse result is dereferenced unchecked, so the text must be a valid number written with a
// decimal point, such as "12.5".
Decimal8 D(const char* text) { return *Decimal8::parse(text); }

// The windows on a catalogue database of either engine.
class CatalogueWindowsOn {
protected:
    // The dispatcher asks the host for a key's rights through this lambda when it needs them, not
    // from a list fixed here, so a test can still set levels after construction.
    explicit CatalogueWindowsOn(db::Engine engine) : db(engine), dispatcher_([this](const QString& key) { return db.catalogueHost().KeyRights(key); }) {
        test::RegisterRegistryKeys(dispatcher_, area_);
        area_.resize(1366, 768);
        area_.show();
        forms::SetFieldListOpener([](QWidget*, const forms::FieldList&, int, int) { return false; });
    }
    // Members are destroyed after this body, so windows close and pending events run while the
    // database, prompter and dispatcher still exist. The log views are top-level widgets outside
    // the area, which is why they are sought and closed separately.
    ~CatalogueWindowsOn() {
        forms::SetFieldListOpener({});
        area_.closeAllSubWindows();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmLogView*>(w)) w->close();
        QApplication::processEvents();
    }

    template <typename Form>
    Form* open(const QString& key) {
        return test::OpenByKey<Form>(dispatcher_, area_, key);
    }
    // Writes the text and then runs the field's own validation, whose result it returns. Where a
    // test calls SetControlText alone, the value goes in without that check. Being static, it also
    // serves a dialog that was not opened through the dispatcher.
    template <typename Form>
    static bool enter(Form* w, const char* key, const QString& text) {
        forms::SetControlText(w->control(key), text);
        return w->Validate(forms::ValidateField, w->control(key));
    }
    // Qt emits activated when the user picks an entry, not on setCurrentIndex, so the signal is
    // sent by hand to make the window react as to a real choice.
    static void chooseType(frmAnagSer* w, int type) {
        w->type()->setCurrentIndex(type);
        emit w->type()->activated(type);
    }
    // The prompter keeps its questions for the whole test, so after a step that asks nothing this
    // still returns the text of an earlier one.
    QString lastPrompt() const { return prompter_.asked().empty() ? QString() : prompter_.asked().back().text; }
    // Expects the list to hold the service: the first row found is read without checking that
    // there is one.
    Decimal8 price(const QString& list, const QString& service) {
        return db.connection()
            .query("SELECT Prezzo FROM Listini WHERE CodLis = ? AND CodArt = ?", {Value(list), Value(service)})
            .value(0)
            .toDecimal();
    }

    // Declared first and therefore destroyed last: the dispatcher's lambda reaches into it, and
    // the windows in the area work on its connection.
    test::CatalogueDatabase db;
    test::ScriptedPrompter prompter_;
    Dispatcher dispatcher_;
    QMdiArea area_;
};

// Runs on SQLite alone; the two parameterised fixtures below share the same set-up but take their
// engine from the test parameter.
class CatalogueWindows : public ::testing::Test, public CatalogueWindowsOn {
protected:
    CatalogueWindows() : CatalogueWindowsOn(db::Engine::SQLite) {}
};

// GoogleTest sets the parameter before it constructs the fixture, so GetParam() can already choose
// the engine in the constructor.
class PriceListUpdateWindow : public ::testing::TestWithParam<db::Engine>, public CatalogueWindowsOn {
protected:
    PriceListUpdateWindow() : CatalogueWindowsOn(GetParam()) {}
};

class VatReplacementOpening : public ::testing::TestWithParam<db::Engine>, public CatalogueWindowsOn {
protected:
    VatReplacementOpening() : CatalogueWindowsOn(GetParam()) {}
};

// One window is carried from a stored service to a new one and on to the save, so each step starts
// from the values the previous ones left in the fields.
TEST_F(CatalogueWindows, ServiceTypeDefaultsPricesAndLine) {
    auto* w = open<frmAnagSer>("zaru\\anagservizi\\cons");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle().toStdString(), "Anagrafica Servizi - Variazione");
    EXPECT_EQ(w->text("pnl(18)").toStdString(), "Numero");
    EXPECT_EQ(w->text("pnl(4)").toStdString(), "Consulenza fiscale");
    EXPECT_EQ(w->text("pnl(0)").toStdString(), "Consulenze");
    EXPECT_EQ(w->text("txt(58)").toStdString(), "97,60") << "80,00 with its VAT at 22 %, stored or not";
    ASSERT_EQ(w->prices()->dataRowCount(), 1);  // the one active own-list client

    // A new code: the fee defaults; each type its own; only C.P.A. takes a percentage.
    w->Clear();
    // Typed in lower case, yet the queries after the save look for NUOVO: the code is stored in
    // capitals.
    ASSERT_TRUE(enter(w, "txt(0)", "nuovo"));
    EXPECT_EQ(w->windowTitle().toStdString(), "Anagrafica Servizi - Inserimento");
    EXPECT_EQ(w->text("txt(14)").toStdString(), "NR");
    EXPECT_EQ(w->text("txt(38)").toStdString(), "22");
    EXPECT_EQ(w->text("txt(60)").toStdString(), "R20");
    chooseType(w, 1);
    EXPECT_EQ(w->text("txt(38)").toStdString(), "E15");
    EXPECT_EQ(w->text("txt(60)").toStdString(), "");
    EXPECT_FALSE(w->control("txt(61)")->isEnabled());
    chooseType(w, 2);
    EXPECT_EQ(w->text("txt(38)").toStdString(), "");
    EXPECT_TRUE(w->control("txt(61)")->isEnabled());
    // A percentage is left in the field before the type changes, to show that going back to type 0
    // empties the field as well as disabling it.
    forms::SetControlText(w->control("txt(61)"), "4");
    chooseType(w, 0);
    EXPECT_FALSE(w->control("txt(61)")->isEnabled());
    EXPECT_EQ(w->text("txt(61)").toStdString(), "");
    EXPECT_EQ(w->text("txt(38)").toStdString(), "22");

    // The VAT-inclusive price, exact and shown with up to five decimals.
    ASSERT_TRUE(enter(w, "txt(44)", "100"));
    EXPECT_EQ(w->text("txt(58)").toStdString(), "122,00");
    // 10.01 x 1.22 = 12.2122, so four decimals appear, while 122 is filled up to two. The same
    // 12.2122 is expected in PrezzoNetto after the save.
    ASSERT_TRUE(enter(w, "txt(44)", "10,01"));
    EXPECT_EQ(w->text("txt(58)").toStdString(), "12,2122");

    // A line is looked up under the group on screen, again when the whole record is checked.
    ASSERT_TRUE(enter(w, "txt(3)", "fis"));
    ASSERT_TRUE(enter(w, "txt(54)", "dich"));
    EXPECT_EQ(w->text("pnl(0)").toStdString(), "Dichiarativi");
    // DICH was accepted under FIS and stays in its field when the group becomes CON. The group
    // alone passes its check, so it takes DataOK() to notice that the pair no longer fits.
    ASSERT_TRUE(enter(w, "txt(3)", "con"));
    // Answers are queued before the call that asks, because the prompt is answered from within
    // that call.
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->DataOK());
    ASSERT_TRUE(enter(w, "txt(54)", "ord"));

    // A price cell that is not a number refuses the save; a short date is written back in full.
    forms::SetControlText(w->control("txt(1)"), "Nuovo servizio");
    SetGridValue(*w->prices(), 0, QStringLiteral("prezzo"), Value(QStringLiteral("dodici")));
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->Confirm());
    EXPECT_EQ(lastPrompt().toStdString(), "E' richiesto un valore numerico.");
    // Read day first and completed with the year 2026: the query below finds 1 March 2026, not 3
    // January.
    SetGridValue(*w->prices(), 0, QStringLiteral("dt1"), Value(QStringLiteral("1/3")));
    SetGridValue(*w->prices(), 0, QStringLiteral("prezzo"), Value(D("12.5")));
    ASSERT_TRUE(w->Confirm());
    // A client's own list is coded "C." plus the client's code, so the price typed in the grid row
    // of client 000001 is looked up under C.000001.
    EXPECT_EQ(price("C.000001", "NUOVO"), D("12.5"));
    EXPECT_ROWS(db.rows("SELECT dt1 FROM Listini WHERE CodArt = 'NUOVO'"), QStringList{"2026-03-01 00:00:00"});
    EXPECT_ROWS(db.rows("SELECT grMerc1, grMerc2, PrezzoNetto, NoMag FROM Articoli WHERE CodArt = 'NUOVO'"),
                QStringList{"CON|ORD|12.2122|1"});
}

// The own-list rows a filter leaves out are checked and saved like those shown.
TEST_F(CatalogueWindows, ServicePricesLeftOutByAFilterAreCheckedAndSaved) {
    auto* w = open<frmAnagSer>("zaru\\anagservizi\\cons");
    ASSERT_TRUE(w);
    DataGrid& grid = *w->prices();
    // The wrong text goes in while the row is still displayed; the filter then hides it, so the
    // check can find it only by going through the data rows.
    SetGridValue(grid, 0, QStringLiteral("prezzo"), Value(QStringLiteral("dodici")));
    GridFilter others;
    others.columnKey = QStringLiteral("codanag");
    others.op = FilterOp::NotEqual;
    others.first = Value(QStringLiteral("000001"));
    grid.addFilter(others);
    grid.applyFilters();
    ASSERT_EQ(grid.displayRowCount(), 0);
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->Confirm());
    // With no visible cell to point at, the message names the client, unlike the plain request for
    // a numeric value that a displayed row gets.
    EXPECT_EQ(lastPrompt().toStdString(), "Listino del cliente 000001: valore non numerico.");
    // Addresses the data row, not the displayed one: with no row on display, index 0 of the
    // display would not exist.
    SetGridDataValue(grid, 0, QStringLiteral("prezzo"), Value(D("12.5")));
    ASSERT_TRUE(w->Confirm());
    EXPECT_EQ(price("C.000001", "CONS"), D("12.5"));
}

TEST_F(CatalogueWindows, ServiceTypeChangeSecondCpaAndDelete) {
    auto* w = open<frmAnagSer>("zaru\\anagservizi\\cons");
    ASSERT_TRUE(w);
    // CONS is stored with another type, so saving it as type 1 first asks for confirmation, and No
    // leaves the save undone.
    chooseType(w, 1);
    prompter_.answer(PromptAnswer::No);
    EXPECT_FALSE(w->Confirm());
    EXPECT_TRUE(lastPrompt().startsWith("Attenzione: la tipologia del servizio è stata cambiata."));
    // After the refusal a later type change still applies the defaults.
    chooseType(w, 0);
    EXPECT_EQ(w->text("txt(38)").toStdString(), "22");

    // The archive already holds CPA as its C.P.A. code, so a second service of type 2 is refused
    // at the save, although its code and type were accepted on screen.
    w->Clear();
    ASSERT_TRUE(enter(w, "txt(0)", "cpa2"));
    chooseType(w, 2);
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->Confirm());
    EXPECT_EQ(lastPrompt().toStdString(), "Attenzione: in archivio esiste già un codice di C.P.A. (CPA). E' possibile codificare un "
                            "solo codice C.P.A.!");

    // This row puts CONS in use, which makes the deletion further down fail; DICH has no such row
    // and can be deleted.
    db.connection().execute("INSERT INTO Servizi (Tipo, Codice, CodArt, Stato) VALUES ('C', '000001', 'CONS', 0)");
    // Opened by its key over the new service typed: asked first, as a code typed over it.
    prompter_.answer(PromptAnswer::Yes);
    // The window still shows the unsaved CPA2, so the command has to ask before it replaces that
    // data with CONS.
    ASSERT_TRUE(dispatcher_.RunCommand("zaru\\anagservizi\\cons"));
    EXPECT_TRUE(lastPrompt().startsWith("Il codice CONS è già registrato: caricarne i dati?"));
    // Yes answers the question about deleting, Ok closes the message that refuses it.
    prompter_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->Delete());
    EXPECT_EQ(lastPrompt().toStdString(), "Impossibile eliminare il servizio CONS in quanto è presente in uno o più servizi.");
    ASSERT_TRUE(dispatcher_.RunCommand("zaru\\anagservizi\\dich"));
    prompter_.answer(PromptAnswer::Yes);
    EXPECT_TRUE(w->Delete());
    // Deleting a service must leave none of its price-list entries behind.
    EXPECT_EQ(db.count("SELECT CodArt FROM Listini WHERE CodArt = 'DICH'"), 0);
}

TEST_F(CatalogueWindows, GroupsLockedGroupAndDoubleDeleteQuestion) {
    auto* w = open<frmGrMer>("magazzino\\grmer");
    ASSERT_TRUE(w);
    ASSERT_TRUE(enter(w, "txt(0)", "nuo"));
    EXPECT_EQ(w->windowTitle().toStdString(), "Gruppi merceologici - Inserimento nuovo gruppo");
    // The line stays locked while the group is new: the group is saved first as a row with an
    // empty Linea, and lines can be added once it exists.
    EXPECT_TRUE(forms::IsLocked(w->control("txt(2)")));
    forms::SetControlText(w->control("txt(1)"), "Nuovo gruppo");
    ASSERT_TRUE(w->Confirm());
    EXPECT_ROWS(db.rows("SELECT Gruppo, Linea, DesGruppo FROM GruppiMerceologici WHERE Gruppo = 'NUO'"),
                QStringList{"NUO||Nuovo gruppo"});
    // With the lock off, a confirmation empties the group code as well; the loop below shows the
    // opposite with the lock on.
    EXPECT_EQ(w->text("txt(0)").toStdString(), "");

    // With the group locked, each confirmation keeps it and empties the line.
    w->findChild<QAbstractButton*>("chk")->setChecked(true);
    ASSERT_TRUE(enter(w, "txt(0)", "NUO"));
    EXPECT_EQ(w->windowTitle().toStdString(), "Gruppi merceologici - Variazione gruppo");
    // Two rounds show that the kept group is usable again at once: the second line is entered
    // without typing NUO anew.
    for (const char* line : {"L1", "L2"}) {
        ASSERT_TRUE(enter(w, "txt(2)", line));
        EXPECT_EQ(w->windowTitle().toStdString(), "Gruppi merceologici - Inserimento nuova linea");
        forms::SetControlText(w->control("txt(3)"), QStringLiteral("Linea ") + line);
        ASSERT_TRUE(w->Confirm());
        EXPECT_EQ(w->text("txt(0)").toStdString(), "NUO");
        EXPECT_EQ(w->text("txt(2)").toStdString(), "");
    }
    // An account heading is refused.
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(enter(w, "txt(37)", "0101000"));
    EXPECT_EQ(lastPrompt().toStdString(), "E' obbligatorio indicare un sottoconto!");
    // The refused heading is taken out by hand, so that it is not left in the field for the steps
    // that follow.
    forms::SetControlText(w->control("txt(37)"), "");

    // Deleting a group with lines asks twice; No the second time deletes nothing.
    w->findChild<QAbstractButton*>("chk")->setChecked(false);
    w->Clear(0);
    ASSERT_TRUE(enter(w, "txt(0)", "NUO"));
    prompter_.answer(PromptAnswer::Yes).answer(PromptAnswer::No);
    EXPECT_FALSE(w->Delete());
    // Three rows are the group's own, with its empty line, plus L1 and L2. After the second Yes
    // all three must be gone.
    EXPECT_EQ(db.count("SELECT Linea FROM GruppiMerceologici WHERE Gruppo = 'NUO'"), 3);
    prompter_.answer(PromptAnswer::Yes).answer(PromptAnswer::Yes);
    EXPECT_TRUE(w->Delete());
    EXPECT_EQ(db.count("SELECT Linea FROM GruppiMerceologici WHERE Gruppo = 'NUO'"), 0);
}

TEST_F(CatalogueWindows, PriceListUpdateFieldsSelectionAndCount) {
    auto* w = open<frmListiniUpd>("zaru\\updlistini");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->grid()->displayRowCount(), 2);
    EXPECT_EQ(w->text("txt(0)").toStdString(), "0");
    EXPECT_EQ(w->text("txt(1)").toStdString(), "2");
    // One Ok for each of the three refusals: -101 is below the lower limit of -100, at which a
    // price would reach zero; 9 is above the limit of 8 decimals; and 1,5 is not a whole number.
    prompter_.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    EXPECT_FALSE(enter(w, "txt(0)", "-101"));
    EXPECT_EQ(lastPrompt().toStdString(), "Indicare una percentuale numerica non inferiore a -100.");
    EXPECT_FALSE(enter(w, "txt(1)", "9"));
    EXPECT_FALSE(enter(w, "txt(1)", "1,5"));
    EXPECT_EQ(lastPrompt().toStdString(), "Indicare un numero intero di decimali da 0 a 8.");
    ASSERT_TRUE(enter(w, "txt(0)", "10"));
    ASSERT_TRUE(enter(w, "txt(1)", "0"));

    // "Seleziona tutti" ticks the rows a filter leaves visible only.
    w->grid()->hideDisplayRow(1);
    w->SelezionaTutti();
    EXPECT_ROWS(w->tickedClients(), QStringList{"000001"});
    EXPECT_EQ(w->button("cmd(2)")->text().toStdString(), "&Deseleziona tutti");

    // The question comes first and the message with the count second, so the question is read
    // below as the last prompt but one.
    prompter_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    ASSERT_TRUE(w->Confirm());
    const auto& asked = prompter_.asked();
    EXPECT_TRUE(asked[asked.size() - 2].text.endsWith("Voci di listino da aggiornare: 4"));
    EXPECT_EQ(lastPrompt().toStdString(), "Sono state aggiornate 4 voci di listino.");
    // 80 raised by 10 % is 88, which rounding to 0 decimals leaves as it is.
    EXPECT_EQ(price("C.000001", "CONS"), D("88"));
    EXPECT_EQ(w->grid()->displayRowCount(), 2);  // loaded again, nothing ticked
    EXPECT_TRUE(w->tickedClients().isEmpty());
}

// The percentage is shown as it was read, in its field and in the question
// before the update, with the lists and rows it changes: "2.125" is two
// thousand one hundred and twenty-five per cent. Answering No changes nothing.
TEST_P(PriceListUpdateWindow, TheQuestionNamesThePercentageReadAndTheLists) {
    // Client 000002's list gets its one entry here. With the four of client 000001 that makes 5
    // entries in 2 lists, so the question's two counts cannot be confused.
    db.connection().execute("INSERT INTO Listini (CodLis, CodArt, Prezzo) VALUES ('C.000002', 'CONS', ?)",
                            {Value(D("50"))});
    auto* w = open<frmListiniUpd>("zaru\\updlistini");
    ASSERT_TRUE(w);
    w->SelezionaTutti();
    const QString backup = "\n(E' consigliato eseguire un backup dell'archivio prima dell'aggiornamento definitivo)"
                           "\n\nVoci di listino da aggiornare: ";
    // The point groups thousands and the comma marks decimals, so "2.125" and "2,125" differ by a
    // factor of a thousand. At least two decimals are shown and a third is kept. A negative
    // percentage turns the verb to "Diminuire" and loses its sign in the question, not in the
    // field. CONT is in one list only, hence the singular "1 listino".
    struct Case {
        const char* typed;
        const char* service;
        const char* shown;
        QString question;
    } cases[] = {
        {"2.125", "", "2.125,00", "Aumentare del 2.125,00 % i prezzi di 2 listini?" + backup + "5"},
        {"2,125", "", "2,125", "Aumentare del 2,125 % i prezzi di 2 listini?" + backup + "5"},
        {"-5", "", "-5,00", "Diminuire del 5,00 % i prezzi di 2 listini?" + backup + "5"},
        {"10", "CONT", "10,00", "Aumentare del 10,00 % i prezzi di 1 listino?" + backup + "1"},
    };
    // Time is compared too, so a row rewritten with an unchanged price would still show up as a
    // difference.
    const QStringList before = db.rows("SELECT CodLis, CodArt, Prezzo, Time FROM Listini ORDER BY IDRec");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        ASSERT_TRUE(enter(w, "txt(0)", k.typed));
        EXPECT_EQ(w->text("txt(0)").toStdString(), k.shown);
        forms::SetControlText(w->control("txt(2)"), k.service);
        prompter_.answer(PromptAnswer::No);
        EXPECT_FALSE(w->Confirm());
        EXPECT_EQ(lastPrompt().toStdString(), k.question.toStdString());
        EXPECT_EQ(db.rows("SELECT CodLis, CodArt, Prezzo, Time FROM Listini ORDER BY IDRec"), before);
    }
    // Yes raises by the percentage read.
    ASSERT_TRUE(enter(w, "txt(0)", "2,125"));
    // The last case left CONT in this field, which would limit the update to one entry instead of
    // five.
    forms::SetControlText(w->control("txt(2)"), "");
    prompter_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    ASSERT_TRUE(w->Confirm());
    EXPECT_EQ(lastPrompt().toStdString(), "Sono state aggiornate 5 voci di listino.");
    // 80 x 1.02125 = 81.70 exactly, while 50 x 1.02125 = 51.0625 is rounded to 51.06, at the two
    // decimals the window proposes.
    EXPECT_EQ(price("C.000001", "CONS"), D("81.7"));
    EXPECT_EQ(price("C.000002", "CONS"), D("51.06"));
}

TEST_F(CatalogueWindows, VatReplacementThroughItsKey) {
    // The window proposes 20 as the old code and 21 as the new one. With both in the VAT table, no
    // offer to add a code comes between "Conferma" and the replacement.
    db.connection().execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('20', 'IVA 20%', 20)");
    // Makes client 000002 the one client with the old code, so both the question and the log must
    // count 1.
    db.connection().execute("UPDATE TbClient SET cmclcoivdf = '20' WHERE cmclcodcli = '000002'");
    db.connection().execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('21', 'IVA 21%', 21)");
    auto* w = open<frmUtilIva>("zaru\\updiva");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->text("pnl(0)").toStdString(), "IVA 20%");
    EXPECT_EQ(w->text("pnl(1)").toStdString(), "IVA 21%");
    for (int i = 0; i < 4; ++i) w->box(i)->setChecked(false);
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->Confirm());
    EXPECT_EQ(lastPrompt().toStdString(), "Selezionare almeno un'operazione di aggiornamento!");
    // Box 0 stands for the clients. With the other three off, the question lists nothing but
    // clients.
    w->box(0)->setChecked(true);
    prompter_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    ASSERT_TRUE(w->Confirm());
    EXPECT_EQ(prompter_.asked()[prompter_.asked().size() - 2].text.toStdString(),
              "Clienti da aggiornare: 1\n\nProcedere con l'aggiornamento?");
    EXPECT_EQ(lastPrompt().toStdString(), "Aggiornamento eseguito!\nVerrà ora aperto un riepilogo delle operazioni eseguite.");
    EXPECT_ROWS(db.rows("SELECT cmclcoivdf FROM TbClient WHERE cmclcodcli = '000002'"), QStringList{"21"});
    const QString log = QDir(LogFolder()).filePath("AGGTO_IVA.260504_0800.log");
    frmLogView* view = nullptr;
    // The summary opens as a top-level window outside the MDI area, so it is found by its type
    // among the application's widgets.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<frmLogView*>(top)) view = v;
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->text()->isReadOnly());
    EXPECT_TRUE(view->text()->toPlainText().contains("Aggiornati 1 clienti.")) << log.toStdString();
    // The log is a real file in the log folder, named with the fixed stamp 260504_0800, so it is
    // removed once the text has been checked.
    QFile::remove(log);
}

// Opening the VAT replacement writes nothing, whatever the profile. The code
// "21" it proposes as the new one, missing from the VAT table, is offered at
// "Conferma": added when the user agrees and the profile may both run the
// replacement and write the VAT table ("Tabelle generali"), before the
// replacement asks to proceed; refused, or declined, nothing is written.
TEST_P(VatReplacementOpening, WritesNothingAndOffersTheDefaultCodeAtConferma) {
    const QString offer = QStringLiteral("Il codice I.V.A. 21 non esiste: aggiungerlo alla tabella dei codici I.V.A. "
                                         "con la descrizione \"IVA 21%\" e l'aliquota 21?");
    // The cases go one step further each time. Without the right to modify the replacement, or the
    // VAT table, the offer is not made. Declining the code leaves no rate to read, so the run
    // stops with a message. Once accepted, the code is written before the replacement asks to
    // proceed, so a No there does not take it out again.
    const struct {
        const char* name;
        const char* replacement;  // level on "zaru\updiva"
        const char* tables;       // level on "tabelle\generali"
        std::vector<PromptAnswer> answers;
        QStringList shown;  // the prompts at Conferma, in order
        QStringList rows;   // code "21" afterwards
    } cases[] = {
        {"may look only", "VIEW", "EDIT", {PromptAnswer::Ok}, {test::RefusalOf("zaru\\updiva", "modifica")}, {}},
        {"may run it, not write the VAT table", "EDIT", "VIEW", {PromptAnswer::Ok},
         {test::RefusalOf("tabelle\\generali", "modifica")}, {}},
        {"declines the code", "EDIT", "EDIT", {PromptAnswer::No, PromptAnswer::Ok},
         {offer, "Impossibile leggere l'aliquota del codice I.V.A. '21': nessun dato è stato modificato."}, {}},
        {"adds the code, then declines the replacement", "EDIT", "EDIT", {PromptAnswer::Yes, PromptAnswer::No},
         {offer, "Clienti da aggiornare: 0\n\nProcedere con l'aggiornamento?"}, {"IVA 21%|21"}},
    };
    db.connection().execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('20', 'IVA 20%', 20)");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The levels are set before the window is opened, so that opening and "Conferma" both run
        // under this case's rights.
        db.catalogueHost().levels["zaru\\updiva"] = k.replacement;
        db.catalogueHost().levels["tabelle\\generali"] = k.tables;
        // Each case must start without code 21, whatever an earlier one may have added.
        db.connection().execute("DELETE FROM TabIVA WHERE Codice_IVA = '21'");
        auto* w = open<frmUtilIva>("zaru\\updiva");
        ASSERT_TRUE(w);
        EXPECT_ROWS(db.rows("SELECT Descrizione, Aliquota FROM TabIVA WHERE Codice_IVA = '21'"), QStringList{});
        EXPECT_EQ(w->text("txt(1)").toStdString(), "21");
        // Box 0 keeps the state the window gave it, which is why the last case's question speaks
        // of clients alone.
        for (int i = 1; i < 4; ++i) w->box(i)->setChecked(false);
        // Questions from earlier cases are still in the prompter's list, so this case's own begin
        // at the index noted here.
        const size_t before = prompter_.asked().size();
        for (PromptAnswer a : k.answers) prompter_.answer(a);
        // False in every case, including the last: adding the code does not count as having run
        // the replacement.
        EXPECT_FALSE(w->Confirm());
        QStringList shown;
        for (size_t i = before; i < prompter_.asked().size(); ++i) shown << prompter_.asked()[i].text;
        EXPECT_EQ(shown, k.shown);
        EXPECT_ROWS(db.rows("SELECT Descrizione, Aliquota FROM TabIVA WHERE Codice_IVA = '21'"), k.rows);
        // Closed and its events run before the next case changes the levels and opens the same key
        // again.
        w->close();
        QApplication::processEvents();
    }
}

TEST_F(CatalogueWindows, CpaReplacementThroughItsKey) {
    auto* w = open<frmUtilCPA>("zaru\\updcpa");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->text("txt(0)").toStdString(), "CPA");
    EXPECT_EQ(w->text("txt(1)").toStdString(), "RIT4");
    EXPECT_EQ(w->text("txt(2)").toStdString(), "Contributo previdenziale C.P.A. 4%");
    EXPECT_EQ(w->text("txt(3)").toStdString(), "4,0");
    // CONS exists as an ordinary service, so it may not become the new C.P.A. code; RIT5 is free
    // and is accepted.
    forms::SetControlText(w->control("txt(1)"), "CONS");
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(w->Confirm());
    EXPECT_EQ(lastPrompt().toStdString(), "Il codice 'CONS' esiste già e non è un codice C.P.A.");
    forms::SetControlText(w->control("txt(1)"), "RIT5");
    forms::SetControlText(w->control("txt(3)"), "5");
    prompter_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    ASSERT_TRUE(w->Confirm());
    // The old code drops to type 0 but keeps its 4 %, and the new one takes type 2 with 5 %, so
    // one C.P.A. code remains. The parentheses around the expected list stop the preprocessor from
    // splitting the macro argument at the comma inside the braces.
    EXPECT_ROWS(db.rows("SELECT CodArt, TipoZaru, PctRicalcolo FROM Articoli WHERE CodArt IN ('CPA', 'RIT5') ORDER BY "
                        "CodArt"),
                (QStringList{"CPA|0|4", "RIT5|2|5"}));
    QFile::remove(QDir(LogFolder()).filePath("AGGTO_CPA.260504_0800.log"));
}

TEST_F(CatalogueWindows, GenerationDialogFieldRules) {
    // Three decimals, where two are usual for amounts, show that the dialog takes the number from
    // the currency's record.
    db.connection().execute("INSERT INTO TabValut (Codice_Valuta, Descrizione, Decimali, Formato) VALUES "
                            "('USD', 'Dollaro', 3, '#,##0.000')");
    db.connection().execute("INSERT INTO TabLis (Codice, Descrizione, CodVal, flgContratto) VALUES ('LUSD', 'In dollari', "
                            "'USD', ?)",
                            {Value(false)});
    frmGenLis dialog(db.connection());
    // The answer is CANCEL from the start, so a dialog that is closed without a successful Ok()
    // counts as cancelled.
    EXPECT_EQ(dialog.Answer.toStdString(), "CANCEL");
    EXPECT_FALSE(dialog.control("txt(0)")->isEnabled());
    EXPECT_EQ(dialog.text("txt(2)").toStdString(), "EUR");
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.control("cboTipo"))->currentText().toStdString(), "Prezzo Standard");
    EXPECT_FALSE(dialog.control("txt(4)")->isEnabled());
    // An existing list: its code is required, its currency becomes the source currency.
    dialog.SelectSource(1);
    EXPECT_TRUE(dialog.control("txt(0)")->isEnabled());
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(dialog.control("chk(3)"))->isChecked());
    // Ok() without a list code meets one message and leaves the answer at CANCEL.
    prompter_.answer(PromptAnswer::Ok);
    dialog.Ok();
    EXPECT_EQ(dialog.Answer.toStdString(), "CANCEL");
    ASSERT_TRUE(enter(&dialog, "txt(0)", "lusd"));
    EXPECT_EQ(dialog.text("txt(2)").toStdString(), "USD");
    // Source and target are now both USD, so the exchange rate becomes 1 and the decimals become
    // the 3 of that currency.
    ASSERT_TRUE(enter(&dialog, "txt(1)", "usd"));
    EXPECT_EQ(dialog.text("txt(3)").toStdString(), "1,000000");
    EXPECT_EQ(dialog.text("txt(6)").toStdString(), "3");
    dialog.SelectVariation(1);
    EXPECT_TRUE(dialog.control("txt(4)")->isEnabled());
    // The amount of the variation is shown in the list currency's amount format.
    ASSERT_TRUE(enter(&dialog, "txt(5)", "1234,5"));
    // The format #,##0.000 with Italian separators turns 1234,5 into 1.234,500.
    EXPECT_EQ(dialog.text("txt(5)").toStdString(), "1.234,500");
    dialog.Ok();
    EXPECT_EQ(dialog.Answer.toStdString(), "OK");
    // Cancelling after an accepted Ok() must put the answer back to CANCEL.
    dialog.Cancel();
    EXPECT_EQ(dialog.Answer.toStdString(), "CANCEL");
}

// GoogleTest runs a parameterised suite only once it is instantiated, so each fixture built on
// TestWithParam needs its own line here.
VELMARP_ON_BOTH_ENGINES(PriceListUpdateWindow);
VELMARP_ON_BOTH_ENGINES(VatReplacementOpening);

}  // namespace
}  // namespace velmarp::registries
