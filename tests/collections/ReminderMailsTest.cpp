// Reminder letters e-mailed to the local SMTP server: one message per client
// with only its instalments, levels and note lines recorded only for the
// letters the server took, clients without an address skipped, and the bank
// lines the letters print; the letters sent from the schedule view's button.

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "CollectionsCommands.h"
#include "call/cReport.h"
#include "collections/ScheduleFixture.h"
#include "db/Connection.h"
#include "db/LookupConnection.h"
#include "dispatch/Dispatcher.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "mail/Mailer.h"
#include "reminders/PaymentReminders.h"
#include "secrets/FileSecretStore.h"
#include "support/LocalServer.h"
#include "support/PdfText.h"
#include "support/ScriptedPopups.h"
#include "support/ScriptedPrompter.h"
#include "windows/frmScadView.h"

namespace velmarp::collections {
namespace {

class ReminderMails : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        ASSERT_TRUE(smtp.started()) << smtp.error().toStdString();
        db::Connection& c = db.connection();
        c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclemail) VALUES "
                                 "('000003', 'Neri: Studio/Associato', 'rifiuta@example.test'), "
                                 "('000004', 'Verdi Anna', 'verdi@example.test')"));
        c.execute(QStringLiteral("INSERT INTO TabBanch (Codice_Banca, Descrizione_Banca, Agenzia, Codice_ABI, "
                                 "Codice_CAB, IBAN, CIN, CC) VALUES ('BPM01', 'Banca \"Popolare\" di Milano', "
                                 "'Ag. 3', '03069', '05020', 'IT03', 'X', '987654')"));
        ids.push_back(db.add({1, 1, QDate(2026, 3, 1), "100"}));
        ids.push_back(db.add({1, 2, QDate(2026, 3, 31), "150"}));
        ids.push_back(db.add({2, 1, QDate(2026, 3, 1), "80", "000002"}));
        ids.push_back(db.add({3, 1, QDate(2026, 3, 1), "60", "000003"}));
        ids.push_back(db.add({4, 1, QDate(2026, 3, 1), "40", "000004"}));
        ids.push_back(db.add({5, 1, QDate(2026, 3, 1), "20", "000004"}));  // ticked but hidden by a filter

        MailSettings settings;
        settings.timeoutSeconds = 20;
        settings.accounts.push_back({QStringLiteral("studio@example.it"), QStringLiteral("Studio"),
                                     QStringLiteral("127.0.0.1"), smtp.port(), MailTlsMode::None, QString()});
        settings.accounts.push_back({QStringLiteral("mario@example.it"), QStringLiteral("Mario"),
                                     QStringLiteral("127.0.0.1"), smtp.port(), MailTlsMode::None, QString()});
        db.host.mailAddress = QStringLiteral("mario@example.it");
        secrets = std::make_unique<FileSecretStore>(secretsDir.path());
        mailer = std::make_unique<Mailer>(settings, *secrets);
        report = reports::CreateReportObject(db.connection(), QString(), mailer.get(), nullptr);
    }
    ReminderRun run(std::vector<long long> ticked) {
        ReminderRun r;
        r.kind = QStringLiteral("SOLLECITO1");
        r.bankCode = QStringLiteral("BPM01");
        r.ticked = std::move(ticked);
        r.reportsPath = reportsDir.path();
        r.tempFolder = temp.path();
        return r;
    }
    QJsonObject message(int n) const {
        QFile f(spool.filePath(QStringLiteral("%1.json").arg(n)));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    QString letterText(int n) {
        const QJsonArray parts = message(n).value("parts").toArray();
        if (parts.size() < 2) return QString();
        const QString path = temp.filePath(QStringLiteral("letter%1.pdf").arg(n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromBase64(parts[1].toObject().value("data").toString().toLatin1()));
        f.close();
        return test::PdfText(path);
    }
    std::string level(long long id) {
        db::Recordset rs = db.connection().query(
            QStringLiteral("SELECT Sollecito, Note FROM ScadRighe WHERE IDRec = ?"), {Value(id)});
        return std::to_string(rs.integer("Sollecito")) + '|' +
               (rs.value("Note").isNull() ? std::string("null") : rs.text("Note").toStdString());
    }

    QTemporaryDir spoolDir;
    QString spoolPath = spoolDir.path();
    QDir spool{spoolPath};
    test::LocalServer smtp{QStringLiteral("smtp_server.py"),
                           {QStringLiteral("--spool"), spoolPath, QStringLiteral("--refuse"),
                            QStringLiteral("rifiuta@example.test")}};
    test::ScheduleDatabase db{GetParam()};
    QTemporaryDir secretsDir, reportsDir, temp;
    std::unique_ptr<FileSecretStore> secrets;
    std::unique_ptr<Mailer> mailer;
    std::unique_ptr<reports::cReport> report;
    test::ScriptedPrompter prompts;
    std::vector<long long> ids;
};

TEST_P(ReminderMails, OneLetterPerClientRecordedOnlyWhenTheServerTookIt) {
    prompts.answer(PromptAnswer::Yes)   // four clients: go
        .answer(PromptAnswer::Ok)       // Bianchi has no address
        .answer(PromptAnswer::Ok)       // the mail layer's error for Neri
        .answer(PromptAnswer::Yes);     // go on after Neri
    ASSERT_TRUE(SendReminderMails(db.context(), *report, run({ids[0], ids[1], ids[2], ids[3], ids[4]})));
    ASSERT_EQ(prompts.asked().size(), 4u);
    EXPECT_TRUE(prompts.asked()[0].text.startsWith(
        QStringLiteral("Verranno inviati 4 messaggi tramite l'account di posta configurato\n")));
    EXPECT_EQ(prompts.asked()[1].text, QStringLiteral("Cliente : 000002 - Bianchi S.r.l.\r\n"
                                                      "Indirizzo E-mail non definito in anagrafica!"));
    EXPECT_EQ(prompts.asked()[3].text, QStringLiteral("Impossibile inviare il messaggio al cliente Neri: "
                                                      "Studio/Associato !\r\nProseguire con gli invii successivi?"));

    // Rossi, then Verdi, from the user's own address: each letter lists only
    // that client's instalments.
    EXPECT_EQ(message(1).value("mail_from").toString(), QStringLiteral("mario@example.it"));
    EXPECT_EQ(message(2).value("mail_from").toString(), QStringLiteral("mario@example.it"));
    EXPECT_EQ(message(1).value("rcpt_tos").toArray(), QJsonArray({"rossi@example.test"}));
    EXPECT_EQ(message(1).value("subject").toString(), QStringLiteral("Sollecito pagamenti"));
    EXPECT_EQ(message(2).value("rcpt_tos").toArray(), QJsonArray({"verdi@example.test"}));
    EXPECT_TRUE(message(3).isEmpty());
    const QString rossi = letterText(1);
    EXPECT_TRUE(rossi.contains(QStringLiteral("Fattura n. 1"))) << rossi.toStdString();
    EXPECT_FALSE(rossi.contains(QStringLiteral("Fattura n. 4")));
    EXPECT_TRUE(rossi.contains(QStringLiteral("Banca \"Popolare\" di Milano")));
    // The account brought to its twelve digits: a whole IBAN whose check digits hold.
    EXPECT_TRUE(rossi.contains(QStringLiteral("IBAN: IT03X0306905020000000987654"))) << rossi.toStdString();
    const QString verdi = letterText(2);
    EXPECT_TRUE(verdi.contains(QStringLiteral("Fattura n. 4")));
    EXPECT_FALSE(verdi.contains(QStringLiteral("Fattura n. 5")));  // hidden, so not ticked
    EXPECT_FALSE(verdi.contains(QStringLiteral("Fattura n. 1")));

    const std::string line = "Sollecito inviato il 15/06/2026 10:30 a ";
    EXPECT_EQ(level(ids[0]), "1|" + line + "rossi@example.test");
    EXPECT_EQ(level(ids[1]), "1|" + line + "rossi@example.test");
    EXPECT_EQ(level(ids[2]), "0|null");  // no address
    EXPECT_EQ(level(ids[3]), "0|null");  // refused by the server
    EXPECT_EQ(level(ids[4]), "1|" + line + "verdi@example.test");
    EXPECT_EQ(level(ids[5]), "0|null");
    EXPECT_TRUE(QDir(temp.path()).entryList({QStringLiteral("LetteraSollecito_*")}).isEmpty());

    // A second letter raises the level and adds a line.
    db.clock.set(QDateTime(QDate(2026, 6, 20), QTime(9, 5)));
    prompts.answer(PromptAnswer::Yes);
    ASSERT_TRUE(SendReminderMails(db.context(), *report, run({ids[0]})));
    EXPECT_EQ(level(ids[0]), "2|" + line + "rossi@example.test\r\nSollecito inviato il 20/06/2026 09:05 a "
                                           "rossi@example.test");
    EXPECT_EQ(level(ids[1]), "1|" + line + "rossi@example.test");
}

// Instalments another workstation settled after they were ticked: the
// letter leaves them out and records nothing on them, and a client all of
// whose ticked instalments were settled gets no letter.
TEST_P(ReminderMails, AnInstalmentSettledMeanwhileIsNeitherRemindedNorRecorded) {
    std::unique_ptr<db::Connection> other = db.database().openAnother();
    other->setCatalogue(db.connection().catalogue());
    for (long long id : {ids[1], ids[4]})
        other->execute(QStringLiteral("UPDATE ScadRighe SET Pagato = Importo, c_Pagato = c_Importo, flg1 = ? "
                                      "WHERE IDRec = ?"),
                       {Value(true), Value(id)});
    prompts.answer(PromptAnswer::Yes);
    ASSERT_TRUE(SendReminderMails(db.context(), *report, run({ids[0], ids[1], ids[4]})));
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_TRUE(prompts.asked()[0].text.startsWith(QStringLiteral("Verrà inviato 1 messaggio tramite")));
    EXPECT_EQ(message(1).value("rcpt_tos").toArray(), QJsonArray({"rossi@example.test"}));
    EXPECT_TRUE(message(2).isEmpty());
    EXPECT_EQ(level(ids[0]), "1|Sollecito inviato il 15/06/2026 10:30 a rossi@example.test");
    EXPECT_EQ(level(ids[1]), "0|null");
    EXPECT_EQ(level(ids[4]), "0|null");
}

// The reminders page of "contab\scadview" opened through the dispatcher,
// with the bank typed.
class ReminderPage : public ReminderMails {
protected:
    void SetUp() override {
        ReminderMails::SetUp();
        db.host.company = &db.connection();
        db.host.report = report.get();
        db::SetLookupConnection(&db.connection());
        RegisterCollectionsCommands(dispatcher);
        ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
        view = OpenScheduleViewWindow();
        ASSERT_TRUE(view);
        view->ShowPage(QStringLiteral("solleciti"));
        view->setText(QStringLiteral("txt(5)"), QStringLiteral("BPM01"));
        ASSERT_TRUE(view->Validate(0, view->control(QStringLiteral("txt(5)"))));
    }
    void TearDown() override {
        delete view.data();
        db::SetLookupConnection(nullptr);
    }
    // Only the rows of these clients stay ticked.
    void keepTicked(const QStringList& clients) {
        DataGrid& grid = view->remindersGrid();
        ASSERT_EQ(grid.dataRowCount(), 6);
        for (int row = 0; row < grid.dataRowCount(); ++row)
            if (!clients.contains(GridValue(grid, row, QStringLiteral("CodAnag")).toText()))
                SetGridValue(grid, row, QStringLiteral("selected"), Value(false));
    }

    Dispatcher dispatcher{[this](const QString& key) { return db.host.KeyRights(key); }};
    QPointer<frmScadView> view;
};

// The button sends the letter chosen from its menu for the ticked rows.
TEST_P(ReminderPage, TheScheduleViewsButtonSendsTheLettersOfTheTickedRows) {
    keepTicked({QStringLiteral("000001")});
    QPushButton* send = nullptr;
    for (QPushButton* b : view->findChildren<QPushButton*>())
        if (b->text() == QLatin1String(" Invia solleciti via mail...")) send = b;
    ASSERT_TRUE(send && send->isVisibleTo(view.data()));
    test::ScriptedPopups popups;
    popups.choose(QStringLiteral("SOLLECITO2"));
    prompts.answer(PromptAnswer::Yes);
    send->click();
    ASSERT_EQ(prompts.asked().size(), 1u) << prompts.asked().back().text.toStdString();
    EXPECT_TRUE(prompts.asked()[0].text.startsWith(QStringLiteral("Verrà inviato 1 messaggio tramite")));
    EXPECT_EQ(message(1).value("rcpt_tos").toArray(), QJsonArray({"rossi@example.test"}));
    EXPECT_TRUE(message(2).isEmpty());
    EXPECT_TRUE(letterText(1).contains(QStringLiteral("Banca \"Popolare\" di Milano")));
    const std::string line = "Sollecito inviato il 15/06/2026 10:30 a rossi@example.test";
    EXPECT_EQ(level(ids[0]), "1|" + line);
    EXPECT_EQ(level(ids[1]), "1|" + line);
    EXPECT_EQ(level(ids[4]), "0|null");
}

// Closing the schedule view while its letters go is refused: the run goes on
// to its end over the window's own data, and the window closes afterwards.
TEST_P(ReminderPage, TheViewStaysOpenUntilItsLettersAreSent) {
    keepTicked({QStringLiteral("000001"), QStringLiteral("000004")});
    prompts.answer(PromptAnswer::Yes);
    // The window's X pressed as soon as the first letter is on its way.
    bool refused = false;
    QTimer::singleShot(0, [&] { refused = view && !view->close(); });
    EXPECT_TRUE(view->SendReminders(QStringLiteral("SOLLECITO1")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(view);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(message(1).value("rcpt_tos").toArray(), QJsonArray({"rossi@example.test"}));
    EXPECT_EQ(message(2).value("rcpt_tos").toArray(), QJsonArray({"verdi@example.test"}));
    EXPECT_EQ(level(ids[4]).substr(0, 2), "1|");
    EXPECT_TRUE(view->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view);
}

TEST_P(ReminderMails, NothingIsSentWithoutBankConfirmationOrTickedRows) {
    struct Case {
        const char* bank;
        std::vector<int> ticked;
        std::vector<PromptAnswer> answers;
        const char* lastMessage;
    };
    const std::vector<Case> cases = {
        {"", {0}, {PromptAnswer::Ok}, "E' necessario specificare una banca per il recupero del credito!"},
        {"BPM01", {}, {PromptAnswer::Ok}, "Nessun invio da effettuare!"},
        {"BPM01", {0}, {PromptAnswer::No, PromptAnswer::Ok}, "Nessun invio effettuato!"},
    };
    for (const Case& k : cases) {
        test::ScriptedPrompter local;
        for (PromptAnswer a : k.answers) local.answer(a);
        std::vector<long long> ticked;
        for (int i : k.ticked) ticked.push_back(ids[size_t(i)]);
        ReminderRun r = run(ticked);
        r.bankCode = QString::fromLatin1(k.bank);
        EXPECT_FALSE(SendReminderMails(db.context(), *report, r));
        ASSERT_FALSE(local.asked().empty());
        EXPECT_EQ(local.asked().back().text, QString::fromLatin1(k.lastMessage));
        EXPECT_EQ(level(ids[0]), "0|null");
    }
    if (!prompts.asked().empty()) ADD_FAILURE() << "unexpected prompt";
    EXPECT_TRUE(message(1).isEmpty());
}

// The bank lines as one formula text, whatever the bank's name holds. The
// IBAN line is composed and checked as the e-invoice writes it, an account
// of six digits brought to twelve; details that make no valid IBAN (check digits IT00) give no IBAN line and
// a message naming the bank for the office.
TEST(BankLines, OneFormulaTextWhateverTheBankName) {
    test::ScheduleDatabase db{db::Engine::SQLite};
    db.connection().execute(QStringLiteral(
        "INSERT INTO TabBanch (Codice_Banca, Descrizione_Banca, Codice_ABI, Codice_CAB, IBAN, CIN, CC) VALUES "
        "('B1', 'Banca \"del\" Borgo', '03069', '05020', 'IT03', 'X', '987654'), "
        "('B2', 'Banca Storta', '01', '02', 'IT00', 'A', '99')"));
    const struct {
        const char* code;
        const char* text;
        const char* told;
    } cases[] = {
        {"B1", "\"Banca \"\"del\"\" Borgo\" & Chr(13) & \"ABI: 03069    CAB: 05020\" & Chr(13) & "
               "\"IBAN: IT03X0306905020000000987654\"",
         ""},
        {"B2", "\"Banca Storta\" & Chr(13) & \"ABI: 01    CAB: 02\"",
         "Le coordinate della banca B2 - Banca Storta non formano un IBAN valido (IBAN, CIN, ABI, CAB e conto "
         "corrente): le lettere di sollecito vengono prodotte senza IBAN. Correggere le coordinate nella tabella "
         "delle banche."},
        {"NOPE", "", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        QString told;
        EXPECT_EQ(BankInfoText(db.connection(), QString::fromLatin1(k.code), &told), QString::fromUtf8(k.text));
        EXPECT_EQ(told, QString::fromUtf8(k.told));
    }
}

// Letters sent with a bank whose details make no valid IBAN: the office is
// told, naming the bank, and the letter carries no IBAN line.
TEST_P(ReminderMails, ABankWithoutAValidIbanTellsTheOfficeAndPrintsNone) {
    db.connection().execute(QStringLiteral("UPDATE TabBanch SET CC = '123456' WHERE Codice_Banca = 'BPM01'"));
    prompts.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    ASSERT_TRUE(SendReminderMails(db.context(), *report, run({ids[0]})));
    ASSERT_EQ(prompts.asked().size(), 2u);
    EXPECT_TRUE(prompts.asked()[1].text.startsWith(
        QStringLiteral("Le coordinate della banca BPM01 - Banca \"Popolare\" di Milano non formano un IBAN valido")))
        << prompts.asked()[1].text.toStdString();
    const QString rossi = letterText(1);
    EXPECT_TRUE(rossi.contains(QStringLiteral("Banca \"Popolare\" di Milano"))) << rossi.toStdString();
    EXPECT_FALSE(rossi.contains(QStringLiteral("IBAN")));
}

VELMARP_ON_BOTH_ENGINES(ReminderMails);
VELMARP_ON_BOTH_ENGINES(ReminderPage);

}  // namespace
}  // namespace velmarp::collections
