/*
 * Rebuilds the accounting context of the session's company from the database and answers separate
 * questions about its fiscal years. Loading runs as a chain: the company row gives the year
 * number, the year row gives the dates and the currency code, and the currency row gives format
 * and decimals. Database work in that chain goes through one retry-or-skip wrapper, so each later
 * stage must cope with an earlier one that was skipped. The year look-ups use only the connection
 * and their arguments, never the loaded context, and leave exceptions to their caller.
 */
#include "context/ConfigContabile.h"

#include <QDir>
#include <functional>

#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "session/AppSession.h"

namespace velmarp {

namespace {

const QString kTitle = QStringLiteral("Caricamento configurazione contabile");

// Runs one loading step under the error reporter: retry repeats it, "next"
// skips it, anything else ends the loading (false).
bool step(const std::function<void()>& body) {
    // Each pass runs the whole body again, so a body must tolerate being repeated after stopping
    // halfway.
    for (;;) {
        try {
            body();
            return true;
        } catch (const std::exception& e) {
            const int answer = MngError(e, kTitle);
            if (answer == ErrAnswerRetry) continue;
            // Skipping counts as success: what the body assigned before the exception stays, and
            // the caller goes on with the rest unset.
            if (answer == ErrAnswerNext) return true;
            ShowMessage(QStringLiteral("Configurazione contabile caricata in modo parziale o non corretto."), kTitle,
                        PromptIcon::Warning);
            return false;
        }
    }
}

// On Windows "C:\Temp" becomes "C:/Temp/", so a file name can be appended directly.
QString withTrailingSlash(QString folder) {
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

constexpr int kNoYearCalendarYear = 1960;

// Assigning a fresh object clears every field, so nothing of the previously loaded company
// survives in the new one.
void resetContext(ConfigContabile& c, const QString& companyCode) {
    c = ConfigContabile{};
    c.CodiceDitta = companyCode;
}

void showIncompleteSettings(const ConfigContabile& c) {
    QString missing;
    if (c.ContoClienti.isEmpty()) missing += QStringLiteral("[Conto Clienti]-");
    if (c.ContoFornitori.isEmpty()) missing += QStringLiteral("[Conto Fornitori]-");
    // A company without a year number passes this test, because loading gave it 1960; a year
    // number whose row gave no calendar year is what can end up here.
    if (c.AnnoEsercizio == 0) missing += QStringLiteral("[Anno di Esercizio]");
    if (missing.isEmpty()) return;
    missing += QLatin1Char('.');
    const QStringList lines = {
        QStringLiteral("Attenzione! Impostazioni incomplete per la DITTA selezionata."),
        QStringLiteral("Alcune impostazioni NECESSARIE per il corretto funzionamento dell 'applicativo risultano prive "
                       "di valori. Si consiglia di impostare correttamente tali valori PRIMA di registrare qualsiasi "
                       "operazione. "),
        QStringLiteral("Dalla barra dei menù Selezionare: "),
        QStringLiteral("Contabilità, Programmi di Servizio, Composizione Contabile  e immettere i valori in: "),
        missing};
    ShowMessage(lines.join(QLatin1Char('\r')), QString(), PromptIcon::Information);
}

}  // namespace

void CaricaConfigContabile(db::Connection& company, AppSession& session, ConfigContabile& c,
                           const QString& programFolder) {
    session.WorkDate = Today();
    // Touches every company row with a NULL, not just the session's. A repeat finds nothing left
    // to change, so retry is harmless.
    bool go = step([&] {
        company.execute(QStringLiteral("UPDATE Ditta SET TipoGestioneIncassi = 'PF' WHERE TipoGestioneIncassi IS NULL"));
    });
    // Comes before the early return, so even a loading ended at the first step doesn't leave the
    // former company's values in place.
    resetContext(c, session.IDAzienda);
    if (!go) return;

    db::Recordset ditta;
    go = step([&] {
        ditta = company.query(QStringLiteral("SELECT * FROM Ditta WHERE DtCodice_Ditta = ?"), {Value(session.IDAzienda)});
    });
    if (!go) return;
    // If the query step was skipped, the recordset was never assigned, hence the isOpen test
    // before isEmpty.
    if (!ditta.isOpen() || ditta.isEmpty()) {
        ShowMessage(QStringLiteral("Attenzione! Impossibile recuperare le informazioni relative all'azienda corrente! "
                                   "Dati azienda inesistenti."),
                    kTitle, PromptIcon::Error);
    } else {
        c.Denominazione = ditta.text(QStringLiteral("DtDenominazione"));
        session.DesAzienda = c.Denominazione;
        const QString tempDir = ditta.text(QStringLiteral("TempDir")).trimmed();
        session.TempDir = withTrailingSlash(tempDir.isEmpty() ? programFolder : tempDir);
        session.CodCustom = ditta.text(QStringLiteral("CodCustom")).trimmed();
        c.ContoClienti = ditta.text(QStringLiteral("DtContoClienti"));
        c.ContoFornitori = ditta.text(QStringLiteral("DtContoFornitori"));
        const int number = int(ditta.value(QStringLiteral("DtNumeroEsercizio")).toInt());  // NULL reads as 0

        // No year (0 or NULL): the calendar year 1960 of the no-year dates, which counts as set.
        if (number < 1) c.AnnoEsercizio = kNoYearCalendarYear;
        if (number >= 1) {
            // Set before the year is looked up, so the context keeps the company's number even
            // when no such year exists.
            c.Esercizio = number;
            go = step([&] {
                db::Recordset year = company.query(QStringLiteral("SELECT * FROM TbEsercizi WHERE escznum = ?"),
                                                   {Value(c.Esercizio)});
                if (year.isEmpty()) {
                    ShowMessage(QStringLiteral("Attenzione! Selezionare un esercizio esistente nella apposita tabella "
                                               "di \"gestione esercizi.\""),
                                kTitle, PromptIcon::Error);
                    // Leaves only this step, which still counts as done; loading continues with
                    // the currency and the masks.
                    return;
                }
                c.AnnoEsercizio = int(year.integer(QStringLiteral("esczanno")));
                c.DataInizio = year.dateTime(QStringLiteral("esczdatini")).date();
                c.DataFine = year.dateTime(QStringLiteral("esczdatfin")).date();
                c.CodValuta = year.text(QStringLiteral("CodVal"));
                // Year 1 gets its flag on the first load that finds it at 0; later loads skip the
                // write.
                if (c.Esercizio == 1 && year.value(QStringLiteral("esczflag")).toInt() == 0)
                    company.execute(QStringLiteral("UPDATE TbEsercizi SET esczflag = 1 WHERE escznum = 1"));
            });
            if (!go) return;
        }

        // Runs without a year too, with the currency code left by the reset; when no currency
        // matches, format and decimals keep their reset values.
        go = step([&] {
            db::Recordset currency = company.query(
                QStringLiteral("SELECT Formato, Decimali FROM TabValut WHERE Codice_Valuta = ?"), {Value(c.CodValuta)});
            if (currency.isEmpty()) return;
            const QString format = currency.text(QStringLiteral("Formato"));
            c.FormatoValuta = format.isEmpty() ? QStringLiteral("#,0.00") : format;
            c.DecimaliValuta = int(currency.integer(QStringLiteral("Decimali")));
        });
        if (!go) return;
        c.MaskCli = ditta.text(QStringLiteral("MaskCli"));
        c.MaskFor = ditta.text(QStringLiteral("MaskFor"));
        c.MaskArt = ditta.text(QStringLiteral("MaskArt"));
    }
    // Also reached when the company row is missing, but not when a step ended the loading, which
    // has already shown its own warning.
    showIncompleteSettings(c);
}

// Where years overlap, the lowest number wins.
int EsercizioDaData(db::Connection& company, const QDate& date, QDate& first, QDate& last) {
    const QDateTime day = LocalDateTime(date);
    db::Recordset rs = company.query(
        company.dialect().limit(QStringLiteral("SELECT escznum, esczdatini, esczdatfin FROM TbEsercizi WHERE "
                                               "esczdatini <= ? AND esczdatfin >= ? ORDER BY escznum"),
                                1),
        {Value(day.addDays(1).addSecs(-1)), Value(day)});
    if (rs.isEmpty()) return 0;
    first = rs.dateTime(QStringLiteral("esczdatini")).date();
    last = rs.dateTime(QStringLiteral("esczdatfin")).date();
    return int(rs.integer(QStringLiteral("escznum")));
}

void EsercizioInfo(db::Connection& company, int number, QDate& first, QDate& last, int& calendarYear) {
    db::Recordset rs = company.query(
        QStringLiteral("SELECT esczanno, esczdatini, esczdatfin FROM TbEsercizi WHERE escznum = ?"), {Value(number)});
    if (rs.isEmpty()) {
        // The outputs are overwritten even when the year is missing, unlike in EsercizioDaData, so
        // callers can't keep defaults in them.
        first = last = QDate(1900, 1, 1);
        calendarYear = 0;
        return;
    }
    first = rs.dateTime(QStringLiteral("esczdatini")).date();
    last = rs.dateTime(QStringLiteral("esczdatfin")).date();
    calendarYear = int(rs.integer(QStringLiteral("esczanno")));
}

// Several fiscal years may share a calendar year: if 4 and 5 both carry 2023, the result is 4.
int EsercizioDaAnno(db::Connection& company, int calendarYear) {
    db::Recordset rs = company.query(
        company.dialect().limit(QStringLiteral("SELECT escznum FROM TbEsercizi WHERE esczanno = ? ORDER BY escznum"), 1),
        {Value(calendarYear)});
    return rs.isEmpty() ? 0 : int(rs.integer(QStringLiteral("escznum")));
}

}  // namespace velmarp
