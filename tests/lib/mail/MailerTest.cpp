/*
 * Sends mail through Mailer to a local SMTP server process and checks both ends: the number
 * SendMailOutlook returns with the prompts it raises, and the messages the server spooled as JSON.
 * SmtpServer starts the process with a chosen TLS mode and login, while the MailerTest fixture
 * supplies accounts, stored passwords, attachment files and scripted answers. Prompts come up
 * inside the sending call, so an answer is queued before a call that is expected to fail or warn.
 * The cases run from complete messages through refused ones to the compose window.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "lib/net/NetTestServers.h"
#include "mail/MailComposeDialog.h"
#include "mail/MailComposer.h"
#include "mail/MailErrors.h"
#include "mail/Mailer.h"
#include "secrets/FileSecretStore.h"
#include "support/LocalServer.h"
#include "support/ScriptedPrompter.h"

namespace velmarp {
namespace {

using test::LocalServer;

// An SMTP server on loopback that writes what it receives into a spool folder.
class SmtpServer {
public:
    SmtpServer(const QString& tls, bool login) {
        QStringList args{"--spool", spool.path(), "--tls", tls};
        // The certificate and key are passed only when the server is to offer TLS.
        if (tls != QLatin1String("none")) args << "--cert" << test::TestCaFile() << "--key" << test::TestKeyFile();
        if (login) args << "--user" << "studio" << "--password" << "segreta";
        server = std::make_unique<LocalServer>(QStringLiteral("smtp_server.py"), args);
    }
    int received() const { return int(QDir(spool.path()).entryList({"*.json"}).size()); }
    // Messages are numbered from 1 in order of arrival. A number without a file gives an empty
    // object, so the checks on its fields fail instead of crashing.
    QJsonObject message(int n) const {
        QFile f(spool.filePath(QStringLiteral("%1.json").arg(n)));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }

    // Declared before the server because the constructor passes its path on. Members are destroyed
    // in reverse, so the server object goes before its folder is removed.
    QTemporaryDir spool;
    std::unique_ptr<LocalServer> server;
};

class MailerTest : public ::testing::Test {
protected:
    // The tests need the test certificates. A fatal failure here keeps the test body from running
    // without them.
    void SetUp() override { ASSERT_FALSE(test::TestCertificateFolder().isEmpty()); }

    // Settings for a server: a first account and the one of the sender under test.
    MailSettings settingsFor(const SmtpServer& server, MailTlsMode tls) {
        MailSettings s;
        s.caFile = test::TestCaFile();
        s.timeoutSeconds = 20;
        s.accounts.push_back({QStringLiteral("studio@example.it"), QStringLiteral("Studio Bianchi"),
                              QStringLiteral("127.0.0.1"), server.server->port(), tls, QStringLiteral("studio")});
        s.accounts.push_back({QStringLiteral("paghe@example.it"), QString(), QStringLiteral("127.0.0.1"),
                              server.server->port(), tls, QStringLiteral("studio")});
        // A password is stored for each account, since the second one may be the sender too.
        for (const MailAccount& a : s.accounts) SetMailPassword(secrets, a, QStringLiteral("segreta"));
        return s;
    }
    // The file is closed when f goes out of scope, so its content is complete on disk by the time
    // the caller uses the path.
    QString writeFile(const QString& name, const QByteArray& data) {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }

    QTemporaryDir files;
    QTemporaryDir secretsDir;
    // Built from the path of secretsDir, which therefore has to be declared first.
    FileSecretStore secrets{secretsDir.path()};
    test::ScriptedPrompter prompts;
};

// The server records the content of each part in base64, which lets binary attachments pass
// through JSON unchanged.
QByteArray PartData(const QJsonObject& part) {
    return QByteArray::fromBase64(part.value("data").toString().toLatin1());
}

// Follows one message from call to spool: an empty sender picks the first account, recipients and
// attachments are separated by semicolons, and the last two flags ask for the attachments to be
// deleted and for no compose window.
TEST_F(MailerTest, SendsTwoAttachmentsOverStartTlsWithLogin) {
    SmtpServer smtp(QStringLiteral("starttls"), true);
    ASSERT_TRUE(smtp.server->started()) << smtp.server->error().toStdString();
    Mailer mailer(settingsFor(smtp, MailTlsMode::StartTls), secrets);

    // The 0xE9 bytes are not valid UTF-8, so an attachment treated as text along the way would not
    // compare equal.
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(5000, '\xE9');
    const QString first = writeFile(QStringLiteral("Fattura 2024-A0007.pdf"), pdf);
    const QString second = writeFile(QStringLiteral("Attività già svolte – è così.pdf"), "seconda");
    const QString missing = files.filePath(QStringLiteral("Mancante.pdf"));
    const QString subject = QStringLiteral("Fattura N. 7/A del 15/01/2024 – attività già svolte");
    const QString body = QStringLiteral("In allegato copia del documento in oggetto.\r\nDistinti saluti.\r\n\r\nStudio è");

    // The one answer is for the missing attachment. After it the message still goes out with the
    // two files that exist, and the call returns 0.
    prompts.answer(PromptAnswer::Ok);
    EXPECT_EQ(mailer.SendMailOutlook(QString(), QStringLiteral("cliente@example.com; Rossi <rossi@example.com>"),
                                     subject, body, first + ";" + missing + ";" + second, true, false),
              0);
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].text, QStringLiteral("Il file allegato %1 non esiste!\nE' necessario generare il "
                                                      "file con nome '%1'.")
                                           .arg(missing));
    // The files asked to be deleted are gone.
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));

    ASSERT_EQ(smtp.received(), 1);
    const QJsonObject m = smtp.message(1);
    EXPECT_EQ(m.value("subject").toString(), subject);
    // The header itself has to be plain ASCII, so a subject with accents and a dash travels as a
    // base64 encoded word. The decoded subject is compared above.
    EXPECT_TRUE(m.value("raw_subject").toString().startsWith(QStringLiteral("Subject: =?UTF-8?B?")));
    EXPECT_EQ(m.value("mail_from").toString(), QStringLiteral("studio@example.it"));
    EXPECT_EQ(m.value("rcpt_tos").toArray(), QJsonArray({"cliente@example.com", "rossi@example.com"}));
    EXPECT_EQ(m.value("from").toString(), QStringLiteral("Studio Bianchi <studio@example.it>"));
    EXPECT_FALSE(m.value("date").toString().isEmpty());
    // The part after the at sign is the domain of the sender's address.
    EXPECT_TRUE(m.value("message_id").toString().endsWith(QStringLiteral("@example.it>")));

    const QJsonArray parts = m.value("parts").toArray();
    // The text comes first and the attachments follow in the order given. The missing file leaves
    // no empty part behind.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].toObject().value("content_type").toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(QString::fromUtf8(PartData(parts[0].toObject())), body);
    EXPECT_EQ(parts[1].toObject().value("filename").toString(), QStringLiteral("Fattura 2024-A0007.pdf"));
    EXPECT_EQ(parts[1].toObject().value("content_type").toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(PartData(parts[1].toObject()), pdf);
    EXPECT_EQ(parts[2].toObject().value("filename").toString(), QStringLiteral("Attività già svolte – è così.pdf"));
    EXPECT_EQ(PartData(parts[2].toObject()), "seconda");
}

// Both accounts share server and login, so the envelope sender is what tells which account was
// used.
TEST_F(MailerTest, ImplicitTlsFromTheAccountOfTheSender) {
    SmtpServer smtp(QStringLiteral("implicit"), true);
    ASSERT_TRUE(smtp.server->started()) << smtp.server->error().toStdString();
    Mailer mailer(settingsFor(smtp, MailTlsMode::Implicit), secrets);
    EXPECT_EQ(mailer.SendMailOutlook(QStringLiteral("paghe@example.it"), QStringLiteral("a@example.com"),
                                     QStringLiteral("Cedolini"), QStringLiteral("Testo"), QString(), false, false),
              0);
    // An address without an account of its own goes out from the first one.
    EXPECT_EQ(mailer.SendMailOutlook(QStringLiteral("altro@example.it"), QStringLiteral("a@example.com"),
                                     QStringLiteral("Cedolini"), QStringLiteral("Testo"), QString(), false, false),
              0);
    ASSERT_EQ(smtp.received(), 2);
    EXPECT_EQ(smtp.message(1).value("mail_from").toString(), QStringLiteral("paghe@example.it"));
    EXPECT_EQ(smtp.message(2).value("mail_from").toString(), QStringLiteral("studio@example.it"));
}

// Each case breaks one thing, and none of the messages may reach the server. The number comes back
// as the return value and again as the last line of the prompt.
TEST_F(MailerTest, FailuresAreReportedAndAnswerTheirNumber) {
    SmtpServer smtp(QStringLiteral("starttls"), true);
    ASSERT_TRUE(smtp.server->started()) << smtp.server->error().toStdString();
    MailSettings settings = settingsFor(smtp, MailTlsMode::StartTls);
    struct Case {
        const char* what;
        QString recipients;
        QString subject;
        // Applied to a copy of the settings before the Mailer is built; null leaves the copy as it
        // is.
        std::function<void(MailSettings&)> change;
        long number;
    };
    const std::vector<Case> cases = {
        {"header injection in recipients", QStringLiteral("a@example.com\r\nBcc: spia@example.com"),
         QStringLiteral("Oggetto"), nullptr, ErrMailBadRecipient},
        {"header injection in subject", QStringLiteral("a@example.com"),
         QStringLiteral("Oggetto\r\nBcc: spia@example.com"), nullptr, ErrMailInvalidMessage},
        {"no recipient", QString(), QStringLiteral("Oggetto"), nullptr, ErrMailBadRecipient},
        {"wrong password", QStringLiteral("a@example.com"), QStringLiteral("Oggetto"),
         [&](MailSettings& s) { SetMailPassword(secrets, s.accounts[0], QStringLiteral("sbagliata")); },
         ErrMailLoginFailed},
        {"certificate not trusted", QStringLiteral("a@example.com"), QStringLiteral("Oggetto"),
         [](MailSettings& s) { s.caFile.clear(); }, ErrMailFailure},
        {"plain connection to a server that wants STARTTLS is not downgraded", QStringLiteral("a@example.com"),
         QStringLiteral("Oggetto"), [](MailSettings& s) { s.accounts[0].tls = MailTlsMode::None; }, ErrMailFailure},
    };
    for (const Case& c : cases) {
        MailSettings s = settings;
        if (c.change) c.change(s);
        Mailer mailer(s, secrets);
        prompts.answer(PromptAnswer::Ok);
        EXPECT_EQ(mailer.SendMailOutlook(QString(), c.recipients, c.subject, QStringLiteral("x"), QString(), false, false),
                  int(c.number))
            << c.what;
        // Prompts pile up over the cases, so the newest one is read with back(), after making sure
        // there is one.
        ASSERT_FALSE(prompts.asked().empty()) << c.what;
        EXPECT_EQ(prompts.asked().back().title, QStringLiteral("Invio automatico E-mail")) << c.what;
        // In words first, the number last.
        EXPECT_FALSE(prompts.asked().back().text.startsWith(QStringLiteral("Errore")))
            << c.what << ": " << prompts.asked().back().text.toStdString();
        EXPECT_TRUE(prompts.asked().back().text.endsWith(QStringLiteral("\nErrore: %1").arg(c.number)))
            << c.what << ": " << prompts.asked().back().text.toStdString();
        EXPECT_FALSE(prompts.asked().back().text.contains(QStringLiteral("segreta"))) << c.what;
        SetMailPassword(secrets, settings.accounts[0], QStringLiteral("segreta"));
    }
    // Counted once after the loop, so it covers all the cases together.
    EXPECT_EQ(smtp.received(), 0);
}

// A server that cannot be reached is told in words, the network's own text after them.
TEST_F(MailerTest, AServerThatCannotBeReachedIsToldInItalianBeforeTheTechnicalText) {
    MailSettings settings;
    settings.timeoutSeconds = 20;
    // Nothing is expected to listen on port 1, so the connection fails at once. The account has no
    // user, so no password is needed either.
    settings.accounts.push_back({QStringLiteral("studio@example.it"), QString(), QStringLiteral("127.0.0.1"), 1,
                                 MailTlsMode::None, QString()});
    Mailer mailer(settings, secrets);
    prompts.answer(PromptAnswer::Ok);
    EXPECT_EQ(mailer.SendMailOutlook(QString(), QStringLiteral("a@example.com"), QStringLiteral("Oggetto"),
                                     QStringLiteral("x"), QString(), false, false),
              int(ErrMailFailure));
    ASSERT_EQ(prompts.asked().size(), 1u);
    const QStringList lines = prompts.asked()[0].text.split(QLatin1Char('\n'));
    // The three lines are the explanation, the technical detail and the number. The size is
    // checked first because the lines are then read by index.
    ASSERT_EQ(lines.size(), 3) << prompts.asked()[0].text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Impossibile raggiungere il server di posta 127.0.0.1 (porta 1): verificare il "
                                       "nome del server, la porta e la connessione di rete."));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Dettaglio tecnico: "))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("Errore: 32002"));
}

// An IPv4 address of this machine other than the loopback; empty when it has none.
QString NonLoopbackAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    QString found;
    // The loop ends at the first address found, so with several interfaces the earliest in the
    // system's list is used.
    for (ifaddrs* a = list; a && found.isEmpty(); a = a->ifa_next) {
        // An interface may have no address at all, so the pointer is tested before its family is
        // read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        const in_addr address = reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr;
        if ((ntohl(address.s_addr) >> 24) == 127) continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &address, text, sizeof text)) found = QString::fromLatin1(text);
    }
    // The list belongs to the caller and is freed here; the address has already been copied into a
    // QString.
    freeifaddrs(list);
    return found;
}

TEST_F(MailerTest, APasswordGoesInClearOnlyToTheLoopback) {
    const QString address = NonLoopbackAddress();
    if (address.isEmpty()) GTEST_SKIP() << "this machine has no address but the loopback";
    QTemporaryDir spool;
    LocalServer smtp(QStringLiteral("smtp_server.py"), {"--spool", spool.path(), "--tls", "none", "--bind", "0.0.0.0",
                                                        "--user", "studio", "--password", "segreta"});
    ASSERT_TRUE(smtp.started()) << smtp.error().toStdString();
    const auto received = [&] { return QDir(spool.path()).entryList({"*.json"}).size(); };
    // The outside address comes first: the spool must still be empty after that pass, and holds
    // one message after the loopback pass.
    for (const QString& host : {address, QStringLiteral("127.0.0.1")}) {
        SCOPED_TRACE(host.toStdString());
        MailSettings settings;
        settings.timeoutSeconds = 20;
        settings.accounts.push_back(
            {QStringLiteral("studio@example.it"), QString(), host, smtp.port(), MailTlsMode::None, QStringLiteral("studio")});
        SetMailPassword(secrets, settings.accounts[0], QStringLiteral("segreta"));
        Mailer mailer(settings, secrets);
        const bool loopback = host == QLatin1String("127.0.0.1");
        // Only the refused pass raises a prompt, so only that one gets an answer.
        if (!loopback) prompts.answer(PromptAnswer::Ok);
        EXPECT_EQ(mailer.SendMailOutlook(QString(), QStringLiteral("a@example.com"), QStringLiteral("Oggetto"),
                                         QStringLiteral("x"), QString(), false, false),
                  loopback ? 0 : int(ErrMailFailure));
        EXPECT_EQ(received(), loopback ? 1 : 0);
        if (!loopback) {
            ASSERT_EQ(prompts.asked().size(), 1u);
            EXPECT_TRUE(prompts.asked().back().text.contains(kMailPasswordNotEncrypted));
        }
    }
}

// The attachment is deleted although no message left, because the deletion asked for does not
// depend on the sending.
TEST_F(MailerTest, WithoutAnAccountNothingIsSentAndAttachmentsStillGo) {
    Mailer mailer(MailSettings{}, secrets);
    const QString pdf = writeFile(QStringLiteral("a.pdf"), "x");
    prompts.answer(PromptAnswer::Ok);
    EXPECT_EQ(mailer.SendMailOutlook(QString(), QStringLiteral("a@example.com"), QStringLiteral("s"), QString(), pdf,
                                     true, false),
              int(ErrMailFailure));
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].icon, PromptIcon::Error);
    EXPECT_TRUE(prompts.asked()[0].text.endsWith(QStringLiteral("\nErrore: 32002")));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(MailerTest, ClosingTheComposeWindowIsNotSending) {
    SmtpServer smtp(QStringLiteral("none"), false);
    ASSERT_TRUE(smtp.server->started()) << smtp.server->error().toStdString();
    MailSettings settings = settingsFor(smtp, MailTlsMode::None);
    // This server was started without a login, so the accounts are used without a user.
    for (MailAccount& a : settings.accounts) a.user.clear();
    Mailer mailer(settings, secrets);
    const QString pdf = writeFile(QStringLiteral("Fattura.pdf"), "x");

    bool shown = false;
    // The call below blocks in the compose window. A timer of zero fires once that window's event
    // loop runs, and closes it from inside.
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        shown = qobject_cast<MailComposeDialog*>(window) != nullptr;
        if (window) window->close();
    });
    // The last flag asks for the compose window. Closing it gives ErrMailCancelled, and the
    // attachment is deleted all the same.
    EXPECT_EQ(mailer.SendMailOutlook(QString(), QStringLiteral("a@example.com"), QStringLiteral("Fattura"),
                                     QStringLiteral("Testo"), pdf, true, true),
              int(ErrMailCancelled));
    EXPECT_TRUE(shown);
    EXPECT_EQ(smtp.received(), 0);
    EXPECT_FALSE(QFile::exists(pdf));
}

// The first click on send fails on the recipient and the second succeeds, which shows that the
// window can be used again after a refusal.
TEST_F(MailerTest, TheComposeWindowSendsWhatTheUserEdited) {
    SmtpServer smtp(QStringLiteral("none"), false);
    ASSERT_TRUE(smtp.server->started()) << smtp.server->error().toStdString();
    MailSettings settings = settingsFor(smtp, MailTlsMode::None);
    for (MailAccount& a : settings.accounts) a.user.clear();
    Mailer mailer(settings, secrets);
    // The handler runs in place of the usual opening of the window and gets the composer that
    // holds the message. It builds the real dialog itself, so the test can work its fields
    // directly.
    mailer.setComposeHandler([&](MailComposer& composer) {
        MailComposeDialog dialog(composer);
        dialog.show();
        auto* to = dialog.findChild<QLineEdit*>(QStringLiteral("txtTo"));
        auto* subject = dialog.findChild<QLineEdit*>(QStringLiteral("txtSubject"));
        auto* send = dialog.findChild<QPushButton*>(QStringLiteral("cmdSend"));
        // A fatal assertion returns from the lambda only, which is allowed because the lambda
        // returns nothing.
        ASSERT_TRUE(to && subject && send);
        EXPECT_EQ(to->text(), QStringLiteral("a@example.com"));
        // A refused recipient is reported and the window stays open to mend it.
        to->setText(QStringLiteral("non valido"));
        prompts.answer(PromptAnswer::Ok);
        send->click();
        EXPECT_TRUE(dialog.isVisible());
        // The result stays at cancelled until a send succeeds, so closing the window now would
        // still count as not sent.
        EXPECT_EQ(composer.result(), ErrMailCancelled);
        to->setText(QStringLiteral("b@example.com"));
        subject->setText(QStringLiteral("Oggetto corretto"));
        send->click();
        dialog.exec();  // returns once the composer is done
    });
    EXPECT_EQ(mailer.SendMailOutlook(QString(), QStringLiteral("a@example.com"), QStringLiteral("Fattura"),
                                     QStringLiteral("Testo"), QString(), false, true),
              0);
    ASSERT_EQ(smtp.received(), 1);
    EXPECT_EQ(smtp.message(1).value("subject").toString(), QStringLiteral("Oggetto corretto"));
    EXPECT_EQ(smtp.message(1).value("rcpt_tos").toArray(), QJsonArray({"b@example.com"}));
    // One prompt in all, for the refused recipient; the successful send raises none.
    EXPECT_EQ(prompts.asked().size(), 1u);
}

}  // namespace
}  // namespace velmarp
