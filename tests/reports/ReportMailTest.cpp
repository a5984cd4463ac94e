/*
 * Prints with DestinationEmail and checks what leaves, what stays on disk and which number the
 * call answers. Tests that really send start a local SMTP server and read the messages back from
 * its spool folder; another catches the message in the mailer's compose handler instead. The
 * fixture's report object was created without a mailer, so these tests create one of their own
 * with it, call Init and then fill the Mail_ fields. The PDF waits as an attachment in a velmarp-*
 * folder beside SpoolName, and that folder has to be gone when the message is sent, closed or
 * dropped.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ReportCallFixtures.h"
#include "StudioMailer.h"
#include "mail/MailComposer.h"
#include "mail/MailErrors.h"
#include "support/LocalServer.h"

using namespace velmarp;
using namespace velmarp::reports;
using namespace velmarp::reports::test;

namespace {

MailSettings SpooledMailSettings(int port) {
    MailSettings settings = StudioMailSettings(port);
    settings.timeoutSeconds = 20;
    return settings;
}

// A plain SMTP server on loopback that keeps each message as JSON in a spool
// folder, and the studio's mailer that sends to it.
struct SmtpSpool {
    // The order of the members matters: the server is started with the path of the spool folder,
    // and the mailer needs the port of the server. They are destroyed in reverse, so the folder is
    // removed only after the server has gone.
    QTemporaryDir spool;
    velmarp::test::LocalServer server{QStringLiteral("smtp_server.py"),
                                      {QStringLiteral("--spool"), spool.path(), QStringLiteral("--tls"),
                                       QStringLiteral("none")}};
    StudioMailer studio{SpooledMailSettings(server.port())};
    // Messages are numbered from 1 in the order they arrive. A file that is not there gives an
    // empty object, which the tests use as the sign that nothing was sent.
    QJsonObject message(int n) const {
        QFile f(spool.filePath(QStringLiteral("%1.json").arg(n)));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
};

}  // namespace

TEST_F(ReportCallTest, EmailDestinationSendsThePdfAndRemovesIt) {
    SmtpSpool smtp;
    ASSERT_TRUE(smtp.server.started()) << smtp.server.error().toStdString();
    Mailer& mailer = smtp.studio.mailer;
    auto mailing = CreateReportObject(company.connection(), company.settings().path, &mailer, nullptr);
    mailing->Init();
    mailing->Mail_Recipient = QStringLiteral("cliente@example.com");
    // The dash and the accented letter are outside ASCII, so the subject has to be encoded for the
    // mail header and must come back unchanged.
    mailing->Mail_Subject = QStringLiteral("Elenco di marzo – è pronto");
    mailing->Mail_Body = QStringLiteral("In allegato l'elenco.");
    mailing->Mail_ShowUI = false;
    mailing->SpoolName = out.filePath(QStringLiteral("Elenco marzo.pdf"));

    EXPECT_EQ(mailing->StampaReport(elenco(), QString(), QStringList{"IDPC=\"PC1\""}, DestinationEmail), 0);
    EXPECT_FALSE(QFile::exists(mailing->SpoolName));
    const QJsonObject m = smtp.message(1);
    EXPECT_EQ(m.value("subject").toString(), mailing->Mail_Subject);
    EXPECT_EQ(m.value("rcpt_tos").toArray(), QJsonArray({"cliente@example.com"}));
    const QJsonArray parts = m.value("parts").toArray();
    // The body text comes first and the PDF second, so the attachment is at index 1.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1].toObject().value("filename").toString(), QStringLiteral("Elenco marzo.pdf"));
    const QByteArray pdf = QByteArray::fromBase64(parts[1].toObject().value("data").toString().toLatin1());
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(prompts.asked().empty());

    // A refused recipient is the call's result, reported by the mail layer.
    mailing->Mail_Recipient = QStringLiteral("non un indirizzo");
    prompts.answer(PromptAnswer::Ok);
    EXPECT_EQ(mailing->StampaReport(elenco(), QString(), QStringList{"IDPC=\"PC1\""}, DestinationEmail),
              ErrMailBadRecipient);
    EXPECT_FALSE(QFile::exists(mailing->SpoolName));
}

TEST_F(ReportCallTest, TheMailedPdfWaitsInAFolderOnlyTheUserEntersAndGoesWithIt) {
    StudioMailer studio;
    Mailer& mailer = studio.mailer;
    QFileInfoList folders;
    QFileDevice::Permissions mode;
    QStringList inside;
    // Called from within StampaReport because Mail_ShowUI is on. The folder exists only while the
    // message is open, so its permissions and content are noted here and checked after the call.
    // The first entry is read only if there is exactly one; any other number fails at the size
    // check below.
    mailer.setComposeHandler([&](MailComposer& composer) {
        folders = QDir(out.path()).entryInfoList({QStringLiteral("velmarp-*")}, QDir::Dirs);
        if (folders.size() == 1) {
            mode = QFile::permissions(folders[0].filePath());
            inside = QDir(folders[0].filePath()).entryList(QDir::Files);
        }
        composer.close();
    });
    auto mailing = CreateReportObject(company.connection(), company.settings().path, &mailer, nullptr);
    mailing->Init();
    mailing->Mail_Recipient = QStringLiteral("cliente@example.com");
    mailing->Mail_ShowUI = true;
    mailing->SpoolName = out.filePath(QStringLiteral("Elenco marzo.pdf"));
    // The answer is not checked, since the composer is closed without sending and the test is
    // about the files alone.
    mailing->StampaReport(elenco(), QString(), QStringList{"IDPC=\"PC1\""}, DestinationEmail);

    ASSERT_EQ(folders.size(), 1);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // None of the six bits for group and others may be set; a folder with mode 0700 passes, one
    // with 0750 does not. An empty mode would pass as well, so the next check, for the owner's
    // write bit, shows that it was really read.
    EXPECT_EQ(mode & others, QFileDevice::Permissions());
    EXPECT_TRUE(mode.testFlag(QFileDevice::WriteOwner));
    EXPECT_EQ(inside, QStringList{QStringLiteral("Elenco marzo.pdf")});
    // Folders are listed too, so this covers the waiting folder itself and not just the PDF in it.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Uses the fixture's own report object, which has no mailer. The error box carries the report's
// title.
TEST_F(ReportCallTest, EmailWithoutMailSetUpIsAnErrorAndLeavesNoFile) {
    report->SpoolName = out.filePath(QStringLiteral("Elenco.pdf"));
    prompts.answer(PromptAnswer::Ok);
    EXPECT_EQ(report->StampaReport(elenco(), QString(), QStringList{"IDPC=\"PC1\""}, DestinationEmail), ErrMailFailure);
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].title, QStringLiteral("Stampa Report"));
    EXPECT_FALSE(QFile::exists(report->SpoolName));
}

// A caller printing inside its transaction holds the message: written but not
// sent until the caller has committed and releases it; after a rollback it is
// dropped with its attachment, and nothing goes.
TEST_F(ReportCallTest, AHeldMessageGoesOnlyWhenReleased) {
    SmtpSpool smtp;
    ASSERT_TRUE(smtp.server.started()) << smtp.server.error().toStdString();
    auto mailing = CreateReportObject(company.connection(), company.settings().path, &smtp.studio.mailer, nullptr);
    mailing->Init();
    mailing->Mail_Recipient = QStringLiteral("cliente@example.com");
    mailing->Mail_ShowUI = false;
    mailing->SpoolName = out.filePath(QStringLiteral("Elenco.pdf"));
    // Names of the attachments still waiting, gathered from all the velmarp-* folders under the
    // output folder.
    auto waiting = [&] {
        QStringList files;
        for (const QFileInfo& folder : QDir(out.path()).entryInfoList({QStringLiteral("velmarp-*")}, QDir::Dirs))
            files << QDir(folder.filePath()).entryList(QDir::Files);
        return files;
    };

    // The rollback comes first on purpose. If dropping sent the message, it would be number 1 in
    // the spool and the second round would find it there before its own release.
    for (const bool committed : {false, true}) {
        // Set only around the print. The call answers 0 although nothing has been sent yet: the
        // PDF is waiting and the spool is empty.
        mailing->HoldBoxes = true;
        EXPECT_EQ(mailing->StampaReport(elenco(), QString(), QStringList{"IDPC=\"PC1\""}, DestinationEmail), 0);
        mailing->HoldBoxes = false;
        EXPECT_EQ(waiting(), QStringList{QStringLiteral("Elenco.pdf")});
        EXPECT_TRUE(smtp.message(1).isEmpty());
        if (committed) EXPECT_EQ(mailing->ReleaseHeldOutput(), 0);
        else mailing->DropHeldOutput();
        EXPECT_TRUE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_EQ(mailing->ReleaseHeldOutput(), 0);  // nothing held any more
    }
    EXPECT_EQ(smtp.message(1).value("rcpt_tos").toArray(), QJsonArray({"cliente@example.com"}));
    // Two messages were written and one released, so there is no second one; the repeated release
    // did not send it again either.
    EXPECT_TRUE(smtp.message(2).isEmpty());
    EXPECT_TRUE(prompts.asked().empty());
}
