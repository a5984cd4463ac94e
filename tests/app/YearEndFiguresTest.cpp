// What the office hands out about a client agrees with the client's documents
// and payments over a year end. From fixed seeds an office's history is drawn
// for a client of its own: pro-forma notes and invoices in euro and in US
// dollars, dated in December and January, with fees and contributions under
// withholding; their money collected in pieces through the run the collect
// dialog confirms, a note's pieces with their invoice or without, a note
// collected whole billed by the documents run, an invoice left open credited
// by a credit note the documents run makes. The figures are then worked out
// again here from the documents and payments alone, and compared with the
// client's account (with and without a period, with and without "Escludi
// documenti totalmente incassati"), the statement's opening balance, the
// schedule's open total, the self-certifications of each year, the total of
// every statistic kind and the reminder letter. A failure names its seed and
// shows the history, act by act.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "DemoCollections.h"
#include "PrintDialogAnswers.h"
#include "ProcedureRun.h"
#include "SeedChecks.h"
#include "app/cApplication.h"
#include "collect/CollectRun.h"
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
};

// An act of the history, on its day.
struct Act {
    enum Kind { Make, Collect, CollectWithout, Credit, Bill } kind;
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
            d.rows.push_back({"CPA", 2, divide<8>(fees.timesInt(4), Decimal8::fromInt(100), Rounding::HalfUp).rounded(
                                            2, Rounding::HalfUp),
                              below(2) == 0});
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
    std::stable_sort(h.acts.begin(), h.acts.end(), [](const Act& a, const Act& b) { return a.day < b.day; });
    return h;
}

// The history as a failure shows it: the documents, then the acts in order.
std::string Described(const History& h) {
    QStringList out;
    for (size_t i = 0; i < h.documents.size(); ++i) {
        const DrawnDocument& d = h.documents[i];
        QStringList rows;
        for (const DrawnRow& r : d.rows)
            rows << QStringLiteral("%1 %2%3").arg(QLatin1String(r.article), QString::fromStdString(r.price.toString()),
                                                  r.withheld ? QStringLiteral(" R20") : QString());
        out << QStringLiteral("doc%1 %2 %3 %4: %5")
                   .arg(i)
                   .arg(d.note ? QStringLiteral("PROF") : QStringLiteral("FATT"), d.date.toString(QStringLiteral("dd/MM/yyyy")),
                        d.dollars ? QStringLiteral("USD") : QStringLiteral("EUR"), rows.join(QStringLiteral(", ")));
    }
    const char* names[] = {"emesso", "incasso con fattura", "incasso senza fattura", "nota di credito",
                           "fatture da proforma"};
    for (const Act& a : h.acts)
        out << QStringLiteral("%1 doc%2 %3%4")
                   .arg(a.day.toString(QStringLiteral("dd/MM/yyyy")))
                   .arg(a.document)
                   .arg(QLatin1String(names[a.kind]),
                        a.kind == Act::Collect || a.kind == Act::CollectWithout
                            ? (a.share == 100 ? QStringLiteral(" il residuo") : QStringLiteral(" %1%").arg(a.share))
                            : QString());
    return out.join(QStringLiteral("\n")).toStdString();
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
        const QString type = d.note ? QStringLiteral("PROF") : QStringLiteral("FATT");
        const long long numero = documents::RecuperoNuovoNumeroRegistrazione(ctx, documents::CounterMode::Take, year,
                                                                             documents::CounterRegistration);
        const long long numDoc = documents::RecuperoNuovoNumeroDocumento(ctx, documents::CounterMode::Take, year, type, QString());
        const Decimal8 rate = d.dollars ? kDollarRate : Decimal8::fromInt(1);
        c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, "
                                 "DataReg, Causale, Deposito, Stato, TipoControparte, Contropartita, CodPag, CodVal, "
                                 "Cambio) SELECT ?, ?, Codice, '', ?, ?, ?, CodCauMag, '000', 0, 'C', ?, 'RD', ?, ? FROM "
                                 "TipiDoc WHERE Codice = ?"),
                  {Value(year), Value(numero), Value(numDoc), Value(d.date), Value(d.date), Value(client),
                   Value(d.dollars ? QStringLiteral("USD") : QStringLiteral("EUR")), Value(rate), Value(type)});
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
        EXPECT_EQ(collections::CreaScadenze(ctx, year, 0, numero, 1), 0);
        return count(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = %1 AND Numero = %2").arg(year).arg(numero));
    }

    // The due-date row of the document of header `id`.
    long long scadenzaOf(long long id) {
        return count(QStringLiteral("SELECT s.IDRec FROM Scadenze s JOIN MovMagTestata h ON h.Esercizio = s.Esercizio "
                                    "AND h.Numero = s.NumRegMag WHERE h.ID = %1")
                         .arg(id));
    }

    // Collects `share` % of what the document leaves open (100: the rest
    // proposed) on `day`, through the run the collect dialog confirms, with
    // the note's invoice made when `invoice`.
    void collect(const QString& client, long long id, const QDate& day, int share, bool invoice) {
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
                ch.amount = share == 100 ? p.amount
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
        if (invoice) EXPECT_EQ(out.invoices.size(), 1u) << prompter_.since(shown).join('\n').toStdString();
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
                           "r.Esercizio = h.Esercizio AND r.Numero = h.Numero AND n.TipoDoc = 'PROF') AS Notes FROM "
                           "MovMagTestata h WHERE h.TipoControparte = 'C' AND h.Contropartita = ? ORDER BY h.ID"),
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
                out.push_back(s);
                return true;
            });
        return out;
    }
    // The payments recorded on the client's documents, in the order they came in.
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
        return out;
    }

    // What the client owes from its documents and payments: each note,
    // invoice of its own and credit note asks what it asks (an invoice
    // billing a note asks nothing the note does not); the money paid on them
    // is taken off. Up to `end` (none: everything); `before`: only documents
    // and payments dated before that day; `open`: only the documents not
    // settled at `end` (their money in, or a credit note crediting them).
    struct Books {
        std::vector<Stored> documents;
        std::vector<Payment> payments;
        std::map<long long, long long> credits;  // a credit note's ID and the ID of the invoice it credits
        std::map<long long, std::set<long long>> notesBilled;  // an invoice's ID and the IDs of the notes it bills

        bool asking(const Stored& s) const { return !s.billsNote; }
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

    // Self-certifications of `year` for the client: fee, tax and net as printed into the work table.
    struct Certified {
        Money fee, tax, net;
        bool operator==(const Certified&) const = default;
    };
    Certified certified(const QString& client, int year, const QString& pdf) {
        EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("zaru\\certif")));
        collections::frmMngF24* w = child<collections::frmMngF24>();
        EXPECT_TRUE(w);
        if (!w) return {};
        w->setText(QStringLiteral("txt(9)"), QStringLiteral("01/01/%1").arg(year));
        w->setText(QStringLiteral("txt(8)"), QStringLiteral("31/12/%1").arg(year));
        w->setText(QStringLiteral("txt(11)"), client);
        w->setText(QStringLiteral("txt(12)"), client);
        {
            const ScopedModalRunner runner = AnswerPdf(pdf);
            w->Confirm();
        }
        Certified c;
        company().forEachRow(QStringLiteral("SELECT ImpSoggetto, ImpNonSoggetto, IRPEF_Tot, Netto FROM "
                                            "zTEMP_Certificazioni2 WHERE IDPC = ? AND Contropartita = ?"),
                             {Value(app().session().IDPC), Value(client)}, [&](const db::RowView& r) {
                                 c.fee += db::MoneyOf(r.value(0)) + db::MoneyOf(r.value(1));
                                 c.tax += db::MoneyOf(r.value(2));
                                 c.net += db::MoneyOf(r.value(3));
                                 return true;
                             });
        w->parentWidget()->close();
        return c;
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

    // What each year's self-certification holds, from the documents and payments:
    // each payment certifies its share of the invoice it pays, in the year it
    // came in; an invoice made at a collection is paid by the note's payments
    // naming it, one the run made by the note's other payments, an invoice
    // of its own by its instalments; a credit note counts at its own date.
    std::map<int, Certified> certificates(const Books& b) {
        std::map<int, Certified> out;
        for (const Stored& s : b.documents) {
            if (s.type == QLatin1String("NC")) {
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
            } else {
                for (const Payment& p : b.payments)
                    if (s.billsNote ? p.invoice == s.id : p.document == s.id) paying.push_back(p);
                if (s.billsNote) {
                    due = Money();
                    for (const Payment& p : paying) due += p.euro;
                }
            }
            if (due.isZero()) continue;
            // A figure's share for what was paid up to a payment: figure × paid / due, to the cent, a half up;
            // money paid beyond what is asked (cents of a conversion) covers it all.
            const auto upTo = [&](Money figure, Money covered) {
                covered = std::min(covered, due);
                const __int128 n = __int128(figure.units()) * covered.units() * 2;
                const __int128 d = __int128(due.units()) * 100 * 2;
                return Money::fromUnits(int64_t((n + d / 2) / d) * 100);
            };
            Money paid;
            for (const Payment& p : paying) {
                Certified& c = out[p.day.year()];
                const Money fee = upTo(s.fee, paid + p.euro) - upTo(s.fee, paid);
                const Money tax = upTo(s.tax, paid + p.euro) - upTo(s.tax, paid);
                c.fee += fee;
                c.tax += tax;
                c.net += fee - tax;
                paid += p.euro;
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

    // The history of `seed` for a client of its own, and every figure checked; answers how many documents it made.
    int history(unsigned seed) {
        const History h = DrawHistory(seed);
        SCOPED_TRACE(Described(h));
        const QString client = QStringLiteral("YE%1").arg(seed, 4, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("Cliente %1").arg(client);
        company().execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, Stato) VALUES (?, ?, 0)"),
                          {Value(client), Value(name)});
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
        return int(h.documents.size());
    }
};

// Histories drawn from seeds 1 to 8, and from a seed further on that once
// showed a fault (an invoice paid in part and credited in full, reminded
// with its credit note for a total below nothing);
// VELMARP_YEAR_END_SEEDS=from-to draws others.
TEST_P(YearEndFigures, WhatTheOfficeHandsOutAgreesWithTheDocumentsOverTheYearEnd) {
    std::vector<unsigned> seeds{12u};
    unsigned from = 1, to = 8;
    if (const char* range = std::getenv("VELMARP_YEAR_END_SEEDS")) {
        const QStringList ends = QString::fromLatin1(range).split(QLatin1Char('-'));
        from = ends.value(0).toUInt();
        to = ends.value(1).toUInt();
        seeds.clear();
    }
    for (unsigned seed = from; seed <= to; ++seed) seeds.push_back(seed);
    int documents = 0;
    CheckEachSeed(seeds, [&](unsigned seed) { documents += history(seed); });
    std::cout << seeds.size() << " storie, " << documents << " documenti\n";
}

VELMARP_ON_BOTH_ENGINES(YearEndFigures);

}  // namespace
}  // namespace velmarp::test
