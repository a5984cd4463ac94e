// The level of each writing key held where the write happens, whatever led
// there: a trainee's profile at "visualizza" or "stampa" looks but changes
// nothing, through the real dispatcher on the demonstration company. Each
// write is tried with every key of the profile at each level (a value that is
// no level among them), with the sub-keys it is reached by at "visualizza"
// and every other key at "controllo completo", and with no row for its keys;
// refused, it shows the message and leaves every table of the company and of
// the base database as it was. The same
// write is reached by its menu key, a typed key with arguments, a zaru alias,
// the task panel, the editor's action menu, a list window's action, the
// services register's grid menus, the register opened by the editor as a
// picker and a test component.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "Catalogues.h"
#include "KeyRights.h"
#include "ProgramHost.h"
#include "ProgramSession.h"
#include "TableContents.h"
#include "admin/frmDocMgr.h"
#include "admin/frmNumMag.h"
#include "admin/frmTipiDoc2.h"
#include "app/cApplication.h"
#include "company/frmAzienda.h"
#include "company/frmOptions.h"
#include "controlpanel/frmConfig.h"
#include "core/FixedDecimal.h"
#include "db/RowView.h"
#include "db/schema/DatabaseCreation.h"
#include "dialogs/ModalRunner.h"
#include "editor/frmDoc.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "grid/DataGrid.h"
#include "grid/FlexGrid.h"
#include "imports/frmImpEntratel.h"
#include "imports/frmServiziAuto.h"
#include "imports/frmServiziOpt.h"
#include "lists/frmList2.h"
#include "mainwindow/TaskPanel.h"
#include "pdfsend/frmDocPdfSend.h"
#include "prints/SavedStatistics.h"
#include "prints/frmStat.h"
#include "register/frmServizi.h"
#include "send/frmLogInvio.h"
#include "support/ScriptedInputBox.h"
#include "support/TestPaths.h"
#include "users/frmUsrMgr.h"
#include "windows/frmAnag_A.h"
#include "windows/frmPrint.h"
#include "windows/frmServiziPag.h"
#include "years/FrmCambioEsercizio.h"
#include "years/FrmNuovoEsercizio.h"
#include "windows/frmScadView.h"
#include "withholding/frmMngF24.h"
#include "support/Refusals.h"

namespace velmarp::test {
namespace {

// The levels a profile's rows can hold: a row whose level is empty, the
// known ones and a stored value that is none of them.
const char* const kLevels[] = {"", "full", "delete", "edit", "print", "view", "none", "strano"};

// A new document typed by hand: a client, its payment terms, one fee.
void TypeNewDocument(documents::frmDoc& doc) {
    forms::SetControlText(doc.control("txt(8)"), "000002");
    forms::SetControlText(doc.control("txt(15)"), "BB");
    FlexGrid* g = doc.grid();
    const std::pair<const char*, const char*> cells[] = {
        {"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"UM", "NR"}, {"Qta", "1"},
        {"prezzo", "100,00"}, {"codiva", "22"},              {"%iva", "22"}, {"TipoZaru", "0"}};
    for (const auto& [key, text] : cells)
        if (const int col = g->ColByName(QString::fromLatin1(key)); col >= 0)
            g->setTextMatrix(1, col, QString::fromUtf8(text));
}

struct Operation;

class RightsAtTheOperation : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        installAnswerComponent();
        login();
        esercizio_ = app().context().Esercizio;
        // A fee note of the demonstration written in the editor as a user would.
        documents::frmDoc* doc = editor("documenti\\nota");
        ASSERT_NE(doc, nullptr);
        TypeNewDocument(*doc);
        prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
        doc->button(0)->click();
        closeAll();
        const db::Recordset note = app().cnn->query(
            "SELECT NumDoc, SerieDoc FROM MovMagTestata WHERE TipoDoc = 'NOTA' AND Esercizio = ? ORDER BY Numero",
            {Value(esercizio_)});
        ASSERT_FALSE(note.isEmpty());
        demoNote_ = QStringLiteral("documenti\\nota\\%1\\%2\\%3")
                        .arg(app().context().AnnoEsercizio)
                        .arg(note.text("SerieDoc"))
                        .arg(note.integer("NumDoc"));
        AddUser(*app().cnnb, "tirocinio", "Tirocinio");
        host_.logins = {{"tirocinio"}};
        ASSERT_TRUE(session_->RestartSession());
    }

public:
    using ProgramSession::app;
    using ProgramSession::child;
    using ProgramSession::componentCalls;
    using ProgramSession::dispatcher;
    using ProgramSession::host_;
    using ProgramSession::prompter_;
    using ProgramSession::window_;

    // The trainee's rows: every key of the menu catalogue and each of `keys`
    // at `level` ("" a row whose level is empty), read by every check as it runs.
    void setLevel(const QString& level, const QStringList& keys = {}) {
        GrantEveryKey(*app().cnnb, "Tirocinio", level);
        for (const QString& key : keys) setRow(key, level);
    }
    // The trainee's row for `key` at `level`, or no row when none is given.
    void setRow(const QString& key, const std::optional<QString>& level) {
        app().cnnb->execute("DELETE FROM Rights WHERE Profilo = 'Tirocinio' AND Chiave = ?", {Value(key)});
        if (level) Grant(*app().cnnb, "Tirocinio", key, *level);
    }
    // Every window closed; an editor left modified is left without saving.
    void closeAll() {
        prompter_.answers.assign(8, PromptAnswer::Yes);
        window_.mdiArea()->closeAllSubWindows();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(top) && top->isVisible()) top->close();
        prompter_.answers.clear();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The document at the front of the editors, as its key or the task panel opened it.
    documents::frmDoc* editor(const QString& key = QString()) {
        if (!key.isEmpty()) dispatcher().RunCommand(key);
        return child<documents::frmDoc>();
    }
    void run(const QString& key) {
        dispatcher().RunCommand(key);
        QApplication::processEvents();
    }
    // Acts on the modal dialog `Form` as soon as it shows, then closes it.
    template <typename Form>
    void onDialog(std::function<void(Form&)> act) {
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<Form*>(QApplication::activeModalWidget());
            if (!dialog) return;
            act(*dialog);
            if (dialog->isVisible()) dialog->close();
        });
    }
    QString document(long long numero) const { return QStringLiteral("%1\\%2").arg(esercizio_).arg(numero); }
    // The editor's key of a document of this test (see Lock).
    QString editorKey(long long numero) {
        return QStringLiteral("documenti\\nota\\%1\\\\%2").arg(app().context().AnnoEsercizio).arg(numero + 8000);
    }

    QMap<QString, QByteArray> everything() { return Contents(*app().cnnb, *app().cnn); }
    // Each write tried at each level of its trials (see Trials).
    void tryEachWrite(const std::vector<Operation>& operations);

    int esercizio_ = 0;
    QString demoNote_;  // the editor key of the fee note written at set-up
};

using Fixture = RightsAtTheOperation;
using Action = std::function<void(Fixture&, const QString& unique)>;

// One write reached as a user or a component reaches it. `open` runs with the
// rights the menus give (the window as a user allowed to write has it), then
// the level under test is set and `write` tries the change; `prepare` puts
// back what an earlier allowed run changed. A write that the window itself
// locks at some levels (a read-only editor, a refused key) shows the message
// only where `tells` says, given the level and the keys lowered to it (none:
// every key).
struct Operation {
    const char* what;
    QStringList keys;
    std::function<bool(const QString& level)> allowed;
    Action write;
    Action open = {};
    std::function<void(Fixture&)> prepare = {};
    std::function<bool(const QString& level, const QStringList& lowered)> tells = [](const QString&, const QStringList&) {
        return true;
    };
    std::vector<PromptAnswer> answers = {PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::Yes};
    // False where the write, allowed, needs what this company lacks (a mail
    // account, a bank): only the absence of the refusal is checked then.
    bool changesWhenAllowed = true;
};

// The dispatcher refuses the key it is given below "view" (the command itself
// never runs then); above, or when only other keys are lowered, the write's
// own refusal is told in its own words.
std::function<bool(const QString&, const QStringList&)> RefusedAt(const QString& dispatched) {
    return [dispatched](const QString& level, const QStringList& lowered) {
        return !host::LevelMayView(level) && (lowered.isEmpty() || lowered.contains(dispatched));
    };
}

// The task panel's entry `id` pressed at the levels set: the panel offers it
// when they let its key open and, for an entry that creates, let what it
// creates be written, and it is clicked; else its key is sent as the menus
// send one: the dispatcher refuses it, or it opens what the profile may only view.
void PressTask(Fixture& t, int id) {
    t.host_.buildMenus();  // as a log-on builds them, with the levels set
    const TaskItem* entry = nullptr;
    for (const TaskGroup& group : TaskPanelGroups())
        for (const TaskItem& item : group.items)
            if (item.id == id) entry = &item;
    ASSERT_TRUE(entry);
    if (t.window_.taskPanel()->findChild<QToolButton*>(entry->key)) {
        t.window_.taskPanel()->clickItem(id);
        return;
    }
    const qsizetype shown = t.prompter_.shown.size();
    t.run(entry->key);
    // The levels as the dispatcher holds the keys (an alias to its group's key too).
    const auto level = [&t](const QString& key) {
        return t.dispatcher().KeyLevel(key, [](const QString& k) { return host::Host().KeyRights(k); });
    };
    const bool unwritable = std::any_of(entry->writes.begin(), entry->writes.end(),
                                        [&](const QString& key) { return !host::LevelMayWrite(level(key)); });
    EXPECT_TRUE(test::HasRefusal(t.prompter_.since(shown)) || unwritable)
        << "the panel leaves out only what is refused or may not be written";
}

// A document of the demonstration's editor, opened with the menus' rights.
Action OpenDemoNote() {
    return [](Fixture& t, const QString&) { t.editor(t.demoNote_); };
}

// The front editor's reference changed, then the save button clicked or,
// with `action`, that entry of its action menu run.
Action ChangeAndSave(const QString& action = QString()) {
    return [action](Fixture& t, const QString& unique) {
        documents::frmDoc* doc = t.editor();
        if (!doc) return;
        forms::SetControlText(doc->control("txt(26)"), "Riferimento " + unique);
        if (action.isEmpty()) doc->button(0)->click();
        else doc->ExecAzione(action);
    };
}

// A document of this test (numero 901, 903) at the state given, numbered
// numero + 8000 so that no document of the demonstration shares its number.
void Lock(Fixture& t, long long numero, int stato) {
    t.app().cnn->execute("UPDATE MovMagTestata SET Stato = ?, NumDoc = ? WHERE Numero = ?",
                         {Value(stato), Value(numero + 8000), Value(numero)});
    t.app().cnn->execute("UPDATE MovimentiMagazzino SET Stato = ? WHERE Numero = ?", {Value(stato), Value(numero)});
}

void EnsureDocument(Fixture& t, long long numero) {
    db::Connection& c = *t.app().cnn;
    if (!c.query("SELECT Numero FROM MovMagTestata WHERE Numero = ?", {Value(numero)}).isEmpty()) return;
    c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Stato, "
              "TipoControparte, Contropartita) VALUES (?, ?, 'NOTA', '', ?, ?, 0, 'C', '000002')",
              {Value(t.esercizio_), Value(numero), Value(numero + 8000), Value(QDate(2026, 5, 4))});
    c.execute("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Stato) VALUES (?, ?, 1, 0)",
              {Value(t.esercizio_), Value(numero)});
}

// The command key run.
Action Opens(const QString& key) {
    return [key](Fixture& t, const QString&) { t.run(key); };
}

// The company window's notes changed and saved.
void SaveCompanyNotes(Fixture& t, const QString& unique) {
    if (auto* w = t.child<frmAzienda>()) {
        forms::SetControlText(w->control("txt(22)"), "Note " + unique);
        w->SaveData();
    }
}

// The company parameters window's first field changed and confirmed.
void SaveParameters(Fixture& t, const QString& unique) {
    if (auto* w = t.child<frmOptions>()) {
        w->setText("txt(33)", "5," + unique);
        w->Confirm();
    }
}

// Reaches the renumbering of a document, answering the new number and date.
Action Renumbers(const QString& number, std::function<void(Fixture&)> reach) {
    return [number, reach](Fixture& t, const QString&) {
        ScriptedInputBox inputs;
        inputs.answer(number).answer(QStringLiteral("04/05/2026"));
        reach(t);
    };
}

// Reaches the dialog of a send recorded by hand and fills it in.
Action RecordsSend(std::function<void(Fixture&)> reach) {
    return [reach](Fixture& t, const QString& unique) {
        t.onDialog<documents::frmLogInvio>([unique](documents::frmLogInvio& d) {
            forms::SetControlText(d.control("txt(1)"), "cliente" + unique + "@example.com");
            d.okButton()->click();
        });
        reach(t);
    };
}

// The document types opened through `key`, the type `code` (the fee note's) loaded.
Action OpenTypes(const QString& key, const QString& code = QStringLiteral("NOTA")) {
    return [key, code](Fixture& t, const QString&) {
        t.run(key);
        if (auto* w = t.child<documents::frmTipiDoc2>()) {
            forms::SetControlText(w->control("txt(0)"), code);
            w->Validate(forms::ValidateField, w->control("txt(0)"));
        }
    };
}

// The loaded type's mail subject changed and saved.
void SaveTypeSubject(Fixture& t, const QString& unique) {
    if (auto* w = t.child<documents::frmTipiDoc2>()) {
        forms::SetControlText(w->control("txt(11)"), "Oggetto " + unique);
        w->SaveData();
    }
}

// The counter of `key` given a new next number in its dialog.
Action SetCounter(const QString& key) {
    return [key](Fixture& t, const QString& unique) {
        t.onDialog<documents::frmNumMag>([unique](documents::frmNumMag& d) {
            d.setText("txt(1)", QString::number(100 + unique.toInt()));
            d.confirmButton()->click();
        });
        t.run(key);
    };
}

// The services register at the front, its grid's first service loaded.
services::frmServizi* CurrentService(Fixture& t) {
    auto* f = t.child<services::frmServizi>();
    if (!f || f->servicesGrid().dataRowCount() == 0) return nullptr;
    f->servicesGrid().setCurrentCell(0, 2);
    f->LoadCurrentService();
    return f;
}

// A new service typed in the register's editor and confirmed.
void RegisterService(services::frmServizi& f, const QString& unique) {
    f.Clear(1);
    forms::SetControlText(f.control("txt(3)"), "Servizio " + unique);
    forms::SetControlText(f.control("txt(13)"), "22");
    f.Conferma();
}

// The register at the front turned to its page `page`.
Action OpensRegisterOnPage(const QString& key, int page) {
    return [key, page](Fixture& t, const QString&) {
        t.run(key);
        if (auto* f = t.child<services::frmServizi>()) f->selectTab(page);
    };
}

// A contact of the address book, "RUB901", to be made a client.
void EnsureContact(Fixture& t) {
    db::Connection& c = *t.app().cnn;
    if (c.query("SELECT IDRec FROM Anagrafiche WHERE TipoAnag = 'X' AND CodAnag = 'RUB901'").isEmpty())
        c.execute("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc) VALUES ('X', 'RUB901', 0, 'CONTATTO PROVA')");
}

// The contact made a client by `reach`, the new client's code answered.
Action MakesContactAClient(std::function<void(Fixture&)> reach) {
    return [reach](Fixture& t, const QString& u) {
        ScriptedInputBox code;
        code.answer(QString::number(720000 + u.toInt()));
        reach(t);
    };
}

// The statistics window at the front, its filters saved as a new saved statistic.
void SaveStatistic(Fixture& t, const QString& unique) {
    auto* w = t.child<reports::frmStat>();
    if (!w) return;
    const auto askName = reports::frmStat::askName;
    reports::frmStat::askName = [unique](QWidget*, const QString&, const QString&) {
        return std::optional<QString>("Statistica " + unique);
    };
    w->saveButton()->click();
    reports::frmStat::askName = askName;
}

// A saved statistic to delete, "Da eliminare".
int StatisticToDelete(Fixture& t) {
    db::Connection& c = *t.app().cnn;
    for (const reports::SavedStatistic& s : reports::LoadSavedStatistics(c, "SXMG"))
        if (s.name == QLatin1String("Da eliminare")) return s.code;
    return reports::SaveNewStatistic(c, "SXMG", "Da eliminare", QString(), "prova");
}

// The services register of client 000002 on its documents and collections,
// the first account row of kind `kind` made current; false when there is none.
bool CurrentAccountRow(Fixture& t, const QString& kind) {
    auto* f = t.child<services::frmServizi>();
    if (!f) return false;
    DataGrid& g = f->accountGrid();
    for (int row = 0; row < g.displayRowCount(); ++row) {
        const int data = g.rowDataIndex(row);
        if (data < 0) continue;
        const host::AccountGridRow& line = f->account().lines[size_t(data)].row;
        if (line.tipoInfo == kind && (kind != QLatin1String("DOC") || line.residuo > Money())) {
            g.setCurrentCell(row, 1);
            return true;
        }
    }
    return false;
}

// A payment of client 000002 in its account: the first instalment of one of
// its documents paid in part, unless a payment is there already.
void EnsurePayment(Fixture& t) {
    db::Connection& c = *t.app().cnn;
    if (!c.query("SELECT ID FROM _Scad_Scheda WHERE CodAnag = '000002' AND TipoInfo = 'INCASSO'").isEmpty()) return;
    const db::Recordset r = c.query(c.dialect().limit(
        "SELECT r.IDRec FROM ScadRighe r JOIN Scadenze s ON s.Esercizio = r.Esercizio AND s.Numero = r.Numero "
        "WHERE s.CodAnag = '000002' AND s.NumRegMag <> 0 ORDER BY r.IDRec", 1));
    if (r.isEmpty()) return;
    c.execute("UPDATE ScadRighe SET Pagato = ?, c_Pagato = ?, DataPag = ? WHERE IDRec = ?",
              {Value(Money::fromInt(1)), Value(Money::fromInt(1)), Value(QDate(2026, 5, 4)), r.value(0)});
}

// An entry of the register's grid context menu run on the row of kind `kind`
// (empty: the services grid's current service), `choose` answering the list
// window the entry opens.
Action RegisterGridEntry(const QString& key, const QString& kind, const QString& choose = QString()) {
    return [key, kind, choose](Fixture& t, const QString&) {
        auto* f = t.child<services::frmServizi>();
        if (!f) return;
        if (kind.isEmpty()) {
            DataGrid& g = f->servicesGrid();
            for (int row = 0; row < g.dataRowCount(); ++row)
                if (g.arrayValue(g.rowDataIndex(row), 4).toText().startsWith(QLatin1String("Da assegnare")))
                    g.setCurrentCell(row, 2);
        } else if (!CurrentAccountRow(t, kind)) {
            return;
        }
        ScopedModalRunner chooser([choose](QDialog& d) {
            auto* list = dynamic_cast<frmList2*>(&d);
            if (!list) return 0;
            for (int r = 0; r < list->grid()->dataRowCount(); ++r)
                if (list->grid()->cellText(r, 0) == choose) list->grid()->setCurrentCell(r, 0);
            list->accept();
            return 1;
        });
        t.onDialog<collections::frmServiziPag>([](collections::frmServiziPag& d) {
            d.findChild<QCheckBox*>(QStringLiteral("chk"))->setChecked(false);
            d.findChild<QCheckBox*>(QStringLiteral("chkcont"))->setChecked(false);
            d.setText(QStringLiteral("txt(1)"), QStringLiteral("1,00"));
            d.Confirm();
        });
        f->RunGridPopupKey(kind.isEmpty() ? 0 : 1, key);
    };
}

// The documents administration list on the fee notes, document 901 ticked,
// its action `name` run.
Action FromDocumentsList(const QString& name) {
    return [name](Fixture& t, const QString&) {
        auto* w = t.child<documents::frmDocMgr>();
        if (!w) return;
        DataGrid& g = *w->grid();
        const int numero = g.columnPosition(QStringLiteral("numero"));
        for (int row = 0; row < g.dataRowCount(); ++row)
            if (g.arrayValue(g.rowDataIndex(row), numero).toInt() == 901) w->setTicked(row, true);
        w->Exec(name);
    };
}

Action OpenDocumentsList() {
    return [](Fixture& t, const QString&) {
        t.run("vendite\\docmgr");
        if (auto* w = t.child<documents::frmDocMgr>()) w->chooseNode("NOTA");
    };
}

// A fiscal year of the company other than the current one.
int OtherYear(Fixture& t) {
    const db::Recordset r = t.app().cnn->query("SELECT escznum FROM TbEsercizi WHERE escznum <> ? ORDER BY escznum",
                                               {Value(t.app().context().Esercizio)});
    return r.isEmpty() ? 0 : int(r.integer("escznum"));
}

// The payroll import on the file of the tests read from line `firstLine`,
// its sixth column chosen and the service CONS typed for it.
Action OpenPayroll(const QString& firstLine) {
    return [firstLine](Fixture& t, const QString&) {
        t.run("zaru\\utilita");
        auto* w = t.child<services::frmServiziOpt>();
        if (!w) return;
        w->fileField->setText(FixturesDir() + "/payroll/riepilogo.csv");
        w->startLineField->setText(firstLine);
        w->findChild<QPushButton*>("Aggiorna anteprima file")->click();
        w->selectColumn(6);
        w->serviceField->setText("CONS");
    };
}

// A profile without users, "Ospiti", with one right of its own.
void EnsureGuestsProfile(Fixture& t) {
    db::Connection& base = *t.app().cnnb;
    if (!base.query("SELECT Profilo FROM Profiles WHERE Profilo = 'Ospiti'").isEmpty()) return;
    base.execute("INSERT INTO Profiles (Profilo, Descrizione) VALUES ('Ospiti', 'Ospiti')");
    Grant(base, "Ospiti", "archivi\\clienti", "view");
}

// The users editor on the user (type 0) or profile (type 1) `name`, then `act`.
Action InUsersEditor(int type, const QString& name, std::function<void(frmUsrMgr&, const QString&)> act) {
    return [type, name, act](Fixture& t, const QString& unique) {
        frmUsrMgr editor(t.app(), &t.window_);
        editor.ItemType = type;
        editor.ItemName = name;
        editor.Init();
        act(editor, unique);
    };
}

// A maintenance command by its key, its question answered "no": allowed, it
// goes no further than the question.
Operation Maintenance(const char* what, const QString& key) {
    return {.what = what,
            .keys = {key},
            .allowed = host::LevelMayWrite,
            .write = [key](Fixture& t, const QString&) { t.run(key); },
            .answers = {PromptAnswer::No},
            .changesWhenAllowed = false};
}

std::vector<Operation> CompanyAndDocumentOperations() {
    using namespace host;
    const auto lockKey = [](Fixture& t) { return QStringLiteral("vendite\\bloccadettaglio\\") + t.document(901); };
    const auto unlocked = [](Fixture& t) { Lock(t, 901, 0); };
    return {
        // Company data and parameters.
        {"company data from the menu", {"archivi\\azienda"}, LevelMayWrite, SaveCompanyNotes, Opens("archivi\\azienda")},
        {"company data opened as the memo", {"archivi\\azienda"}, LevelMayWrite, SaveCompanyNotes,
         Opens("tools\\memo")},
        {"company data opened as the memo by the application", {"archivi\\azienda"}, LevelMayWrite, SaveCompanyNotes,
         Opens("app\\memo")},
        {"company parameters", {"contab\\parametri"}, LevelMayWrite, SaveParameters, Opens("contab\\parametri")},
        {"company parameters through the company data's options", {"contab\\parametri"}, LevelMayWrite,
         SaveParameters,
         [](Fixture& t, const QString&) {
             t.run("archivi\\azienda");
             if (auto* w = t.child<frmAzienda>())
                 if (auto* options = qobject_cast<QPushButton*>(w->control("cmd(1)"))) options->click();
             QApplication::processEvents();
         }},

        // Document administration, by its keys with arguments.
        {"a document locked by its key", {"vendite\\docmgr", "vendite\\bloccadettaglio"}, LevelMayWrite,
         [lockKey](Fixture& t, const QString&) { t.run(lockKey(t)); }, {}, unlocked},
        {"a document unlocked by its key", {"vendite\\docmgr", "vendite\\sbloccadettaglio"}, LevelMayWrite,
         [](Fixture& t, const QString&) { t.run(QStringLiteral("vendite\\sbloccadettaglio\\") + t.document(901)); }, {},
         [](Fixture& t) { Lock(t, 901, 10); }},
        {"a document renumbered by its key", {"vendite\\docmgr", "vendite\\doccambianumero"}, LevelMayWrite,
         Renumbers("9500", [](Fixture& t) { t.run(QStringLiteral("vendite\\doccambianumero\\") + t.document(901)); }),
         {}, unlocked},
        {"a send recorded by hand", {"vendite\\docinviato"}, LevelMayWrite,
         RecordsSend([](Fixture& t) { t.run(QStringLiteral("vendite\\docinviato\\") + t.document(901)); })},
        {"document types", {"vendite\\tipidoc"}, LevelMayWrite, SaveTypeSubject, OpenTypes("vendite\\tipidoc")},
        {"a document type deleted", {"vendite\\tipidoc"}, LevelMayDelete,
         [](Fixture& t, const QString&) {
             if (auto* w = t.child<documents::frmTipiDoc2>()) w->Delete();
         },
         OpenTypes("vendite\\tipidoc", "ZZ"),
         [](Fixture& t) {
             if (t.app().cnn->query("SELECT Codice FROM TipiDoc WHERE Codice = 'ZZ'").isEmpty())
                 t.app().cnn->execute("INSERT INTO TipiDoc (Codice, Descrizione) VALUES ('ZZ', 'Da eliminare')");
         }},
        {"a numbering series of a document type deleted", {"vendite\\tipidoc"}, LevelMayDelete,
         [](Fixture& t, const QString&) {
             if (auto* w = t.child<documents::frmTipiDoc2>()) {
                 w->ChooseSeries(0);
                 w->DeleteNumerazione();
             }
         },
         OpenTypes("vendite\\tipidoc"),
         [](Fixture& t) {
             db::Connection& c = *t.app().cnn;
             const Value year(t.app().context().AnnoEsercizio);
             if (c.query("SELECT NrDoc FROM TblNumeri WHERE TipoDoc = 'NOTA' AND Anno = ? AND Serie = 'R'", {year})
                     .isEmpty())
                 c.execute("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('NOTA', ?, 'R', 5)", {year});
         }},
        {"a document locked from the documents administration list", {"vendite\\docmgr", "vendite\\bloccadettaglio"},
         LevelMayWrite,
         FromDocumentsList("bloccadettaglio"), OpenDocumentsList(), unlocked},
        {"a document header locked from the documents administration list", {"vendite\\docmgr"}, LevelMayWrite,
         FromDocumentsList("blocca"), OpenDocumentsList(), unlocked},
        {"a document header unlocked from the documents administration list", {"vendite\\docmgr"}, LevelMayWrite,
         FromDocumentsList("sblocca"), OpenDocumentsList(), [](Fixture& t) { Lock(t, 901, 10); }},
        {"a document unlocked from the documents administration list",
         {"vendite\\docmgr", "vendite\\sbloccadettaglio"}, LevelMayWrite,
         FromDocumentsList("sbloccadettaglio"), OpenDocumentsList(), [](Fixture& t) { Lock(t, 901, 10); }},
        {"document types through the zaru alias", {"vendite\\tipidoc"}, LevelMayWrite, SaveTypeSubject,
         OpenTypes("zaru\\tipidoc")},
        {"the zaru alias of document types at its target's level", {"vendite\\tipidoc"}, LevelMayWrite,
         [](Fixture& t, const QString& u) {
             OpenTypes("zaru\\tipidoc")(t, u);
             SaveTypeSubject(t, u);
         }},

        // Registration counters: a dialog of its own.
        {"the stock movements counter", {"magazzino\\numerazione"}, LevelMayWrite, SetCounter("magazzino\\numerazione")},
        {"the bank receipts counter", {"contab\\numregriba"}, LevelMayWrite, SetCounter("contab\\numregriba")},
        {"the cheques counter", {"contab\\numregass"}, LevelMayWrite, SetCounter("contab\\numregass")},

        // The document editor, opened with the right to write, then held to the level.
        {"a stored document saved", {"documenti\\nota"}, LevelMayWrite, ChangeAndSave(), OpenDemoNote()},
        {"a stored document saved under the row of every type", {"documenti\\0"}, LevelMayWrite, ChangeAndSave(),
         OpenDemoNote()},
        {"an action that saves first", {"documenti\\nota"}, LevelMayWrite, ChangeAndSave("prova$SAVEBEFORE"),
         OpenDemoNote()},
        {"a document deleted", {"documenti\\nota"}, LevelMayDelete,
         [](Fixture& t, const QString&) {
             if (auto* doc = t.editor()) doc->Delete();
         },
         [](Fixture& t, const QString&) { t.editor(t.editorKey(903)); },
         [](Fixture& t) { EnsureDocument(t, 903); }},
        {"a document locked from the editor's action menu", {"vendite\\docmgr", "vendite\\bloccadettaglio"},
         LevelMayWrite,
         [](Fixture& t, const QString&) {
             ScriptedInputBox reasons;
             reasons.answer(QStringLiteral("verifica"));
             if (auto* doc = t.editor()) doc->ExecAzione("vendite\\docbloccadettaglio");
         },
         [](Fixture& t, const QString&) { t.editor(t.editorKey(901)); }, unlocked},
        {"due dates deleted from the editor's action menu", {"documenti\\nota"}, LevelMayWrite,
         [](Fixture& t, const QString&) {
             if (auto* doc = t.editor()) doc->ExecAzione("vendite\\docdeletescad");
         },
         [](Fixture& t, const QString&) { t.editor(t.editorKey(901)); },
         [](Fixture& t) {
             Lock(t, 901, 0);
             db::Connection& c = *t.app().cnn;
             if (c.query("SELECT Numero FROM Scadenze WHERE Numero = 9901").isEmpty())
                 c.execute("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag, Tipo, CodAnag) "
                           "VALUES (?, 9901, 901, 'C', '000002')",
                           {Value(t.esercizio_)});
         }},
        {"a new invoice from the task panel", {"documenti\\0"}, LevelMayWrite,
         [](Fixture& t, const QString&) {
             PressTask(t, 13);  // "Crea una fattura manuale"
             documents::frmDoc* doc = t.editor();
             if (!doc) return;
             TypeNewDocument(*doc);
             doc->button(0)->click();
         },
         {}, {}, RefusedAt("documenti\\0")},

        {.what = "the task panel's zaru alias held to the level of its sales key",
         .keys = {"vendite\\docauto"},
         .allowed = host::LevelMayView,
         .write = [](Fixture& t, const QString&) { PressTask(t, 10); },  // "Genera una nuova proforma da servizi"
         .changesWhenAllowed = false},

        // A component: the application's members reached by name.
        {"a document locked by a component", {"vendite\\docmgr", "vendite\\bloccadettaglio"}, LevelMayWrite,
         [lockKey](Fixture& t, const QString&) {
             ScriptedInputBox reasons;
             reasons.answer(QStringLiteral("verifica"));
             t.componentCalls("Exec", {lockKey(t)});
         },
         {}, unlocked},
        {"a document renumbered by a component", {"vendite\\docmgr", "vendite\\doccambianumero"}, LevelMayWrite,
         Renumbers("9600", [](Fixture& t) { t.componentCalls("DocCambiaNumero", {t.esercizio_, 901}); }), {},
         unlocked},
        {"a send recorded by a component", {"vendite\\docinviato"}, LevelMayWrite,
         RecordsSend([](Fixture& t) { t.componentCalls("DocInviato", {t.esercizio_, 901}); })},
    };
}

// The writes of services, withholding, reminders, e-invoices and mail,
// users and fiscal years (a test of their own, so that the two halves run
// side by side).
std::vector<Operation> ServiceWithholdingUserAndYearOperations() {
    using namespace host;
    return {
        // Services: the imports' registrations and saved codes.
        {"the payroll file's column given a service", {"zaru\\utilita"}, LevelMayWrite,
         [](Fixture& t, const QString&) {
             if (auto* w = t.child<services::frmServiziOpt>()) w->associateButton->click();
         },
         OpenPayroll("1"), [](Fixture& t) { t.app().cnn->execute("DELETE FROM Tabelle WHERE Cat = 'TSVN'"); }},
        {"periodic services registered", {"zaru\\serviziauto"}, LevelMayWrite,
         [](Fixture& t, const QString&) {
             auto* w = t.child<services::frmServiziAuto>();
             if (!w) return;
             w->yearField->setText("2026");
             w->ShowData();
             w->popupAction("selall");
             w->findChild<QPushButton*>("&Conferma")->click();
         },
         Opens("zaru\\serviziauto"),
         [](Fixture& t) {
             db::Connection& c = *t.app().cnn;
             if (c.query("SELECT cmclcodcli FROM TbClient WHERE cmclcodcli = 'IMP1'").isEmpty()) {
                 c.execute("INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc, cmclpiva, cmclcfiscale) "
                           "VALUES ('IMP1', 0, 'ROSSI SRL', '01234567890', '')");
                 c.execute("INSERT INTO Listini (CodLis, CodArt, Prezzo, Qta, Ricorrenza, dt1) "
                           "VALUES ('C.IMP1', 'CONS', ?, ?, 1, ?)",
                           {Value(Decimal8::fromInt(60)), Value(Decimal8::fromInt(1)), Value(QDate(2026, 1, 1))});
             }
             c.execute("DELETE FROM Servizi WHERE Codice = 'IMP1'");
         }},
        {"the service of a kind of channel file", {"zaru\\importentratel"}, LevelMayWrite,
         [](Fixture& t, const QString&) {
             auto* w = t.child<services::frmImpEntratel>();
             if (!w) return;
             QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
             QCoreApplication::sendEvent(w, &f6);
             w->serviceFields[3]->setText("CONS");
             w->findChild<QPushButton*>("&Conferma")->click();
         },
         Opens("zaru\\importentratel"),
         [](Fixture& t) { t.app().cnn->execute("DELETE FROM Tabelle WHERE Cat = 'ENTR' AND Cod = 'LI'"); }},
        {"services imported from a payroll file", {"zaru\\utilita"}, LevelMayWrite,
         [](Fixture& t, const QString&) {
             ModalCloser logViewer;
             if (auto* w = t.child<services::frmServiziOpt>()) w->findChild<QPushButton*>("&Conferma")->click();
         },
         [](Fixture& t, const QString& u) {
             OpenPayroll("2")(t, u);
             if (auto* w = t.child<services::frmServiziOpt>()) w->associateButton->click();
         },
         [](Fixture& t) {
             db::Connection& c = *t.app().cnn;
             if (c.query("SELECT cmclcodcli FROM TbClient WHERE cmclcodcli = 'IMP2'").isEmpty())
                 c.execute("INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc, cmclpiva, cmclcfiscale) "
                           "VALUES ('IMP2', 0, 'BIANCHI LAURA', '', 'BNCLRA85M41F205X')");
             c.execute("DELETE FROM Servizi WHERE Codice IN ('IMP1', 'IMP2')");
         }},

        // Withholding taxes: the definitive runs and the registration.
        {"withholding prepared for payment", {"contab\\modf24"}, LevelMayWrite,
         [](Fixture& t, const QString&) {
             if (auto* w = t.child<collections::frmMngF24>()) {
                 qobject_cast<QRadioButton*>(w->control("opt(1)"))->setChecked(true);
                 w->Confirm();
             }
         },
         Opens("contab\\modf24"),
         [](Fixture& t) { t.app().cnn->execute("UPDATE Ritenute SET Stato = 0 WHERE Stato = 5"); }},
        {"a withholding payment registered", {"contab\\regf24"}, LevelMayWrite,
         [](Fixture& t, const QString& u) {
             if (auto* w = t.child<collections::frmMngF24>()) {
                 w->setText("txt(3)", "16/02/2026");
                 w->setText("txt(4)", "Versamento " + u);
                 w->Confirm();
             }
         },
         Opens("contab\\regf24"),
         [](Fixture& t) {
             t.app().cnn->execute("UPDATE Ritenute SET Stato = 5 WHERE Stato = 0 OR Estremi LIKE 'Versamento %'");
         }},
        {"definitive certificates", {"contab\\certificazioni"}, LevelMayWrite,
         [](Fixture& t, const QString& u) {
             auto* w = t.child<collections::frmMngF24>();
             if (!w) return;
             qobject_cast<QRadioButton*>(w->control("opt(3)"))->setChecked(true);
             QTemporaryDir out;
             ScopedModalRunner runner([&](QDialog& dialog) {
                 auto& print = dynamic_cast<reports::frmPrint&>(dialog);
                 print.chooseTile(3);
                 print.pdfPathField().setText(out.filePath("certificazioni" + u + ".pdf"));
                 print.openPdfBox().setChecked(false);
                 print.confirm();
                 return dialog.result();
             });
             w->Confirm();
         },
         Opens("contab\\certificazioni")},

        // Checked before anything else runs; allowed, they need what the company lacks.
        {.what = "reminder letters recorded",
         .keys = {"contab\\scadenzeexec"},
         .allowed = LevelMayWrite,
         .write = [](Fixture& t, const QString&) {
             if (auto* w = t.child<collections::frmScadView>()) w->SendReminders("C");
         },
         .open = Opens("contab\\scadview"),
         .changesWhenAllowed = false},
        {.what = "the e-invoice export from the editor's action menu",
         .keys = {"documenti\\nota"},
         .allowed = LevelMayWrite,
         .write = [](Fixture& t, const QString&) {
             if (auto* doc = t.editor()) doc->ExecAzione("doc\\doc2XML");
         },
         .open = OpenDemoNote(),
         .changesWhenAllowed = false},
        {.what = "documents sent as PDF by e-mail",
         .keys = {"zaru\\docpdf"},
         .allowed = LevelMayWrite,
         .write = [](Fixture& t, const QString&) {
             if (auto* w = t.child<frmDocPdfSend>()) w->InviaDocumenti();
         },
         .open = [](Fixture& t, const QString&) {
             t.run("zaru\\docpdf");
             if (auto* w = t.child<frmDocPdfSend>()) w->setDocumentType("NOTA");
         },
         .changesWhenAllowed = false},
        Maintenance("the company archive compacted", "manutenzione\\compact"),
        Maintenance("the company archive repaired", "manutenzione\\repair"),
        Maintenance("the company archive backed up", "manutenzione\\backup"),
        Maintenance("the temporary tables removed", "manutenzione\\deletetmp"),

        // A client's code changed by its key: the clients' right and the change's own key.
        {.what = "a client's code changed by its key",
         .keys = {"archivi\\clienti", "archivi\\cambiocodice\\cli"},
         .allowed = LevelMayWrite,
         .write = [](Fixture& t, const QString& u) {
             ScriptedInputBox newCode;
             newCode.answer(QString::number(700000 + u.toInt()));
             t.run("archivi\\cambiocodice\\cli\\600001");
         },
         .prepare = [](Fixture& t) {
             db::Connection& c = *t.app().cnn;
             if (c.query("SELECT cmclcodcli FROM TbClient WHERE cmclcodcli = '600001'").isEmpty())
                 c.execute("INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc, cmclpiva, cmclcfiscale) "
                           "VALUES ('600001', 0, 'VERDI SRL', '', '')");
         },
         // Below "view" the dispatcher refuses; above, the registries' own refusal is shown.
         .tells = RefusedAt("archivi\\cambiocodice\\cli")},

        // Users and profiles: administration only.
        {"the Administrator's account through the control panel", {"tools\\usrmgr"},
         LevelMayAdminister,
         [](Fixture& t, const QString& u) {
             frmConfig panel(t.app(), &t.window_);
             panel.Section = "velmar\\usrmgr";
             panel.Init();
             if (!panel.selectSection("USERS")) return;
             const auto found = panel.list()->findItems("Administrator", Qt::MatchExactly);
             if (found.size() != 1) return;
             panel.list()->setCurrentItem(found.front());
             panel.showEditor = [u](frmUsrMgr& editor) {
                 editor.setText("txt(1)", "Preso in prestito " + u);
                 editor.Confirm();
             };
             panel.GestioneUtenteProfilo(frmConfig::Properties);
         }},
        {"a user deleted", {"tools\\usrmgr"}, LevelMayAdminister,
         InUsersEditor(0, "ospite", [](frmUsrMgr& editor, const QString&) { editor.Delete(); }),
         {},
         [](Fixture& t) {
             if (t.app().cnnb->query("SELECT Codice FROM Accounts WHERE Codice = 'ospite'").isEmpty())
                 t.app().cnnb->execute("INSERT INTO Accounts (Codice, Nominativo, Profilo, Pwd, Stato) "
                                       "VALUES ('ospite', 'Ospite', 'Tirocinio', '', 0)");
         }},
        {"a profile saved", {"tools\\usrmgr"}, LevelMayAdminister,
         InUsersEditor(1, "Ospiti",
                       [](frmUsrMgr& editor, const QString& u) {
                           editor.setText("txt(8)", "Ospiti " + u);
                           editor.SaveData();
                       }),
         {}, EnsureGuestsProfile},
        {"a profile deleted", {"tools\\usrmgr"}, LevelMayAdminister,
         InUsersEditor(1, "Ospiti", [](frmUsrMgr& editor, const QString&) { editor.Delete(); }), {},
         EnsureGuestsProfile},

        // Last: the years it opens follow one another.
        {"a new fiscal year opened", {"tools\\nuovo_esercizio"}, LevelMayWrite,
         [](Fixture& t, const QString&) {
             if (auto* w = t.child<FrmNuovoEsercizio>()) w->confirm();
         },
         Opens("tools\\nuovo_esercizio")},
        {"another fiscal year made current", {"tools\\cambia_esercizio"}, LevelMayWrite,
         [](Fixture& t, const QString&) {
             auto* w = t.child<FrmCambioEsercizio>();
             if (!w) return;
             auto* years = w->findChild<QTableWidget*>();
             for (int row = 0; row < years->rowCount(); ++row)
                 if (years->item(row, 0)->text().toInt() == OtherYear(t)) years->selectRow(row);
             for (QPushButton* b : w->findChildren<QPushButton*>())
                 if (b->text() == QLatin1String("&Conferma")) b->click();
         },
         Opens("tools\\cambia_esercizio")},
        {"another fiscal year made current by a component", {"tools\\cambia_esercizio"}, LevelMayWrite,
         [](Fixture& t, const QString&) { t.componentCalls("CambiaEsercizio", {OtherYear(t)}); }},
    };
}

// The writes of the services register's pages, of a contact made a client
// and of saved statistics, by every route (run apart from the others, as a
// test of its own).
std::vector<Operation> RegisterContactAndStatisticsOperations() {
    using namespace host;
    return {
        // The services register: each page writes at its own key.
        {"a service registered", {"zaru\\servizi", "zaru\\servizi\\0"}, LevelMayWrite,
         [](Fixture& t, const QString& u) {
             if (auto* f = t.child<services::frmServizi>()) RegisterService(*f, u);
         },
         Opens("zaru\\servizi\\0\\000002")},
        // Each page of the register writes at its own key, whichever key opened it.
        {"a service registered after the register opened on its account turned to its services",
         {"zaru\\servizi\\0"}, LevelMayWrite,
         [](Fixture& t, const QString& u) {
             if (auto* f = t.child<services::frmServizi>()) RegisterService(*f, u);
         },
         OpensRegisterOnPage("zaru\\servizi\\1\\000002", 0)},
        {"a service registered in the register opened by a service's ID", {"zaru\\servizi\\0", "zaru\\servizibyid"},
         LevelMayWrite,
         [](Fixture& t, const QString& u) {
             if (auto* f = t.child<services::frmServizi>()) RegisterService(*f, u);
         },
         [](Fixture& t, const QString&) {
             const db::Recordset s = t.app().cnn->query(
                 t.app().cnn->dialect().limit("SELECT ID FROM Servizi WHERE Codice = '000002' ORDER BY ID", 1));
             t.run(QStringLiteral("zaru\\servizibyid\\%1").arg(s.integer("ID")));
         }},
        // A key with arguments is read at the level of the key it names, however its view is spelled.
        {"a service registered in the register opened by its key spelled \"00\"", {"zaru\\servizi\\0"}, LevelMayWrite,
         [](Fixture& t, const QString& u) {
             t.run("zaru\\servizi\\00\\000002");
             if (auto* f = t.child<services::frmServizi>()) RegisterService(*f, u);
         }},
        {"a collection recorded after the register opened on its services turned to its account",
         {"zaru\\servizi\\1"}, LevelMayWrite, RegisterGridEntry("incasso", "DOC"),
         OpensRegisterOnPage("zaru\\servizi\\0\\000002", 1)},
        {"a collection deleted after the register opened on its services turned to its account",
         {"zaru\\servizi\\1"}, LevelMayDelete, RegisterGridEntry("eliminaincasso", "INCASSO"),
         OpensRegisterOnPage("zaru\\servizi\\0\\000002", 1), EnsurePayment},
        {"a collection recorded in the register opened by its key spelled \"01\"", {"zaru\\servizi\\1"}, LevelMayWrite,
         [](Fixture& t, const QString& u) {
             t.run("zaru\\servizi\\01\\000002");
             RegisterGridEntry("incasso", "DOC")(t, u);
         }},
        {"a service deleted", {"zaru\\servizi", "zaru\\servizi\\0"}, LevelMayDelete,
         [](Fixture& t, const QString&) {
             if (auto* f = CurrentService(t)) f->Delete(0);
         },
         Opens("zaru\\servizi\\0\\000002")},
        {"a service registered in the picker the editor opens", {"zaru\\servizi"}, LevelMayWrite,
         [](Fixture& t, const QString& u) {
             documents::frmDoc* doc = t.editor();
             if (!doc) return;
             QTimer::singleShot(0, [&t, u] {
                 for (QMdiSubWindow* sub : t.window_.mdiArea()->subWindowList())
                     if (auto* picker = qobject_cast<services::frmServizi*>(sub->widget()); picker && picker->mode() == 1) {
                         picker->Clear(1);
                         forms::SetControlText(picker->control("txt(3)"), "Servizio " + u);
                         forms::SetControlText(picker->control("txt(13)"), "22");
                         picker->Conferma();
                         picker->close();
                     }
             });
             doc->ExecAzione("doc\\impservizi");
         },
         [](Fixture& t, const QString&) {
             if (documents::frmDoc* doc = t.editor("documenti\\nota")) {
                 forms::SetControlText(doc->control("txt(8)"), "000002");
                 forms::SetControlText(doc->control("txt(15)"), "BB");
             }
         }},
        {"a service given to another client from the register's grid", {"zaru\\servizi", "zaru\\servizi\\0"},
         LevelMayWrite,
         RegisterGridEntry("int\\moveto", QString(), "000001"), Opens("zaru\\servizi\\0\\000002"),
         [](Fixture& t) {
             db::Connection& c = *t.app().cnn;
             c.execute("DELETE FROM Servizi WHERE Des = 'Da assegnare'");
             c.execute("INSERT INTO Servizi (Tipo, Codice, Data, CodArt, Des, UM, Qta, Prz, CodIVA, Aliquota, Stato, "
                       "Sospeso, TipoZaru) VALUES ('C', '000002', ?, 'CONS', 'Da assegnare', 'NR', ?, ?, '22', ?, 0, "
                       "?, 0)",
                       {Value(QDate(2026, 4, 20)), Value(Decimal8::fromInt(1)), Value(Decimal8::fromInt(80)),
                        Value(Decimal8::fromInt(22)), Value(false)});
         }},
        {"a collection recorded from the register's account", {"zaru\\servizi", "zaru\\servizi\\1"}, LevelMayWrite,
         RegisterGridEntry("incasso", "DOC"), Opens("zaru\\servizi\\1\\000002")},
        {"a collection deleted from the register's account", {"zaru\\servizi", "zaru\\servizi\\1"}, LevelMayDelete,
         RegisterGridEntry("eliminaincasso", "INCASSO"), Opens("zaru\\servizi\\1\\000002"), EnsurePayment},
        {"an invoice linked to a collection from the register's account", {"zaru\\servizi", "zaru\\servizi\\1"},
         LevelMayWrite,
         RegisterGridEntry("linkdoc", "INCASSO", "FATT"), Opens("zaru\\servizi\\1\\000002"),
         [](Fixture& t) {
             EnsurePayment(t);
             db::Connection& c = *t.app().cnn;
             c.execute("UPDATE ScadRighe SET Lng1 = 0");
             if (c.query("SELECT Numero FROM MovMagTestata WHERE Numero = 905").isEmpty())
                 c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Stato, "
                           "TipoControparte, Contropartita) VALUES (?, 905, 'FATT', '', 8905, ?, 0, 'C', '000002')",
                           {Value(t.esercizio_), Value(QDate(2026, 5, 4))});
         }},
        // A contact made a client: a client written and a contact deleted.
        {.what = "a contact made a client by its key",
         .keys = {"archivi\\rub2anag", "archivi\\anag_x", "archivi\\clienti"},
         .allowed = LevelMayDelete,
         .write = MakesContactAClient([](Fixture& t) { t.run("archivi\\rub2anag\\C\\RUB901"); }),
         .prepare = EnsureContact,
         // Below "view" the dispatcher refuses; above, the registries' own refusal is shown.
         .tells = RefusedAt("archivi\\rub2anag")},
        {.what = "a contact made a client from the contact's actions",
         .keys = {"archivi\\rub2anag", "archivi\\anag_x", "archivi\\clienti"},
         .allowed = LevelMayDelete,
         .write = MakesContactAClient([](Fixture& t) {
             if (auto* w = t.child<registries::frmAnag_A>()) w->RunAction("archivi\\rub2cli");
         }),
         .open = Opens("archivi\\anag_x\\RUB901"),
         .prepare = EnsureContact,
         .tells = RefusedAt("archivi\\rub2anag")},
        {.what = "a contact made a client by a component",
         .keys = {"archivi\\rub2anag", "archivi\\anag_x", "archivi\\clienti"},
         .allowed = LevelMayDelete,
         .write = MakesContactAClient(
             [](Fixture& t) { t.componentCalls("Exec", {QStringLiteral("archivi\\rub2anag\\C\\RUB901")}); }),
         .prepare = EnsureContact,
         .tells = RefusedAt("archivi\\rub2anag")},

        // Saved statistics: written at the level of their window's key.
        {"a statistic saved", {"vendite\\statistiche"}, LevelMayWrite, SaveStatistic, Opens("vendite\\statistiche")},
        {"a set of commission filters saved", {"vendite\\provvigioni"}, LevelMayWrite, SaveStatistic,
         Opens("vendite\\provvigioni")},
        {"a saved statistic deleted", {"vendite\\statistiche"}, LevelMayDelete,
         [](Fixture& t, const QString&) {
             if (auto* w = t.child<reports::frmStat>()) w->deleteButton()->click();
         },
         [](Fixture& t, const QString&) {
             t.run("vendite\\statistiche");
             if (auto* w = t.child<reports::frmStat>()) w->chooseSaved(StatisticToDelete(t));
         },
         [](Fixture& t) { StatisticToDelete(t); }},
    };
}

// The trainee's rows when a write is tried: every key at `every`, then the
// keys in `changed` at `changedLevel` (no row when none is given). The write
// is expected to go as it goes at `expectedAs`.
struct Trial {
    std::string label;
    QString every;
    QStringList changed;
    std::optional<QString> changedLevel;
    QString expectedAs;
};

std::vector<Trial> Trials(const Operation& op) {
    std::vector<Trial> trials;
    for (const char* name : kLevels)
        trials.push_back({"every key at \"" + std::string(name) + "\"", QString::fromLatin1(name), {}, {},
                          QString::fromLatin1(name)});
    // The sub-key the write is reached by restricts it as much as the write's own key.
    if (op.keys.size() > 1)
        trials.push_back({"every key at \"full\", the sub-keys at \"view\"", "full", op.keys.mid(1), "view", "view"});
    // Each key the write is held to or reached by, alone below the others.
    for (const QString& key : op.keys) {
        const std::string name = key.toStdString();
        for (const char* lowered : {"view", "none"})
            trials.push_back({"every key at \"full\" but " + name + " at \"" + lowered + "\"", "full", {key},
                              QString::fromLatin1(lowered), QString::fromLatin1(lowered)});
        if (op.keys.size() > 1) {
            QStringList rowless{key};
            if (const QString fallback = host::FallbackRightsKey(key); !fallback.isEmpty()) rowless << fallback;
            trials.push_back({"every key at \"full\" but no row for " + name, "full", rowless, std::nullopt, "none"});
        }
    }
    // A key of the catalogue without a row of the profile is closed.
    QStringList missing = op.keys;
    for (const QString& key : op.keys)
        if (const QString fallback = host::FallbackRightsKey(key); !fallback.isEmpty()) missing << fallback;
    trials.push_back({"every key at \"full\" but no row for its keys", "full", missing, std::nullopt, "none"});
    return trials;
}

void Fixture::tryEachWrite(const std::vector<Operation>& operations) {
    int unique = 0;
    EnsureDocument(*this, 901);
    for (const Operation& op : operations) {
        for (const Trial& trial : Trials(op)) {
            const QString level = trial.expectedAs;
            SCOPED_TRACE(std::string(op.what) + ", " + trial.label);
            closeAll();
            if (op.prepare) op.prepare(*this);
            const QString u = QString::number(++unique);
            setLevel(QStringLiteral("full"), op.keys);
            if (op.open) op.open(*this, u);
            setLevel(trial.every, op.keys);
            for (const QString& key : trial.changed) setRow(key, trial.changedLevel);
            const QMap<QString, QByteArray> before = everything();
            const bool allowed = op.allowed(level);
            prompter_.answers.assign(op.answers.begin(), op.answers.end());
            ScriptedInputBox reasons;
            reasons.answer(QStringLiteral("verifica"));
            const qsizetype shown = prompter_.shown.size();
            op.write(*this, u);
            QApplication::processEvents();
            prompter_.answers.clear();
            const QStringList changed = Changed(before, everything());
            const QStringList told = prompter_.since(shown);
            if (allowed) {
                if (op.changesWhenAllowed) {
                    EXPECT_FALSE(changed.isEmpty()) << told.join(" | ").toStdString();
                }
                EXPECT_FALSE(test::HasRefusal(told));
            } else {
                EXPECT_TRUE(changed.isEmpty()) << changed.join(", ").toStdString();
                if (op.tells(level, trial.changed)) {
                    EXPECT_TRUE(test::HasRefusal(told)) << told.join(" | ").toStdString();
                }
            }
        }
    }
    closeAll();
}

TEST_P(RightsAtTheOperation, EachWriteOfCompanyDataAndDocumentsHappensOnlyAtTheLevelThatAllowsIt) {
    tryEachWrite(CompanyAndDocumentOperations());
}

TEST_P(RightsAtTheOperation, EachWriteOfServicesWithholdingUsersAndYearsHappensOnlyAtTheLevelThatAllowsIt) {
    tryEachWrite(ServiceWithholdingUserAndYearOperations());
}

TEST_P(RightsAtTheOperation, EachWriteOfTheRegisterContactsAndStatisticsHappensOnlyAtItsLevel) {
    tryEachWrite(RegisterContactAndStatisticsOperations());
}

// The imports of services open at the level of their keys: below "edit" the
// buttons that register anything are locked (and the registration refuses).
TEST_P(RightsAtTheOperation, TheServicesImportWindowsLockWhatTheLevelDoesNotAllow) {
    struct Window {
        const char* key;
        std::function<QWidget*(Fixture&)> find;
    } windows[] = {
        {"zaru\\serviziauto", [](Fixture& t) -> QWidget* { return t.child<services::frmServiziAuto>(); }},
        {"zaru\\importentratel", [](Fixture& t) -> QWidget* { return t.child<services::frmImpEntratel>(); }},
        {"zaru\\utilita", [](Fixture& t) -> QWidget* { return t.child<services::frmServiziOpt>(); }},
    };
    for (const Window& w : windows) {
        for (const char* name : {"", "full", "edit", "print", "view"}) {
            SCOPED_TRACE(std::string(w.key) + " at \"" + name + "\"");
            closeAll();
            setLevel(QString::fromLatin1(name), {QString::fromLatin1(w.key)});
            run(QString::fromLatin1(w.key));
            QWidget* form = w.find(*this);
            ASSERT_NE(form, nullptr);
            auto* confirm = form->findChild<QPushButton*>(QStringLiteral("&Conferma"));
            ASSERT_NE(confirm, nullptr);
            EXPECT_EQ(confirm->isEnabled(), host::LevelMayWrite(QString::fromLatin1(name)));
            if (auto* payroll = qobject_cast<services::frmServiziOpt*>(form); payroll && !host::LevelMayWrite(name)) {
                payroll->selectColumn(payroll->columnList->count());
                EXPECT_FALSE(payroll->associateButton->isEnabled());
            }
        }
    }
    closeAll();
}

// Every key an operation checks is one a profile can be given: a key of the
// menu catalogue, or a document type's key, which the row of every type
// stands for. A profile with every catalogued key at "edit" writes under each
// of them; at "view", or with no rows at all, under none.
TEST_P(RightsAtTheOperation, EveryKeyAnOperationChecksIsOneAProfileCanSet) {
    const char* const checkedKeys[] = {
        "app\\duplicaticlifor",     "archivi\\anag_a",        "archivi\\anag_o",
        "archivi\\anag_x",          "archivi\\azienda",       "archivi\\cambiocodice\\cli",
        "archivi\\clienti",         "archivi\\dest",          "contab\\certificazioni",
        "archivi\\fornitori",       "contab\\scadview\\c",    "contab\\scadview\\f",
        "contab\\modf24",           "contab\\numregass",      "contab\\numregriba",
        "contab\\parametri",        "contab\\regf24",         "contab\\scadenzeexec",
        "documenti\\0",             "documenti\\fatt",        "documenti\\nota",
        "magazzino\\grmer",         "magazzino\\numerazione", "manutenzione\\backup",
        "manutenzione\\compact",    "manutenzione\\deletetmp", "manutenzione\\repair",
        "manutenzione\\senddb",     "moduli\\zaru&contab",    "tabelle\\generali",
        "tools\\cambia_esercizio",  "tools\\config_archivi",  "tools\\controlpanel",
        "tools\\nuovo_esercizio",   "tools\\usrmgr",          "vendite\\bloccadettaglio",
        "vendite\\docauto",         "vendite\\doccambianumero", "vendite\\docinviato",
        "vendite\\docmgr",          "vendite\\sbloccadettaglio", "vendite\\tipidoc",
        "zaru\\anagservizi",        "zaru\\certif",           "zaru\\docpdf",
        "zaru\\importentratel",     "zaru\\servizi",          "zaru\\servizi\\0",
        "zaru\\servizi\\1",         "zaru\\servizibyid",      "zaru\\serviziauto",
        "zaru\\updcpa",             "zaru\\updiva",           "zaru\\updlistini",
        "zaru\\utilita",
    };
    const auto catalogued = [this](const QString& key) {
        return !key.isEmpty() &&
               !app().cnnb->query("SELECT ID FROM Features WHERE Chiave = ?", {Value(key)}).isEmpty();
    };
    for (const char* name : checkedKeys) {
        const QString key = QString::fromLatin1(name);
        EXPECT_TRUE(catalogued(key) || catalogued(host::FallbackRightsKey(key))) << name;
    }
    const std::pair<const char*, bool> profiles[] = {{"edit", true}, {"view", false}};
    for (const auto& [level, writes] : profiles) {
        setLevel(QString::fromLatin1(level));
        for (const char* name : checkedKeys)
            EXPECT_EQ(host::MayWrite(QString::fromLatin1(name)), writes) << name << " at " << level;
    }
    app().cnnb->execute("DELETE FROM Rights WHERE Profilo = 'Tirocinio'");
    for (const char* name : checkedKeys) EXPECT_EQ(host::KeyLevel(QString::fromLatin1(name)), "none") << name;
}

// A service half typed and kept when a key of another party arrives stays
// under the key the register was opened by: it is saved. The move the user
// accepts takes the new key.
TEST_P(RightsAtTheOperation, TheRegisterKeepsItsKeyUntilTheUserAcceptsAMove) {
    setLevel(QStringLiteral("full"));
    setRow(QStringLiteral("zaru\\servizi\\1"), QStringLiteral("view"));
    run("zaru\\servizi\\0\\000002");
    auto* f = child<services::frmServizi>();
    ASSERT_NE(f, nullptr);
    f->Clear(1);
    forms::SetControlText(f->control("txt(3)"), "Servizio tenuto");
    forms::SetControlText(f->control("txt(13)"), "22");
    prompter_.answers = {PromptAnswer::No};  // the service typed is kept
    run("zaru\\servizi\\1\\000001");
    const qsizetype shown = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    f->Conferma();
    EXPECT_FALSE(test::HasRefusal(prompter_.since(shown)));
    EXPECT_EQ(app().cnn->query("SELECT ID FROM Servizi WHERE Codice = '000002' AND Des = 'Servizio tenuto'")
                  .recordCount(),
              1);
    prompter_.answers = {PromptAnswer::Yes};  // now the move is accepted
    run("zaru\\servizi\\1\\000002");
    EXPECT_EQ(f->pageLevel(host::RegisterGrid::Services), "view");
    closeAll();
}

// The application's members that answer a level answer as the program reads
// it: a listed key without a row is "nessuna" (for every profile but
// Administrators), and a key with arguments takes the strictest of its forms.
TEST_P(RightsAtTheOperation, TheMembersThatAnswerALevelReadItAsTheProgramDoes) {
    for (const char* name : {"archivi\\clienti", "zaru\\servizi\\1", "tools\\usrmgr"}) {
        const QString key = QString::fromLatin1(name);
        for (const std::optional<QString>& lowered :
             {std::optional<QString>("view"), std::optional<QString>("none"), std::optional<QString>()}) {
            SCOPED_TRACE(std::string(name) + " at " + lowered.value_or("no row").toStdString());
            setLevel(QStringLiteral("full"));
            setRow(key, lowered);
            const QString expected = lowered.value_or(QStringLiteral("none"));
            EXPECT_EQ(host::KeyLevel(key), expected);
            EXPECT_EQ(componentCalls("GetKeyRights", {key}).toStringList().value(0), expected.toUpper());
            EXPECT_EQ(componentCalls("GetKeyRights", {key, "Tirocinio"}).toStringList().value(0), expected.toUpper());
            const QVariantList answer = componentCalls("usrGetRights", {"Tirocinio", key}).toList();
            EXPECT_EQ(answer.value(0).toInt(), 0);  // with or without a row, the level is the answer
            EXPECT_EQ(answer.value(1).toString(), expected);
            EXPECT_EQ(componentCalls("GetKeyRights", {key + "\\000002"}).toStringList().value(0), expected.toUpper());
        }
    }
    // Whatever the spelling (arguments, even odd ones, a trailing "\", letter
    // case, a group the key is redirected from), the members answer the level
    // the dispatcher holds that key to, and the dispatcher refuses it exactly
    // when that level does not let it open.
    const struct {
        const char* lowered;
        std::vector<const char*> spellings;
    } keys[] = {
        {"zaru\\servizi\\0",
         {"zaru\\servizi\\0", "zaru\\servizi\\00\\000002", "zaru\\servizi\\00\\x", "ZARU\\Servizi\\0\\", "Zaru\\Servizi\\00",
          "zaru\\servizibyid\\1"}},
        {"zaru\\servizi\\1", {"zaru\\servizi\\01\\000002", "zaru\\servizi\\1\\", "ZARU\\SERVIZI\\01\\x"}},
        {"archivi\\clienti", {"ARCHIVI\\Clienti\\", "archivi\\clienti\\000002"}},
        {"vendite\\docauto", {"ZARU\\DocAuto", "zaru\\docauto\\"}},
    };
    for (const auto& k : keys) {
        const QString lowered = QString::fromLatin1(k.lowered);
        for (const char* levelName : {"full", "view", "none"}) {
            const QString level = QString::fromLatin1(levelName);
            setLevel(QStringLiteral("full"));
            setRow(lowered, level);
            for (const char* spelling : k.spellings) {
                const QString key = QString::fromLatin1(spelling);
                SCOPED_TRACE((key + " with " + lowered + " at " + level).toStdString());
                const QString answered = componentCalls("GetKeyRights", {key}).toStringList().value(0);
                EXPECT_EQ(answered, level.toUpper());
                EXPECT_EQ(componentCalls("GetKeyRights", {key, "Tirocinio"}).toStringList().value(0), answered);
                const QVariantList answer = componentCalls("usrGetRights", {"Tirocinio", key}).toList();
                EXPECT_EQ(answer.value(0).toInt(), 0);
                EXPECT_EQ(answer.value(1).toString(), answered.toLower());
                const qsizetype shown = prompter_.shown.size();
                run(key);
                EXPECT_EQ(test::HasRefusal(prompter_.since(shown)), !host::LevelMayView(answered.toLower()));
                closeAll();
            }
        }
    }
    // Administrators keep every key they have no row for.
    setLevel(QStringLiteral("full"));
    app().cnnb->execute("DELETE FROM Rights WHERE Profilo = 'Administrators' AND Chiave = 'archivi\\clienti'");
    EXPECT_EQ(componentCalls("GetKeyRights", {"archivi\\clienti", "Administrators"}).toStringList().value(0), "");
}

// A company whose file holds rights tables of its own, empty, reads every
// key of the menu catalogue as "nessuna" for a profile without a row there:
// the users editor and every write are refused, the application's members
// answer "NONE".
TEST_P(RightsAtTheOperation, ACompanyWithItsOwnEmptyRightsTablesClosesEveryListedKey) {
    setLevel(QStringLiteral("full"));
    for (const char* table : {"Features", "Rights"})
        db::CreateCatalogueTable(*app().cnn, schema::BaseCatalogue(), QString::fromLatin1(table));
    host_.logins = {{"tirocinio"}};
    ASSERT_TRUE(session_->RestartSession());
    ASSERT_TRUE(app().session().RightsFromCompany);
    for (const char* key : {"archivi\\clienti", "archivi\\azienda", "tools\\usrmgr", "zaru\\servizi\\0"}) {
        EXPECT_EQ(host::KeyLevel(QString::fromLatin1(key)), "none") << key;
        EXPECT_EQ(componentCalls("GetKeyRights", {QString::fromLatin1(key)}).toStringList().value(0), "NONE") << key;
    }
    const QMap<QString, QByteArray> before = everything();
    const qsizetype shown = prompter_.shown.size();
    ModalCloser closer;  // a window that opens after all is closed at once
    run("tools\\usrmgr");
    run("archivi\\azienda");
    SaveCompanyNotes(*this, "vuote");
    InUsersEditor(1, "Tirocinio", [](frmUsrMgr& editor, const QString&) {
        editor.setText("txt(8)", "Tirocinio aperto");
        editor.SaveData();
    })(*this, "vuote");
    EXPECT_EQ(test::RefusalsIn(prompter_.since(shown)), 3);
    EXPECT_TRUE(Changed(before, everything()).isEmpty());
    closeAll();
}

// "Utenti e profili" shows a stored level that is no level as "nessuna" and
// saves it so: saving the profile never opens what it kept closed. An empty
// level, which allows, stays empty.
TEST_P(RightsAtTheOperation, AStoredLevelThatIsNoLevelIsShownAndSavedAsNone) {
    setLevel(QStringLiteral("full"));
    EnsureGuestsProfile(*this);
    db::Connection& base = *app().cnnb;
    base.execute("UPDATE Rights SET Abilitazione = 'strano' WHERE Profilo = 'Ospiti' AND Chiave = 'archivi\\clienti'");
    Grant(base, "Ospiti", "archivi\\azienda", "");
    frmUsrMgr editor(app(), &window_);
    editor.ItemType = 1;
    editor.ItemName = QStringLiteral("Ospiti");
    editor.Init();
    QMap<QString, QString> shown;
    for (int row = 0; row < editor.rightsGrid()->rowCount(); ++row)
        shown.insert(editor.rightsGrid()->item(row, 1)->text(), editor.rightsGrid()->item(row, 3)->text());
    EXPECT_EQ(shown.value("archivi\\clienti"), "nessuna");
    EXPECT_EQ(shown.value("archivi\\azienda"), "");
    ASSERT_TRUE(editor.SaveData());
    const auto stored = [&base](const char* key) {
        return base.query("SELECT Abilitazione FROM Rights WHERE Profilo = 'Ospiti' AND Chiave = ?", {Value(key)})
            .text("Abilitazione");
    };
    EXPECT_EQ(stored("archivi\\clienti"), "none");
    EXPECT_EQ(stored("archivi\\azienda"), "");
}

VELMARP_ON_BOTH_ENGINES(RightsAtTheOperation);

}  // namespace
}  // namespace velmarp::test
