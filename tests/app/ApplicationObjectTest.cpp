// The application object of a whole program: its members by name (carried
// out by the shell or by the engines the program registers, or saying that
// they are not yet available), what it builds at the company's opening, and
// the company windows it reaches from the menus, each open once.
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "ProgramSession.h"
#include "app/ApplicationMembers.h"
#include "company/frmAzienda.h"
#include "company/frmOptions.h"
#include "support/Refusals.h"

namespace velmarp::test {
namespace {

class ApplicationObject : public ProgramSession {
protected:
    template <typename Form>
    QList<Form*> children() {
        QList<Form*> found;
        for (QMdiSubWindow* child : window_.mdiArea()->subWindowList())
            if (auto* form = qobject_cast<Form*>(child->widget())) found << form;
        return found;
    }
};

TEST_P(ApplicationObject, EveryMemberAnswersOrSaysItIsNotYetAvailable) {
    login();
    // Members that this build carries out, whatever their subsystem.
    for (const char* member : {"AppParams", "GetSetting", "Exec", "GetKeyRights", "StampaReport", "ShowView", "BackupDB",
                               "GetAutomatismo", "GetListinoCliente", "GetCurrencyByEser", "DocRecalc",
                               "DocAggiornaMagazzino", "DocCreaScadenze"})
        EXPECT_TRUE(app().hasMember(member)) << member;
    for (const QString& member : ApplicationMemberNames()) {
        if (app().hasMember(member)) continue;
        SCOPED_TRACE(member.toStdString());
        const qsizetype before = prompter_.shown.size();
        EXPECT_FALSE(app().Call(member, {1, 2}).isValid());
        EXPECT_EQ(prompter_.since(before), QStringList{kNotYetAvailable});
    }
    // A name that is no member answers nothing and says nothing; letter case does not matter.
    const qsizetype before = prompter_.shown.size();
    EXPECT_FALSE(app().Call("Boh").isValid());
    EXPECT_EQ(app().Call("appparams", {"IDAZIENDA"}).toString(), "DEMO");
    EXPECT_EQ(prompter_.since(before), QStringList());

    // The kind of an accounting causal, on the open company; 0 for one that does not exist.
    app().cnn->execute("INSERT INTO TabCauCont (CodCauCont, DesCauCont, ckrinotaaccreditocliente) VALUES (?, ?, ?)",
                       {Value("NCR"), Value("Nota di credito ricevuta"), Value(true)});
    EXPECT_EQ(app().GetAutomatismo("NCR"), 20);
    EXPECT_EQ(app().GetAutomatismo("NESSUNA"), 0);
    // Out arguments come back after the answer.
    const QVariantList currency = app().Call("GetCurrencyByEser", {app().context().Esercizio}).toList();
    ASSERT_EQ(currency.size(), 2);
    EXPECT_EQ(currency[1].toString(), app().context().CodValuta);
}

TEST_P(ApplicationObject, TheHostReachesTheSessionAndTheOpeningBuildsTheAccountList) {
    login();
    // What the libraries read of the session through the program host is the session's own.
    EXPECT_EQ(&host::Host().Session(), &session_->session());
    EXPECT_EQ(&host::Host().Context(), &app().context());
    EXPECT_EQ(host::Host().CompanyConnection(), app().cnn.get());
    EXPECT_NE(host::Host().ReportObject(), nullptr);
    // The shell's accounting helpers on the open company.
    app().cnn->execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Esente) VALUES ('E99', 'Esente prova', ?)",
                       {Value(true)});
    EXPECT_EQ(host::Host().GetClasseIva("E99"), "ES");
    EXPECT_EQ(host::Host().GetClasseIva("NESSUNO"), "");
    QString message;
    EXPECT_EQ(host::Host().ControlloFido("C", "NESSUNO", QDate(2026, 1, 1), QDate(2026, 5, 4), message), 0);
    const QString sql = session_->session().AccountBrowseSql;
    ASSERT_FALSE(sql.isEmpty());
    app().cnn->execute("INSERT INTO TbPiacon (CmpCCodice, cmpcmastro, cmpcconto, cmpcsottoconto, cmpcdescrizione) "
                       "VALUES ('9900001', '99', '00', '001', 'Cassa'), ('9900000', '99', '00', '000', 'Liquidità')");
    db::Recordset accounts = app().cnn->query(sql);
    QStringList codes;
    for (accounts.moveFirst(); !accounts.eof(); accounts.moveNext()) codes << accounts.text("Codice");
    EXPECT_TRUE(codes.contains("99.00.001"));
    EXPECT_FALSE(codes.contains("99.00.000"));
}

TEST_P(ApplicationObject, CompanyWindowsOpenOnceAsChildWindowsAndReachTheParameters) {
    login();
    ASSERT_TRUE(dispatcher().RunCommand("archivi\\azienda"));
    ASSERT_TRUE(dispatcher().RunCommand("archivi\\azienda"));
    ASSERT_EQ(children<frmAzienda>().size(), 1);
    frmAzienda* company = children<frmAzienda>().front();
    EXPECT_FALSE(company->isModal());

    // "Opzioni..." opens the parameters on the fee-billing page alone.
    QPushButton* options = nullptr;
    for (QPushButton* b : company->findChildren<QPushButton*>())
        if (b->text() == "&Opzioni...") options = b;
    ASSERT_NE(options, nullptr);
    options->click();
    ASSERT_EQ(children<frmOptions>().size(), 1);
    frmOptions* parameters = children<frmOptions>().front();
    ASSERT_EQ(parameters->sideList()->count(), 1);
    EXPECT_EQ(parameters->sideList()->item(0)->text().trimmed(), kFeeBillingPageCaption);
    // The menu's parameters bring the same window forward.
    ASSERT_TRUE(dispatcher().RunCommand("contab\\parametri"));
    EXPECT_EQ(children<frmOptions>().size(), 1);
    EXPECT_EQ(window_.mdiArea()->activeSubWindow()->widget(), parameters);

    // The memo keys show the one company window on its notes and on its second page.
    ASSERT_TRUE(dispatcher().RunCommand("tools\\memo"));
    EXPECT_EQ(children<frmAzienda>().size(), 1);
    EXPECT_EQ(company->sideList()->currentRow(), 1);
    company->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(dispatcher().RunCommand("app\\memo"));
    ASSERT_EQ(children<frmAzienda>().size(), 1);
    EXPECT_TRUE(children<frmAzienda>().front()->MemoMode);
}

TEST_P(ApplicationObject, LockingADocumentByItsKeyAsksTheAdministrationOfDocuments) {
    login();
    AddUser(*app().cnnb, "mario", "Segreteria");
    Grant(*app().cnnb, "Segreteria", "vendite\\docmgr", "view");
    host_.logins = {{"mario"}};
    ASSERT_TRUE(session_->RestartSession());
    // Refused, by the menu or by a component alike: the refusal names the row the profile lacks, as the profiles
    // editor shows it, and the level.
    qsizetype before = prompter_.shown.size();
    EXPECT_FALSE(dispatcher().RunCommand("vendite\\bloccadettaglio\\1\\1"));
    EXPECT_EQ(prompter_.since(before), QStringList{test::RefusalOf("Blocco documento", "visualizza")})
        << prompter_.since(before).join('|').toStdString();
    before = prompter_.shown.size();
    EXPECT_FALSE(app().Exec("vendite\\sbloccadettaglio\\1\\1"));
    EXPECT_EQ(prompter_.since(before), QStringList{test::RefusalOf("Sblocco documento", "visualizza")})
        << prompter_.since(before).join('|').toStdString();

    // A profile with the administration gets the warning question (declined
    // here) on a stored document; one not stored does not exist.
    host_.logins = {{"Administrator"}};
    ASSERT_TRUE(session_->RestartSession());
    const int year = app().context().Esercizio;
    app().cnn->execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, Stato) VALUES (?, 990001, 'FATT', "
                       "990001, 0)",
                       {Value(year)});
    before = prompter_.shown.size();
    EXPECT_FALSE(dispatcher().RunCommand(QStringLiteral("vendite\\bloccadettaglio\\%1\\990002").arg(year)));
    EXPECT_EQ(prompter_.since(before), QStringList{"Documento non esistente!"});
    before = prompter_.shown.size();
    EXPECT_FALSE(dispatcher().RunCommand(QStringLiteral("vendite\\bloccadettaglio\\%1\\990001").arg(year)));
    ASSERT_EQ(prompter_.since(before).size(), 1);
    EXPECT_TRUE(prompter_.since(before)[0].startsWith("Attenzione! Utilizzare questa procedura con cautela"));
}

VELMARP_ON_BOTH_ENGINES(ApplicationObject);

}  // namespace
}  // namespace velmarp::test
