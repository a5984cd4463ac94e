// The collect dialog: the client's saved choices, the procedures offered
// once each, the causal that must balance, the accounting right and the
// posting date inside the current fiscal year.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "collect/CollectDialogRules.h"
#include "db/Connection.h"
#include "db/LookupConnection.h"
#include "services/DocumentsRunFixture.h"
#include "support/EventWait.h"
#include "support/ScriptedPrompter.h"
#include "support/TestHost.h"
#include "windows/frmServiziPag.h"

namespace velmarp::collections {
namespace {

// The saved string has four fields split by semicolons, in the order procedure, generate, post,
// causal: "3;1;0;INC" is procedure 3 with the invoice generated, nothing posted and causal INC.
// Parse and Format have to agree on that order, or one client's flags would come back swapped.
TEST(CollectDialogDefaults, SavedChoicesReadBackAndBadNumbersCountAsNone) {
    const CollectDialogDefaults d = ParseCollectDefaults(QStringLiteral("3;1;0;INC"));
    EXPECT_EQ(d.procedure, 3);
    EXPECT_TRUE(d.generate);
    EXPECT_FALSE(d.post);
    EXPECT_EQ(d.causal, QStringLiteral("INC"));
    // A procedure that is not a number reads as 0 instead of failing, and a string with no fields
    // at all gives an empty causal. Format writes an empty procedure as -1, so "no procedure" has
    // two values in this format.
    EXPECT_EQ(ParseCollectDefaults(QStringLiteral("x;;;")).procedure, 0);
    EXPECT_EQ(ParseCollectDefaults(QString()).causal, QString());
    // Format writes the flags as 0 and 1 and trims the causal, so " INC " typed with blanks is
    // stored as the bare code.
    EXPECT_EQ(FormatCollectDefaults(QString(), false, true, QStringLiteral(" INC ")), QStringLiteral("-1;0;1;INC"));
}

class CollectDialog : public ::testing::TestWithParam<db::Engine> {
protected:
    // The members are built in the order they are declared, so docs can fill the database that db
    // has already opened before this body adds its own rows.
    CollectDialog() : db(GetParam()), docs(db) {
        db::Connection& c = db.connection();
        // Procedure 3 names PROF twice and a longer code that only starts like it.
        c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, memo1, flg1) VALUES ('DX', '3', 'PROF|PROFX|PROF|', ?), "
                                 "('DX', '4', 'PROFX|', ?)"),
                  {Value(false), Value(false)});
        // INC carries the flag ckvaincassofattura and GIRO does not. The balance check further
        // down goes by their guided rows, so the two codes differ in both respects.
        c.execute(QStringLiteral("INSERT INTO TabCauCont (CodCauCont, DesCauCont, ckvaincassofattura) VALUES "
                                 "('INC', 'Incasso fattura', ?), ('GIRO', 'Giroconto', ?)"),
                  {Value(true), Value(false)});
        // INC has one 'CA' row and one 'CD' row and so balances. GIRO has a 'CD' row alone, which
        // is the unbalanced causal the tests need.
        c.execute(QStringLiteral("INSERT INTO TbCausGui (CodiceCausaleGuidata, ProgressivoCauGui, CodiceCauGui, "
                                 "TipoCauGui) VALUES ('INC', 1, '0301001', 'CA'), ('INC', 2, '0501002', 'CD'), "
                                 "('GIRO', 1, '0501002', 'CD')"));
        // Fiscal year 1 runs over the calendar year 2026, and the proposal's date of 30 June 2026
        // falls inside it, so a test that leaves the date alone is not refused for it.
        fiscalYear.Esercizio = 1;
        fiscalYear.DataInizio = QDate(2026, 1, 1);
        fiscalYear.DataFine = QDate(2026, 12, 31);
        // The lambda reads rightsLevel when it is called, not when it is set, so a test changes
        // the right simply by assigning the member before it opens the dialog.
        host.rights = [this](const QString&) { return QStringList{rightsLevel, "", ""}; };
        db::SetLookupConnection(&c);
    }
    // The destructor's body runs before the members are destroyed, so the shared lookup pointer is
    // cleared while db still exists. Left set, it would point at a closed connection when the next
    // test starts.
    ~CollectDialog() override { db::SetLookupConnection(nullptr); }

    test::ServicesDatabase db;
    test::DocumentsRunCompany docs;
    test::TestHost host;
    test::ScriptedPrompter prompts;
    ConfigContabile fiscalYear;
    QString rightsLevel = QStringLiteral("FULL");
    // Money counts in ten-thousandths, so 10688000 units are 1,068.80.
    CollectProposal proposal{QStringLiteral("C1"), QStringLiteral("PF"), QDate(2026, 6, 30), Money::fromUnits(10688000)};
};

TEST_P(CollectDialog, ProceduresAreListedOnceAndCausalsMustBalance) {
    const auto procedures = CollectGenerationProcedures(db.connection(), QStringLiteral("PF"));
    ASSERT_EQ(procedures.size(), 2u);  // "2" and "3"; "4" names no type of the category
    EXPECT_EQ(procedures[0].code, QStringLiteral("2"));
    EXPECT_EQ(procedures[1].code, QStringLiteral("3"));
    EXPECT_TRUE(CollectGenerationProcedures(db.connection(), QStringLiteral("XX")).empty());
    // A causal with no rows at all gets an answer of its own. Counted like the others it would
    // have zero rows on each side and pass as balanced.
    EXPECT_EQ(CheckCollectionCausal(db.connection(), QStringLiteral("INC")), CausalCheck::Ok);
    EXPECT_EQ(CheckCollectionCausal(db.connection(), QStringLiteral("GIRO")), CausalCheck::Unbalanced);
    EXPECT_EQ(CheckCollectionCausal(db.connection(), QStringLiteral("NONE")), CausalCheck::NoAccountRows);
    // Both checks sit on the edges of the year: the day before its first day is outside, its last
    // day is inside.
    EXPECT_FALSE(DateInFiscalYear(fiscalYear, QDate(2025, 12, 31)));
    EXPECT_TRUE(DateInFiscalYear(fiscalYear, QDate(2026, 12, 31)));
}

TEST_P(CollectDialog, ConfirmedChoicesAndTheClientsDefaults) {
    // The choices are saved before the dialog is built, because the checks that follow read what
    // its constructor put in the controls.
    db.connection().execute(QStringLiteral("UPDATE TbClient SET DftCodProc = '3;1;1;INC' WHERE cmclcodcli = 'C1'"));
    frmServiziPag dialog(db.context().documents, fiscalYear, proposal);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Incasso da Cliente C1"));
    auto* procedures = dialog.findChild<QComboBox*>(QStringLiteral("cbo"));
    // The code is compared through the item's data, not its label, so the wording of the list can
    // change without breaking this.
    EXPECT_EQ(procedures->currentData().toString(), QStringLiteral("3"));
    EXPECT_EQ(dialog.text(QStringLiteral("pnl(0)")), QStringLiteral("Incasso fattura"));
    EXPECT_EQ(dialog.text(QStringLiteral("txt(1)")), QStringLiteral("1.068,80"));
    // The grouping box is ticked here and yet the defaults checked at the end are the same four
    // fields: grouping is handed on as a choice of this collection but has no place in the saved
    // string.
    dialog.findChild<QCheckBox*>(QStringLiteral("chkGrp"))->setChecked(true);
    dialog.setText(QStringLiteral("txt(3)"), QStringLiteral("Bonifico"));
    ASSERT_TRUE(dialog.Confirm());
    const CollectChoices ch = dialog.choices();
    EXPECT_EQ(ch.date, QDate(2026, 6, 30));
    EXPECT_EQ(ch.amount, Money::fromUnits(10688000));
    EXPECT_TRUE(ch.generate && ch.post && ch.group);
    EXPECT_EQ(ch.procedure, QStringLiteral("3"));
    EXPECT_EQ(ch.causal, QStringLiteral("INC"));
    EXPECT_EQ(ch.notes, QStringLiteral("Bonifico"));
    EXPECT_EQ(ch.defaults, QStringLiteral("3;1;1;INC"));
}

// "Importo incassato" typed and confirmed with the cursor still in it (as
// Alt+C does) or after leaving it: the field shows the amount in its format
// and the amount collected is the one it shows.
TEST_P(CollectDialog, TheAmountCollectedIsTheOneItsFieldShows) {
    // A dot is read by what follows it: with two digits, "12.50", it is a decimal sign and gives
    // 12,50; with three, "1.250", it separates thousands and gives 1.250,00. A comma is the
    // decimal sign in either length of number.
    struct Case {
        const char* typed;  // "|" stands for the keypad's decimal key
        const char* shown;
        Money amount;
    } cases[] = {
        {"12.50", "12,50", Money::fromUnits(125000)},
        {"1.250", "1.250,00", Money::fromUnits(12500000)},
        {"12,50", "12,50", Money::fromUnits(125000)},
        {"1.250,00", "1.250,00", Money::fromUnits(12500000)},
        {"12|50", "12,50", Money::fromUnits(125000)},
    };
    for (const Case& k : cases) {
        for (const bool leaving : {false, true}) {
            SCOPED_TRACE(std::string(k.typed) + (leaving ? " leaving the field" : " confirmed in the field"));
            frmServiziPag dialog(db.context().documents, fiscalYear, proposal);
            dialog.show();
            dialog.activateWindow();
            // A widget holds the keyboard focus only inside the active window, and a window shown
            // by a test may not become active by itself.
            QApplication::setActiveWindow(&dialog);
            auto* amount = qobject_cast<QLineEdit*>(dialog.control(QStringLiteral("txt(1)")));
            amount->setFocus();
            amount->clear();
            // "12|50" splits into "12" and "50" with one key event between them; the other cases
            // have no bar and go in as a single piece. insert() changes the text without any key
            // event, so a plain dot in the text does not pass for the keypad's key.
            const QStringList parts = QString::fromLatin1(k.typed).split(QLatin1Char('|'));
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (i > 0) {
                    // The event has the code and text of an ordinary dot. The keypad modifier is
                    // all that marks it as the decimal key.
                    QKeyEvent keypad(QEvent::KeyPress, Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
                    QApplication::sendEvent(amount, &keypad);
                }
                amount->insert(parts[i]);
            }
            QPushButton* confirm = nullptr;
            for (QPushButton* b : dialog.findChildren<QPushButton*>())
                if (b->text() == QLatin1String("&Conferma")) confirm = b;
            ASSERT_TRUE(confirm);
            // An amount over the residuals is asked about: collected as typed.
            const bool over = k.amount > proposal.amount;
            // Of the amounts tried, 1.250,00 alone exceeds the 1.068,80 proposed. An answer queued
            // for the others would be left over and fail the check on pending answers.
            if (over) prompts.answer(PromptAnswer::Yes);
            if (leaving) {
                // Validate is called directly in place of moving the focus, so the field is
                // formatted before the button is clicked.
                EXPECT_TRUE(dialog.Validate(0, amount));
                confirm->click();
            } else {
                // The shortcut leaves the cursor in the field, so confirming has to read the
                // amount without a leave event. Qt presses a button by its shortcut and releases
                // it on a timer, and the click comes with the release, hence the wait.
                QTest::keyClick(amount, Qt::Key_C, Qt::AltModifier);
                EXPECT_TRUE(test::WaitUntil([confirm] { return !confirm->isDown(); }));
            }
            EXPECT_EQ(dialog.text(QStringLiteral("txt(1)")), QString::fromLatin1(k.shown));
            EXPECT_EQ(dialog.choices().amount, k.amount);
            // The flag is set just when the question was put and answered Yes; an amount within
            // the residuals must not carry it.
            EXPECT_EQ(dialog.choices().excessAccepted, over);
            EXPECT_EQ(prompts.pending(), 0);
        }
    }
}

// An amount over the residuals answered No: the dialog stays, the cursor back
// in the amount as typed, nothing handed on; Yes hands it on, never asked again.
TEST_P(CollectDialog, AnAmountOverTheResidualsAnsweredNoReturnsToIt) {
    frmServiziPag dialog(db.context().documents, fiscalYear, proposal);
    dialog.show();
    dialog.activateWindow();
    QApplication::setActiveWindow(&dialog);
    // 2.000,00 less the 1.068,80 proposed is the 931,20 that the question names.
    dialog.setText(QStringLiteral("txt(1)"), QStringLiteral("2.000,00"));
    dialog.setText(QStringLiteral("txt(3)"), QStringLiteral("Bonifico"));
    prompts.answer(PromptAnswer::No);
    EXPECT_FALSE(dialog.Confirm());
    ASSERT_FALSE(prompts.asked().empty());
    EXPECT_EQ(prompts.asked().back().text,
              QStringLiteral("L'importo incassato supera di 931,20 il residuo dei documenti selezionati (1.068,80): "
                             "l'eccedenza non verrà registrata. Proseguire comunque?"));
    EXPECT_EQ(dialog.result(), 0);
    // The focus is polled, as it may return on a later turn of the event loop.
    EXPECT_TRUE(test::WaitUntil([&] { return dialog.control(QStringLiteral("txt(1)"))->hasFocus(); }));
    EXPECT_EQ(dialog.text(QStringLiteral("txt(1)")), QStringLiteral("2.000,00"));
    EXPECT_EQ(dialog.text(QStringLiteral("txt(3)")), QStringLiteral("Bonifico"));
    // The same amount is confirmed again with the other answer, so the flag checked below can come
    // from nothing but the Yes.
    prompts.answer(PromptAnswer::Yes);
    EXPECT_TRUE(dialog.Confirm());
    EXPECT_EQ(dialog.choices().amount, Money::fromUnits(20000000));
    EXPECT_TRUE(dialog.choices().excessAccepted);
}

// Refused or left, the dialog writes nothing of the client: its saved choices stay as they were.
TEST_P(CollectDialog, AnUnbalancedCausalOrADateOutsideTheYearIsRefusedAndLeavingWritesNothing) {
    // The value is read from the table at each call, so the last comparison sees what is stored
    // and not what the dialog holds.
    const auto saved = [&] {
        return db.connection()
            .query(QStringLiteral("SELECT DftCodProc FROM TbClient WHERE cmclcodcli = 'C1'"))
            .text(QStringLiteral("DftCodProc"));
    };
    const QString before = saved();
    frmServiziPag dialog(db.context().documents, fiscalYear, proposal);
    // Posting is ticked first, so that the causal is one the collection would really post with.
    dialog.findChild<QCheckBox*>(QStringLiteral("chkcont"))->setChecked(true);
    dialog.setText(QStringLiteral("txt(2)"), QStringLiteral("GIRO"));
    prompts.answer(PromptAnswer::Ok);
    EXPECT_FALSE(dialog.Confirm());
    EXPECT_TRUE(prompts.asked().back().text.contains(QStringLiteral("righe 'CA'")));
    // The causal is put right before the date is spoiled, so the second refusal is due to the date
    // alone, one day before the year begins.
    dialog.setText(QStringLiteral("txt(2)"), QStringLiteral("INC"));
    dialog.setText(QStringLiteral("txt(0)"), QStringLiteral("31/12/2025"));
    prompts.answer(PromptAnswer::Ok);
    EXPECT_FALSE(dialog.Confirm());
    EXPECT_TRUE(dialog.CancelSelected());
    dialog.reject();
    EXPECT_EQ(saved(), before);
}

TEST_P(CollectDialog, WithoutTheAccountingRightThePostBoxIsNeverTicked) {
    rightsLevel = QStringLiteral("NONE");
    // The saved choices ask for posting with INC, so the box and the causal would both be filled
    // if the right did not stop them.
    db.connection().execute(QStringLiteral("UPDATE TbClient SET DftCodProc = '2;1;1;INC' WHERE cmclcodcli = 'C1'"));
    frmServiziPag dialog(db.context().documents, fiscalYear, proposal);
    auto* post = dialog.findChild<QCheckBox*>(QStringLiteral("chkcont"));
    EXPECT_FALSE(post->isChecked());
    EXPECT_FALSE(post->isEnabled());
    EXPECT_TRUE(dialog.text(QStringLiteral("txt(2)")).isEmpty());
}

VELMARP_ON_BOTH_ENGINES(CollectDialog);

}  // namespace
}  // namespace velmarp::collections

#include <QApplication>
#include <QTimer>

#include "collect/CollectRun.h"
#include "windows/CollectionsGridActions.h"

namespace velmarp::collections {
namespace {

// The services register's account grid as the collections side sees it:
// entries by row kind, and a collection started from its menu through the
// dialog, on the session's company.
class AccountGridHost : public test::TestHost {
public:
    explicit AccountGridHost(db::Connection& c) : c_(c) {}
    db::Connection* CompanyConnection() override { return &c_; }
    // Fiscal year 1 is the one year this host knows. The 2026 it answers is the year found in the
    // document keys below.
    int GetAnnoEsercizio(int esercizio) override { return esercizio == 1 ? 2026 : 0; }
    std::optional<std::vector<host::CollectionSource>> SelectCollectionSources(
        const documents::DocumentContext&, const QString&, const std::vector<long long>&, const QDateTime&,
        QString*) override {
        return std::nullopt;
    }

private:
    db::Connection& c_;
};

class AccountGridActions : public ::testing::TestWithParam<db::Engine> {
protected:
    // The host keeps a reference to db's connection, so db has to be declared before it and
    // outlive it.
    AccountGridActions() : db(GetParam()), docs(db), host(db.connection()) {
        db::Connection& c = db.connection();
        host.rights = [](const QString&) { return QStringList{"FULL", "", ""}; };
        host.Context().Esercizio = 1;
        host.Context().DataInizio = QDate(2026, 1, 1);
        host.Context().DataFine = QDate(2026, 12, 31);
        host.Session().UserName = QStringLiteral("mario");
        db::SetLookupConnection(&c);
        const long long id = docs.add({});
        const long long numero = docs.numeroOf(id);
        // Account row 900 is tied to the document by NumRegMag, not by its own number. It gets one
        // open instalment of 122.00.
        c.execute(QStringLiteral("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag, Tipo, CodAnag, TotScad, c_TotScad, "
                                 "Documento) VALUES (1, 900, ?, 'C', 'C1', ?, ?, 'PROF n. 1')"),
                  {Value(numero), Value(test::M("122")), Value(test::M("122"))});
        c.execute(QStringLiteral("INSERT INTO ScadRighe (Esercizio, Numero, NRata, Tipo, Importo, c_Importo, Pagato, "
                                 "c_Pagato, Cambio, flg1, Lng1) VALUES (1, 900, 1, 'RD', ?, ?, 0, 0, 1, ?, 0)"),
                  {Value(test::M("122")), Value(test::M("122")), Value(false)});
        // The row is filled as the grid would hand it over: id is the account row's IDRec, while
        // rifEsercizio and rifNumReg lead to the document itself.
        row.tipoInfo = QStringLiteral("DOC");
        row.id = c.query(QStringLiteral("SELECT IDRec FROM Scadenze WHERE Numero = 900")).integer(QStringLiteral("IDRec"));
        row.rifEsercizio = 1;
        row.rifNumReg = numero;
        context.grid = host::RegisterGrid::Account;
        context.partyType = QStringLiteral("C");
        context.partyCode = QStringLiteral("C1");
        // Current and selected hold copies of the row, so a test that changes context.current
        // leaves the selection as it was.
        context.current = row;
        context.selected = {row};
    }
    ~AccountGridActions() override { db::SetLookupConnection(nullptr); }

    // Each entry becomes its key, with " (off)" after it when disabled. An entry without a key
    // shows as an empty string, so the lists below also fix where those stand.
    QStringList keys() {
        QStringList out;
        for (const PopupEntry& e : CollectionsGridEntries(context)) out << e.key + (e.enabled ? "" : " (off)");
        return out;
    }

    test::ServicesDatabase db;
    test::DocumentsRunCompany docs;
    AccountGridHost host;
    test::ScriptedPrompter prompts;
    host::AccountGridRow row;
    host::RegisterGridContext context;
};

TEST_P(AccountGridActions, DocumentAndPaymentRowsOfferTheirEntries) {
    context.current->residuo = Money::fromInt(100);  // still owed
    // The two backslashes together in the document's key enclose an empty field between the year
    // and the number; code that splits the key must keep it.
    EXPECT_EQ(keys(), (QStringList{"incasso", "incassocompleto", "statofromincassi", "", "documenti\\PROF\\2026\\\\1",
                                   "contab\\scadview\\C\\C1"}));
    // The entry follows the money, not the state: a note the run billed that still owes is offered it.
    context.current->stato = 10;
    EXPECT_TRUE(keys().contains("incassocompleto"));
    context.current->residuo = Money();
    EXPECT_FALSE(keys().contains("incassocompleto"));
    host::AccountGridRow payment;
    payment.tipoInfo = QStringLiteral("INCASSO");
    payment.id = 42;
    context.current = payment;
    EXPECT_EQ(keys(), (QStringList{"", "contab\\scadenzeexec\\VIEW\\42", "eliminaincasso", "linkdoc", "",
                                   "contab\\scadview\\C\\C1"}));
    // The document's key now stands at position 5, which the client's account view held before.
    context.current->idFattura = docs.ids()[0];  // an existing document: the link is off, the document opens
    EXPECT_EQ(keys()[3], "linkdoc (off)");
    EXPECT_EQ(keys()[5], "documenti\\PROF\\2026\\\\1");
    context.current->tipoInfo = QStringLiteral("SALDO");
    EXPECT_TRUE(keys().isEmpty());
}

TEST_P(AccountGridActions, CollectFromTheMenuThroughTheDialog) {
    // The menu action blocks inside the modal dialog. The timer is set beforehand and fires in the
    // dialog's own event loop, where it can fill in the amount and confirm.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<frmServiziPag*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setText(QStringLiteral("txt(1)"), QStringLiteral("100,00"));
        dialog->Confirm();
    });
    prompts.answer(PromptAnswer::Ok);  // what was recorded
    EXPECT_EQ(RunCollectionsGridAction(QStringLiteral("incasso"), context), host::RegisterGridOutcome::ReloadAccount);
    // 100,00 collected on an instalment of 122,00 splits it: one row of 1000000 units paid, and
    // one of 220000 units, 22,00, still open.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM ScadRighe WHERE c_Pagato = 1000000")), 1);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM ScadRighe WHERE c_Pagato = 0 AND c_Importo = 220000")), 1);
    // A key that opens a document is not a collection's business. NotHandled leaves it to the
    // caller.
    EXPECT_EQ(RunCollectionsGridAction(QStringLiteral("documenti\\PROF\\2026\\\\1"), context),
              host::RegisterGridOutcome::NotHandled);
}

VELMARP_ON_BOTH_ENGINES(AccountGridActions);

}  // namespace
}  // namespace velmarp::collections
