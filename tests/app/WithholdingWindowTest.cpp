// The withholding-tax window reached through its four menu keys on the
// demonstration company: the frame and defaults of each mode, the field
// checks, the client lookup and the registration of a payment.

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>

#include "ClientDocuments.h"
#include "PrintDialogAnswers.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "core/AppError.h"
#include "db/Connection.h"
#include "db/DatabaseLocation.h"
#include "files/SettingsStore.h"
#include "mail/MailComposeDialog.h"
#include "mail/MailErrors.h"
#include "mail/MailSettings.h"
#include "support/LocalServer.h"
#include "dialogs/ModalRunner.h"
#include "forms/FieldListOpener.h"
#include "support/PdfText.h"
#include "windows/frmPrint.h"
#include "withholding/frmMngF24.h"

namespace velmarp::test {
namespace {

using collections::frmMngF24;

// What another workstation finds at a given moment: the certificates'
// counter as committed (0 when no row is), and whether it may write the
// counter row (it waits one second at most for a lock).
struct OtherWorkstation {
    long long counter = 0;
    bool wrote = false;
    QString refusal;
};

OtherWorkstation LookFromAnotherWorkstation(const QString& company, int year) {
    db::ConnectionSettings settings = LocationSettings(company);
    settings.busyTimeoutMs = 1000;
    settings.lockTimeoutMs = 1000;
    const std::unique_ptr<db::Connection> other = db::OpenConnection(settings);
    const QString where = QStringLiteral(" FROM Contatori WHERE CTQuale = 'CE' AND CTEsercizio = ?");
    OtherWorkstation seen;
    const db::Recordset counter = other->query(QStringLiteral("SELECT CTUltimoNumero") + where, {Value(year)});
    if (!counter.isEmpty()) seen.counter = counter.integer(QStringLiteral("CTUltimoNumero"));
    try {
        other->execute(QStringLiteral("UPDATE Contatori SET CTUltimoNumero = CTUltimoNumero WHERE CTQuale = 'CE' AND "
                                      "CTEsercizio = ?"),
                       {Value(year)});
        seen.wrote = true;
    } catch (const AppError& e) {
        seen.refusal = e.description();
    }
    return seen;
}

// Answers as the session's prompter does; at the first box that `watched`
// picks, it first looks from another workstation.
class LookAtBox : public Prompter {
public:
    LookAtBox(QString company, int year, std::function<bool(const PromptRequest&)> watched)
        : company_(std::move(company)), year_(year), watched_(std::move(watched)), previous_(&CurrentPrompter()) {
        SetPrompter(this);
    }
    ~LookAtBox() override { SetPrompter(previous_); }
    LookAtBox(const LookAtBox&) = delete;
    LookAtBox& operator=(const LookAtBox&) = delete;

    PromptAnswer ask(const PromptRequest& request) override {
        if (!seen && watched_(request)) seen = LookFromAnotherWorkstation(company_, year_);
        return previous_->ask(request);
    }

    std::optional<OtherWorkstation> seen;

private:
    QString company_;
    int year_;
    std::function<bool(const PromptRequest&)> watched_;
    Prompter* previous_;
};

// Plays the user at the e-mail compose window once it shows: `atWindow` runs
// with the window open, then the window sends (`send`) or is closed.
class AtComposeWindow {
public:
    AtComposeWindow(bool send, std::function<void(MailComposeDialog&)> atWindow) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, send, atWindow] {
            auto* window = qobject_cast<MailComposeDialog*>(QApplication::activeModalWidget());
            if (!window) return;
            timer_.stop();
            shown = true;
            atWindow(*window);
            window->findChild<QPushButton*>(send ? QStringLiteral("cmdSend") : QStringLiteral("cmdCancel"))->click();
        });
        timer_.start();
    }
    bool shown = false;

private:
    QTimer timer_;
};

// A plain SMTP server on the loopback that keeps each message as JSON in a folder.
struct MailSpool {
    QTemporaryDir folder;
    LocalServer server{QStringLiteral("smtp_server.py"),
                       {QStringLiteral("--spool"), folder.path(), QStringLiteral("--tls"), QStringLiteral("none")}};
    int received() const { return int(QDir(folder.path()).entryList({QStringLiteral("*.json")}).size()); }
    // The PDF attached to message `n`, written to `pdf`.
    bool attachment(int n, const QString& pdf) const {
        QFile f(folder.filePath(QStringLiteral("%1.json").arg(n)));
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QJsonArray parts = QJsonDocument::fromJson(f.readAll()).object().value("parts").toArray();
        QFile out(pdf);
        return parts.size() == 2 && out.open(QIODevice::WriteOnly) &&
               out.write(QByteArray::fromBase64(parts[1].toObject().value("data").toString().toLatin1())) > 0;
    }
};

class WithholdingWindow : public ProgramSession {
protected:
    QList<frmMngF24*> windows() {
        QList<frmMngF24*> out;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* w = qobject_cast<frmMngF24*>(sub->widget())) out << w;
        return out;
    }
    frmMngF24* open(const QString& key) {
        const qsizetype before = windows().size();
        EXPECT_TRUE(dispatcher().RunCommand(key)) << key.toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(windows().size(), before + 1) << key.toStdString();
        return windows().isEmpty() ? nullptr : windows().last();
    }
    // Confirms the window, its output dialog answered: a PDF at `pdf`, not opened.
    static void printToPdf(frmMngF24* w, const QString& pdf) {
        const ScopedModalRunner runner = AnswerPdf(pdf);
        w->Confirm();
    }
    // Confirms the window, its output dialog answered: an e-mail to `to`,
    // shown before sending or not.
    static void printToMail(frmMngF24* w, const QString& to, bool show) {
        const ScopedModalRunner runner([&](QDialog& dialog) {
            auto& print = dynamic_cast<reports::frmPrint&>(dialog);
            print.chooseTile(4);
            print.mailToField().setText(to);
            print.showMailBox().setChecked(show);
            print.confirm();
            return dialog.result();
        });
        w->Confirm();
    }
    // The workstation's mail account, on the spool's server; before the log-on.
    void setMailAccount(const MailSpool& spool) {
        MailSettings mail;
        mail.timeoutSeconds = 20;
        mail.accounts.push_back({QStringLiteral("studio@example.it"), QStringLiteral("Studio"),
                                 QStringLiteral("127.0.0.1"), spool.server.port(), MailTlsMode::None, QString()});
        SaveMailSettings(*OpenUserSettingsStore(app().session().AppName), mail);
    }
    // The certificates' counter row of the year, as once a first certificate
    // was numbered (a definitive print locks it): the next number is 1.
    void addCertificateCounter() {
        app().cnn->execute(QStringLiteral("INSERT INTO Contatori (CTEsercizio, CTQuale, CTUltimoNumero) VALUES (?, 'CE', 1)"),
                           {Value(app().context().Esercizio)});
    }
    long long certificateCounter() {
        return app().cnn->query(QStringLiteral("SELECT CTUltimoNumero FROM Contatori WHERE CTQuale = 'CE' AND "
                                               "CTEsercizio = ?"),
                                {Value(app().context().Esercizio)})
            .integer(QStringLiteral("CTUltimoNumero"));
    }
    // The window of the payees' certificates, "Definitiva" chosen.
    frmMngF24* openDefinitiveCertificates() {
        frmMngF24* w = open(QStringLiteral("contab\\certificazioni"));
        if (w) qobject_cast<QRadioButton*>(w->control(QStringLiteral("opt(3)")))->setChecked(true);
        return w;
    }
    // Logged on with the spool's mail account and the year's certificates
    // counter, the definitive certificates' window.
    frmMngF24* openDefinitiveCertificatesMailingThrough(const MailSpool& spool) {
        setMailAccount(spool);
        login();
        addCertificateCounter();
        return openDefinitiveCertificates();
    }
    // An invoice to `client` of one fee of `amount` for each withholding
    // code, stored and totalled by the documents core as its editor saves
    // it, paid in full on its own date.
    void storeInvoice(const QString& client, const QDate& date, const std::vector<const char*>& codes,
                      const char* amount) {
        ClientDocuments documents(*app().cnn, app().context().Esercizio);
        const long long numero = documents.store({client, date, codes, amount});
        documents.pay(numero, documents.due(numero), date);
    }
    QStringList entries() {
        QStringList out;
        db::Recordset rs = app().cnn->query(QStringLiteral("SELECT CodAnag, CodCau, Stato, Estremi FROM Ritenute "
                                                           "ORDER BY ID"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1 %2 %3 %4").arg(rs.text("CodAnag"), rs.text("CodCau"), rs.text("Stato"),
                                                     rs.text("Estremi")).trimmed();
        return out;
    }
};

TEST_P(WithholdingWindow, EachKeyOpensItsModeWithItsDefaults) {
    login();
    struct Case {
        const char* key;
        int mode;
        const char* caption;
        std::vector<std::pair<const char*, const char*>> defaults;
    } cases[] = {
        {"contab\\modf24", 0, "Prepara dati per mod. F24",
         {{"txt(0)", "01/05/2026"}, {"txt(1)", "31/05/2026"}, {"txt(2)", "04/05/2026"}}},
        {"contab\\regf24", 1, "Registra versamenti per mod. F24", {{"txt(3)", "04/05/2026"}, {"txt(4)", ""}}},
        {"contab\\certificazioni", 2, "Stampa certificazioni",
         {{"txt(6)", "01/01/2026"}, {"txt(7)", "31/12/2026"}, {"txt(5)", "04/05/2026"}}},
        {"zaru\\certif", 3, "Stampa auto-certificazioni",
         {{"txt(9)", "01/01/2026"}, {"txt(8)", "31/12/2026"}, {"txt(11)", ""}, {"txt(12)", ""}, {"txt(10)", "04/05/2026"}}},
    };
    for (const Case& c : cases) {
        frmMngF24* w = open(QString::fromLatin1(c.key));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Mode, c.mode);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        for (int m = 0; m < 4; ++m) EXPECT_EQ(w->frame(m)->isVisibleTo(w), m == c.mode) << c.key << " frame " << m;
        for (const auto& [key, value] : c.defaults)
            EXPECT_EQ(w->text(QString::fromLatin1(key)), QString::fromLatin1(value)) << c.key << " " << key;
        EXPECT_LE(w->width(), 1366);
        EXPECT_LE(w->height(), 768);
    }
    // A new window for each command.
    open(QStringLiteral("contab\\modf24"));
    EXPECT_EQ(windows().size(), 5);
    frmMngF24* last = windows().last();
    last->exitButton()->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windows().size(), 4);
}

TEST_P(WithholdingWindow, RegistrationNeedsTheDetailsThenMovesThePreparedEntries) {
    login();
    frmMngF24* w = open(QStringLiteral("contab\\regf24"));
    ASSERT_TRUE(w);
    const QStringList before = entries();
    w->setText(QStringLiteral("txt(3)"), QStringLiteral("16/02/2026"));
    const qsizetype shown = prompter_.shown.size();
    w->Confirm();
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(prompter_.since(shown).size(), 1);  // the required field

    w->setText(QStringLiteral("txt(4)"), QStringLiteral("F24 del 16/02/2026"));
    w->Confirm();
    EXPECT_EQ(prompter_.shown.last(), QStringLiteral("Aggiornamento eseguito con successo!"));
    EXPECT_EQ(entries(), (QStringList{"000001 A 0", "000001 A 9 F24 del 16/02", "000001 M 9 F24 del 16/02/2026",
                                      "000002 A 0", "000002 M 9 F24 del 16/02/2026", "000002 M 9 F24 del 16/02"}));
}

TEST_P(WithholdingWindow, ClientCodesAreUpperCasedAndLookedUp) {
    login();
    frmMngF24* w = open(QStringLiteral("zaru\\certif"));
    ASSERT_TRUE(w);
    QWidget* from = w->control(QStringLiteral("txt(11)"));
    const QString code = app().cnn->query(QStringLiteral("SELECT cmclcodcli, cmclragsoc FROM TbClient ORDER BY cmclcodcli"))
                             .text(QStringLiteral("cmclcodcli"));
    const QString name = app().cnn->query(QStringLiteral("SELECT cmclragsoc FROM TbClient WHERE cmclcodcli = ?"),
                                          {Value(code)})
                             .text(QStringLiteral("cmclragsoc"));
    w->setText(QStringLiteral("txt(11)"), code.toLower());
    EXPECT_TRUE(w->Validate(0, from));
    EXPECT_EQ(w->text(QStringLiteral("txt(11)")), code.toUpper());
    EXPECT_EQ(w->text(QStringLiteral("pnl(0)")), name);

    const qsizetype shown = prompter_.shown.size();
    w->setText(QStringLiteral("txt(11)"), QStringLiteral("NONCE"));
    EXPECT_FALSE(w->Validate(0, from));
    EXPECT_EQ(prompter_.since(shown).size(), 1);
    w->setText(QStringLiteral("txt(11)"), QStringLiteral("12345678901"));
    EXPECT_FALSE(w->Validate(0, from));  // at most 10 characters

    // The list key opens the clients' list on the field.
    forms::FieldList list;
    forms::SetFieldListOpener([&](QWidget* control, const forms::FieldList& opened, int, int) {
        list = opened;
        qobject_cast<QLineEdit*>(control)->setText(code);
        return true;
    });
    w->Browse(w->control(QStringLiteral("txt(12)")));
    forms::SetFieldListOpener({});
    EXPECT_EQ(list.title, QStringLiteral("Clienti"));
    EXPECT_EQ(app().cnn->query(QStringLiteral("SELECT * FROM (%1) q WHERE Codice = '000003'").arg(list.source))
                  .recordCount(),
              0) << "a blocked client";
    EXPECT_EQ(app().cnn->query(list.source).recordCount(),
              app().cnn->query(QStringLiteral("SELECT cmclcodcli FROM TbClient WHERE COALESCE(Stato, 0) IN (0, -3)"))
                  .recordCount());
    EXPECT_EQ(w->text(QStringLiteral("txt(12)")), code);
}

TEST_P(WithholdingWindow, PreparationProvisionalThenDefinitive) {
    login();
    frmMngF24* w = open(QStringLiteral("contab\\modf24"));
    ASSERT_TRUE(w);
    const QStringList before = entries();
    w->Confirm();
    EXPECT_EQ(prompter_.shown.last(),
              QStringLiteral("Elaborazione provvisoria: 2 ritenute da preparare per il versamento del 04/05/2026."));
    EXPECT_EQ(entries(), before);

    qobject_cast<QRadioButton*>(w->control(QStringLiteral("opt(1)")))->setChecked(true);
    w->Confirm();
    EXPECT_EQ(prompter_.shown.last(), QStringLiteral("Ritenute preparate per il versamento del 04/05/2026: 2."));
    EXPECT_EQ(entries(), (QStringList{"000001 A 5", "000001 A 9 F24 del 16/02", "000001 M 5", "000002 A 5",
                                      "000002 M 5", "000002 M 9 F24 del 16/02"}));
}

// The certificates take their numbers in the print's transaction; the box
// telling where the PDF went comes once they are committed: another
// workstation reading the counter at that moment sees them taken.
TEST_P(WithholdingWindow, DefinitiveCertificatesToPdf) {
    login();
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("certificazioni.pdf"));
    frmMngF24* w = open(QStringLiteral("contab\\certificazioni"));
    ASSERT_TRUE(w);
    qobject_cast<QRadioButton*>(w->control(QStringLiteral("opt(3)")))->setChecked(true);
    LookAtBox notice(app().DBAzienda, app().context().Esercizio, [](const PromptRequest& box) {
        return box.text.startsWith(QStringLiteral("Il file PDF è stato salvato in"));
    });
    const qsizetype shown = prompter_.shown.size();
    printToPdf(w, pdf);
    EXPECT_EQ(prompter_.since(shown), QStringList{QStringLiteral("Il file PDF è stato salvato in:\n") +
                                                  QDir::toNativeSeparators(QFileInfo(pdf).absoluteFilePath())});
    ASSERT_TRUE(notice.seen);
    EXPECT_EQ(notice.seen->counter, 3);
    EXPECT_TRUE(notice.seen->wrote) << notice.seen->refusal.toStdString();
    const QString text = PdfText(pdf).simplified();
    for (const char* expected :
         {"Certificazione n. 1", "Percipiente: 000001 Studio Gialli", "Certificazione n. 2",
          "Percipiente: 000002 Dott. Marco Neri", "Compensi pagati nel periodo: 01/01/2026 - 31/12/2026",
          "102 05/01/2026 800,00 0,00 20,00 160,00 0,00 0,00 640,00",
          "Totale causale 1.800,00 50,00 360,00 0,00 0,00 1.490,00", "103/A 10/01/2026 500,00",
          "Data certificazione: 04/05/2026"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(app().cnn->query(QStringLiteral("SELECT CTUltimoNumero FROM Contatori WHERE CTQuale = 'CE' "
                                              "AND CTEsercizio = ?"),
                               {Value(app().context().Esercizio)})
                  .integer(QStringLiteral("CTUltimoNumero")),
              3);
}

// Sent by e-mail with "show before sending": the certificates' numbers are
// committed before the compose window shows, and another workstation may
// write meanwhile. Closed without sending, the certificates stay numbered
// and the user is told the message did not go; sent, it carries them.
TEST_P(WithholdingWindow, DefinitiveCertificatesByMailComposedAfterTheCommit) {
    MailSpool spool;
    ASSERT_TRUE(spool.server.started()) << spool.server.error().toStdString();
    frmMngF24* w = openDefinitiveCertificatesMailingThrough(spool);
    ASSERT_TRUE(w);
    struct Case {
        bool send;
        long long counterAfter;
        QStringList told;
    } cases[] = {
        {false, 3, {QStringLiteral("Il messaggio non è stato inviato.\nLe certificazioni dalla n. 1 alla n. 2 "
                                   "restano numerate.")}},
        {true, 5, {}},
    };
    for (const Case& c : cases) {
        std::optional<OtherWorkstation> seen;
        QStringList attachments;
        AtComposeWindow compose(c.send, [&](MailComposeDialog& window) {
            seen = LookFromAnotherWorkstation(app().DBAzienda, app().context().Esercizio);
            auto* list = window.findChild<QListWidget*>(QStringLiteral("lstAttachments"));
            for (int i = 0; list && i < list->count(); ++i) attachments << list->item(i)->text();
        });
        const qsizetype shown = prompter_.shown.size();
        printToMail(w, QStringLiteral("cliente@example.com"), true);
        ASSERT_TRUE(compose.shown) << "send " << c.send;
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->counter, c.counterAfter) << "send " << c.send;
        EXPECT_TRUE(seen->wrote) << seen->refusal.toStdString();
        EXPECT_EQ(attachments, QStringList{QStringLiteral("Stampa certificazioni.pdf")});
        EXPECT_EQ(prompter_.since(shown), c.told) << "send " << c.send;
        EXPECT_EQ(certificateCounter(), c.counterAfter);
    }
    // Only the message sent went, with the certificates numbered 3 and 4.
    ASSERT_EQ(spool.received(), 1);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("inviato.pdf"));
    ASSERT_TRUE(spool.attachment(1, pdf));
    const QString text = PdfText(pdf).simplified();
    for (const char* expected : {"Certificazione n. 3", "Percipiente: 000001 Studio Gialli", "Certificazione n. 4",
                                 "Percipiente: 000002 Dott. Marco Neri"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// Sent straight away, a message the mail layer refuses is reported once the
// certificates are committed (another workstation may write while its box is
// open); they stay numbered and the user is told so.
TEST_P(WithholdingWindow, DefinitiveCertificatesByMailRefusedAfterTheCommit) {
    MailSpool spool;
    ASSERT_TRUE(spool.server.started()) << spool.server.error().toStdString();
    frmMngF24* w = openDefinitiveCertificatesMailingThrough(spool);
    ASSERT_TRUE(w);
    LookAtBox refusal(app().DBAzienda, app().context().Esercizio, [](const PromptRequest& box) {
        return box.title == QString::fromLatin1(kMailErrorTitle);
    });
    const qsizetype shown = prompter_.shown.size();
    printToMail(w, QStringLiteral("non un indirizzo"), false);
    ASSERT_TRUE(refusal.seen);
    EXPECT_EQ(refusal.seen->counter, 3);
    EXPECT_TRUE(refusal.seen->wrote) << refusal.seen->refusal.toStdString();
    const QStringList told = prompter_.since(shown);
    ASSERT_EQ(told.size(), 2) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(told[0].contains(QString::number(ErrMailBadRecipient))) << told[0].toStdString();
    EXPECT_EQ(told[1], QStringLiteral("Il messaggio non è stato inviato.\nLe certificazioni dalla n. 1 alla n. 2 "
                                      "restano numerate."));
    EXPECT_EQ(certificateCounter(), 3);
    EXPECT_EQ(spool.received(), 0);
}

// A code's share left out changed after an invoice was saved with two
// codes: its self-certification still splits each code's fee as the invoice
// withheld it. R20 withheld 200,00 on the whole 1.000,00 fee, R20M 100,00 on
// half of its 1.000,00; the shares now say the reverse.
TEST_P(WithholdingWindow, SelfCertificationOfTwoCodesSplitsAsTheInvoiceWithheld) {
    login();
    db::Connection& c = *app().cnn;
    c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, Stato) VALUES ('CERT01', 'Studio Prova', 0)"));
    storeInvoice(QStringLiteral("CERT01"), QDate(2026, 3, 10), {"R20", "R20M"}, "1000");
    c.execute(QStringLiteral("UPDATE Tabelle SET dbl3 = ? WHERE Cat = 'RI' AND Cod = 'R20'"), {Value(Decimal8::fromInt(50))});
    c.execute(QStringLiteral("UPDATE Tabelle SET dbl3 = ? WHERE Cat = 'RI' AND Cod = 'R20M'"), {Value(Decimal8())});

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("autocertificazioni.pdf"));
    frmMngF24* w = open(QStringLiteral("zaru\\certif"));
    ASSERT_TRUE(w);
    w->setText(QStringLiteral("txt(11)"), QStringLiteral("CERT01"));
    w->setText(QStringLiteral("txt(12)"), QStringLiteral("CERT01"));
    printToPdf(w, pdf);
    const QString text = PdfText(pdf).simplified();
    for (const char* expected : {"R20 1040 1.000,00 1.000,00 0,00 20,00 200,00 800,00",
                                 "R20M 1040 1.000,00 500,00 500,00 20,00 100,00 900,00",
                                 "Totali 2.000,00 1.500,00 500,00 300,00 1.700,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// The client withholds when it pays: each payment certifies its share of
// the document (what it paid of what the document asks) in the year it came
// in, shares in whole cents adding up to the document; a write-off pays
// nothing, a credit note counts at its own date, a document not paid is
// certified in no year, and an invoice made at a collection is paid by the
// note's payments naming it. The figures are worked out here from each
// document's fee, withholding and due amount and the payments recorded.
TEST_P(WithholdingWindow, SelfCertificationsCountEachPaymentInTheYearItCameIn) {
    login();
    db::Connection& c = *app().cnn;
    ClientDocuments documents(c, app().context().Esercizio);
    struct Payment {
        QDate day;
        const char* amount;  // empty: what is left open
        bool writeOff = false;
    };
    struct Case {
        const char* client;
        ClientDocument document;
        std::vector<Payment> payments;
        bool paidByItsNote = false;  // the invoice made at the collection of a note, which the payments settle
    };
    const std::vector<Case> cases = {
        {"CERTA", {"CERTA", QDate(2026, 12, 20), {"R20"}, "1000"}, {{QDate(2027, 1, 15), ""}}},
        {"CERTB", {"CERTB", QDate(2026, 11, 10), {"R20"}, "1000"}, {{QDate(2026, 12, 20), "510"}, {QDate(2027, 1, 10), ""}}},
        {"CERTC", {"CERTC", QDate(2026, 12, 1), {"R20"}, "500"}, {{QDate(2026, 12, 5), "300"}, {QDate(2027, 1, 20), "", true}}},
        {"CERTD", {"CERTD", QDate(2027, 1, 15), {"R20"}, "100", "NC"}, {}},
        {"CERTE", {"CERTE", QDate(2026, 12, 30), {"R20"}, "1000"}, {}},
        {"CERTF", {"CERTF", QDate(2026, 12, 28), {"R20"}, "1000"}, {{QDate(2027, 1, 10), ""}}, true},
    };
    // Per client and year: fee, withheld, net.
    struct Figures {
        Money fee, tax, net;
        bool operator==(const Figures&) const = default;
    };
    std::map<std::pair<QString, int>, Figures> expected;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.client);
        c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, Stato) VALUES (?, ?, 0)"),
                  {Value(k.client), Value(QStringLiteral("Cliente %1").arg(QLatin1String(k.client)))});
        const long long numero = documents.store(k.document);
        const db::Recordset header = c.query(
            QStringLiteral("SELECT c_Imponibile, c_TotRit FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
            {Value(app().context().Esercizio), Value(numero)});
        // Every row a fee under withholding: the document's taxable is its fee.
        const Money fee = header.money(QStringLiteral("c_Imponibile")), tax = header.money(QStringLiteral("c_TotRit"));
        if (QByteArray(k.document.type) == "NC") {
            expected[{k.client, k.document.date.year()}] = {-fee, -tax, tax - fee};
            continue;
        }
        // The note the invoice was made from, at the collection, carries the payments.
        long long payer = numero;
        if (k.paidByItsNote) {
            ClientDocument note = k.document;
            note.type = "PROF";
            note.date = k.document.date.addDays(-10);
            payer = documents.store(note);
        }
        const Money due = documents.due(payer);
        Money paid;
        // A figure's share for what was paid up to a day: figure × paid / due, to the cent, a half up.
        const auto upTo = [&](Money figure, Money covered) {
            const __int128 n = __int128(figure.units()) * covered.units() * 2;
            const __int128 d = __int128(due.units()) * 100 * 2;
            return Money::fromUnits(int64_t((n + d / 2) / d) * 100);
        };
        for (const Payment& p : k.payments) {
            const Money amount = *p.amount ? *Money::parse(p.amount) : due - paid;
            if (p.writeOff) {
                documents.writeOff(payer, amount, p.day);
                continue;
            }
            documents.pay(payer, amount, p.day, k.paidByItsNote ? documents.id(numero) : 0);
            Figures& f = expected[{k.client, p.day.year()}];
            const Money feeShare = upTo(fee, paid + amount) - upTo(fee, paid);
            const Money taxShare = upTo(tax, paid + amount) - upTo(tax, paid);
            f.fee += feeShare;
            f.tax += taxShare;
            f.net += feeShare - taxShare;
            paid += amount;
        }
    }

    QTemporaryDir out;
    for (int year : {2026, 2027}) {
        SCOPED_TRACE(year);
        frmMngF24* w = open(QStringLiteral("zaru\\certif"));
        ASSERT_TRUE(w);
        w->setText(QStringLiteral("txt(9)"), QStringLiteral("01/01/%1").arg(year));
        w->setText(QStringLiteral("txt(8)"), QStringLiteral("31/12/%1").arg(year));
        w->setText(QStringLiteral("txt(11)"), QStringLiteral("CERTA"));
        w->setText(QStringLiteral("txt(12)"), QStringLiteral("CERTF"));
        const QString pdf = out.filePath(QStringLiteral("auto%1.pdf").arg(year));
        printToPdf(w, pdf);
        std::map<std::pair<QString, int>, Figures> certified;
        c.forEachRow(QStringLiteral("SELECT Contropartita, ImpSoggetto, ImpNonSoggetto, IRPEF_Tot, Netto "
                                    "FROM zTEMP_Certificazioni2 WHERE IDPC = ? ORDER BY ID"),
                     {Value(app().session().IDPC)}, [&](const db::RowView& r) {
                         Figures& f = certified[{r.value(0).toText(), year}];
                         f.fee += db::MoneyOf(r.value(1)) + db::MoneyOf(r.value(2));
                         f.tax += db::MoneyOf(r.value(3));
                         f.net += db::MoneyOf(r.value(4));
                         return true;
                     });
        for (const Case& k : cases) {
            const auto want = expected.find({k.client, year});
            const auto got = certified.find({k.client, year});
            ASSERT_EQ(got != certified.end(), want != expected.end()) << k.client;
            if (want == expected.end()) continue;
            EXPECT_EQ(got->second.fee, want->second.fee) << k.client;
            EXPECT_EQ(got->second.tax, want->second.tax) << k.client;
            EXPECT_EQ(got->second.net, want->second.net) << k.client;
        }
        const QString text = PdfText(pdf).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("compensi percepiti nell'anno %1").arg(year))) << text.toStdString();
    }
}

VELMARP_ON_BOTH_ENGINES(WithholdingWindow);

}  // namespace
}  // namespace velmarp::test
