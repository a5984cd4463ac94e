/*
 * Lists a company's fiscal years, works out the year that can follow the last open one, opens it,
 * and switches the current year. The proposal from ProposeNewYear goes back into OpenNewYear with
 * the user's request, which is checked against it before anything is written. A refused request
 * comes back with a message and a field to focus, while an exception is reported through MngError
 * and comes back with an empty message. ConfirmYearChange shows its own messages.
 */
#include "years/FiscalYears.h"

#include "app/cApplication.h"
#include "core/LocalDateTime.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"

namespace velmarp {

namespace {

const QString kOpenTitle = QStringLiteral("Apertura nuovo esercizio");

NewYearOutcome refused(const QString& message, NewYearField focus) { return {false, message, focus}; }

bool yearExists(db::Connection& company, int number) {
    return !company.query(QStringLiteral("SELECT escznum FROM TbEsercizi WHERE escznum = ?"), {Value(number)}).isEmpty();
}

// Stops at the first failed rule, so later rules can rely on earlier ones. Here opened == true
// means only that the request passed: nothing is written yet.
NewYearOutcome checkRequest(db::Connection& company, const NewYearRequest& r, const NewYearProposal& p) {
    if (r.number <= 0) return refused(QStringLiteral("Numero di esercizio non valido!"), NewYearField::Number);
    if (yearExists(company, r.number))
        return refused(QStringLiteral("L'esercizio N° %1 esiste già!").arg(r.number), NewYearField::Number);
    if (!r.first.isValid()) return refused(QStringLiteral("Data Inizio Esercizio Errata!"), NewYearField::First);
    // An invalid earliestFirst turns this check off. When the previous year ends on 31/12/2024,
    // earliestFirst is 01/01/2025: that day passes and 31/12/2024 is refused.
    if (p.earliestFirst.isValid() && r.first < p.earliestFirst)
        return refused(QStringLiteral("La Data Di Inizio Esercizio Non Può Essere Antecedente Alla Data Di Fine "
                                      "Esercizio Precedente!"),
                       NewYearField::First);
    if (!r.last.isValid()) return refused(QStringLiteral("Data Fine Esercizio Errata!"), NewYearField::Last);
    // Relies on the first day already being valid. A year may be short but can't cross into the
    // next calendar year: from 01/07/2025 it can run to 31/12/2025 at the latest.
    if (r.last > QDate(r.first.year(), 12, 31))
        return refused(QStringLiteral("La Data Di Fine Esercizio Non Può Essere Successiva Al 31/12 !"),
                       NewYearField::Last);
    if (r.last < r.first) return refused(QStringLiteral("Incongruenza di Date!"), NewYearField::First);
    if (r.currency.trimmed().isEmpty() ||
        company.query(QStringLiteral("SELECT Codice_Valuta FROM TabValut WHERE Codice_Valuta = ?"), {Value(r.currency)})
            .isEmpty())
        return refused(QStringLiteral("Valuta non trovata in archivio!"), NewYearField::Currency);
    return {true, QString(), NewYearField::None};
}

// The two opening amounts start as default Money values, while the three protocol numbers continue
// from fromYear.
void writeVatPosition(db::Connection& company, int fromYear, int newYear) {
    db::Recordset last = company.query(
        QStringLiteral("SELECT siprotfattemesse, siprotfattricevute, siprotcorrispettivi FROM COMPOSIVA WHERE SIANNO = ?"),
        {Value(fromYear)});
    // These defaults stay when fromYear has no COMPOSIVA row, so the new row is inserted either
    // way.
    std::vector<Value> registers(3);
    if (!last.isEmpty())
        registers = {last.value(0), last.value(1), last.value(2)};
    company.execute(QStringLiteral("INSERT INTO COMPOSIVA (SIANNO, siivadebitoap, siivacreditoap, siprotfattemesse, "
                                   "siprotfattricevute, siprotcorrispettivi) VALUES (?, ?, ?, ?, ?, ?)"),
                    {Value(newYear), Value(Money()), Value(Money()), registers[0], registers[1], registers[2]});
}

}  // namespace

std::vector<FiscalYearRow> FiscalYears(db::Connection& company, bool openOnly) {
    std::vector<FiscalYearRow> years;
    // A NULL flag counts as open and needs its own test, because NULL <> 2 isn't true in SQL and
    // the row would drop out. ProposeNewYear depends on the order by number.
    db::Recordset rs = company.query(
        QStringLiteral("SELECT escznum, esczanno, esczdatini, esczdatfin, esczflag, CodVal FROM TbEsercizi ") +
        (openOnly ? QStringLiteral("WHERE esczflag IS NULL OR esczflag <> 2 ") : QString()) +
        QStringLiteral("ORDER BY escznum"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        years.push_back({int(rs.integer(QStringLiteral("escznum"))), int(rs.value(QStringLiteral("esczanno")).toInt()),
                         rs.dateTime(QStringLiteral("esczdatini")).date(), rs.dateTime(QStringLiteral("esczdatfin")).date(),
                         int(rs.value(QStringLiteral("esczflag")).toInt()), rs.text(QStringLiteral("CodVal"))});
    return years;
}

NewYearProposal ProposeNewYear(db::Connection& company) {
    NewYearProposal p;
    const std::vector<FiscalYearRow> open = FiscalYears(company, true);
    if (open.empty()) return p;
    // The open year with the highest number, which needn't be the one with the latest dates.
    const FiscalYearRow& from = open.back();
    // Above every number in use, closed years included, so the new key never collides.
    p.number = int(company.query(QStringLiteral("SELECT MAX(escznum) AS n FROM TbEsercizi")).value(0).toInt()) + 1;
    p.proposed = true;
    p.fromYear = from.number;
    // A source year ending 30/06/2024 gives 01/07/2024 to 31/12/2024; one ending 31/12/2024 gives
    // the whole of 2025.
    p.earliestFirst = from.last.addDays(1);
    p.first = p.earliestFirst;
    p.last = QDate(p.first.year(), 12, 31);
    p.calendarYear = p.first.addDays(1).year();
    p.currency = from.currency;
    // Lire give way to the euro from 2002 on: a proposal for 2002 after a LIT year gets EUR, one
    // for 2001 keeps LIT.
    if (p.currency.compare(QStringLiteral("LIT"), Qt::CaseInsensitive) == 0 && p.calendarYear > 2001)
        p.currency = QStringLiteral("EUR");
    return p;
}

// The first placeholder is the constant written as poanno and the second is the filter, hence
// toYear before fromYear. A register that had reached 350 starts again from 0; a source year
// without rows copies nothing.
void DuplicaAnnoProtocolli(db::Connection& company, int fromYear, int toYear) {
    company.execute(QStringLiteral("INSERT INTO ProtContatIVA (poanno, poquale, poprotocollo, podescrizione, "
                                   "poultimonumero, potipogiornale) SELECT ?, poquale, poprotocollo, podescrizione, 0, "
                                   "potipogiornale FROM ProtContatIVA WHERE poanno = ?"),
                    {Value(toYear), Value(fromYear)});
}

void DuplicaContatori(db::Connection& company, int fromYear, int toYear) {
    company.execute(QStringLiteral("INSERT INTO Contatori (CTEsercizio, CTQuale, CTUltimoNumero, CTDescrizione) "
                                   "SELECT ?, CTQuale, 0, CTDescrizione FROM Contatori WHERE CTEsercizio = ?"),
                    {Value(toYear), Value(fromYear)});
}

NewYearOutcome OpenNewYear(db::Connection& company, const QString& companyCode, const NewYearRequest& r,
                           const NewYearProposal& p, int currentYear) {
    try {
        NewYearOutcome check = checkRequest(company, r, p);
        if (!check.opened) return check;
        db::Transaction tx = company.transaction();
        // The source years can differ: with 2024 the last open year and 2023 the current one, the
        // VAT position follows 2024 but registers and counters are copied from 2023.
        writeVatPosition(company, p.fromYear, r.number);
        DuplicaAnnoProtocolli(company, currentYear, r.number);
        DuplicaContatori(company, currentYear, r.number);
        // The calendar year is taken from the last day; the checks have already kept both days
        // within one calendar year.
        company.execute(QStringLiteral("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, esczflag, "
                                       "CodVal) VALUES (?, ?, ?, ?, ?, ?)"),
                        {Value(r.number), Value(r.last.year()), Value(LocalDateTime(r.first)),
                         Value(LocalDateTime(r.last)), Value(r.provisional ? 0 : 1), Value(r.currency.toUpper())});
        company.execute(QStringLiteral("UPDATE Ditta SET DtNumeroEsercizio = ? WHERE DtCodice_Ditta = ?"),
                        {Value(r.number), Value(companyCode)});
        tx.commit();
        return {true, QString(), NewYearField::None};
    } catch (const std::exception& e) {
        MngError(e, kOpenTitle);
        return {false, QString(), NewYearField::None};
    }
}

bool ConfirmYearChange(cApplication& app, std::optional<int> chosenYear) {
    const QString title = QStringLiteral("Cambio anno di esercizio");
    if (!chosenYear || *chosenYear <= 0) {
        ShowMessage(QStringLiteral("Selezionare l'esercizio da rendere corrente."), title, PromptIcon::Warning);
        return false;
    }
    try {
        // A missing connection is answered like an unknown year.
        if (!app.cnn || !yearExists(*app.cnn, *chosenYear)) {
            ShowMessage(QStringLiteral("L'esercizio N° %1 non esiste.").arg(*chosenYear), title, PromptIcon::Warning);
            return false;
        }
    } catch (const std::exception& e) {
        MngError(e, title);
        return false;
    }
    // Outside the try block, so an exception from the switch goes to the caller and not to
    // MngError.
    app.CambiaEsercizio(*chosenYear);
    return true;
}

}  // namespace velmarp
