// An operation that writes a second kind of data needs the right on each, and
// every level is read when the operation runs: a trainee's profile with
// every key at the level under test, then each key the operation needs
// lowered alone, on the professional demonstration company. The window is
// opened as a user allowed to write opens it; the levels change while it is
// open (the procedure editor: while the editor itself is open); then the
// write is tried. Refused, it shows the message and changes nothing in the
// company or the base database. The schedule view and the services register
// show no page whose key the profile may not view.

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "ProgramSession.h"
#include "TableContents.h"
#include "AccountNote.h"
#include "billrun/frmDocmng.h"
#include "forms/ControlValue.h"
#include "grid/DataGrid.h"
#include "procedures/frmDocAutoProc.h"
#include "register/frmServizi.h"
#include "RecordRights.h"
#include "grid/GridHelpers.h"
#include "windows/frmAnagSer.h"
#include "windows/frmListiniUpd.h"
#include "windows/frmLogView.h"
#include "windows/frmUtilCPA.h"
#include "windows/frmUtilIva.h"
#include "support/ScriptedPopups.h"
#include "windows/frmScadView.h"
#include "windows/frmServiziPag.h"
#include "support/Refusals.h"

namespace velmarp::test {
namespace {

// The levels a profile's rows can hold, from a row whose level is empty.
const char* const kLevels[] = {"", "full", "delete", "edit", "print", "view", "none"};

class RightsOnEveryKindOfData : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        loginToProfessionalDemo();
        AddUser(*app().cnnb, "tirocinio", "Tirocinio");
        app().cnnb->execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) "
                            "VALUES ('tirocinio', 'DEMO_P', 'Demo professionisti')");
        setLevel(QStringLiteral("full"));
        host_.logins = {{"tirocinio", "DEMO_P"}};
        ASSERT_TRUE(session_->RestartSession());
    }

public:
    using ProgramSession::app;
    using ProgramSession::child;
    using ProgramSession::prompter_;

    // The trainee's rows: every key of the menu catalogue at `level`, then
    // `lowered` at `loweredLevel`.
    void setLevel(const QString& level, const QString& lowered = QString(), const QString& loweredLevel = QString()) {
        GrantEveryKey(*app().cnnb, "Tirocinio", level);
        if (lowered.isEmpty()) return;
        app().cnnb->execute("DELETE FROM Rights WHERE Profilo = 'Tirocinio' AND Chiave = ?", {Value(lowered)});
        Grant(*app().cnnb, "Tirocinio", lowered, loweredLevel);
    }
    void closeAll() {
        prompter_.answers.assign(4, PromptAnswer::Yes);
        window_.mdiArea()->closeAllSubWindows();
        prompter_.answers.clear();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void run(const QString& key) {
        dispatcher().RunCommand(key);
        QApplication::processEvents();
    }
    long long count(const QString& sql) { return app().cnn->query(sql).value(0).toInt(); }
    // Acts on the modal dialog `Form` as soon as it shows.
    template <typename Form>
    void onDialog(std::function<void(Form&)> act) {
        QTimer::singleShot(0, [act] {
            if (auto* dialog = qobject_cast<Form*>(QApplication::activeModalWidget())) act(*dialog);
        });
    }
};

using Fixture = RightsOnEveryKindOfData;
// The levels of the trial, set when the write calls it.
using Lower = std::function<void()>;

// One write that needs the right on each of `keys`. `open` runs with every
// key at "full"; `write` runs after the trial's levels are set, and calls
// `lower` again where it gives the user a window of its own first.
struct Operation {
    const char* what;
    QStringList keys;
    std::function<void(Fixture&)> open;
    std::function<void(Fixture&, const Lower& lower, int unique)> write;
    std::function<void(Fixture&)> prepare = {};
    QString refusal = host::kKeyDenied;  // how a refused write's message starts
};

struct Trial {
    std::string label;
    QString every, lowered, loweredLevel;
    QString level;  // the level the write goes as
};

std::vector<Trial> Trials(const Operation& op) {
    std::vector<Trial> trials;
    for (const char* level : kLevels)
        trials.push_back({"every key at \"" + std::string(level) + "\"", level, {}, {}, level});
    for (const QString& key : op.keys)
        for (const char* level : {"view", "none"})
            trials.push_back({"every key at \"full\" but " + key.toStdString() + " at \"" + level + "\"", "full", key,
                              level, level});
    return trials;
}

void TryEachLevel(Fixture& t, const Operation& op) {
    int unique = 0;
    for (const Trial& trial : Trials(op)) {
        SCOPED_TRACE(std::string(op.what) + ", " + trial.label);
        t.closeAll();
        t.setLevel(QStringLiteral("full"));
        if (op.prepare) op.prepare(t);
        op.open(t);
        const Lower lower = [&t, &trial] { t.setLevel(trial.every, trial.lowered, trial.loweredLevel); };
        lower();
        const QMap<QString, QByteArray> before = Contents(*t.app().cnnb, *t.app().cnn);
        const qsizetype shown = t.prompter_.shown.size();
        t.prompter_.answers.assign(6, PromptAnswer::Yes);
        op.write(t, lower, ++unique);
        QApplication::processEvents();
        t.prompter_.answers.clear();
        const QStringList changed = Changed(before, Contents(*t.app().cnnb, *t.app().cnn));
        const QStringList told = t.prompter_.since(shown);
        const bool refused =
            std::any_of(told.begin(), told.end(), [&op](const QString& text) { return text.startsWith(op.refusal); });
        if (host::LevelMayWrite(trial.level)) {
            EXPECT_FALSE(changed.isEmpty()) << told.join(" | ").toStdString();
            EXPECT_FALSE(refused) << told.join(" | ").toStdString();
        } else {
            EXPECT_TRUE(changed.isEmpty()) << changed.join(", ").toStdString();
            EXPECT_TRUE(refused) << told.join(" | ").toStdString();
        }
    }
    t.closeAll();
}

services::frmDocmng* BillingWindow(Fixture& t) { return t.child<services::frmDocmng>(); }

// The billing run's window from its menu key, the services procedure chosen.
void OpenBillingRun(Fixture& t) {
    t.run(QStringLiteral("vendite\\docauto"));
    if (services::frmDocmng* f = BillingWindow(t)) f->selectProcedure(1);
}

// An open service of client 000002 to bill.
void OpenService(Fixture& t) {
    t.app().cnn->execute("INSERT INTO Servizi (Tipo, Codice, Data, CodArt, Des, UM, Qta, Prz, CodIVA, Aliquota, "
                         "Sospeso, Stato, TipoZaru) VALUES ('C', '000002', ?, 'CONS', 'Da fatturare', 'NR', ?, ?, "
                         "'22', ?, ?, 0, 0)",
                         {Value(QDate(2026, 4, 20)), Value(Decimal8::fromInt(1)), Value(Decimal8::fromInt(80)),
                          Value(Decimal8::fromInt(22)), Value(false)});
}

const Operation kBillingRun{
    "the services billed into fee notes",
    {"vendite\\docauto", "documenti\\0"},
    OpenBillingRun,
    [](Fixture& t, const Lower&, int) {
        services::frmDocmng* f = BillingWindow(t);
        if (!f) return;
        f->LoadCandidates();
        f->selectAll();
        f->field(6)->setText(QStringLiteral("04/05/2026"));
        f->button(0)->click();
    },
    OpenService,
};

// The services procedure renamed in its editor, reached from the billing
// window's procedure menu; the levels change while the editor is open.
const Operation kProcedureEditor{
    "the services procedure renamed in its editor",
    {"vendite\\docauto"},
    OpenBillingRun,
    [](Fixture& t, const Lower& lower, int unique) {
        services::frmDocmng* f = BillingWindow(t);
        if (!f) return;
        t.setLevel(QStringLiteral("full"));
        t.onDialog<services::frmDocAutoProc>([lower, unique](services::frmDocAutoProc& editor) {
            lower();
            forms::SetControlText(editor.control(QStringLiteral("txt(0)")),
                                  QStringLiteral("Fatturazione %1").arg(unique));
            editor.confirm();
            if (editor.isVisible()) editor.reject();
        });
        ScriptedPopups popups;
        popups.choose(QStringLiteral("edit"));
        f->ShowProcedurePopup();
    },
};

// A part of client 000002's pro-forma note collected from the register's
// account, its invoice made by the procedure that bills pro-forma notes.
const Operation kCollectionWithInvoice{
    "a collection that makes its invoice",
    {"zaru\\servizi\\1", "documenti\\0"},
    [](Fixture& t) { t.run(QStringLiteral("zaru\\servizi\\1\\000002")); },
    [](Fixture& t, const Lower&, int) {
        auto* f = t.child<services::frmServizi>();
        if (!f || !MakeNoteCurrent(*f)) return;
        t.onDialog<collections::frmServiziPag>([](collections::frmServiziPag& d) {
            d.findChild<QCheckBox*>(QStringLiteral("chk"))->setChecked(true);
            d.setText(QStringLiteral("txt(1)"), QStringLiteral("1,00"));
            d.Confirm();
            if (d.isVisible()) d.reject();
        });
        f->RunGridPopupKey(1, QStringLiteral("incasso"));
    },
};

// A service of client 000002, whose price list is its own, given a new price
// that the user asks to write into that list.
const Operation kServiceWithPriceList{
    "a service saved with its new price written into the client's price list",
    {"zaru\\servizi\\0", "archivi\\clienti"},
    [](Fixture& t) { t.run(QStringLiteral("zaru\\servizi\\0\\000002")); },
    [](Fixture& t, const Lower&, int unique) {
        auto* f = t.child<services::frmServizi>();
        if (!f || f->servicesGrid().dataRowCount() == 0) return;
        f->servicesGrid().setCurrentCell(0, 2);
        f->LoadCurrentService();
        forms::SetControlText(f->control(QStringLiteral("txt(6)")), QStringLiteral("%1,00").arg(500 + unique));
        f->Conferma();
    },
    [](Fixture& t) {
        t.app().cnn->execute("UPDATE TbClient SET cmcllistinoadhoc = ? WHERE cmclcodcli = '000002'", {Value(true)});
    },
};

// The collect dialog of client 000002's pro-forma note, its invoice asked for
// and 1,00 typed, by a profile that may only view the documents: the refusal
// answers while the dialog is open, what was typed is kept, and neither the
// refusal nor "Esci" writes anything, the client's saved choices included. A
// collection written keeps the dialog's choices for the client.
TEST_P(RightsOnEveryKindOfData, ACollectionRefusedOrLeftAnswersInItsDialogAndWritesNothing) {
    const auto savedChoices = [&] {
        return app().cnn->query("SELECT DftCodProc FROM TbClient WHERE cmclcodcli = '000002'").text("DftCodProc");
    };
    app().cnn->execute("UPDATE TbClient SET DftCodProc = '' WHERE cmclcodcli = '000002'");
    setLevel(QStringLiteral("full"), QStringLiteral("documenti\\0"), QStringLiteral("view"));
    run(QStringLiteral("zaru\\servizi\\1\\000002"));
    auto* f = child<services::frmServizi>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(MakeNoteCurrent(*f));
    const QMap<QString, QByteArray> before = Contents(*app().cnnb, *app().cnn);
    struct Seen {
        bool shown = false, refused = false, stillOpen = false;
        QString told, amount;
    } seen;
    onDialog<collections::frmServiziPag>([this, &seen](collections::frmServiziPag& d) {
        seen.shown = true;
        d.findChild<QCheckBox*>(QStringLiteral("chk"))->setChecked(true);
        d.setText(QStringLiteral("txt(1)"), QStringLiteral("1,00"));
        const qsizetype shown = prompter_.shown.size();
        prompter_.answers.assign(4, PromptAnswer::Yes);
        seen.refused = !d.Confirm();
        prompter_.answers.clear();
        seen.told = prompter_.since(shown).join(" | ");
        seen.stillOpen = d.isVisible();
        seen.amount = d.text(QStringLiteral("txt(1)"));
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("&Esci")) b->click();
    });
    const qsizetype shown = prompter_.shown.size();
    f->RunGridPopupKey(1, QStringLiteral("incasso"));
    QApplication::processEvents();
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.refused);
    EXPECT_TRUE(seen.stillOpen) << "refused while the dialog is open";
    EXPECT_TRUE(seen.told.contains(host::kKeyDenied)) << seen.told.toStdString();
    EXPECT_EQ(seen.amount, QStringLiteral("1,00"));
    EXPECT_EQ(test::RefusalsIn(prompter_.since(shown)), 1) << "told once";
    EXPECT_EQ(Changed(before, Contents(*app().cnnb, *app().cnn)), QStringList());
    EXPECT_EQ(savedChoices(), QString());

    // Allowed, the collection is written and the client keeps the choices.
    setLevel(QStringLiteral("full"));
    ASSERT_TRUE(MakeNoteCurrent(*f));
    onDialog<collections::frmServiziPag>([this](collections::frmServiziPag& d) {
        d.findChild<QCheckBox*>(QStringLiteral("chk"))->setChecked(true);
        d.setText(QStringLiteral("txt(1)"), QStringLiteral("1,00"));
        prompter_.answers.assign(6, PromptAnswer::Yes);
        d.Confirm();
        if (d.isVisible()) d.reject();
    });
    f->RunGridPopupKey(1, QStringLiteral("incasso"));
    QApplication::processEvents();
    prompter_.answers.clear();
    EXPECT_TRUE(savedChoices().contains(QStringLiteral(";1;"))) << savedChoices().toStdString();
    closeAll();
}

// A service of client 000001's own price list: its code.
QString OwnListService(Fixture& t) {
    return t.app()
        .cnn->query(t.app().cnn->dialect().limit("SELECT CodArt FROM Listini WHERE CodLis = 'C.000001' ORDER BY IDRec", 1))
        .text("CodArt");
}

// The service card of a service in client 000001's own price list, given a new price for that client.
const Operation kServiceCardWithPriceList{
    "a service card saved with a new price in a client's own price list",
    {"zaru\\anagservizi", "archivi\\clienti"},
    [](Fixture& t) { t.run("zaru\\anagservizi\\" + OwnListService(t)); },
    [](Fixture& t, const Lower&, int unique) {
        auto* w = t.child<registries::frmAnagSer>();
        if (!w) return;
        DataGrid& prices = *w->prices();
        for (int r : prices.orderedDataRows())
            if (GridDataValue(prices, r, QStringLiteral("codanag")).toText() == QLatin1String("000001"))
                SetGridDataValue(prices, r, QStringLiteral("prezzo"), Value(Decimal8::fromInt(500 + unique)));
        w->Confirm();
    },
    [](Fixture& t) {
        t.app().cnn->execute("UPDATE TbClient SET cmcllistinoadhoc = ? WHERE cmclcodcli = '000001'", {Value(true)});
    },
    registries::kSaveRefused,
};

// "Aggiornamento prezzi listini" raising every own price list by 1 %.
const Operation kPriceListUpdate{
    "the clients' own price lists raised",
    {"zaru\\updlistini", "archivi\\clienti"},
    [](Fixture& t) { t.run("zaru\\updlistini"); },
    [](Fixture& t, const Lower&, int) {
        auto* w = t.child<registries::frmListiniUpd>();
        if (!w) return;
        w->SelezionaTutti();
        forms::SetControlText(w->control("txt(0)"), "1");
        w->Confirm();
    },
    {},
    registries::kSaveRefused,
};

// The log a replacement shows on success, closed so that the next trial starts alike.
void CloseReplacementLogs() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<registries::frmLogView*>(top)) top->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// "Sostituzione codice IVA" with every target ticked, between codes 22 and
// 23 (whichever the catalogue now holds goes): it writes clients, catalogue
// services, recorded services and the open pro-forma notes with their due dates.
const Operation kVatReplacement{
    "the VAT code replaced on every kind of data",
    {"zaru\\updiva", "archivi\\clienti", "zaru\\anagservizi", "zaru\\servizi\\0", "documenti\\0",
     "contab\\scadenzeexec"},
    [](Fixture& t) { t.run(QStringLiteral("zaru\\updiva")); },
    [](Fixture& t, const Lower&, int) {
        auto* w = t.child<registries::frmUtilIva>();
        if (!w) return;
        const bool from22 = t.count(QStringLiteral("SELECT COUNT(*) FROM Articoli WHERE CodIVAVen = '22'")) > 0;
        forms::SetControlText(w->control("txt(0)"), from22 ? "22" : "23");
        forms::SetControlText(w->control("txt(1)"), from22 ? "23" : "22");
        for (int i = 0; i < 4; ++i) w->box(i)->setChecked(true);
        w->Confirm();
        CloseReplacementLogs();
    },
    [](Fixture& t) {
        if (t.count(QStringLiteral("SELECT COUNT(*) FROM TabIVA WHERE Codice_IVA = '23'")) == 0)
            t.app().cnn->execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('23', 'IVA 23%', ?)",
                                 {Value(Decimal8::fromInt(23))});
    },
    registries::kSaveRefused,
};

// "Sostituzione codice C.P.A." to a new code each time: it writes the
// catalogue and the open pro-forma notes with their due dates.
const Operation kCpaReplacement{
    "the C.P.A. code replaced in the catalogue and the notes",
    {"zaru\\updcpa", "zaru\\anagservizi", "documenti\\0", "contab\\scadenzeexec"},
    [](Fixture& t) { t.run(QStringLiteral("zaru\\updcpa")); },
    [](Fixture& t, const Lower&, int unique) {
        auto* w = t.child<registries::frmUtilCPA>();
        if (!w) return;
        forms::SetControlText(w->control("txt(1)"), QStringLiteral("CPX%1").arg(unique));
        forms::SetControlText(w->control("txt(3)"), QStringLiteral("%1").arg(4 + unique % 2));
        w->Confirm();
        CloseReplacementLogs();
    },
    {},
    registries::kSaveRefused,
};

// Each on a company of its own: a billing run bills the services the others use.
TEST_P(RightsOnEveryKindOfData, TheBillingRunNeedsTheRightOnTheDocumentsItWrites) { TryEachLevel(*this, kBillingRun); }
TEST_P(RightsOnEveryKindOfData, TheProcedureEditorReadsTheLevelWhenItSaves) { TryEachLevel(*this, kProcedureEditor); }
TEST_P(RightsOnEveryKindOfData, ACollectionNeedsTheRightOnTheInvoiceItMakes) {
    TryEachLevel(*this, kCollectionWithInvoice);
}
TEST_P(RightsOnEveryKindOfData, AServiceNeedsTheRightOnTheClientWhosePriceListItWrites) {
    TryEachLevel(*this, kServiceWithPriceList);
}
TEST_P(RightsOnEveryKindOfData, TheServiceCardNeedsTheRightOnTheClientWhosePriceListItWrites) {
    TryEachLevel(*this, kServiceCardWithPriceList);
}
TEST_P(RightsOnEveryKindOfData, ThePriceListUpdateNeedsTheRightOnTheClients) { TryEachLevel(*this, kPriceListUpdate); }
TEST_P(RightsOnEveryKindOfData, TheVatReplacementNeedsTheRightOnEachKindOfDataItWrites) {
    TryEachLevel(*this, kVatReplacement);
}
TEST_P(RightsOnEveryKindOfData, TheCpaReplacementNeedsTheRightOnTheCatalogueAndTheNotes) {
    TryEachLevel(*this, kCpaReplacement);
}

// The service card saved with its clients' prices as they were is no write of
// a price list: the clients' key at "visualizza" lets it save, and the price
// rows keep who wrote them last.
TEST_P(RightsOnEveryKindOfData, TheServiceCardSavedWithItsClientPricesUntouchedNeedsNoClientRight) {
    app().cnn->execute("UPDATE TbClient SET cmcllistinoadhoc = ? WHERE cmclcodcli = '000001'", {Value(true)});
    const QString service = OwnListService(*this);
    run("zaru\\anagservizi\\" + service);
    auto* w = child<registries::frmAnagSer>();
    ASSERT_NE(w, nullptr);
    ASSERT_GT(w->prices()->dataRowCount(), 0);
    setLevel(QStringLiteral("full"), QStringLiteral("archivi\\clienti"), QStringLiteral("view"));
    const auto prices = [&] { return Contents(*app().cnn).value(QStringLiteral("listini")); };
    const QByteArray before = prices();
    forms::SetControlText(w->control("txt(1)"), "Descrizione cambiata");
    const qsizetype shown = prompter_.shown.size();
    EXPECT_TRUE(w->Confirm()) << prompter_.since(shown).join(" | ").toStdString();
    EXPECT_EQ(app().cnn->query("SELECT Descrizione FROM Articoli WHERE CodArt = ?", {Value(service)}).text("Descrizione"),
              QStringLiteral("Descrizione cambiata"));
    EXPECT_EQ(prices(), before);
    closeAll();
}

// Deleting a service takes the clients' own prices for it: with the clients'
// key at "visualizza" the deletion is refused whole, with the profile's
// message; with the right on the clients the service goes with its prices.
TEST_P(RightsOnEveryKindOfData, DeletingAServiceTakesItsClientsPricesOnlyWithTheRightOnTheClients) {
    app().cnn->execute("INSERT INTO Articoli (CodArt, Descrizione, TipoZaru) VALUES ('DELX', 'Da eliminare', 0)");
    app().cnn->execute("INSERT INTO Listini (CodLis, CodArt, Prezzo) VALUES ('C.000001', 'DELX', ?)",
                       {Value(Decimal8::fromInt(99))});
    const auto stored = [&](const char* table) {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CodArt = 'DELX'").arg(QLatin1String(table)));
    };
    for (const char* clients : {"view", "full"}) {
        SCOPED_TRACE(clients);
        const bool allowed = QLatin1String(clients) == QLatin1String("full");
        closeAll();
        setLevel(QStringLiteral("full"), QStringLiteral("archivi\\clienti"), QString::fromLatin1(clients));
        run("zaru\\anagservizi\\DELX");
        auto* w = child<registries::frmAnagSer>();
        ASSERT_NE(w, nullptr);
        const qsizetype shown = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Ok};
        EXPECT_EQ(w->Delete(), allowed);
        prompter_.answers.clear();
        const QStringList told = prompter_.since(shown);
        EXPECT_EQ(std::any_of(told.begin(), told.end(),
                              [](const QString& text) { return text.startsWith(registries::kSaveRefused); }),
                  !allowed);
        EXPECT_EQ(stored("Articoli"), allowed ? 0 : 1);
        EXPECT_EQ(stored("Listini"), allowed ? 0 : 1);
    }
    closeAll();
}

// The schedule view's bare key is read at the level of the clients' page it
// opens; its task list neither lists nor turns to a page whose key is
// "nessuna", read when the page is asked for.
TEST_P(RightsOnEveryKindOfData, TheScheduleViewShowsNoPageItsKeyDenies) {
    const struct {
        const char* key;
        const char* lowered;
        bool opens;
    } keys[] = {
        {"contab\\scadview", "contab\\scadview\\c", false},
        {"contab\\scadview\\C\\000002", "contab\\scadview\\c", false},
        {"contab\\scadview\\F", "contab\\scadview\\f", false},
        {"contab\\scadview", "contab\\scadview\\f", true},
        {"contab\\scadview\\F", "contab\\scadview\\c", true},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(std::string(k.key) + " with " + k.lowered + " at \"none\"");
        closeAll();
        setLevel(QStringLiteral("full"), QString::fromLatin1(k.lowered), QStringLiteral("none"));
        const qsizetype shown = prompter_.shown.size();
        run(QString::fromLatin1(k.key));
        auto* view = child<collections::frmScadView>();
        EXPECT_EQ(view != nullptr, k.opens);
        EXPECT_EQ(test::HasRefusal(prompter_.since(shown)), !k.opens);
    }
    // Open on the clients' page, the suppliers' key lowered meanwhile.
    closeAll();
    setLevel(QStringLiteral("full"));
    run(QStringLiteral("contab\\scadview"));
    auto* view = child<collections::frmScadView>();
    ASSERT_NE(view, nullptr);
    auto* tasks = view->findChild<QListWidget*>(QStringLiteral("TaskPanel"));
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(view->pageKey(), "cli");
    setLevel(QStringLiteral("full"), QStringLiteral("contab\\scadview\\f"), QStringLiteral("none"));
    const qsizetype shown = prompter_.shown.size();
    tasks->setCurrentRow(1);
    EXPECT_EQ(view->pageKey(), "cli");
    EXPECT_EQ(tasks->currentRow(), 0);
    EXPECT_TRUE(tasks->item(1)->isHidden());
    EXPECT_TRUE(test::HasRefusal(prompter_.since(shown)));
    // Allowed again, the page is listed and shown.
    setLevel(QStringLiteral("full"), QStringLiteral("contab\\scadview\\f"), QStringLiteral("view"));
    tasks->setCurrentRow(1);
    EXPECT_EQ(view->pageKey(), "for");
    EXPECT_FALSE(tasks->item(1)->isHidden());
    closeAll();
}

// The services register neither lists nor turns to its other page when that
// page's key is "nessuna".
TEST_P(RightsOnEveryKindOfData, TheServicesRegisterShowsNoPageItsKeyDenies) {
    const struct {
        const char* key;
        int opensOn;
        const char* otherPageKey;
    } cases[] = {
        {"zaru\\servizi\\0\\000002", 0, "zaru\\servizi\\1"},
        {"zaru\\servizi\\1\\000002", 1, "zaru\\servizi\\0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        closeAll();
        setLevel(QStringLiteral("full"), QString::fromLatin1(c.otherPageKey), QStringLiteral("none"));
        run(QString::fromLatin1(c.key));
        auto* f = child<services::frmServizi>();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->tabs().currentIndex(), c.opensOn);
        const int other = 1 - c.opensOn;
        EXPECT_FALSE(f->tabs().isTabVisible(other));
        const qsizetype shown = prompter_.shown.size();
        f->selectTab(other);
        EXPECT_EQ(f->tabs().currentIndex(), c.opensOn);
        EXPECT_TRUE(test::HasRefusal(prompter_.since(shown)));
    }
    closeAll();
}

VELMARP_ON_BOTH_ENGINES(RightsOnEveryKindOfData);

}  // namespace
}  // namespace velmarp::test
