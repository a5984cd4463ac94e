/*
 * Mails reminder letters, one to a client, for the ticked instalments that are still open. The
 * ticked instalments are saved under the workstation, the clients are drawn from them, and for
 * each client a second selection table is refilled, the report is sent as a PDF, and the letter is
 * then noted on the instalments in that table. Selecting, sending and recording must keep this
 * order, since the second table is what ties a letter to the instalments it is recorded on. The
 * texts of the mail and the bank details for the letter are put together here too.
 */
#include "reminders/PaymentReminders.h"

#include <QDir>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "call/cReport.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/WorkTables.h"
#include "engine/FormulaLiteral.h"
#include "errors/ErrorReporter.h"
#include "files/FileNameCleaning.h"
#include "lookup/ReportFileLookup.h"
#include "schedule/DueDateActions.h"
#include "schedule/ScheduleRows.h"
#include "text/Iban.h"

namespace velmarp::collections {

namespace {

const QString kTitle = QStringLiteral("Invio solleciti via mail");

struct Client {
    QString tipo;
    QString codice;
    QString nome;
    QString email;
};

// The clients of the ticked instalments still open: one settled meanwhile
// (on another workstation, say) is reminded to nobody.
std::vector<Client> clientsOf(const documents::DocumentContext& context) {
    std::vector<Client> clients;
    // The LEFT JOIN keeps clients who have no row in TbClient, so that they reach the warning
    // about a missing address instead of dropping out unnoticed. They also count in the number of
    // messages the user is asked to confirm.
    context.connection.forEachRow(
        QStringLiteral("SELECT DISTINCT v.TipoAnag, v.CodAnag, v.Denominazione, c.cmclemail FROM _Scad_View v "
                       "INNER JOIN %1 s ON s.IDRata = v.IDRata LEFT JOIN TbClient c ON c.cmclcodcli = v.CodAnag "
                       "WHERE s.IDPC = ? AND v.TipoAnag = 'C' AND v.Saldata = ? ORDER BY v.Denominazione, v.CodAnag")
            .arg(kReminderSelectionTable),
        {Value(context.workstation), Value(false)}, [&](const db::RowView& r) {
            clients.push_back({r.value(0).toText(), r.value(1).toText(), r.value(2).toText(),
                               r.value(3).toText().trimmed()});
            return true;
        });
    return clients;
}

// The client's ticked instalments still open into the letter's selection table.
void selectClient(const documents::DocumentContext& context, const Client& client) {
    db::Connection& c = context.connection;
    // The table is shared by all letters of the workstation. Without clearing it, the previous
    // client's instalments would stay selected and be marked again by recordLetter.
    db::ClearWorkRows(c, kSelectionTable, context.workstation);
    // The open state is tested again here, because an instalment may have been settled after the
    // clients were listed, while earlier letters were being sent.
    c.execute(QStringLiteral("INSERT INTO %1 (IDPC, IDRata) SELECT ?, s.IDRata FROM %2 s INNER JOIN _Scad_View v "
                             "ON v.IDRata = s.IDRata WHERE s.IDPC = ? AND v.TipoAnag = 'C' AND v.CodAnag = ? "
                             "AND v.Saldata = ?")
                  .arg(kSelectionTable, kReminderSelectionTable),
              {Value(context.workstation), Value(context.workstation), Value(client.codice), Value(false)});
}

// One more reminder on the letter's instalments, with a line in their note.
void recordLetter(const documents::DocumentContext& context, const Client& client) {
    db::Connection& c = context.connection;
    const db::Dialect& d = c.dialect();
    // Read once, so that the reminder date, the line in the note and the time of the change agree.
    const QDateTime now = Now();
    const QString line = QStringLiteral("Sollecito inviato il ") + now.toString(QStringLiteral("dd/MM/yyyy HH:mm")) +
                         QStringLiteral(" a ") + client.email;
    // COALESCE lets a null counter start at 1, as null plus one would stay null. The line is bound
    // twice: on its own for an empty note, and with a line break before it when it is added to
    // existing text. The rows come from the selection table without a new test of their state, so
    // the instalments marked are those selected for the letter.
    c.execute(QStringLiteral("UPDATE ScadRighe SET Sollecito = COALESCE(Sollecito, 0) + 1, DtSollecito = ?, "
                             "Note = CASE WHEN COALESCE(Note, '') = '' THEN ? ELSE %1 END, %2 = ?, %3 = ? "
                             "WHERE IDRec IN (SELECT IDRata FROM %4 WHERE IDPC = ?)")
                  .arg(d.concat({QStringLiteral("Note"), QStringLiteral("?")}), d.identifier(QStringLiteral("User")),
                       d.identifier(QStringLiteral("Time")), kSelectionTable),
              {Value(now), Value(line), Value(QStringLiteral("\r\n") + line), Value(context.userName.left(20)),
               Value(now), Value(context.workstation)});
}

bool confirmRun(int n) {
    const QString text = (n == 1 ? QStringLiteral("Verrà inviato ") : QStringLiteral("Verranno inviati ")) +
                         QString::number(n) +
                         (n == 1 ? QStringLiteral(" messaggio ") : QStringLiteral(" messaggi ")) +
                         QStringLiteral("tramite l'account di posta configurato\n"
                                        "Attenzione: una volta iniziato, il processo di invio non potrà essere "
                                        "interrotto; per visionare le lettere che verranno inviate lanciare prima la "
                                        "stampa in anteprima.\n"
                                        "Procedere con l'invio automatico delle E-mail di sollecito?\n");
    return ShowMessage(text, kTitle, PromptIcon::Information, PromptButtons::YesNo) == PromptAnswer::Yes;
}

}  // namespace

// Upper and lower case make no difference; a kind not in the list gives an empty name, not an
// error.
QString ReminderReportFile(const QString& kind) {
    for (const ReminderLetterKind& k : kReminderLetters)
        if (kind.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0) return QString::fromLatin1(k.reportFile);
    return QString();
}

// Gives a report formula, not plain text: one literal to a line, joined by Chr(13). The result is
// empty when the bank code is unknown. `unusableAccount` is written only when no IBAN can be
// composed, so the caller must pass it in empty to be able to test it afterwards.
QString BankInfoText(db::Connection& connection, const QString& code, QString* unusableAccount) {
    const db::Recordset bank = connection.query(
        QStringLiteral("SELECT Descrizione_Banca, Agenzia, Codice_ABI, Codice_CAB, IBAN, CIN, CC FROM TabBanch "
                       "WHERE Codice_Banca = ?"),
        {Value(code)});
    if (bank.isEmpty()) return QString();
    QStringList lines{bank.text("Descrizione_Banca")};
    if (!bank.text("Agenzia").isEmpty()) lines << QStringLiteral("Agenzia: ") + bank.text("Agenzia");
    lines << QStringLiteral("ABI: ") + bank.text("Codice_ABI") + QStringLiteral("    CAB: ") + bank.text("Codice_CAB");
    const QString iban =
        ComposeIban({bank.text("IBAN"), bank.text("CIN"), bank.text("Codice_ABI"), bank.text("Codice_CAB"), bank.text("CC")});
    // Without an IBAN the other lines are still returned; the message only tells the caller why
    // that line is absent.
    if (!iban.isEmpty()) {
        lines << QStringLiteral("IBAN: ") + iban;
    } else if (unusableAccount) {
        *unusableAccount = QStringLiteral("Le coordinate della banca %1 - %2 non formano un IBAN valido (IBAN, CIN, ABI, "
                                          "CAB e conto corrente): le lettere di sollecito vengono prodotte senza "
                                          "IBAN. Correggere le coordinate nella tabella delle banche.")
                               .arg(code, bank.text("Descrizione_Banca"));
    }
    QStringList literals;
    // Each line goes through FormulaLiteral by itself, so that the Chr(13) between the lines stays
    // part of the expression and is not taken as text.
    for (const QString& line : lines) literals << reports::FormulaLiteral(Value(line));
    return literals.join(QStringLiteral(" & Chr(13) & "));
}

// Overwrites both texts. A party that is not found leaves an empty line for the name, and without
// a company row the body ends after the greeting.
void TestoSollecito(db::Connection& connection, const QString& tipo, const QString& codice, QString& subject,
                    QString& body) {
    const db::Dialect& d = connection.dialect();
    subject = QStringLiteral("Sollecito pagamenti");
    const db::Recordset party = connection.query(
        QStringLiteral("SELECT %1 AS Nome FROM qry_Anagrafiche WHERE TipoControparte = ? AND Codice = ? AND Dest = 0")
            .arg(d.identifier(QStringLiteral("ragione sociale"))),
        {Value(tipo), Value(codice)});
    // If the view has several companies, the first by name signs the mail.
    const db::Recordset company =
        connection.query(d.limit(QStringLiteral("SELECT Denominazione, Indirizzo, Localita FROM qry_Azienda "
                                                "ORDER BY Denominazione"),
                                 1));
    const QString crlf = QStringLiteral("\r\n");
    body = QStringLiteral("Spett.le") + crlf + (party.isEmpty() ? QString() : party.text("Nome")) + crlf + crlf +
           QStringLiteral("Inviamo in allegato il dettaglio delle fatture che alla data odierna non risultano "
                          "pagate.") +
           crlf + QStringLiteral("Vogliate cortesemente verificare e darcene un riscontro.") + crlf + crlf +
           QStringLiteral("Cordiali saluti") + crlf + crlf;
    if (!company.isEmpty())
        body += company.text("Denominazione") + crlf + company.text("Indirizzo") + crlf + company.text("Localita") + crlf;
}

// Answers true only when the loop has gone through all clients, even if some were skipped for want
// of an address or failed and the user chose to go on. False does not mean that nothing was sent:
// letters mailed before the run stopped stay sent and recorded.
bool SendReminderMails(const documents::DocumentContext& context, reports::cReport& report, const ReminderRun& run) {
    db::Connection& c = context.connection;
    // Each letter sent is recorded on the client's instalments.
    if (!host::CheckMayWrite(host::kDueDatesRightsKey, kTitle)) return false;
    try {
        if (run.bankCode.trimmed().isEmpty()) {
            ShowMessage(QStringLiteral("E' necessario specificare una banca per il recupero del credito!"), kTitle,
                        PromptIcon::Warning);
            return false;
        }
        // The ticks have to be stored before clientsOf runs, as its query joins the table they are
        // saved in.
        if (!SaveSelection(context, kReminderSelectionTable, run.ticked)) return false;
        const std::vector<Client> clients = clientsOf(context);
        if (clients.empty()) {
            ShowMessage(QStringLiteral("Nessun invio da effettuare!"), kTitle);
            return false;
        }
        if (!confirmRun(int(clients.size()))) {
            ShowMessage(QStringLiteral("Nessun invio effettuato!"), kTitle);
            return false;
        }
        // Looked up before the loop, so that a missing report file ends the run before any mail
        // has left.
        const QString reportFile = reports::FindReportFile(run.reportsPath, run.customCode,
                                                           ReminderReportFile(run.kind), false);
        if (reportFile.isEmpty()) return false;
        QString unusableAccount;
        // Built once, as the bank is the same for all letters; an account without a valid IBAN
        // therefore gives one warning and the run goes on.
        const QString bank = BankInfoText(c, run.bankCode, &unusableAccount);
        if (!unusableAccount.isEmpty()) ShowMessage(unusableAccount, kTitle, PromptIcon::Warning);
        // The letters leave from the logged-in user's own address, through
        // the mail account configured for it.
        const QString sender = host::Host().UserMailAddress();
        report.Init();
        report.PDF_ShowUI = false;
        for (const Client& client : clients) {
            // Comes before the selection, so a client without an address is neither selected nor
            // recorded.
            if (client.email.isEmpty()) {
                ShowMessage(QStringLiteral("Cliente : ") + client.codice + QStringLiteral(" - ") + client.nome +
                                QStringLiteral("\r\nIndirizzo E-mail non definito in anagrafica!"),
                            kTitle, PromptIcon::Warning);
                continue;
            }
            // A failure ends the whole run, because going on could send this client a letter while
            // the table still holds another client's instalments.
            if (!db::RunOperation(c, kTitle, [&] { selectClient(context, client); })) return false;
            report.Mail_Sender = sender;
            report.Mail_Recipient = client.email;
            TestoSollecito(c, QStringLiteral("C"), client.codice, report.Mail_Subject, report.Mail_Body);
            report.Mail_ShowUI = false;
            // The client's name goes into the file name, so it is cleaned of characters that a
            // file name cannot hold.
            const QString pdf = QDir(run.tempFolder)
                                    .filePath(CleanFileName(QStringLiteral("LetteraSollecito_") + client.nome +
                                                            QStringLiteral(".pdf")));
            QStringList formulas{reports::FormulaAssignment(QStringLiteral("IDPC"), Value(context.workstation))};
            // `bank` is already an expression, so it is added as it stands; passing it through
            // FormulaAssignment as a value would turn it into text. For an unknown bank an empty
            // literal takes its place, so that the formula still has a right-hand side.
            formulas << QStringLiteral("CodBanca=") + (bank.isEmpty() ? QStringLiteral("\"\"") : bank);
            const long answer = report.StampaReport(reportFile, QStringLiteral("Lettera sollecito"), formulas,
                                                    reports::DestinationEmail, 1, pdf);
            // The letter is recorded only after the report answers 0, so one that failed does not
            // raise the reminder counter. If the recording itself fails the run stops, although
            // this mail has already gone.
            if (answer == 0) {
                if (!db::RunOperation(c, kTitle, [&] { recordLetter(context, client); })) return false;
                continue;
            }
            // Only a Yes goes on to the next client; the failed one stays unrecorded and is not
            // tried again in this run.
            if (ShowMessage(QStringLiteral("Impossibile inviare il messaggio al cliente ") + client.nome +
                                QStringLiteral(" !\r\nProseguire con gli invii successivi?"),
                            kTitle, PromptIcon::Error, PromptButtons::YesNo) != PromptAnswer::Yes)
                return false;
        }
        return true;
    } catch (const AppError& e) {
        MngError(e, kTitle);
        return false;
    }
}

}  // namespace velmarp::collections
