// What the office hands out about a client agrees with the client's documents
// and payments over a year end. From fixed seeds an office's history is drawn
// for a client of its own: pro-forma notes and invoices in euro and in US
// dollars, dated in December and January, with fees and contributions under
// withholding; their money collected in pieces through the run the collect
// dialog confirms, a note's pieces with their invoice or without, a note
// collected whole billed by the documents run, an invoice left open (or not
// paid at all) credited by a credit note the documents run makes, an invoice
// on the paid terms (no due dates), at times credited, and two invoices on
// bank receipts grouped into one receipt paid whole later. The figures are
// then worked out again here from the documents and payments alone (the
// self-certifications by a model of their own: what the office kept of each
// invoice at each year end), and compared with the client's account (with and without a period, with and without "Escludi
// documenti totalmente incassati"), the statement's opening balance, the
// schedule's open total, the self-certifications of each year, the total of
// every statistic kind and the reminder letter. The same seed draws the
// bills of the office's payees, paid in pieces across the year end
// (YearEndPayees.h): each year's certificates and each month's F24 are held
// to those bills and payments. A failure names its seed and shows the
// history, act by act.

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "DemoCollections.h"
#include "PrintDialogAnswers.h"
#include "ProcedureRun.h"
#include "SeedChecks.h"
#include "YearEndPayees.h"
#include "app/cApplication.h"
#include "collect/CollectRun.h"
#include "collect/CollectionActions.h"
#include "payments/BankReceiptGrouping.h"
#include "windows/frmScadRata.h"
#include "prints/frmStat.h"
#include "support/PdfText.h"
#include "support/ScriptedPopups.h"
#include "withholding/frmMngF24.h"
#include "years/FiscalYears.h"

namespace velmarp::test {
namespace {

const Money kCent = Money::fromUnits(100);
const QDate kFirstDay(2026, 12, 1), kLastDay(2027, 1, 31);
const Decimal8 kDollarRate = *Decimal8::parse("0.9217");

// A row of a drawn document: a fee (CONS, DICH) or the contribution (CPA),
// withheld at 20 % or not, or an expense outside VAT.
struct DrawnRow {
    const char* article;
    int kind;  // 0 fee, 1 expense, 2 contribution
    Decimal8 price;
    bool withheld;
};

struct DrawnDocument {
    bool note = true;  // a pro-forma note, else an invoice
    QDate date;
    bool dollars = false;
    std::vector<DrawnRow> rows;
    const char* type = nullptr;      // another type than the note's or the invoice's ("NC")
    const char* terms = "RD";        // the payment terms
    const char* currency = nullptr;  // another currency than euro or dollars, at its rate of TabValut
};

// The welfare fund's 4 % of `fees`, to the cent, a half up.
Decimal8 FundOf(const Decimal8& fees) {
    return divide<8>(fees.timesInt(4), Decimal8::fromInt(100), Rounding::HalfUp).rounded(2, Rounding::HalfUp);
}

// An act of the history, on its day.
struct Act {
    enum Kind { Make, Collect, CollectWithout, Credit, Bill, Group, PayReceipt } kind;
    QDate day;
    size_t document;
    int share = 100;  // a collection: the percentage of what is open it takes (100: the rest proposed)
};

struct History {
    std::vector<DrawnDocument> documents;
    std::vector<Act> acts;  // in the order of their days
};

// The history of `seed`: one to three notes and up to two invoices, each
// dated between 1 December and 31 January, a quarter of them in dollars; up
// to three collections of each from its date to the end of January, the
// last at times taking what is open; a note whose last piece came without
// its invoice at times billed by the documents run after, another note at
// times billed by the run on a day of its year, its money coming in without
// an invoice from then on; an invoice whose money is not all in at times
// credited in full.
History DrawHistory(unsigned seed) {
    std::mt19937 rng(seed);
    const auto below = [&](unsigned n) { return unsigned(rng() % n); };
    const int span = int(kFirstDay.daysTo(kLastDay));
    const auto dayFrom = [&](const QDate& from) { return from.addDays(below(unsigned(from.daysTo(kLastDay)) + 1)); };
    const auto price = [&](int from, int to) {
        return Decimal8::fromUnits((int64_t(from) * 100 + below(unsigned((to - from) * 100 + 1))) * 1000000);
    };
    History h;
    const unsigned notes = 1 + below(3), invoices = below(3);
    for (unsigned i = 0; i < notes + invoices; ++i) {
        DrawnDocument d;
        d.note = i < notes;
        d.date = kFirstDay.addDays(below(unsigned(span) + 1));
        d.dollars = below(4) == 0;
        const char* articles[] = {"CONS", "DICH"};
        Decimal8 fees;
        for (unsigned f = 0, n = 1 + below(2); f < n; ++f) {
            d.rows.push_back({articles[below(2)], 0, price(50, 900), below(3) != 0});
            fees += d.rows.back().price;
        }
        if (below(2) == 0)
            d.rows.push_back({"CPA", 2, FundOf(fees), below(2) == 0});
        if (below(3) == 0) d.rows.push_back({"SPESE", 1, price(5, 80), false});
        h.documents.push_back(d);
    }
    // A note billed by the documents run before its money is all in, drawn
    // apart so that the histories drawn before stay as they were.
    std::mt19937 billRng(seed * 7919u);
    for (size_t i = 0; i < h.documents.size(); ++i) {
        const DrawnDocument& d = h.documents[i];
        h.acts.push_back({Act::Make, d.date, i});
        // The documents run takes the notes of the fiscal year it runs in.
        const QDate yearEnd = std::min(kLastDay, QDate(d.date.year(), 12, 31));
        const QDate billFirst = d.note && billRng() % 3 == 0
                                    ? d.date.addDays(qint64(billRng() % unsigned(d.date.daysTo(yearEnd) + 1)))
                                    : QDate();
        QDate day = d.date;
        bool whole = false, without = false, billedWhole = false;
        for (unsigned p = 0, n = below(4); p < n && !whole; ++p) {
            day = dayFrom(day);
            whole = p + 1 == n && below(2) == 0;
            // Once the run billed the note, its money comes in without an invoice.
            const bool invoice = d.note && below(2) == 0 && !(billFirst.isValid() && day >= billFirst);
            without = !invoice;
            billedWhole = whole && invoice;
            h.acts.push_back({invoice ? Act::Collect : Act::CollectWithout, day, i, whole ? 100 : 10 + int(below(80))});
        }
        if (billFirst.isValid() && !billedWhole) h.acts.push_back({Act::Bill, billFirst, i});
        // The money the last piece brought without its invoice is billed by the
        // documents run.
        const QDate billed = dayFrom(day);
        if (!billFirst.isValid() && d.note && whole && without && billed.year() == d.date.year() && below(2) == 0)
            h.acts.push_back({Act::Bill, billed, i});
        // The documents run credits an invoice whose money is not all in.
        if (!d.note && !whole && below(2) == 0) h.acts.push_back({Act::Credit, dayFrom(day), i});
    }
    // Invoices drawn apart as well: one on the paid terms (no due dates), at
    // times credited; two of one month and currency on bank receipts,
    // grouped into one receipt and paid whole on a later day; one never paid,
    // credited.
    std::mt19937 termsRng(seed * 104729u);
    const auto drawn = [&](unsigned n) { return unsigned(termsRng() % n); };
    const auto drawnFrom = [&](const QDate& from) { return from.addDays(drawn(unsigned(from.daysTo(kLastDay)) + 1)); };
    // Their contribution, half the time, drawn apart again.
    std::mt19937 fundRng(seed * 15485863u);
    const auto invoice = [&](const QDate& date, const char* terms, bool dollars) {
        DrawnDocument d;
        d.note = false;
        d.date = date;
        d.dollars = dollars;
        d.terms = terms;
        Decimal8 fees;
        for (unsigned f = 0, n = 1 + drawn(2); f < n; ++f) {
            d.rows.push_back({f ? "DICH" : "CONS", 0, Decimal8::fromUnits((5000 + int64_t(drawn(85001))) * 1000000),
                              drawn(4) != 0});
            fees += d.rows.back().price;
        }
        if (fundRng() % 2 == 0)
            d.rows.push_back({"CPA", 2, FundOf(fees), fundRng() % 2 == 0});
        h.documents.push_back(d);
        h.acts.push_back({Act::Make, date, h.documents.size() - 1});
        return h.documents.size() - 1;
    };
    if (drawn(3) == 0) {
        const size_t paid = invoice(kFirstDay.addDays(drawn(unsigned(span) + 1)), "PAG", drawn(4) == 0);
        if (drawn(2) == 0) h.acts.push_back({Act::Credit, drawnFrom(h.documents[paid].date), paid});
    }
    if (drawn(3) == 0) {
        const QDate month = drawn(2) == 0 ? kFirstDay : QDate(2027, 1, 1);
        const QDate monthEnd = std::min(kLastDay, month.addMonths(1).addDays(-1));
        const auto inMonth = [&] { return month.addDays(drawn(unsigned(month.daysTo(monthEnd)) + 1)); };
        // A receipt groups instalments of one currency.
        const bool dollars = drawn(4) == 0;
        const size_t first = invoice(inMonth(), "RB30FM", dollars), second = invoice(inMonth(), "RB30FM", dollars);
        const QDate grouped = drawnFrom(std::max(h.documents[first].date, h.documents[second].date));
        h.acts.push_back({Act::Group, grouped, first});
        h.acts.push_back({Act::PayReceipt, drawnFrom(grouped), first});
    }
    if (drawn(3) == 0) {
        const size_t unpaid = invoice(kFirstDay.addDays(drawn(unsigned(span) + 1)), "RD", drawn(4) == 0);
        h.acts.push_back({Act::Credit, drawnFrom(h.documents[unpaid].date), unpaid});
    }
    std::stable_sort(h.acts.begin(), h.acts.end(), [](const Act& a, const Act& b) { return a.day < b.day; });
    return h;
}

// A day as the user types it.
QString Typed(const QDate& day) { return day.toString(QStringLiteral("dd/MM/yyyy")); }

// The acts as a history names them.
const char* const kActNames[] = {"emesso", "incasso con fattura", "incasso senza fattura", "nota di credito",
                                 "fatture da proforma", "effetti accorpati", "effetto pagato"};

// The history as a failure shows it: the documents, then the acts in order.
std::string Described(const History& h) {
    QStringList out;
    for (size_t i = 0; i < h.documents.size(); ++i) {
        const DrawnDocument& d = h.documents[i];
        QStringList rows;
        for (const DrawnRow& r : d.rows)
            rows << QStringLiteral("%1 %2%3").arg(QLatin1String(r.article), QString::fromStdString(r.price.toString()),
                                                  r.withheld ? QStringLiteral(" R20") : QString());
        out << QStringLiteral("doc%1 %2 %3 %4 %5: %6")
                   .arg(i)
                   .arg(d.note ? QStringLiteral("PROF") : QStringLiteral("FATT"), d.date.toString(QStringLiteral("dd/MM/yyyy")),
                        d.dollars ? QStringLiteral("USD") : QStringLiteral("EUR"), QLatin1String(d.terms),
                        rows.join(QStringLiteral(", ")));
    }
    for (const Act& a : h.acts)
        out << QStringLiteral("%1 doc%2 %3%4")
                   .arg(a.day.toString(QStringLiteral("dd/MM/yyyy")))
                   .arg(a.document)
                   .arg(QLatin1String(kActNames[a.kind]),
                        a.kind == Act::Collect || a.kind == Act::CollectWithout
                            ? (a.share == 100 ? QStringLiteral(" il residuo") : QStringLiteral(" %1%").arg(a.share))
                            : QString());
    return out.join(QStringLiteral("\n")).toStdString();
}

// What the histories are drawn for, each kind with the number of histories
// drawing it: the seeds CI runs are to draw every kind.
void Tally(const History& h, const PayeeHistory& payees, std::map<QString, int>& drawn) {
    std::set<QString> kinds;
    for (size_t i = 0; i < h.documents.size(); ++i) {
        const DrawnDocument& d = h.documents[i];
        kinds.insert(QStringLiteral("%1 in %2 a %3")
                         .arg(d.note ? QStringLiteral("nota") : QStringLiteral("fattura"),
                              d.dollars ? QStringLiteral("USD") : QStringLiteral("EUR"),
                              d.date.month() == 12 ? QStringLiteral("dicembre") : QStringLiteral("gennaio")));
        for (const DrawnRow& r : d.rows)
            if (r.withheld) kinds.insert(r.kind == 2 ? QStringLiteral("ritenuta sul contributo") : QStringLiteral("ritenuta sul compenso"));
        std::set<int> collected;
        for (const Act& a : h.acts)
            if (a.document == i && (a.kind == Act::Collect || a.kind == Act::CollectWithout)) collected.insert(a.day.year());
        if (collected.size() == 2) kinds.insert(QStringLiteral("incassi a cavallo d'anno"));
        if (QByteArray(d.terms) == "PAG") kinds.insert(QStringLiteral("fattura a termini pagato"));
        for (const Act& a : h.acts)
            if (a.document == i && a.kind == Act::Credit && QByteArray(d.terms) != "PAG" &&
                std::none_of(h.acts.begin(), h.acts.end(), [&](const Act& c) {
                    return c.document == i && c.day <= a.day && (c.kind == Act::Collect || c.kind == Act::CollectWithout);
                }))
                kinds.insert(QStringLiteral("nota di credito di fattura non pagata"));
    }
    for (const Act& a : h.acts)
        if (a.kind != Act::Make) kinds.insert(QString::fromLatin1(kActNames[a.kind]));
    for (const PayeeBill& b : payees.bills) {
        std::set<int> paid;
        for (const PayeePayment& p : b.payments) paid.insert(p.day.year());
        if (paid.size() == 2) kinds.insert(QStringLiteral("parcella pagata a cavallo d'anno"));
        Money paidOut;
        for (const PayeePayment& p : b.payments) paidOut += p.amount;
        if (paidOut != b.due()) kinds.insert(QStringLiteral("parcella pagata in parte"));
        if (b.figures.inps != Money() || b.figures.inail != Money()) kinds.insert(QStringLiteral("contributi a carico"));
    }
    for (const QString& kind : kinds) ++drawn[kind];
}

// A document of the client as stored, and the figures it hands out.
struct Stored {
    QString type;
    long long id = 0;
    QDate date;
    Money asks;        // total less withholding, in euro
    Money asksOwn;     // what its instalments ask, in the document's currency (a credit note's below nothing)
    QString currency;
    Money fee, tax;    // the fee under withholding and the tax withheld, in euro (the tax to the cent)
    bool billsNote = false;  // an invoice billing a pro-forma note
    bool dueDates = false;   // due dates of its own (none on the paid terms)
};

// A payment recorded on an instalment of the client's documents.
struct Payment {
    long long document = 0;  // the document's ID
    QDate day;
    Money euro, own;       // in euro and in the document's currency
    long long invoice = 0; // the invoice it is linked to
};

class YearEndFigures : public DemoCollections {
protected:
    std::map<int, int> years_;  // the fiscal year of each calendar year

    void SetUp() override {
        DemoCollections::SetUp();
        clock_.set(QDateTime(QDate(2027, 3, 31), QTime(8, 0)));
        company().execute(QStringLiteral("INSERT INTO TabValut (Codice_Valuta, Descrizione, Cambio, CambioEur, Formato, "
                                         "Simbolo) VALUES ('USD', 'Dollaro USA', ?, ?, '#,##0.00', '$')"),
                          {Value(kDollarRate), Value(*Decimal8::parse("1.08495172"))});
        // The new year opened at the year end, as the office opens it; the work goes back to 2026.
        const NewYearProposal proposal = ProposeNewYear(company());
        ASSERT_TRUE(proposal.proposed);
        const NewYearOutcome opened =
            OpenNewYear(company(), QStringLiteral("DEMO_P"),
                        {proposal.number, QDate(2027, 1, 1), QDate(2027, 12, 31), proposal.currency, true}, proposal,
                        app().context().Esercizio);
        ASSERT_TRUE(opened.opened) << opened.message.toStdString();
        years_ = {{2026, app().context().Esercizio}, {2027, proposal.number}};
        app().CambiaEsercizio(years_[2026]);
    }

    // The fiscal year of `day` made the current one, as the user changes year.
    void workOn(const QDate& day) {
        if (app().context().Esercizio != years_.at(day.year())) app().CambiaEsercizio(years_.at(day.year()));
    }
    // The documents' context in the current fiscal year.
    documents::DocumentContext yearContext() {
        return documents::DocumentContext{company(), QStringLiteral("Administrator"), QStringLiteral("PC"),
                                          QStringLiteral("EUR"), app().context().Esercizio};
    }

    // --- The history -------------------------------------------------------------

    // Writes the drawn document as the editor stores it, numbered in the
    // current year, with its totals and due dates; answers its ID.
    long long make(const QString& client, const DrawnDocument& d) {
        db::Connection& c = company();
        const documents::DocumentContext ctx = yearContext();
        const int year = ctx.currentFiscalYear;
        const QString type = d.type ? QString::fromLatin1(d.type) : d.note ? QStringLiteral("PROF") : QStringLiteral("FATT");
        const long long numero = documents::RecuperoNuovoNumeroRegistrazione(ctx, documents::CounterMode::Take, year,
                                                                             documents::CounterRegistration);
        const long long numDoc = documents::RecuperoNuovoNumeroDocumento(ctx, documents::CounterMode::Take, year, type, QString());
        const QString currency = d.currency ? QString::fromLatin1(d.currency)
                                 : d.dollars ? QStringLiteral("USD")
                                             : QStringLiteral("EUR");
        const Decimal8 rate =
            d.currency ? c.query(QStringLiteral("SELECT Cambio FROM TabValut WHERE Codice_Valuta = ?"), {Value(currency)})
                             .decimal(QStringLiteral("Cambio"))
            : d.dollars ? kDollarRate
                        : Decimal8::fromInt(1);
        c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, "
                                 "DataReg, Causale, Deposito, Stato, TipoControparte, Contropartita, CodPag, CodVal, "
                                 "Cambio) SELECT ?, ?, Codice, '', ?, ?, ?, CodCauMag, '000', 0, 'C', ?, ?, ?, ? FROM "
                                 "TipiDoc WHERE Codice = ?"),
                  {Value(year), Value(numero), Value(numDoc), Value(d.date), Value(d.date), Value(client),
                   Value(QString::fromLatin1(d.terms)), Value(currency), Value(rate), Value(type)});
        long long riga = 0;
        for (const DrawnRow& r : d.rows) {
            const bool expense = r.kind == 1;
            c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Stato, "
                                     "Deposito, Causale, Articolo, Descrizione, UM, Quantita, Costounitario, PrzNetto, "
                                     "CodIVA, Aliquota, CodRit, AliqRit, TipoZaru) SELECT Esercizio, Numero, ?, TipoDoc, "
                                     "0, '000', Causale, ?, ?, 'NR', ?, ?, ?, ?, ?, ?, ?, ? FROM MovMagTestata WHERE "
                                     "Esercizio = ? AND Numero = ?"),
                      {Value(++riga), Value(QString::fromLatin1(r.article)),
                       Value(QStringLiteral("%1 riga").arg(QLatin1String(r.article))), Value(Decimal8::fromInt(1)),
                       Value(r.price), Value(r.price), Value(expense ? QStringLiteral("E15") : QStringLiteral("22")),
                       Value(Decimal8::fromInt(expense ? 0 : 22)), Value(r.withheld ? QStringLiteral("R20") : QString()),
                       Value(Decimal8::fromInt(r.withheld ? 20 : 0)), Value(r.kind), Value(year), Value(numero)});
        }
        db::Recordset rows = c.openForEdit(QStringLiteral("MovimentiMagazzino"),
                                           QStringLiteral("Esercizio = ? AND Numero = ?"), {Value(year), Value(numero)});
        documents::WithholdingCodes codes(c);
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            documents::RecalcDocRiga(rows, rate, 2, codes);
            rows.update();
        }
        Money total;
        EXPECT_EQ(documents::RecalcDocTotals(ctx, year, numero, total), 0);
        EXPECT_EQ(collections::CreaScadenze(ctx, year, 0, numero, type == QLatin1String("NC") ? -1 : 1), 0);
        return count(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = %1 AND Numero = %2").arg(year).arg(numero));
    }

    // The due-date row of the document of header `id`.
    long long scadenzaOf(long long id) {
        return count(QStringLiteral("SELECT s.IDRec FROM Scadenze s JOIN MovMagTestata h ON h.Esercizio = s.Esercizio "
                                    "AND h.Numero = s.NumRegMag WHERE h.ID = %1")
                         .arg(id));
    }

    // Collects `share` % of what the document leaves open (100: the rest
    // proposed), or `amount` when given, on `day`, through the run the
    // collect dialog confirms, with the note's invoice made when `invoice`.
    void collect(const QString& client, long long id, const QDate& day, int share, bool invoice,
                 std::optional<Money> amount = {}) {
        const collections::CollectSettings settings =
            collections::ReadCollectSettings(yearContext(), host::Host().Context());
        collections::CollectOutcome out;
        const qsizetype shown = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Ok, PromptAnswer::Ok};
        Money taken;
        const Money before = paidOf(id);
        collections::CollectSelectedDocuments(
            yearContext(), settings, client, {scadenzaOf(id)},
            [&](const collections::CollectProposal& p) {
                collections::CollectChoices ch;
                ch.date = day;
                ch.amount = amount ? *amount
                            : share == 100
                                ? p.amount
                                : std::max(kCent, Money::fromUnits(p.amount.units() * share / 100 / 100 * 100));
                ch.generate = invoice;
                ch.procedure = QStringLiteral("2");
                taken = ch.amount;
                return std::optional(ch);
            },
            &out);
        EXPECT_EQ(paidOf(id) - before, taken) << "the collection of " << taken.toItalian().toStdString()
                                              << " is not recorded on " << day.toString().toStdString() << "\n"
                                              << prompter_.since(shown).join('\n').toStdString();
        if (invoice) {
            EXPECT_EQ(out.invoices.size(), 1u) << prompter_.since(shown).join('\n').toStdString();
        }
    }
    // What the document's instalments took, in euro.
    Money paidOf(long long id) {
        return company()
            .query(QStringLiteral("SELECT SUM(r.c_Pagato) AS Pagato FROM ScadRighe r JOIN Scadenze s ON s.Esercizio = "
                                  "r.Esercizio AND s.Numero = r.Numero JOIN MovMagTestata h ON h.Esercizio = "
                                  "s.Esercizio AND h.Numero = s.NumRegMag WHERE h.ID = ?"),
                   {Value(id)})
            .money("Pagato");
    }

    // The client's open bank receipts, presented through the office's bank,
    // grouped into one as the due-date engine groups them.
    void groupReceipts(const QString& client) {
        company().execute(QStringLiteral("UPDATE ScadRighe SET BancaAppoggio = 'STUDIO01' WHERE Tipo = 'RB' AND "
                                         "Numero IN (SELECT s.Numero FROM Scadenze s WHERE s.CodAnag = ? AND "
                                         "s.Esercizio = ScadRighe.Esercizio)"),
                          {Value(client)});
        EXPECT_EQ(collections::AccorpaRiba(yearContext(), QDate(2026, 12, 31)), 0);
    }
    // The client's grouped receipt not yet paid, paid whole and settled on
    // `day` through the instalment editor, in the receipt's currency.
    void payReceipt(const QString& client, const QDate& day) {
        const db::Recordset receipt = company().query(
            company().dialect().limit(
                QStringLiteral("SELECT r.IDRec, r.Importo FROM ScadRighe r JOIN Scadenze s ON s.Esercizio = r.Esercizio "
                               "AND s.Numero = r.Numero WHERE s.NumRegMag = 0 AND s.CodAnag = ? AND r.c_Pagato = 0 "
                               "ORDER BY r.IDRec"),
                1),
            {Value(client)});
        ASSERT_FALSE(receipt.isEmpty()) << "no grouped receipt of " << client.toStdString();
        bool edited = false;
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<collections::frmScadRata*>(QApplication::activeModalWidget());
            ASSERT_TRUE(editor);
            edited = true;
            editor->setText(QStringLiteral("txt(7)"), Typed(day));
            editor->setText(QStringLiteral("txt(8)"), receipt.money(QStringLiteral("Importo")).toItalian(2));
            qobject_cast<QCheckBox*>(editor->control(QStringLiteral("chk(0)")))->setChecked(true);
            prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
            EXPECT_TRUE(editor->Confirm());
            if (editor->isVisible()) editor->reject();
        });
        EXPECT_TRUE(dispatcher().RunCommand(
            QStringLiteral("contab\\scadenzeexec\\VIEW\\%1").arg(receipt.integer(QStringLiteral("IDRec")))));
        EXPECT_TRUE(edited);
    }

    // Runs the drawn history for `client`, each act in the fiscal year of
    // its day; answers the ID of each document drawn.
    std::vector<long long> run(const QString& client, const History& h) {
        std::vector<long long> ids(h.documents.size());
        for (const Act& a : h.acts) {
            workOn(a.day);
            const long long id = ids[a.document];
            const qsizetype shown = prompter_.shown.size();
            switch (a.kind) {
            case Act::Make:
                ids[a.document] = make(client, h.documents[a.document]);
                break;
            case Act::Collect:
            case Act::CollectWithout:
                collect(client, id, a.day, a.share, a.kind == Act::Collect);
                break;
            case Act::Credit:
                prompter_.answers = {PromptAnswer::Yes};
                EXPECT_TRUE(RunProcedureOver(yearContext(), QString::number(CreditNoteProcedure(company())), id,
                                             QDateTime(a.day, QTime(0, 0))))
                    << prompter_.since(shown).join('\n').toStdString();
                break;
            case Act::Bill:
                prompter_.answers = {PromptAnswer::Yes};
                EXPECT_TRUE(RunProcedureOver(yearContext(), QStringLiteral("2"), id, QDateTime(a.day, QTime(0, 0))))
                    << prompter_.since(shown).join('\n').toStdString();
                break;
            case Act::Group:
                groupReceipts(client);
                break;
            case Act::PayReceipt:
                payReceipt(client, a.day);
                break;
            }
        }
        workOn(QDate(2026, 12, 31));
        return ids;
    }

    // --- The figures worked out from the documents and payments ---------------

    // The client's documents, each with what it asks and what it certifies.
    std::vector<Stored> storedOf(const QString& client) {
        std::vector<Stored> out;
        company().forEachRow(
            QStringLiteral("SELECT h.TipoDoc, h.ID, h.DataDoc, h.c_Totale, h.c_TotRit, (SELECT SUM(i.Importo) FROM "
                           "ScadRighe i JOIN Scadenze s ON s.Esercizio = i.Esercizio AND s.Numero = i.Numero WHERE "
                           "s.Esercizio = h.Esercizio AND s.NumRegMag = h.Numero), h.CodVal, (SELECT SUM(r.c_TotImp) "
                           "FROM MovimentiMagazzino r WHERE r.Esercizio = h.Esercizio AND r.Numero = h.Numero AND "
                           "r.CodRit <> '') AS Fee, (SELECT SUM(r.c_TotRit) FROM MovimentiMagazzino r WHERE "
                           "r.Esercizio = h.Esercizio AND r.Numero = h.Numero AND r.CodRit <> '') AS Tax, (SELECT COUNT(*) FROM MovimentiMagazzino r "
                           "JOIN MovMagTestata n ON n.Esercizio = r.RifEsercizio AND n.Numero = r.RifNumero WHERE "
                           "r.Esercizio = h.Esercizio AND r.Numero = h.Numero AND n.TipoDoc = 'PROF') AS Notes, (SELECT "
                           "COUNT(*) FROM Scadenze s WHERE s.Esercizio = h.Esercizio AND s.NumRegMag = h.Numero) AS "
                           "DueDates FROM MovMagTestata h WHERE h.TipoControparte = 'C' AND h.Contropartita = ? ORDER BY h.ID"),
            {Value(client)}, [&](const db::RowView& v) {
                Stored s;
                s.type = db::TextOf(v.value(0));
                s.id = db::IntegerOf(v.value(1));
                s.date = db::DateTimeOf(v.value(2)).date();
                s.asks = db::MoneyOf(v.value(3)) - db::MoneyOf(v.value(4));
                s.asksOwn = db::MoneyOf(v.value(5));
                s.currency = db::TextOf(v.value(6));
                s.fee = db::MoneyOf(v.value(7));
                // The tax its rows withhold, to the cent (a half up), as the document withholds it.
                s.tax = db::MoneyOf(v.value(8)).rounded(2, Rounding::HalfUp);
                s.billsNote = db::IntegerOf(v.value(9)) > 0;
                s.dueDates = db::IntegerOf(v.value(10)) > 0;
                out.push_back(s);
                return true;
            });
        return out;
    }
    // The payments recorded on the client's documents, in the order they
    // came in; a grouped bank receipt, paid whole, pays each instalment it
    // groups on its day.
    std::vector<Payment> paymentsOf(const QString& client) {
        std::vector<Payment> out;
        company().forEachRow(QStringLiteral("SELECT h.ID, r.DataPag, r.c_Pagato, r.Pagato, r.Lng1 FROM ScadRighe r "
                                            "JOIN Scadenze s ON s.Esercizio = r.Esercizio AND s.Numero = r.Numero "
                                            "JOIN MovMagTestata h ON h.Esercizio = s.Esercizio AND h.Numero = "
                                            "s.NumRegMag WHERE s.Tipo = 'C' AND s.CodAnag = ? AND r.c_Pagato <> 0 "
                                            "ORDER BY r.DataPag, r.IDRec"),
                             {Value(client)}, [&](const db::RowView& v) {
                                 out.push_back({db::IntegerOf(v.value(0)), db::DateTimeOf(v.value(1)).date(),
                                                db::MoneyOf(v.value(2)), db::MoneyOf(v.value(3)),
                                                db::IntegerOf(v.value(4))});
                                 return true;
                             });
        company().forEachRow(QStringLiteral("SELECT h.ID, p.DataPag, r.c_Importo, r.Importo FROM ScadRighe r JOIN "
                                            "Scadenze s ON s.Esercizio = r.Esercizio AND s.Numero = r.Numero JOIN "
                                            "MovMagTestata h ON h.Esercizio = s.Esercizio AND h.Numero = s.NumRegMag "
                                            "JOIN Scadenze g ON g.IDRec = r.IDEffetto JOIN ScadRighe p ON p.Esercizio = "
                                            "g.Esercizio AND p.Numero = g.Numero WHERE s.Tipo = 'C' AND s.CodAnag = ? "
                                            "AND r.IDEffetto <> 0 AND p.c_Pagato <> 0 ORDER BY r.IDRec"),
                             {Value(client)}, [&](const db::RowView& v) {
                                 out.push_back({db::IntegerOf(v.value(0)), db::DateTimeOf(v.value(1)).date(),
                                                db::MoneyOf(v.value(2)), db::MoneyOf(v.value(3)), 0});
                                 return true;
                             });
        std::stable_sort(out.begin(), out.end(), [](const Payment& x, const Payment& y) { return x.day < y.day; });
        return out;
    }

    // What the client owes from its documents and payments: each note,
    // invoice of its own and credit note with due dates asks what it asks
    // (an invoice billing a note asks nothing the note does not, one on the
    // paid terms nothing at all); the money paid on them
    // is taken off. Up to `end` (none: everything); `before`: only documents
    // and payments dated before that day; `open`: only the documents not
    // settled at `end` (their money in, or a credit note crediting them).
    struct Books {
        std::vector<Stored> documents;
        std::vector<Payment> payments;
        std::map<long long, long long> credits;  // a credit note's ID and the ID of the invoice it credits
        std::map<long long, std::set<long long>> notesBilled;  // an invoice's ID and the IDs of the notes it bills

        bool asking(const Stored& s) const { return !s.billsNote && s.dueDates; }
        Money paidUpTo(long long id, const QDate& end, bool own = false) const {
            Money paid;
            for (const Payment& p : payments)
                if (p.document == id && (!end.isValid() || p.day <= end)) paid += own ? p.own : p.euro;
            return paid;
        }
        const Stored* byId(long long id) const {
            for (const Stored& s : documents)
                if (s.id == id) return &s;
            return nullptr;
        }
        // What is left open at `end` by the document, together with the
        // credit note crediting it or credited by it, in its currency; whether
        // there is such a credit note.
        std::pair<Money, bool> openAt(const Stored& s, const QDate& end) const {
            const auto inTime = [&](const Stored& d) { return !end.isValid() || d.date <= end; };
            Money open = s.asksOwn - paidUpTo(s.id, end, true);
            bool credited = false;
            for (const auto& [note, invoice] : credits) {
                const long long other = note == s.id ? invoice : invoice == s.id ? note : 0;
                if (const Stored* d = other ? byId(other) : nullptr; d && inTime(*d)) {
                    open += d->asksOwn - paidUpTo(other, end, true);
                    credited = true;
                }
            }
            return {open, credited};
        }
        bool settled(const Stored& s, const QDate& end) const { return openAt(s, end).first.isZero(); }
        Money owed(const QDate& end, const QDate& before = {}, bool onlyOpen = false) const {
            Money owed;
            for (const Stored& s : documents) {
                if (!asking(s) || (end.isValid() && s.date > end)) continue;
                if (onlyOpen && settled(s, end)) continue;
                const QDate last = before.isValid() ? before.addDays(-1) : end;
                if (!before.isValid() || s.date < before) owed += s.type == QLatin1String("NC") ? -s.asks : s.asks;
                owed -= paidUpTo(s.id, last);
            }
            return owed;
        }
        // What the client is asked in each currency, in that currency: what
        // is open of the documents still owed (not those a credit note leaves
        // in credit).
        std::map<QString, Money> openByCurrency() const {
            std::map<QString, Money> open;
            for (const Stored& s : documents) {
                const auto [left, credited] = openAt(s, {});
                if (!asking(s) || left.isZero() || (credited && left < Money())) continue;
                open[s.currency] += s.asksOwn - paidUpTo(s.id, {}, true);
            }
            return open;
        }
    };
    // The documents and payments as a failure shows them.
    static std::string Shown(const Books& b) {
        QStringList out;
        for (const Stored& s : b.documents)
            out << QStringLiteral("%1 ID %2 %3 chiede %4 (%5 %6) compenso %7 ritenuta %8%9")
                       .arg(s.type)
                       .arg(s.id)
                       .arg(s.date.toString(QStringLiteral("dd/MM/yyyy")), s.asks.toItalian(4), s.currency,
                            s.asksOwn.toItalian(4), s.fee.toItalian(4), s.tax.toItalian(4),
                            s.billsNote ? QStringLiteral(" da notula") : QString());
        for (const Payment& p : b.payments)
            out << QStringLiteral("pagamento di ID %1 il %2: %3 (%4) fattura %5")
                       .arg(p.document)
                       .arg(p.day.toString(QStringLiteral("dd/MM/yyyy")), p.euro.toItalian(4), p.own.toItalian(4))
                       .arg(p.invoice);
        return out.join(QStringLiteral("\n")).toStdString();
    }
    Books booksOf(const QString& client) {
        Books b{storedOf(client), paymentsOf(client), {}, {}};
        company().forEachRow(QStringLiteral("SELECT DISTINCT h.ID, n.ID FROM MovimentiMagazzino k JOIN MovMagTestata h ON "
                                            "h.Esercizio = k.Esercizio AND h.Numero = k.Numero JOIN MovMagTestata n ON "
                                            "n.Esercizio = k.RifEsercizio AND n.Numero = k.RifNumero WHERE "
                                            "h.TipoDoc = 'FATT' AND n.TipoDoc = 'PROF' AND h.Contropartita = ?"),
                             {Value(client)}, [&](const db::RowView& v) {
                                 b.notesBilled[db::IntegerOf(v.value(0))].insert(db::IntegerOf(v.value(1)));
                                 return true;
                             });
        company().forEachRow(QStringLiteral("SELECT DISTINCT h.ID, f.ID FROM MovimentiMagazzino k JOIN MovMagTestata h ON "
                                            "h.Esercizio = k.Esercizio AND h.Numero = k.Numero JOIN MovMagTestata f ON "
                                            "f.Esercizio = k.RifEsercizio AND f.Numero = k.RifNumero WHERE "
                                            "h.TipoDoc = 'NC' AND h.Contropartita = ? AND k.RifNumero <> 0"),
                             {Value(client)}, [&](const db::RowView& v) {
                                 b.credits[db::IntegerOf(v.value(0))] = db::IntegerOf(v.value(1));
                                 return true;
                             });
        return b;
    }

    // --- What the program hands out -------------------------------------------

    // The account of the client for the period (none when `from` is invalid),
    // the tick set as asked: "Totale scoperto" and the balance brought forward.
    void checkAccount(services::frmServizi& f, const Books& books, const QDate& from, const QDate& to, bool excluded) {
        SCOPED_TRACE(QStringLiteral("conto %1 %2 %3")
                         .arg(from.toString(QStringLiteral("dd/MM/yyyy")), to.toString(QStringLiteral("dd/MM/yyyy")),
                              excluded ? QStringLiteral("senza incassati") : QStringLiteral("tutti"))
                         .toStdString());
        auto* exclude = qobject_cast<QCheckBox*>(f.control(QStringLiteral("chk(3)")));
        auto* filterDates = qobject_cast<QCheckBox*>(f.control(QStringLiteral("chk(2)")));
        ASSERT_TRUE(exclude && filterDates);
        if (filterDates->isChecked() != from.isValid()) filterDates->click();
        const auto typed = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
        qobject_cast<QLineEdit*>(f.control(QStringLiteral("txt(25)")))->setText(typed(from));
        qobject_cast<QLineEdit*>(f.control(QStringLiteral("txt(26)")))->setText(typed(to));
        exclude->click();
        if (exclude->isChecked() != excluded) exclude->click();
        Money opening;
        for (const auto& line : f.account().lines)
            if (line.descrizione == QLatin1String("Saldo al")) opening = line.row.dare - line.row.avere;
        EXPECT_EQ(f.text(QStringLiteral("pnl(6)")), books.owed(to).toItalian(2)) << "Totale scoperto";
        EXPECT_EQ(opening.toItalian(2), (from.isValid() ? books.owed(to, from, excluded) : Money()).toItalian(2))
            << "Saldo al";
    }

    // The statement of the period with the paid documents left out, printed to a PDF.
    QString statement(services::frmServizi& f, const QString& pdf) {
        ScriptedPopups popups;
        popups.choose(QStringLiteral("print10"));
        const ScopedModalRunner runner = AnswerPdf(pdf);
        f.PrintData();
        return PdfText(pdf).simplified();
    }

    // The withholding window the menu key opens.
    collections::frmMngF24* withholdingWindow(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key));
        collections::frmMngF24* w = child<collections::frmMngF24>();
        EXPECT_TRUE(w) << key.toStdString();
        return w;
    }
    // Self-certifications of `year` for the client: fee, tax and net as printed into the work table.
    struct Certified {
        Money fee, tax, net;
        bool operator==(const Certified&) const = default;
    };
    Certified certified(const QString& client, int year, const QString& pdf) {
        return certified(client, client, year, pdf)[client];
    }
    // The same for the clients from `first` to `last`, by client.
    std::map<QString, Certified> certified(const QString& first, const QString& last, int year, const QString& pdf) {
        collections::frmMngF24* w = withholdingWindow(QStringLiteral("zaru\\certif"));
        if (!w) return {};
        w->setText(QStringLiteral("txt(9)"), QStringLiteral("01/01/%1").arg(year));
        w->setText(QStringLiteral("txt(8)"), QStringLiteral("31/12/%1").arg(year));
        w->setText(QStringLiteral("txt(11)"), first);
        w->setText(QStringLiteral("txt(12)"), last);
        {
            const ScopedModalRunner runner = AnswerPdf(pdf);
            w->Confirm();
        }
        std::map<QString, Certified> out;
        company().forEachRow(QStringLiteral("SELECT Contropartita, ImpSoggetto, ImpNonSoggetto, IRPEF_Tot, Netto FROM "
                                            "zTEMP_Certificazioni2 WHERE IDPC = ?"),
                             {Value(app().session().IDPC)}, [&](const db::RowView& r) {
                                 Certified& c = out[db::TextOf(r.value(0))];
                                 c.fee += db::MoneyOf(r.value(1)) + db::MoneyOf(r.value(2));
                                 c.tax += db::MoneyOf(r.value(3));
                                 c.net += db::MoneyOf(r.value(4));
                                 return true;
                             });
        w->parentWidget()->close();
        return out;
    }
    // Whether an invoice billing notes is one the documents run made: no
    // instalment of its own, named by no payment.
    static bool ofTheRun(const Books& b, const Stored& s) {
        return s.billsNote && s.asksOwn.isZero() &&
               std::none_of(b.payments.begin(), b.payments.end(), [&](const Payment& p) { return p.invoice == s.id; });
    }
    // The payments that pay an invoice the run made of notes, and what it
    // and the run's invoices sharing its notes ask: each note's payments
    // naming no invoice, the earliest of them first going to what an invoice
    // made at a collection billed beyond the payments naming it.
    static std::vector<Payment> paymentsOfTheRun(const Books& b, const Stored& s, Money& due) {
        std::vector<Payment> out;
        std::set<long long> sharing;
        for (long long note : b.notesBilled.at(s.id)) {
            Money carried;
            std::set<long long> named;
            for (const Payment& p : b.payments)
                if (p.document == note && p.invoice != 0 && named.insert(p.invoice).second) {
                    Money paidOfIt;
                    for (const Payment& q : b.payments)
                        if (q.invoice == p.invoice) paidOfIt += q.euro;
                    if (const Stored* c = b.byId(p.invoice); c && c->asks > paidOfIt) carried += c->asks - paidOfIt;
                }
            for (Payment p : b.payments) {
                if (p.document != note || p.invoice != 0) continue;
                const Money taken = std::min(p.euro, carried);
                carried -= taken;
                p.euro -= taken;
                if (!p.euro.isZero()) out.push_back(p);
            }
            for (const auto& [invoice, notes] : b.notesBilled)
                if (notes.count(note) && ofTheRun(b, *b.byId(invoice))) sharing.insert(invoice);
        }
        std::stable_sort(out.begin(), out.end(), [](const Payment& x, const Payment& y) { return x.day < y.day; });
        due = Money();
        for (long long invoice : sharing) due += b.byId(invoice)->asks;
        return out;
    }

    // What each year's self-certification holds, from the documents and
    // payments. An invoice made at a collection is paid by the note's
    // payments naming it, one the run made by the note's other payments, one
    // without due dates of its own on its date, another by its instalments
    // (a grouped receipt's by the receipt). What the office keeps of an
    // invoice at a day is what was paid of it up to then, but never more
    // than its credit notes up to then leave it asking; each year certifies
    // the fee and tax of what it kept at the year's end less what it kept at
    // the year before's, each figure × kept / asked, to the cent. A credit
    // note naming no invoice counts whole at its date.
    std::map<int, Certified> certificates(const Books& b) {
        std::map<int, Certified> out;
        for (const Stored& s : b.documents) {
            if (s.type == QLatin1String("NC")) {
                if (b.credits.count(s.id)) continue;
                Certified& c = out[s.date.year()];
                c.fee -= s.fee;
                c.tax -= s.tax;
                c.net -= s.fee - s.tax;
                continue;
            }
            if (s.type != QLatin1String("FATT")) continue;
            std::vector<Payment> paying;
            Money due = s.asks;
            if (ofTheRun(b, s)) {
                paying = paymentsOfTheRun(b, s, due);
            } else if (s.billsNote) {
                due = Money();
                for (const Payment& p : b.payments)
                    if (p.invoice == s.id) {
                        paying.push_back(p);
                        due += p.euro;
                    }
            } else if (!s.dueDates) {
                paying.push_back({s.id, s.date, s.asks, s.asks, 0});
            } else {
                for (const Payment& p : b.payments)
                    if (p.document == s.id) paying.push_back(p);
            }
            if (due <= Money()) continue;
            const auto keptAt = [&](const QDate& day) {
                Money paid, credited;
                for (const Payment& p : paying)
                    if (p.day <= day) paid += p.euro;
                for (const auto& [note, invoice] : b.credits)
                    if (const Stored* n = b.byId(note); invoice == s.id && n && n->date <= day) credited += n->asks;
                return std::clamp(std::min(paid, due - credited), Money(), due);
            };
            // A figure × kept / asked, to the cent, a half up.
            const auto part = [&](Money figure, Money kept) {
                const __int128 n = __int128(figure.units()) * kept.units() * 2;
                const __int128 d = __int128(due.units()) * 100 * 2;
                return Money::fromUnits(int64_t((n + d / 2) / d) * 100);
            };
            for (int year : {2026, 2027}) {
                const Money kept = keptAt(QDate(year, 12, 31)), before = keptAt(QDate(year - 1, 12, 31));
                if (kept == before) continue;
                Certified& c = out[year];
                const Money fee = part(s.fee, kept) - part(s.fee, before);
                const Money tax = part(s.tax, kept) - part(s.tax, before);
                c.fee += fee;
                c.tax += tax;
                c.net += fee - tax;
            }
        }
        return out;
    }

    // The total of each statistic kind for the client over `from`-`to`, as the statistics window fills it.
    std::map<int, Money> statistics(const QString& client, const QDate& from, const QDate& to, const QString& folder) {
        std::map<int, Money> totals;
        EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("vendite\\statistiche")));
        reports::frmStat* w = child<reports::frmStat>();
        EXPECT_TRUE(w);
        if (!w) return totals;
        w->setText(QStringLiteral("txt(2)"), from.toString(QStringLiteral("dd/MM/yyyy")));
        w->setText(QStringLiteral("txt(3)"), to.toString(QStringLiteral("dd/MM/yyyy")));
        w->setText(QStringLiteral("txt(4)"), client);
        w->setText(QStringLiteral("txt(5)"), client);
        QComboBox* kinds = w->combo(QStringLiteral("cbo(1)"));
        for (int i = 0; i < kinds->count(); ++i) {
            kinds->setCurrentIndex(i);
            const int code = kinds->itemData(i).toList().value(0).toInt();
            {
                const ScopedModalRunner runner = AnswerPdf(QStringLiteral("%1/stat%2.pdf").arg(folder).arg(code));
                w->confirmButton()->click();
            }
            totals[code] = company()
                               .query(QStringLiteral("SELECT SUM(Valore) AS v FROM zTEMP_Statistiche WHERE IDPC = ?"),
                                      {Value(app().session().IDPC)})
                               .money("v");
        }
        w->parentWidget()->close();
        return totals;
    }
    // What the statistics count over `from`-`to`: the invoices' rows less the
    // credit notes' (never a pro-forma note, whose invoices count), the
    // contribution left out as the window proposes; the extended totals (5)
    // count the documents' taxable, contribution included.
    static std::map<int, Money> statisticsOf(db::Connection& c, const QString& client, const QDate& from,
                                             const QDate& to, const std::vector<int>& codes) {
        Money rows, taxable;
        c.forEachRow(QStringLiteral("SELECT h.TipoDoc, h.DataDoc, h.c_Imponibile, (SELECT SUM(r.c_TotImp) FROM "
                                    "MovimentiMagazzino r WHERE r.Esercizio = h.Esercizio AND r.Numero = h.Numero AND "
                                    "COALESCE(r.Articolo, '') <> 'CPA') FROM MovMagTestata h WHERE h.Contropartita = ? "
                                    "AND h.TipoDoc IN ('FATT', 'NC')"),
                     {Value(client)}, [&](const db::RowView& v) {
                         const QDate day = db::DateTimeOf(v.value(1)).date();
                         if (day < from || day > to) return true;
                         const int sign = db::TextOf(v.value(0)) == QLatin1String("NC") ? -1 : 1;
                         taxable += db::MoneyOf(v.value(2)).timesInt(sign);
                         rows += db::MoneyOf(v.value(3)).timesInt(sign);
                         return true;
                     });
        std::map<int, Money> out;
        for (int code : codes) out[code] = code == 5 ? taxable : rows;
        return out;
    }

    // The reminder letter of the overdue instalments: the client's part of it.
    QString reminderLetter(const QString& name, const QString& pdf) {
        EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("contab\\scadview")));
        collections::frmScadView* view = collections::OpenScheduleViewWindow();
        EXPECT_TRUE(view);
        if (!view) return {};
        view->ShowPage(QStringLiteral("solleciti"));
        // Every instalment overdue, however few its days.
        view->setText(QStringLiteral("txt(2)"), QStringLiteral("0"));
        view->LoadSchedule();
        {
            const ScopedModalRunner runner = AnswerPdf(pdf);
            prompter_.answers = {PromptAnswer::Ok};
            view->Print(QStringLiteral("SOLLECITO1"));
        }
        view->close();
        const QString text = PdfText(pdf).simplified();
        const qsizetype at = text.indexOf(name);
        if (at < 0) return {};
        const qsizetype next = text.indexOf(QStringLiteral("Cliente YE"), at + name.size());
        return text.mid(at, next < 0 ? -1 : next - at);
    }
    // The schedule's open total of the client's instalments.
    QString scheduleOpen(const QString& client) {
        EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("contab\\scadview\\C\\") + client));
        collections::frmScadView* view = collections::OpenScheduleViewWindow();
        EXPECT_TRUE(view);
        if (!view) return {};
        const QString open = view->totalText(1, 2);
        view->close();
        return open;
    }

    // --- The payees -----------------------------------------------------------

    // The payees' bills and payments of `seed` recorded as the accounting
    // program records them, each payment in the order they were made: a
    // movement of the payment's fiscal year naming the bill, with its
    // withholding entry. Answers the payees' codes.
    QStringList recordPayees(unsigned seed, const PayeeHistory& h) {
        db::Connection& c = company();
        QStringList codes;
        for (int payee = 0; payee < h.payees; ++payee) {
            codes << QStringLiteral("PE%1%2").arg(seed, 4, 10, QLatin1Char('0')).arg(QLatin1Char(char('A' + payee)));
            c.execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfoFlagAgente, cmfopercipiente) "
                                     "VALUES (?, ?, ?, ?)"),
                      {Value(codes.last()), Value(QStringLiteral("Percipiente %1").arg(codes.last())), Value(false),
                       Value(true)});
        }
        struct Made {
            const PayeeBill* bill;
            PayeePayment payment;
            PayeeFigures entry;
        };
        std::vector<Made> made;
        for (const PayeeBill& b : h.bills) {
            const std::vector<PayeeFigures> entries = b.entries();
            for (size_t i = 0; i < b.payments.size(); ++i) made.push_back({&b, b.payments[i], entries[i]});
        }
        std::stable_sort(made.begin(), made.end(),
                         [](const Made& a, const Made& b) { return a.payment.day < b.payment.day; });
        for (const Made& m : made) {
            const int year = years_.at(m.payment.day.year());
            // The accounting counter holds the last number used.
            const long long numReg = documents::RecuperoNuovoNumeroRegistrazione(
                                         yearContext(), documents::CounterMode::Take, year, documents::CounterAccounting) +
                                     1;
            const QString& payee = codes[m.bill->payee];
            c.execute(QStringLiteral("INSERT INTO MovCoTestata (MCDEsercizio, MCNumero, MCData, MCDescrizione, "
                                     "MCTipCliFor, MCCodCliFor, MCSerDocum, MCNumDocum, MCDatDocum, MCImporto) "
                                     "VALUES (?, ?, ?, 'Pagamento parcella', 'F', ?, ?, ?, ?, ?)"),
                      {Value(year), Value(numReg), Value(m.payment.day), Value(payee), Value(m.bill->series),
                       Value(m.bill->number), Value(m.bill->date), Value(m.payment.amount)});
            const PayeeFigures& e = m.entry;
            c.execute(QStringLiteral("INSERT INTO Ritenute (Esercizio, NumReg, CodAnag, CodCau, Causale, DataPag, Stato, "
                                     "ImpSoggetto, ImpNonSoggetto, IRPEF_Rit, IRPEF_Tot, IRPEF_Tributo, INPS_ACarico, "
                                     "INAIL_ACarico, TotRitenuta) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, '1040', ?, ?, ?)"),
                      {Value(year), Value(numReg), Value(payee), Value(m.bill->causal),
                       Value(m.bill->causal == QLatin1String("M") ? QStringLiteral("Prestazioni occasionali")
                                                                  : QStringLiteral("Prestazioni di lavoro autonomo")),
                       Value(m.payment.day), Value(e.subject), Value(e.notSubject), Value(Decimal8::fromInt(20)), Value(e.tax),
                       Value(e.inps), Value(e.inail), Value(e.tax)});
        }
        return codes;
    }
    // The payees' certificates of the payments of `year`, through their window, provisional, to a PDF.
    QString payeeCertificates(int year, const QString& pdf) {
        collections::frmMngF24* w = withholdingWindow(QStringLiteral("contab\\certificazioni"));
        if (!w) return {};
        w->setText(QStringLiteral("txt(6)"), QStringLiteral("01/01/%1").arg(year));
        w->setText(QStringLiteral("txt(7)"), QStringLiteral("31/12/%1").arg(year));
        {
            const ScopedModalRunner runner = AnswerPdf(pdf);
            w->Confirm();
        }
        w->parentWidget()->close();
        return PdfText(pdf).simplified();
    }
    // The F24 of the withholding of the payments made from `from` to `to`,
    // prepared through its window for the payment of `paid`: what it says.
    QString prepareF24(const QDate& from, const QDate& to, const QDate& paid) {
        collections::frmMngF24* w = withholdingWindow(QStringLiteral("contab\\modf24"));
        if (!w) return {};
        w->setText(QStringLiteral("txt(0)"), Typed(from));
        w->setText(QStringLiteral("txt(1)"), Typed(to));
        w->setText(QStringLiteral("txt(2)"), Typed(paid));
        qobject_cast<QRadioButton*>(w->control(QStringLiteral("opt(1)")))->setChecked(true);
        const qsizetype shown = prompter_.shown.size();
        w->Confirm();
        w->parentWidget()->close();
        return prompter_.since(shown).join(QStringLiteral("\n"));
    }

    // The payees' history of `seed`: each year's certificate of each payee
    // (its lines and the totals of each causal) and each month's F24 (the
    // entries it prepares and the tax they pay) agree with the bills and
    // payments. Their entries are taken away afterwards, so that the next
    // history's certificates hold only its own payees.
    void payees(unsigned seed, const QString& folder) {
        const PayeeHistory h = DrawPayeeHistory(seed);
        SCOPED_TRACE(Described(h));
        const QStringList codes = recordPayees(seed, h);
        const auto amounts = [](const PayeeFigures& f) {
            return QStringList{f.subject.toItalian(2), f.notSubject.toItalian(2), f.tax.toItalian(2),
                               f.inps.toItalian(2), f.inail.toItalian(2), f.net().toItalian(2)};
        };
        for (int year : {2026, 2027}) {
            SCOPED_TRACE(year);
            const QString text = payeeCertificates(year, QStringLiteral("%1/percipienti%2.pdf").arg(folder).arg(year));
            for (int payee = 0; payee < h.payees; ++payee) {
                const qsizetype at = text.indexOf(QStringLiteral("Percipiente: %1 ").arg(codes[payee]));
                const qsizetype next = text.indexOf(QStringLiteral("Certificazione n. "), at);
                const QString certificate = at < 0 ? QString() : text.mid(at, next < 0 ? -1 : next - at);
                const std::map<QString, PayeeFigures> want = CertifiedOf(h, payee, year);
                EXPECT_EQ(at >= 0, !want.empty()) << codes[payee].toStdString() << "\n" << text.toStdString();
                for (const auto& [causal, figures] : want)
                    EXPECT_TRUE(certificate.contains(QStringLiteral("Totale causale ") + amounts(figures).join(' ')))
                        << "causale " << causal.toStdString() << ": " << amounts(figures).join(' ').toStdString()
                        << "\n" << certificate.toStdString();
                // A line for each payment of the year, naming its bill.
                std::map<QString, int> lines;
                for (const PayeeBill& b : h.bills) {
                    if (b.payee != payee) continue;
                    const std::vector<PayeeFigures> entries = b.entries();
                    for (size_t i = 0; i < b.payments.size(); ++i) {
                        if (b.payments[i].day.year() != year) continue;
                        const PayeeFigures& e = entries[i];
                        const QStringList line{b.document(), Typed(b.date), e.subject.toItalian(2),
                                               e.notSubject.toItalian(2), QStringLiteral("20,00"), e.tax.toItalian(2),
                                               e.inps.toItalian(2), e.inail.toItalian(2), e.net().toItalian(2)};
                        ++lines[line.join(' ')];
                    }
                }
                for (const auto& [line, times] : lines)
                    EXPECT_EQ(certificate.count(line), times) << line.toStdString() << "\n" << certificate.toStdString();
            }
        }
        // Each month's withholding paid on the 16th of the next.
        for (const QDate& month : {QDate(2026, 12, 1), QDate(2027, 1, 1)}) {
            const QDate last = month.addMonths(1).addDays(-1), paid = month.addMonths(1).addDays(15);
            int entries = 0;
            Money tax;
            for (const PayeeBill& b : h.bills) {
                const std::vector<PayeeFigures> shares = b.entries();
                for (size_t i = 0; i < b.payments.size(); ++i)
                    if (b.payments[i].day >= month && b.payments[i].day <= last) {
                        ++entries;
                        tax += shares[i].tax;
                    }
            }
            EXPECT_EQ(prepareF24(month, last, paid),
                      entries ? QStringLiteral("Ritenute preparate per il versamento del %1: %2.").arg(Typed(paid)).arg(entries)
                              : QStringLiteral("Nessuna ritenuta da preparare con data pagamento dal %1 al %2.")
                                    .arg(Typed(month), Typed(last)));
            EXPECT_EQ(company()
                          .query(QStringLiteral("SELECT SUM(IRPEF_Tot) AS Tax FROM Ritenute WHERE Stato = 5 AND "
                                                "DataVers = ?"),
                                 {Value(paid)})
                          .money("Tax")
                          .toItalian(2),
                      tax.toItalian(2))
                << "F24 del " << Typed(paid).toStdString();
        }
        for (const QString& code : codes) {
            company().execute(QStringLiteral("DELETE FROM Ritenute WHERE CodAnag = ?"), {Value(code)});
            company().execute(QStringLiteral("DELETE FROM MovCoTestata WHERE MCTipCliFor = 'F' AND MCCodCliFor = ?"),
                              {Value(code)});
        }
    }

    // The history of `seed` for a client of its own, and every figure checked; answers how many documents it made.
    int history(unsigned seed) {
        const History h = DrawHistory(seed);
        SCOPED_TRACE(Described(h));
        const QString client = QStringLiteral("YE%1").arg(seed, 4, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("Cliente %1").arg(client);
        company().execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, Stato, RaggruppaRiBa) VALUES "
                                         "(?, ?, 0, ?)"),
                          {Value(client), Value(name), Value(true)});
        // The address and tax codes of a demonstration client, so that its invoices export.
        QStringList copied;
        for (const char* column : {"cmclindirizzo", "cmclcap", "cmclcitta", "cmclcodprov", "cmclcodnaz", "cmclpiva",
                                   "cmclcfiscale"})
            copied << QStringLiteral("%1 = (SELECT d.%1 FROM TbClient d WHERE d.cmclcodcli = '000003')").arg(QLatin1String(column));
        company().execute(QStringLiteral("UPDATE TbClient SET %1 WHERE cmclcodcli = ?").arg(copied.join(QStringLiteral(", "))),
                          {Value(client)});
        run(client, h);
        const Books books = booksOf(client);
        QTemporaryDir out;

        EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("zaru\\servizi\\0\\") + client));
        services::frmServizi* f = child<services::frmServizi>();
        EXPECT_TRUE(f);
        if (!f) return 0;
        f->selectTab(1);
        const QDate firstOf2026(2026, 1, 1), endOf2026(2026, 12, 31), firstOf2027(2027, 1, 1), endOf2027(2027, 12, 31);
        for (bool excluded : {true, false}) {
            checkAccount(*f, books, {}, {}, excluded);
            checkAccount(*f, books, firstOf2026, endOf2026, excluded);
            checkAccount(*f, books, firstOf2027, endOf2027, excluded);
        }
        // The statement of the new year, the paid documents left out: its balance brought forward.
        checkAccount(*f, books, firstOf2027, endOf2027, true);
        const QString sheet = statement(*f, out.filePath(QStringLiteral("scheda.pdf")));
        const QString opening = books.owed(endOf2027, firstOf2027, true).toItalian(2);
        // "Saldo precedente" with its Dare and Avere when not nothing, its Residuo last.
        const QRegularExpressionMatch brought =
            QRegularExpression(QStringLiteral("Saldo precedente ((?:-?[\\d.]+,\\d\\d )+)")).match(sheet);
        EXPECT_EQ(brought.hasMatch() ? brought.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts).last()
                                     : QStringLiteral("0,00"),
                  opening)
            << sheet.toStdString();
        f->parentWidget()->close();

        EXPECT_EQ(scheduleOpen(client), books.owed({}).toItalian(2)) << "the schedule's open total";

        const std::map<int, Certified> expected = certificates(books);
        for (int year : {2026, 2027}) {
            SCOPED_TRACE(year);
            const auto want = expected.find(year);
            const Certified got = certified(client, year, out.filePath(QStringLiteral("auto%1.pdf").arg(year)));
            const Certified none;
            const Certified& w = want == expected.end() ? none : want->second;
            EXPECT_EQ(got.fee.toItalian(4), w.fee.toItalian(4)) << "fee certified\n" << Shown(books);
            EXPECT_EQ(got.tax.toItalian(4), w.tax.toItalian(4)) << "tax certified\n" << Shown(books);
            EXPECT_EQ(got.net.toItalian(4), w.net.toItalian(4)) << "net certified\n" << Shown(books);
        }

        for (const auto& [from, to] : {std::pair{firstOf2026, endOf2026}, std::pair{firstOf2027, endOf2027}}) {
            SCOPED_TRACE(from.year());
            const std::map<int, Money> shown = statistics(client, from, to, out.path());
            std::vector<int> codes;
            for (const auto& [code, total] : shown) codes.push_back(code);
            const std::map<int, Money> want = statisticsOf(company(), client, from, to, codes);
            for (const auto& [code, total] : shown) EXPECT_EQ(total, want.at(code)) << "statistic " << code;
        }

        const QString letter = reminderLetter(name, out.filePath(QStringLiteral("sollecito.pdf")));
        const std::map<QString, Money> open = books.openByCurrency();
        for (const char* currency : {"EUR", "USD"}) {
            const auto found = open.find(QLatin1String(currency));
            const QString total = QStringLiteral("Totale da pagare %1 ").arg(QLatin1String(currency));
            if (found == open.end() || found->second <= Money())
                EXPECT_FALSE(letter.contains(total)) << letter.toStdString();
            else
                EXPECT_TRUE(letter.contains(total + found->second.toItalian(2)))
                    << total.toStdString() << found->second.toItalian(2).toStdString() << "\n"
                    << letter.toStdString() << "\n" << Shown(books);
        }

        // Every invoice and credit note exports, each fund block held to the document's rows.
        for (const Stored& s : books.documents) {
            if (s.type != QLatin1String("FATT") && s.type != QLatin1String("NC")) continue;
            SCOPED_TRACE(QStringLiteral("e-fattura di ID %1").arg(s.id).toStdString());
            const QByteArray file = exported(s.id);
            EXPECT_TRUE(fundBlocksHold(s.id, file)) << file.toStdString();
        }

        payees(seed, out.path());
        return int(h.documents.size());
    }
};

// Histories drawn from seeds 1 to 8, from a seed that once showed a fault
// (an invoice paid in part and credited in full, reminded with its credit
// note for a total below nothing), and from seeds 140 to 144, the shortest
// run of seeds that draws every kind of history the check is for (invoices
// in dollars, credit notes, notes billed by the documents run and payees'
// bills paid across the year end are rare draws);
// VELMARP_YEAR_END_SEEDS=from-to draws others.
TEST_P(YearEndFigures, WhatTheOfficeHandsOutAgreesWithTheDocumentsOverTheYearEnd) {
    std::vector<unsigned> seeds{1, 2, 3, 4, 5, 6, 7, 8, 12, 140, 141, 142, 143, 144};
    const char* range = std::getenv("VELMARP_YEAR_END_SEEDS");
    if (range) {
        const QStringList ends = QString::fromLatin1(range).split(QLatin1Char('-'));
        seeds.clear();
        for (unsigned seed = ends.value(0).toUInt(); seed <= ends.value(1).toUInt(); ++seed) seeds.push_back(seed);
    }
    int documents = 0;
    std::map<QString, int> drawn;
    CheckEachSeed(seeds, [&](unsigned seed) {
        documents += history(seed);
        Tally(DrawHistory(seed), DrawPayeeHistory(seed), drawn);
    });
    std::cout << seeds.size() << " storie, " << documents << " documenti\n";
    for (const auto& [kind, histories] : drawn) std::cout << "  " << kind.toStdString() << ": " << histories << "\n";
    if (range) return;
    for (const char* currency : {"EUR", "USD"})
        for (const char* document : {"nota", "fattura"})
            for (const char* month : {"dicembre", "gennaio"})
                EXPECT_TRUE(drawn.count(QStringLiteral("%1 in %2 a %3").arg(QLatin1String(document), QLatin1String(currency), QLatin1String(month))))
                    << document << " " << currency << " " << month;
    for (const char* kind : {"incasso con fattura", "incasso senza fattura", "incassi a cavallo d'anno", "nota di credito",
                             "fatture da proforma", "ritenuta sul compenso", "ritenuta sul contributo",
                             "parcella pagata a cavallo d'anno", "parcella pagata in parte", "contributi a carico",
                             "fattura a termini pagato", "effetti accorpati", "effetto pagato",
                             "nota di credito di fattura non pagata"})
        EXPECT_TRUE(drawn.count(QString::fromUtf8(kind))) << kind;
}

// Self-certifications on each road a fee document is paid or credited by,
// across the year end, in euro and in Swiss francs at 0,80 euro. Every
// document bills one fee of 1.000,00 withheld at 20 % with VAT at 22 %: in
// euro 1.000,00 of fee, 200,00 withheld, 1.020,00 asked; in francs 800,00,
// 160,00 and 816,00 euro. A payment certifies its share of what the document
// asks; a credit note takes back only money already paid. The figures of
// each year are worked out by hand:
// - on the paid terms, no due dates: paid on its date;
// - two invoices grouped into one bank receipt, its 2.040,00 paid in
//   January: owed until then ("Totale scoperto" 2.040,00, in francs
//   1.632,00), paid from then on;
// - an unpaid invoice credited whole in January, issued again and paid:
//   the year certifies the new one, nothing taken back;
// - 510,00 paid in December (408,00), a credit note of 300,00 of fee typed
//   in January against what is still unpaid (asking 306,00 of the 510,00
//   unpaid; in francs 244,80 of 408,00), the last 204,00 (163,20) paid in
//   February: 2026 500,00 / 100,00 (400,00 / 80,00), 2027 204/1.020 of the
//   invoice, 200,00 / 40,00 (160,00 / 32,00);
// - paid whole in December, credited whole in January by a credit note
//   typed in the editor (the documents run credits only invoices still owed):
//   taken back in 2027;
// - 306,00 paid in December (244,80, 30 %), credited whole in January: the
//   credit takes back only those 30 %, 300,00 / 60,00 (240,00 / 48,00);
// - a note collected in December with its invoice, the invoice credited in
//   January and replaced by one linked to the collection: the money
//   certified once, in 2026, the credit taking nothing back;
// - a note billed by the documents run in December and collected in January.
TEST_P(YearEndFigures, SelfCertificationsOfEachRoadOverTheYearEnd) {
    company().execute(QStringLiteral("INSERT INTO TabValut (Codice_Valuta, Descrizione, Cambio, CambioEur, Formato, "
                                     "Simbolo) VALUES ('CHF', 'Franco svizzero', ?, ?, '#,##0.00', 'CHF')"),
                      {Value(*Decimal8::parse("0.8")), Value(*Decimal8::parse("1.25"))});
    const auto M = [](const char* amount) { return *Money::parse(amount); };
    const auto fee = [](bool note, const QDate& date, const char* currency, const char* terms = "RD",
                        const char* price = "1000", const char* type = nullptr) {
        DrawnDocument d;
        d.note = note;
        d.date = date;
        d.rows = {{"CONS", 0, *Decimal8::parse(price), true}};
        d.type = type;
        d.terms = terms;
        d.currency = currency;
        return d;
    };
    // The client's documents of a type, oldest first.
    const auto documentsOf = [&](const QString& client, const char* type) {
        std::vector<long long> ids;
        company().forEachRow(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Contropartita = ? AND TipoDoc = ? "
                                            "ORDER BY ID"),
                             {Value(client), Value(QString::fromLatin1(type))}, [&](const db::RowView& v) {
                                 ids.push_back(db::IntegerOf(v.value(0)));
                                 return true;
                             });
        return ids;
    };
    const auto creditNote = [&](long long invoice, const QDate& day) {
        workOn(day);
        prompter_.answers = {PromptAnswer::Yes};
        EXPECT_TRUE(RunProcedureOver(yearContext(), QString::number(CreditNoteProcedure(company())), invoice,
                                     QDateTime(day, QTime(0, 0))));
    };
    // A credit note of one fee of `price` typed in the editor on `day`, its
    // row naming the invoice's row it credits.
    const auto typedCreditNote = [&](const QString& client, long long invoice, const QDate& day, const char* currency,
                                     const char* price) {
        workOn(day);
        const long long note = make(client, fee(false, day, currency, "RD", price, "NC"));
        company().execute(QStringLiteral("UPDATE MovimentiMagazzino SET RifEsercizio = (SELECT Esercizio FROM "
                                         "MovMagTestata WHERE ID = ?), RifNumero = (SELECT Numero FROM MovMagTestata "
                                         "WHERE ID = ?), RifNumRiga = 1 WHERE Esercizio = (SELECT Esercizio FROM "
                                         "MovMagTestata WHERE ID = ?) AND Numero = (SELECT Numero FROM MovMagTestata "
                                         "WHERE ID = ?)"),
                          {Value(invoice), Value(invoice), Value(note), Value(note)});
    };
    const auto collectOn = [&](const QString& client, long long id, const QDate& day, std::optional<Money> amount,
                               bool invoice = false) {
        workOn(day);
        collect(client, id, day, 100, invoice, amount);
    };
    // What the client's account says is owed: "Totale scoperto".
    const auto owed = [&](const QString& client) {
        EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("zaru\\servizi\\1\\") + client));
        services::frmServizi* f = child<services::frmServizi>();
        if (!f) return QString();
        const QString total = f->text(QStringLiteral("pnl(6)"));
        f->parentWidget()->close();
        return total;
    };

    struct Figures {
        const char* fee;
        const char* tax;
    };
    struct Road {
        const char* name;
        std::function<void(const QString& client, const char* currency)> acts;
        std::map<int, Figures> euro, francs;  // by year; a year not named certifies nothing
    };
    const QDate dec1(2026, 12, 1), dec10(2026, 12, 10), jan15(2027, 1, 15);
    const std::vector<Road> roads = {
        {"termini pagato",
         [&](const QString& client, const char* currency) {
             workOn(QDate(2026, 12, 20));
             make(client, fee(false, QDate(2026, 12, 20), currency, "PAG"));
         },
         {{2026, {"1000", "200"}}},
         {{2026, {"800", "160"}}}},
        {"effetti accorpati",
         [&](const QString& client, const char* currency) {
             company().execute(QStringLiteral("UPDATE TbClient SET RaggruppaRiBa = ? WHERE cmclcodcli = ?"),
                               {Value(true), Value(client)});
             workOn(dec10);
             make(client, fee(false, dec10, currency, "RB30FM"));
             make(client, fee(false, QDate(2026, 12, 12), currency, "RB30FM"));
             groupReceipts(client);
             EXPECT_EQ(owed(client), QString::fromLatin1(currency ? "1.632,00" : "2.040,00")) << "before the receipt is paid";
             // Paid in January through the instalment editor.
             workOn(QDate(2027, 1, 10));
             payReceipt(client, QDate(2027, 1, 10));
             EXPECT_EQ(owed(client), QStringLiteral("0,00")) << "once the receipt is paid";
         },
         {{2027, {"2000", "400"}}},
         {{2027, {"1600", "320"}}}},
        {"nota di credito di fattura non pagata",
         [&](const QString& client, const char* currency) {
             workOn(dec10);
             const long long invoice = make(client, fee(false, dec10, currency));
             creditNote(invoice, jan15);
             const long long again = make(client, fee(false, jan15, currency));
             collectOn(client, again, QDate(2027, 1, 20), std::nullopt);
         },
         {{2027, {"1000", "200"}}},
         {{2027, {"800", "160"}}}},
        {"nota di credito in parte di fattura pagata in parte",
         [&](const QString& client, const char* currency) {
             workOn(dec1);
             const long long invoice = make(client, fee(false, dec1, currency));
             collectOn(client, invoice, dec10, M(currency ? "408" : "510"));
             typedCreditNote(client, invoice, jan15, currency, "300");
             collectOn(client, invoice, QDate(2027, 2, 20), M(currency ? "163.20" : "204"));
         },
         {{2026, {"500", "100"}}, {2027, {"200", "40"}}},
         {{2026, {"400", "80"}}, {2027, {"160", "32"}}}},
        {"nota di credito di fattura pagata",
         [&](const QString& client, const char* currency) {
             workOn(dec1);
             const long long invoice = make(client, fee(false, dec1, currency));
             collectOn(client, invoice, dec10, std::nullopt);
             typedCreditNote(client, invoice, jan15, currency, "1000");
         },
         {{2026, {"1000", "200"}}, {2027, {"-1000", "-200"}}},
         {{2026, {"800", "160"}}, {2027, {"-800", "-160"}}}},
        {"nota di credito per intero di fattura pagata in parte",
         [&](const QString& client, const char* currency) {
             workOn(dec1);
             const long long invoice = make(client, fee(false, dec1, currency));
             collectOn(client, invoice, dec10, M(currency ? "244.80" : "306"));
             creditNote(invoice, jan15);
         },
         {{2026, {"300", "60"}}, {2027, {"-300", "-60"}}},
         {{2026, {"240", "48"}}, {2027, {"-240", "-48"}}}},
        {"fattura all'incasso accreditata e sostituita",
         [&](const QString& client, const char* currency) {
             workOn(dec1);
             const long long note = make(client, fee(true, dec1, currency));
             collectOn(client, note, dec10, std::nullopt, true);
             const std::vector<long long> invoices = documentsOf(client, "FATT");
             ASSERT_EQ(invoices.size(), 1u);
             creditNote(invoices.front(), jan15);
             const long long replacing = make(client, fee(false, jan15, currency, "PAG"));
             const long long payment = count(QStringLiteral("SELECT IDRec FROM ScadRighe WHERE Lng1 = %1").arg(invoices.front()));
             ASSERT_NE(payment, 0);
             EXPECT_TRUE(collections::LinkInvoiceToCollection(yearContext(), payment, replacing));
         },
         {{2026, {"1000", "200"}}},
         {{2026, {"800", "160"}}}},
        {"fattura da proforma incassata dopo",
         [&](const QString& client, const char* currency) {
             workOn(dec1);
             const long long note = make(client, fee(true, dec1, currency));
             prompter_.answers = {PromptAnswer::Yes};
             EXPECT_TRUE(RunProcedureOver(yearContext(), QStringLiteral("2"), note,
                                          QDateTime(QDate(2026, 12, 15), QTime(0, 0))));
             collectOn(client, note, QDate(2027, 1, 10), std::nullopt);
         },
         {{2027, {"1000", "200"}}},
         {{2027, {"800", "160"}}}},
    };
    std::map<QString, const Road*> roadOf;
    std::map<QString, const std::map<int, Figures>*> wanted;
    for (size_t i = 0; i < roads.size(); ++i)
        for (const char* currency : {static_cast<const char*>(nullptr), "CHF"}) {
            const QString client = QStringLiteral("RC%1%2").arg(i).arg(currency ? QLatin1Char('F') : QLatin1Char('E'));
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(roads[i].name), client).toStdString());
            company().execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, Stato) VALUES (?, ?, 0)"),
                              {Value(client), Value(QStringLiteral("Cliente %1").arg(client))});
            roads[i].acts(client, currency);
            roadOf[client] = &roads[i];
            wanted[client] = currency ? &roads[i].francs : &roads[i].euro;
        }
    QTemporaryDir out;
    for (int year : {2026, 2027}) {
        const std::map<QString, Certified> got =
            certified(QStringLiteral("RC"), QStringLiteral("RCZ"), year, out.filePath(QStringLiteral("auto%1.pdf").arg(year)));
        for (const auto& [client, byYear] : wanted) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(roadOf[client]->name), client).arg(year).toStdString());
            const auto want = byYear->find(year);
            const auto found = got.find(client);
            EXPECT_EQ(found != got.end(), want != byYear->end());
            if (want == byYear->end() || found == got.end()) continue;
            const Money fee = M(want->second.fee), tax = M(want->second.tax);
            EXPECT_EQ(found->second.fee.toItalian(2), fee.toItalian(2));
            EXPECT_EQ(found->second.tax.toItalian(2), tax.toItalian(2));
            EXPECT_EQ(found->second.net.toItalian(2), (fee - tax).toItalian(2));
        }
    }
}

// An invoice of two fees, CONS 327,06 and CONS 391,31 (R20, VAT 22 %), with
// their 4 % contribution (718,37 × 4 % = 28,7348: 28,73), whose money covers
// the first fee whole and the second in part, credited by the credit-note
// run: the credit note credits the second fee and its own contribution only,
// 391,31 × 4 % = 15,6524: 15,65; the 13,08 left of the invoice's 28,73 is the
// contribution of the fee collected. The credit note asks back 391,31 +
// 15,65 = 406,96 taxable, VAT 89,53 (406,96 × 22 % = 89,5312), less 78,26
// withheld (391,31 × 20 % = 78,262): 418,23; its fund block holds to its rows.
TEST_P(YearEndFigures, ACreditNoteCreditsTheContributionOfTheFeesItCredits) {
    const QString client = QStringLiteral("000003");
    const QDate day(2026, 12, 10);
    workOn(day);
    DrawnDocument d;
    d.note = false;
    d.date = day;
    d.rows = {{"CONS", 0, *Decimal8::parse("327.06"), true},
              {"CONS", 0, *Decimal8::parse("391.31"), true},
              {"CPA", 2, *Decimal8::parse("28.73"), false}};
    const long long invoice = make(client, d);
    // 500,00 covers the first fee (327,06 + 71,95 VAT − 65,41 withheld = 333,60) and part of the rest.
    collect(client, invoice, day, 100, false, *Money::parse("500"));
    const auto rows = [&](long long id) {
        std::vector<std::string> out;
        company().forEachRow(QStringLiteral("SELECT r.Articolo, r.TotImp, r.Stato FROM MovimentiMagazzino r JOIN "
                                            "MovMagTestata h ON h.Esercizio = r.Esercizio AND h.Numero = r.Numero "
                                            "WHERE h.ID = ? ORDER BY r.NumRiga"),
                             {Value(id)}, [&](const db::RowView& v) {
                                 out.push_back(QStringLiteral("%1 %2 (%3)")
                                                   .arg(db::TextOf(v.value(0)), db::MoneyOf(v.value(1)).toItalian(2))
                                                   .arg(v.value(2).toInt())
                                                   .toStdString());
                                 return true;
                             });
        return out;
    };
    ASSERT_EQ(rows(invoice), (std::vector<std::string>{"CONS 327,06 (10)", "CONS 391,31 (7)", "CPA 28,73 (7)"}));

    const long long before = count(QStringLiteral("SELECT MAX(ID) FROM MovMagTestata"));
    prompter_.answers = {PromptAnswer::Yes};
    ASSERT_TRUE(RunProcedureOver(yearContext(), QString::number(CreditNoteProcedure(company())), invoice,
                                 QDateTime(day.addDays(5), QTime(0, 0))));
    const db::Recordset credit = company().query(
        QStringLiteral("SELECT ID, c_Totale, c_TotRit FROM MovMagTestata WHERE TipoDoc = 'NC' AND ID > ?"), {Value(before)});
    ASSERT_EQ(credit.recordCount(), 1);
    const long long id = credit.integer(QStringLiteral("ID"));
    EXPECT_EQ(rows(id), (std::vector<std::string>{"CONS 391,31 (0)", "CPA 15,65 (0)"}));
    EXPECT_EQ(credit.money(QStringLiteral("c_Totale")) - credit.money(QStringLiteral("c_TotRit")), *Money::parse("418.23"));
    const QByteArray file = exported(id);
    EXPECT_TRUE(fundBlocksHold(id, file)) << file.toStdString();
    EXPECT_TRUE(file.contains("<ImportoContributoCassa>15.65</ImportoContributoCassa>")) << file.toStdString();
}

VELMARP_ON_BOTH_ENGINES(YearEndFigures);

}  // namespace
}  // namespace velmarp::test
