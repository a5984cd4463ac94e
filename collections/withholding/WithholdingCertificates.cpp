/*
 * Turns withholdings into numbered certificate rows in a work table and prints them, for payees or
 * for clients. StampaCertificazioni drives the run: it asks for the output, finds the report and
 * creates the work table, and only then, inside one operation, has FillCertificateRows write the
 * rows and the report print them. payeeLines and clientLines both return their lines sorted, and
 * the change of certificate and the running totals depend on that order. Output held back during
 * the operation is released once it succeeds and dropped when it fails.
 */
#include "withholding/WithholdingCertificates.h"

#include <array>
#include <map>
#include <optional>

#include "call/cReport.h"
#include "core/AppError.h"
#include "core/Prompt.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/Recordset.h"
#include "db/RowView.h"
#include "db/StoredForms.h"
#include "db/TypedValue.h"
#include "db/WorkTables.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/SchemaTools.h"
#include "engine/FormulaLiteral.h"
#include "errors/ErrorReporter.h"
#include "lookup/ReportFileLookup.h"
#include "ProgramHost.h"
#include "text/ValueFormat.h"
#include "withholding/PaidShare.h"
#include "withholding/FeeDocumentMoney.h"

namespace velmarp::collections {

namespace {

// The six amounts of a row and of the running totals of a certificate.
struct Amounts {
    // clientLines fills no inps or inail, so both stay zero on the certificates of clients.
    Money subject, notSubject, tax, inps, inail, net;
    void add(const Amounts& a) {
        subject += a.subject;
        notSubject += a.notSubject;
        tax += a.tax;
        inps += a.inps;
        inail += a.inail;
        net += a.net;
    }
};

// One row of a certificate before it is written.
struct CertificateLine {
    // For clients this is TipoControparte and Contropartita joined by a dot, so the same code
    // under two types makes two certificates.
    QString party;     // the certificate changes with it
    QString causal;    // the running totals restart with it (payees only)
    // The names must be columns of the work table. insertLine adds IDPC, ID, NumCert, the amounts
    // and their texts itself, so a name repeated here would appear twice in the INSERT.
    std::vector<std::pair<QString, Value>> columns;  // the row's own columns
    Decimal8 rate;
    Amounts amounts;
};

const QString& tableOf(CertificateKind kind) {
    return kind == CertificateKind::Payees ? kCertificatesTable : kSelfCertificatesTable;
}

QString Text(const db::RowView& row, const char* name) { return row.value(QString::fromLatin1(name)).toText(); }
// Amounts come as money from columns and as units from sums: both read alike.
Money MoneyOf(const db::RowView& row, const char* name) { return db::MoneyOf(row.value(QString::fromLatin1(name))); }
Decimal8 RateOf(const db::RowView& row, const char* name) {
    return db::DecimalOf(row.value(QString::fromLatin1(name)));
}

// Gives one line for each withholding paid in the period, with no adding up; only the running
// totals of FillCertificateRows bring the lines together.
std::vector<CertificateLine> payeeLines(db::Connection& c, const CertificateRun& run) {
    const db::Dialect& d = c.dialect();
    // Payee and causal lead the order because FillCertificateRows compares each line only with the
    // one before it: scattered rows of a payee would open a new certificate each time.
    const QString order = QStringList{QStringLiteral("r.CodAnag"), QStringLiteral("r.CodCau"),
                                      QStringLiteral("r.Esercizio"), d.orderTerm(QStringLiteral("m.MCDatDocum"), false, false),
                                      d.orderTerm(QStringLiteral("m.MCSerDocum"), false, false),
                                      d.orderTerm(QStringLiteral("m.MCNumDocum"), false, false), QStringLiteral("r.ID")}
                              .join(QStringLiteral(", "));
    std::vector<CertificateLine> lines;
    c.forEachRow(
        QStringLiteral("SELECT r.CodAnag, r.CodCau, r.Causale, r.ImpSoggetto, r.ImpNonSoggetto, r.IRPEF_Rit, "
                       "r.IRPEF_Tot, r.INPS_ACarico, r.INAIL_ACarico, r.TotRitenuta, m.MCNumero, m.MCSerDocum, "
                       "m.MCNumDocum, m.MCDatDocum "
                       "FROM Ritenute r LEFT JOIN MovCoTestata m ON m.MCDEsercizio = r.Esercizio AND m.MCNumero = r.NumReg "
                       "WHERE r.DataPag >= ? AND r.DataPag <= ? ORDER BY ") +
            order,
        {Value(run.from), Value(db::LastMomentOfDay(run.to))}, [&](const db::RowView& row) {
            CertificateLine line;
            line.party = Text(row, "CodAnag");
            line.causal = Text(row, "CodCau");
            QString numDoc;
            // The left join keeps a withholding that has no accounting entry; its NumDoc stays
            // empty. Otherwise the number is followed by the series when there is one, as in 12/A.
            if (!row.value(QStringLiteral("MCNumero")).isNull()) {
                numDoc = QString::number(row.value(QStringLiteral("MCNumDocum")).toInt());
                const QString series = Text(row, "MCSerDocum").trimmed();
                if (!series.isEmpty()) numDoc += QLatin1Char('/') + series;
            }
            // The names cross over: the code CodCau goes into the column Causale, and the text
            // found in Causale goes into Descrizione.
            line.columns = {{QStringLiteral("CodAnag"), Value(line.party)},
                            {QStringLiteral("Causale"), Value(line.causal)},
                            {QStringLiteral("Descrizione"), row.value(QStringLiteral("Causale"))},
                            {QStringLiteral("NumDoc"), Value(numDoc)},
                            {QStringLiteral("DataDoc"), row.value(QStringLiteral("MCDatDocum"))}};
            line.rate = RateOf(row, "IRPEF_Rit");
            Amounts& a = line.amounts;
            a.subject = MoneyOf(row, "ImpSoggetto");
            a.notSubject = MoneyOf(row, "ImpNonSoggetto");
            a.tax = MoneyOf(row, "IRPEF_Tot");
            a.inps = MoneyOf(row, "INPS_ACarico");
            a.inail = MoneyOf(row, "INAIL_ACarico");
            // The net takes off the stored TotRitenuta, not the sum of the three amounts read
            // above, so it follows the record even where they differ.
            a.net = a.notSubject + a.subject - MoneyOf(row, "TotRitenuta");
            lines.push_back(std::move(line));
            return true;
        });
    return lines;
}

// A document's fees under one withholding code and the part of them subject
// to withholding, both as its rows are stored (a credit note's positive).
struct StoredSubject {
    Money fee;
    Money subject;
};

// The codes of a document with several withholding codes, each with its fees
// and their subject part as the document stored them, whatever the codes say
// today: a row's subject part is what it withheld over its rate (a code at
// rate 0 has none, as the header counts it), each code's to the cent; the
// codes together agree with the header's subject total, the last code with a
// subject part taking a rounding cent. Keys upper-cased, as codes match.
std::map<QString, StoredSubject> storedSubjects(db::Connection& c, int esercizio, long long numero) {
    std::map<QString, StoredSubject> codes;
    std::map<QString, Money> exact;  // the subject parts before rounding
    Money headerSubject;
    c.forEachRow(QStringLiteral("SELECT m.CodRit, m.AliqRit, m.c_TotRit, m.c_TotImp, h.c_TotImpRit FROM "
                                "MovimentiMagazzino m INNER JOIN MovMagTestata h ON h.Esercizio = m.Esercizio AND "
                                "h.Numero = m.Numero WHERE m.Esercizio = ? AND m.Numero = ? AND m.CodRit <> '' "
                                "ORDER BY m.CodRit, m.NumRiga"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& row) {
                     const QString code = row.value(0).toText().toUpper();
                     const Decimal8 rate = db::DecimalOf(row.value(1));
                     codes[code].fee += db::MoneyOf(row.value(3));
                     Money& part = exact[code];
                     // A row that withheld 50.00 at a rate of 20 adds 50.00 * 100 / 20 = 250.00.
                     // Rows are added before rounding to the cent, so a code is rounded once and
                     // not at each row. Skipping rate 0 also avoids a division by zero.
                     if (!rate.isZero())
                         part += divide<Money::places>(db::MoneyOf(row.value(2)).timesInt(100), rate, Rounding::HalfUp);
                     headerSubject = db::MoneyOf(row.value(4));
                     return true;
                 });
    Money total;
    for (auto& [code, part] : codes) {
        part.subject = exact[code].rounded(2, Rounding::HalfUp);
        total += part.subject;
    }
    // A rounding cent for each code at most; a header that says otherwise is not the rows' to correct.
    const Money difference = headerSubject - total;
    // Two codes allow a difference of up to 0.02. Parts of 33.33 and 66.66 under a header of
    // 100.00 leave 0.01, and the second becomes 66.67; a difference of 0.03 leaves both parts as
    // computed from the rows.
    if (difference.abs() > Money::fromUnits(100).timesInt(qint64(codes.size()))) return codes;
    for (auto last = codes.rbegin(); last != codes.rend(); ++last)
        if (!last->second.subject.isZero()) {
            last->second.subject += difference;
            break;
        }
    return codes;
}

// One line per party, withholding code, causal and rate, adding up the
// documents paid in the period: each document's fee split into the part
// subject to withholding and the rest as the document stored it (its header
// for one code, its rows for several), with what it withheld and what it
// paid, each in the share the money of the period paid of it (PaidShare,
// FeeDocumentMoney), a credit note's taking back of money paid below
// nothing. A credit note naming no invoice counts whole at its own date.
std::vector<CertificateLine> clientLines(db::Connection& c, const CertificateRun& run) {
    const db::Dialect& d = c.dialect();
    const QString town = QStringLiteral("q.") + d.identifier(QStringLiteral("località"));
    const QStringList groups{QStringLiteral("q.TipoControparte"), QStringLiteral("q.Contropartita"),
                             QStringLiteral("q.RagSoc"), QStringLiteral("q.Indirizzo"), QStringLiteral("q.CAP"),
                             town, QStringLiteral("q.Prov"), QStringLiteral("q.PIva"), QStringLiteral("q.CF"),
                             QStringLiteral("q.CodRit"), QStringLiteral("t.str1"), QStringLiteral("t.sng1")};
    // Read before the view, as the row callback looks each document up in it. Payments after the
    // period are not needed, but those before it are: PaidShare subtracts the share they had
    // already covered.
    const FeeDocumentMoney money = ReadFeeDocumentMoney(c, run.to);
    // Only credit notes are limited by date here. An invoice of an earlier year can be paid in
    // this period, so for other documents the payments decide, inside the callback.
    QString where = QStringLiteral("((q.Categoria = 'NC' AND q.DataDoc >= ? AND q.DataDoc <= ?) OR q.Categoria <> 'NC')");
    std::vector<Value> params{Value(run.from), Value(db::LastMomentOfDay(run.to))};
    // The range applies only when both ends are filled in; with one end alone no client is left
    // out. The values are pushed in the order of the question marks in the condition.
    if (!run.clientFrom.trimmed().isEmpty() && !run.clientTo.trimmed().isEmpty()) {
        where += QStringLiteral(" AND q.Contropartita >= ? AND q.Contropartita <= ?");
        params.push_back(Value(run.clientFrom.trimmed()));
        params.push_back(Value(run.clientTo.trimmed()));
    }
    QStringList order;
    // The grouping columns come first, so rows with equal keys are adjacent and comparing with the
    // previous key is enough to add them to one line.
    for (const QString& g : groups) order << d.orderTerm(g, false, false);
    order << QStringLiteral("q.Esercizio") << QStringLiteral("q.Numero");
    std::vector<CertificateLine> lines;
    // A document's code whose fee is split by its rows, once the view is read.
    struct Pending {
        // An index and not a pointer, because lines keeps growing while the view is read and may
        // move its elements.
        size_t line;
        int esercizio;
        long long numero;
        // Upper-cased when stored, to match the keys that storedSubjects returns.
        QString code;
        Money fee;
        std::optional<PaidInPeriod> paid;
    };
    std::vector<Pending> split;
    QString previousKey;
    c.forEachRow(QStringLiteral("SELECT %1, %2 AS Localita, q.Esercizio, q.Numero, q.c_TotImp, q.c_TotRit, "
                                "q.cTotCorrisp, q.c_ImpSoggetto, q.Categoria "
                                "FROM qry_Certificazioni q INNER JOIN qry_TabRI t ON t.Cod = q.CodRit "
                                "WHERE %3 ORDER BY %4")
                     .arg(groups.join(QStringLiteral(", ")), town, where, order.join(QStringLiteral(", "))),
                 params, [&](const db::RowView& row) {
                     // A credit note of no invoice whole, another document in the share the period paid of it.
                     const Registration document{int(row.value(QStringLiteral("Esercizio")).toInt()),
                                                 row.value(QStringLiteral("Numero")).toInt()};
                     // Left empty for a credit note that counts whole; the share helpers then
                     // return the figure unchanged.
                     std::optional<PaidInPeriod> paid;
                     if (Text(row, "Categoria").compare(QLatin1String("NC"), Qt::CaseInsensitive) != 0) {
                         const auto found = money.documents.find(document);
                         // A document with no known money, or none in the period, leaves before a
                         // line is opened, so it cannot produce a certificate line made of zeros.
                         if (found == money.documents.end()) return true;
                         paid = found->second.inPeriod(run.from, run.to);
                         if (paid->within.isZero()) return true;
                     } else if (money.creditNotesOfInvoices.count(document)) {
                         // This note has already been charged to the invoices it names through
                         // takeBack; counting it here as well would subtract it twice.
                         return true;
                     }
                     QStringList keyParts;
                     for (int i = 0; i < groups.size(); ++i) keyParts << row.value(i).toText();
                     // The separator keeps neighbouring columns apart: without it, AB followed by
                     // C would give the same key as A followed by BC.
                     const QString key = keyParts.join(QChar(0x1f));
                     if (lines.empty() || key != previousKey) {
                         CertificateLine line;
                         line.party = Text(row, "TipoControparte") + QLatin1Char('.') + Text(row, "Contropartita");
                         line.columns = {{QStringLiteral("TipoControparte"), row.value(QStringLiteral("TipoControparte"))},
                                         {QStringLiteral("Contropartita"), row.value(QStringLiteral("Contropartita"))},
                                         {QStringLiteral("Ragsoc"), row.value(QStringLiteral("RagSoc"))},
                                         {QStringLiteral("Indirizzo"), row.value(QStringLiteral("Indirizzo"))},
                                         {QStringLiteral("CAP"), row.value(QStringLiteral("CAP"))},
                                         {QStringLiteral("Località"), row.value(QStringLiteral("Localita"))},
                                         {QStringLiteral("Prov"), row.value(QStringLiteral("Prov"))},
                                         {QStringLiteral("PIva"), row.value(QStringLiteral("PIva"))},
                                         {QStringLiteral("CF"), row.value(QStringLiteral("CF"))},
                                         {QStringLiteral("CodRit"), row.value(QStringLiteral("CodRit"))},
                                         {QStringLiteral("Causale"), row.value(QStringLiteral("str1"))}};
                         // The rate belongs to the grouping key, so documents added to one line
                         // share it. It comes from the code's table and not from the document's
                         // rows.
                         line.rate = RateOf(row, "sng1");
                         lines.push_back(std::move(line));
                         previousKey = key;
                     }
                     Amounts& a = lines.back().amounts;
                     const Money fee = MoneyOf(row, "c_TotImp");
                     const auto share = [&](Money figure) { return paid ? PaidShare(figure, *paid) : figure; };
                     const Value stated = row.value(QStringLiteral("c_ImpSoggetto"));
                     if (stated.isNull()) {
                         // Several codes: split once every row is read.
                         split.push_back({lines.size() - 1, int(row.value(QStringLiteral("Esercizio")).toInt()),
                                          row.value(QStringLiteral("Numero")).toInt(),
                                          Text(row, "CodRit").toUpper(), fee, paid});
                     } else {
                         a.subject += share(db::MoneyOf(stated));
                         // The difference of two rounded shares, so that both parts add up to the
                         // share of the fee. For a fee of 100.00 with 33.33 subject, half paid,
                         // this gives 16.67 and 33.33, in all 50.00; rounding 66.67 on its own
                         // would give 33.34 and a cent too many.
                         a.notSubject += share(fee) - share(db::MoneyOf(stated));
                     }
                     const Money tax = MoneyOf(row, "c_TotRit");
                     a.tax += share(tax);
                     // Taken from the two rounded shares, so tax and net together make the share
                     // of the fee. A credit note counted whole keeps the total stated by the view.
                     a.net += paid ? share(fee) - share(tax) : MoneyOf(row, "cTotCorrisp");
                     return true;
                 });
    std::map<std::pair<int, long long>, std::map<QString, StoredSubject>> documents;
    // This pass waits for the end of the view because storedSubjects runs a query of its own. A
    // document with several codes has an entry for each, and the map makes it be read only once.
    for (const Pending& p : split) {
        auto found = documents.find({p.esercizio, p.numero});
        if (found == documents.end())
            found = documents.emplace(std::pair{p.esercizio, p.numero}, storedSubjects(c, p.esercizio, p.numero)).first;
        const StoredSubject stored = found->second[p.code];
        // The view gives a credit note's fee negative.
        const Money subject = p.fee == stored.fee ? stored.subject : -stored.subject;
        const auto share = [&](Money figure) { return p.paid ? PaidShare(figure, *p.paid) : figure; };
        Amounts& a = lines[p.line].amounts;
        a.subject += share(subject);
        a.notSubject += share(p.fee) - share(subject);
    }
    return lines;
}

// Writes one row, with each amount both as a value and as text in a column prefixed by fmt, while
// the running totals are written as text only. The totals passed in already include this line, so
// the last row of a certificate, or of a payee's causal, carries the final figures.
void insertLine(db::Connection& c, const QString& table, const QString& idpc, long long id, long long number,
                const CertificateLine& line, const Amounts& totals, const QString& format) {
    const db::Dialect& d = c.dialect();
    const Amounts& a = line.amounts;
    auto fmt = [&](const Value& v) { return Value(FormatAsText(v, format)); };
    std::vector<std::pair<QString, Value>> columns = {{QStringLiteral("IDPC"), Value(idpc)},
                                                      {QStringLiteral("ID"), Value(id)},
                                                      {QStringLiteral("NumCert"), Value(number)}};
    columns.insert(columns.end(), line.columns.begin(), line.columns.end());
    const std::pair<QString, Value> amounts[] = {
        {QStringLiteral("ImpSoggetto"), Value(a.subject)},     {QStringLiteral("ImpNonSoggetto"), Value(a.notSubject)},
        {QStringLiteral("IRPEF_Rit"), Value(line.rate)},       {QStringLiteral("IRPEF_Tot"), Value(a.tax)},
        {QStringLiteral("INPS_ACarico"), Value(a.inps)},       {QStringLiteral("INAIL_ACarico"), Value(a.inail)},
        {QStringLiteral("Netto"), Value(a.net)},
    };
    for (const auto& [name, value] : amounts) {
        columns.emplace_back(name, value);
        // The rate goes through the same format as the money amounts, since it sits in the same
        // list.
        columns.emplace_back(QStringLiteral("fmt") + name, fmt(value));
    }
    const std::pair<QString, Money> running[] = {
        {QStringLiteral("fmtTotImpSogg"), totals.subject}, {QStringLiteral("fmtTotImpNoSogg"), totals.notSubject},
        {QStringLiteral("fmtTotIRPEF"), totals.tax},        {QStringLiteral("fmtTotINPS"), totals.inps},
        {QStringLiteral("fmtTotINAIL"), totals.inail},      {QStringLiteral("fmtTotNetto"), totals.net},
    };
    for (const auto& [name, value] : running) columns.emplace_back(name, fmt(Value(value)));

    QStringList names, marks;
    std::vector<Value> values;
    // Names, marks and values grow together in one loop, so each question mark receives the value
    // of the column at the same position.
    for (const auto& [name, value] : columns) {
        names << d.identifier(name);
        marks << QStringLiteral("?");
        values.push_back(value);
    }
    c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(d.identifier(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
              values);
}

// Told when the e-mail of the certificates did not go; `numbers` are those a
// definitive print took, which stand.
QString MailNotSentNotice(const std::vector<long long>& numbers) {
    // An empty list leaves this sentence alone, which is what a trial print needs. With several
    // numbers only the first and the last are named, so the list must be in the order the numbers
    // were given.
    QString text = QStringLiteral("Il messaggio non è stato inviato.");
    if (numbers.size() == 1)
        text += QStringLiteral("\nLa certificazione n. %1 resta numerata.").arg(numbers.front());
    else if (numbers.size() > 1)
        text += QStringLiteral("\nLe certificazioni dalla n. %1 alla n. %2 restano numerate.")
                    .arg(numbers.front())
                    .arg(numbers.back());
    return text;
}

}  // namespace

// Tries again for as long as the user answers retry to the error shown, and gives up on another
// answer. Only an AppError is handled here; other exceptions go on to the caller.
bool CreaTabelleAppoggio(db::Connection& c, CertificateKind kind) {
    const QString& table = tableOf(kind);
    for (;;) {
        try {
            db::EnsureWorkTable(c, table);
            return true;
        } catch (const AppError& e) {
            if (MngError(e, QStringLiteral("Creazione tabella di appoggio")) != ErrAnswerRetry) return false;
        }
    }
}

// Writes the rows of the run and returns the certificate numbers in the order given, one for each
// party. With no lines it returns an empty list and leaves the counter alone. It handles no errors
// itself, so a definitive run has to be called inside an operation that can undo the numbers
// taken.
std::vector<long long> FillCertificateRows(const CertificateSettings& settings, const CertificateRun& run) {
    const documents::DocumentContext& ctx = settings.documents;
    db::Connection& c = ctx.connection;
    const QString& table = tableOf(run.kind);
    const bool payees = run.kind == CertificateKind::Payees;
    // The row IDs start again from 1 at each run, so what this workstation wrote before has to go
    // first.
    db::ClearWorkRows(c, table, ctx.workstation);
    const std::vector<CertificateLine> lines = payees ? payeeLines(c, run) : clientLines(c, run);

    std::vector<long long> numbers;
    long long number = 0;
    // If the counter would give 41 next, a trial starts from 40 and shows 41, 42 and so on without
    // using them up. In a definitive run this value is replaced by the first number taken.
    if (!lines.empty())
        number = documents::RecuperoNuovoNumeroRegistrazione(ctx, documents::CounterMode::Peek, ctx.currentFiscalYear,
                                                             documents::CounterCertificates) - 1;
    Amounts totals;
    const CertificateLine* previous = nullptr;
    long long id = 0;
    for (const CertificateLine& line : lines) {
        // Case is ignored, so codes differing only in capitals stay on one certificate. Since only
        // the previous line is compared, the lines must arrive sorted by party.
        const bool newCertificate = !previous || previous->party.compare(line.party, Qt::CaseInsensitive) != 0;
        if (newCertificate) {
            // A definitive run takes one number for each certificate, not for each row. The
            // counter is that of the current fiscal year, whatever period the run covers.
            number = run.definitive
                         ? documents::RecuperoNuovoNumeroRegistrazione(ctx, documents::CounterMode::Take,
                                                                       ctx.currentFiscalYear,
                                                                       documents::CounterCertificates)
                         : number + 1;
            numbers.push_back(number);
        }
        // For a payee with 100.00 and 50.00 under one causal and 30.00 under the next, the totals
        // read 100.00, 150.00 and 30.00; a client's go on to 180.00 across its withholding codes.
        // On the first line newCertificate is true, so previous is not followed while null.
        if (newCertificate || (payees && previous->causal.compare(line.causal, Qt::CaseInsensitive) != 0))
            totals = Amounts();
        // Added before the insert, so that the row shows the totals with itself included.
        totals.add(line.amounts);
        insertLine(c, table, ctx.workstation, ++id, number, line, totals, settings.amountFormat);
        // The pointer stays valid because lines is const and outlives the loop.
        previous = &line;
    }
    return numbers;
}

// The workstation given as IDPC is the same value insertLine writes in that column of each row,
// which ties the printout to this run's rows. Clients also get the year of payment, taken from the
// first day of the period, so a period across two years shows the earlier one.
QStringList CertificateFormulas(const CertificateSettings& settings, const CertificateRun& run) {
    QStringList formulas{
        reports::FormulaAssignment(QStringLiteral("IDPC"), Value(settings.documents.workstation)),
        reports::FormulaAssignment(QStringLiteral("Periodo"), Value(run.fromText + QStringLiteral(" - ") + run.toText)),
        reports::FormulaAssignment(QStringLiteral("DataCert"), Value(run.certificateDate))};
    if (run.kind == CertificateKind::Clients)
        formulas << reports::FormulaAssignment(QStringLiteral("AnnoErogazione"), Value(run.from.year()));
    return formulas;
}

// Each return ahead of RunOperation leaves the certificate rows and the counter as they were. A
// run that finds no lines is still printed, as nothing here stops on an empty list.
CertificatePrint StampaCertificazioni(const CertificateSettings& settings, const CertificateRun& run) {
    reports::cReport* report = host::Host().ReportObject();
    if (!report) return CertificatePrint::Failed;
    report->Init();
    report->Title = kCertificatesTitle;
    // Asked before the database is touched, so leaving the choice of output costs nothing.
    if (!report->GetReportOutput()) return CertificatePrint::Cancelled;
    const QString path =
        reports::FindReportFile(settings.reportsFolder, settings.customCode,
                                run.kind == CertificateKind::Payees ? kCertificatesReport : kSelfCertificatesReport,
                                false);
    if (path.isEmpty()) return CertificatePrint::NoReport;
    db::Connection& c = settings.documents.connection;
    // The table is made ready ahead of the operation because FillCertificateRows begins by
    // clearing its rows and needs it to exist.
    if (!CreaTabelleAppoggio(c, run.kind)) {
        ShowMessage(QStringLiteral("Attenzione: impossibile generare la tabella di appoggio per le stampe. "
                                   "Contattare l'assistenza tecnica!"),
                    kCertificatesTitle, PromptIcon::Error);
        return CertificatePrint::NoWorkTable;
    }
    const QStringList formulas = CertificateFormulas(settings, run);
    std::vector<long long> numbers;
    // The numbers are kept outside the operation because the notice about an unsent message needs
    // them after it has ended.
    const bool printed = db::RunOperation(c, kCertificatesTitle, [&] {
        numbers = FillCertificateRows(settings, run);
        // The numbers are committed only once the report came out: its
        // failure rolls them back. What the user is told and the e-mail with
        // its compose window wait for the commit.
        report->HoldBoxes = true;
        short destination = 0;
        const long failure = report->StampaReport(path, QString(), formulas, destination);
        report->HoldBoxes = false;
        // The throw is what makes the operation fail: ignoring a non-zero code would let the
        // numbers be committed for certificates that were not printed.
        if (failure != 0) throw AppError(failure, report->HeldError);
    });
    if (!printed) {
        // The report may still hold messages or mail from the failed print; they are discarded, as
        // they would speak of numbers that were rolled back.
        report->DropHeldOutput();
        return CertificatePrint::Failed;
    }
    // The counter is free again: a message that does not go leaves the certificates numbered.
    if (report->ReleaseHeldOutput() != 0) {
        // Only a definitive run passes its numbers; those of a trial were not taken from the
        // counter, so the notice must not call them assigned.
        ShowMessage(MailNotSentNotice(run.definitive ? numbers : std::vector<long long>()), kCertificatesTitle,
                    PromptIcon::Information);
        return CertificatePrint::NotSent;
    }
    return CertificatePrint::Printed;
}

}  // namespace velmarp::collections
