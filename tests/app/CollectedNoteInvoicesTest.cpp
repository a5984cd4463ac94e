// The invoices made when a pro-forma note is collected with "Genera
// automaticamente la fattura": whatever the note's rows and however its
// money comes, each invoice bills no row beyond its amount or below nothing,
// asks its piece within a cent and exports; once the money is in, the
// invoices have billed every row exactly, the note and its rows are complete
// and a documents run finds nothing left to bill. Checked on the faults once
// seen, collected from the services register, and on notes drawn from fixed
// seeds, collected through the same run.

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <set>

#include "CollectionInvoiceRun.h"
#include "PrintDialogAnswers.h"
#include "DemoCollections.h"
#include "ProcedureRun.h"
#include "SeedChecks.h"
#include "billrun/frmDocmng.h"
#include "docrun/DocumentsGeneration.h"
#include "docrun/SourceSelection.h"
#include "docrun/frmDocmngRow.h"
#include "dialogs/ModalRunner.h"
#include "editor/DocumentDelete.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "fatturapa/frmDocFTEL.h"
#include "prints/frmPrtDoc.h"
#include "print/DocPrint.h"
#include "call/cReport.h"
#include "lookup/ReportFileLookup.h"
#include "grid/FlexGrid.h"
#include "files/Workstation.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "procedures/ProcedureStore.h"
#include "schedule/DueDateActions.h"
#include "types/DocumentType.h"
#include "support/FieldLeaving.h"
#include "support/PdfText.h"
#include "support/ScriptedPopups.h"
#include "support/UserInput.h"
#include "collect/CollectionActions.h"
#include "calc/OwnCurrency.h"
#include "records/CollectedCover.h"
#include "records/DocumentStates.h"
#include "records/ProformaCollections.h"

namespace velmarp::test {
namespace {

Decimal8 Number(const char* text) { return *Decimal8::parse(text); }
const Money kCent = Money::fromUnits(100);

// A row of a note: its kind (0 fee, 1 expense, 2 contribution), VAT code and
// whether it withholds (R20; a rate of 20 % without its code, as rows carried
// from older archives hold, when `codeless`).
struct NoteLine {
    QString article;
    int kind = 0;
    Decimal8 quantity, price;
    QString vat;
    bool withheld = false;
    bool codeless = false;
};

NoteLine Fee(const char* article, const char* quantity, const char* price, const char* vat = "22",
             bool withheld = true) {
    return {QString::fromLatin1(article), 0, Number(quantity), Number(price), QString::fromLatin1(vat), withheld};
}
NoteLine Expense(const char* price, const char* vat = "E15") {
    return {QStringLiteral("SPESE"), 1, Number("1"), Number(price), QString::fromLatin1(vat), false};
}
NoteLine Contribution(const char* price) { return {QStringLiteral("CPA"), 2, Number("1"), Number(price), "22", false}; }

class CollectedNoteInvoices : public DemoCollections {
protected:
    // A note of client 000003 with `lines`, written as the editor stores its
    // rows (prices with VAT: each row's taxable taken out of its amount to
    // four places), with its totals and due dates; answers its due-date row.
    // `dollarRate`: a note in US dollars at that rate (prices without VAT),
    // or in `currency` when another is named.
    long long noteOf(const std::vector<NoteLine>& lines, bool vatInclusive = false,
                     std::optional<Decimal8> dollarRate = std::nullopt, const QString& currency = QStringLiteral("USD")) {
        db::Connection& c = company();
        const long long numero = noteHeader(vatInclusive);
        if (dollarRate)
            c.execute(QStringLiteral("UPDATE MovMagTestata SET CodVal = ?, Cambio = ? WHERE Esercizio = 1 AND "
                                     "Numero = ?"),
                      {Value(currency), Value(*dollarRate), Value(numero)});
        long long riga = 0;
        for (const NoteLine& l : lines) {
            const Decimal8 rate = l.vat == QLatin1String("E15") ? Decimal8() : *Decimal8::parse(l.vat.toStdString());
            c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Stato, "
                                     "Deposito, Causale, Articolo, Descrizione, UM, Quantita, Costounitario, PrzNetto, "
                                     "CodIVA, Aliquota, CodRit, AliqRit, TipoZaru) VALUES (1, ?, ?, 'PROF', 0, '000', "
                                     "'PRO', ?, ?, 'NR', ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {Value(numero), Value(++riga), Value(l.article), Value(l.article + QStringLiteral(" riga")),
                       Value(l.quantity), Value(l.price), Value(l.price), Value(l.vat), Value(rate),
                       Value(l.withheld && !l.codeless ? QStringLiteral("R20") : QString()),
                       Value(l.withheld ? Decimal8::fromInt(20) : Decimal8()), Value(l.kind)});
            if (!vatInclusive) continue;
            const Money gross = documents::RoundAmount(
                Money::fromUnits(multiply<4>(l.quantity, l.price, Rounding::HalfUp).units()), 2,
                documents::AmountRounding::HalfUp);
            const Money taxable = documents::TaxablePartOf(gross, rate, Money::places, documents::AmountRounding::HalfUp);
            c.execute(QStringLiteral("UPDATE MovimentiMagazzino SET c_Prz = Costounitario, TotImp = ?, TotIVA = ?, "
                                     "TotRiga = ?, c_TotImp = ?, c_TotIva = ?, c_TotRiga = ? WHERE Esercizio = 1 AND "
                                     "Numero = ? AND NumRiga = ?"),
                      {Value(taxable), Value(gross - taxable), Value(gross), Value(taxable), Value(gross - taxable),
                       Value(gross), Value(numero), Value(riga)});
        }
        if (!vatInclusive) {
            db::Recordset rows = c.openForEdit(QStringLiteral("MovimentiMagazzino"),
                                               QStringLiteral("Esercizio = 1 AND Numero = ?"), {Value(numero)});
            documents::WithholdingCodes codes(c);
            for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
                documents::RecalcDocRiga(rows, dollarRate.value_or(Decimal8::fromInt(1)), 2, codes);
                rows.update();
            }
        }
        return withDueDates(numero);
    }

    // Collects `amount` (the residuals proposed when null) on the notes of
    // `scadenze`, in their order, through the run the collect dialog
    // confirms, the invoice made (one for them all when `grouped`); answers
    // the IDs of the invoices made.
    std::vector<long long> collectAll(const std::vector<long long>& scadenze, const Money* amount, bool grouped) {
        const collections::CollectSettings settings = collections::ReadCollectSettings(context(), host::Host().Context());
        collections::CollectOutcome out;
        prompter_.answers = {PromptAnswer::Ok};
        collections::CollectSelectedDocuments(
            context(), settings, QStringLiteral("000003"), scadenze,
            [amount, grouped](const collections::CollectProposal& p) {
                collections::CollectChoices ch;
                ch.date = QDate(2026, 5, 4);
                ch.amount = amount ? *amount : p.amount;
                ch.generate = true;
                ch.procedure = QStringLiteral("2");
                ch.group = grouped;
                return std::optional(ch);
            },
            &out);
        std::vector<long long> ids;
        for (const host::CollectionInvoice& i : out.invoices) ids.push_back(i.id);
        return ids;
    }

    // Collects `amount` (the residual proposed when null) on one note;
    // answers the invoice's ID, 0 when none was made.
    long long collect(long long scadenza, const Money* amount) {
        const std::vector<long long> made = collectAll({scadenza}, amount, false);
        return made.empty() ? 0 : made.front();
    }

    // A note being collected: what its rows and VAT codes come to, and what
    // its invoices billed and asked so far.
    struct Note {
        long long scadenza = 0, numero = 0, id = 0;
        Money due;
        Decimal8 rate = Decimal8::fromInt(1);  // its exchange rate; its rows are billed in its own currency
        std::map<long long, Money> rowTaxable, billed;  // in the note's own currency
        std::set<long long> contributionRows;
        std::map<QString, Money> byCode, billedByCode;
        Money collected, asked;
        int invoices = 0;
    };

    // The column of a row's taxable in the note's own currency.
    static QString taxableOf(const Note& n) {
        return n.rate == Decimal8::fromInt(1) ? QStringLiteral("c_TotImp") : QStringLiteral("TotImp");
    }

    // What the note's instalments hold as paid.
    Money paid(long long scadenza) {
        return company()
            .query(QStringLiteral("SELECT SUM(r.c_Pagato) AS Pagato FROM ScadRighe r JOIN Scadenze s ON s.Esercizio = "
                                  "r.Esercizio AND s.Numero = r.Numero WHERE s.IDRec = ?"),
                   {Value(scadenza)})
            .money("Pagato");
    }

    std::map<QString, Money> summaryOf(long long id) {
        std::map<QString, Money> byCode;
        company().forEachRow(QStringLiteral("SELECT Codice, c_Dbl1 FROM MovMagExt WHERE IDRec = ? AND Tipo = 'IVA'"),
                             {Value(id)}, [&](const db::RowView& v) {
                                 byCode[db::TextOf(v.value(0)).toUpper()] += db::MoneyOf(v.value(1));
                                 return true;
                             });
        return byCode;
    }

    Note noteAt(long long scadenza) {
        Note n;
        n.scadenza = scadenza;
        const db::Recordset h = company().query(
            QStringLiteral("SELECT h.ID, h.Numero, h.c_Totale, h.c_TotRit, h.Cambio FROM MovMagTestata h JOIN Scadenze s ON "
                           "s.Esercizio = h.Esercizio AND s.NumRegMag = h.Numero WHERE s.IDRec = ?"),
            {Value(scadenza)});
        n.id = h.integer(QStringLiteral("ID"));
        n.numero = h.integer(QStringLiteral("Numero"));
        n.due = h.money("c_Totale") - h.money("c_TotRit");
        n.rate = h.value(QStringLiteral("Cambio")).toDecimal();
        company().forEachRow(QStringLiteral("SELECT NumRiga, %1, TipoZaru FROM MovimentiMagazzino "
                                            "WHERE Esercizio = 1 AND Numero = ?")
                                 .arg(taxableOf(n)),
                             {Value(n.numero)}, [&](const db::RowView& v) {
                                 n.rowTaxable[v.value(0).toInt()] = db::MoneyOf(v.value(1));
                                 if (v.value(2).toInt() == 2) n.contributionRows.insert(v.value(0).toInt());
                                 return true;
                             });
        n.byCode = summaryOf(n.id);
        return n;
    }

    // After the invoice made for `piece` (`last`: the collection that took
    // the residual): no row billed beyond its amount or below nothing, no
    // contribution line below nothing, an advance asking its piece within a
    // cent (AsksItsPiece) and billing only rows the money reaches, and a
    // file the schema and the exchange system's arithmetic accept.
    void afterInvoice(Note& n, long long invoice, Money piece, bool last) {
        // An advance also asks what the earlier invoices asked short of their money.
        const Money owed = n.collected - n.asked;
        ++n.invoices;
        n.collected += piece;
        const Money asks = asked(invoice);
        n.asked += asks;
        const std::map<long long, Money> before = n.billed;
        billedBy(n, invoice);
        if (!last) {
            AsksItsPiece(asks, piece + owed, {{&n, before}});
            const documents::CollectedCover cover = documents::CoverCollected(
                company(), 1, n.numero, n.collected, documents::ReadContributionService(company()));
            for (const auto& [riga, billed] : n.billed) {
                const auto was = before.find(riga);
                const Money earlier = was == before.end() ? Money() : was->second;
                if (billed <= earlier || n.rowTaxable[riga].isNegative()) continue;
                const auto row = cover.rows.find(riga);
                EXPECT_TRUE(row != cover.rows.end() && row->second.covered > earlier)
                    << "an advance bills row " << riga << ", which its money does not reach";
            }
        }
        for (const auto& [code, taxable] : summaryOf(invoice)) n.billedByCode[code] += taxable;
        exportsValid(invoice);
    }

    // An invoice taking an advance asks its piece within a cent, unless the
    // rows whose cents it may move, those its money reaches, are all at
    // their bounds: asking less, it leaves every row it reached and left
    // open less than two cents to bill (the piece leaves a cent, say);
    // asking more, it leaves open no row it reached (it pays off the rows it
    // reaches exactly, and the notes it closes ask more than their residual,
    // say). Then it is off by the roundings of its notes, a cent each and one
    // more. `notes`: the notes it bills, with what their rows were billed
    // before it.
    static void AsksItsPiece(Money asks, Money piece,
                             const std::vector<std::pair<const Note*, std::map<long long, Money>>>& notes) {
        const Money off = asks - piece;
        if (off.abs() <= kCent) return;
        const auto billedOf = [](const std::map<long long, Money>& billed, long long riga) {
            const auto found = billed.find(riga);
            return found == billed.end() ? Money() : found->second;
        };
        bool atBounds = true;
        for (const auto& [n, before] : notes)
            for (const auto& [riga, taxable] : n->rowTaxable) {
                const Money billed = billedOf(n->billed, riga), left = taxable - billed;
                if (left <= Money()) continue;
                // A row it does not reach it may not move cents on.
                const bool reached = billed != billedOf(before, riga);
                atBounds = atBounds && (!reached || (off < Money() && left < kCent.timesInt(2)));
            }
        EXPECT_TRUE(atBounds && off.abs() <= kCent.timesInt(int(notes.size()) + 1))
            << "an advance asks " << asks.toItalian().toStdString() << " for " << piece.toItalian().toStdString()
            << (atBounds ? "" : ", its open rows not at their bounds");
    }

    // What the invoice asks: its total less its withholding.
    Money asked(long long invoice) {
        const db::Recordset h =
            company().query(QStringLiteral("SELECT c_Totale, c_TotRit FROM MovMagTestata WHERE ID = ?"), {Value(invoice)});
        return h.money("c_Totale") - h.money("c_TotRit");
    }

    // Adds what the invoice billed of the note's rows to what they were
    // billed, none beyond its amount or below nothing, no contribution line
    // below nothing.
    void billedBy(Note& n, long long invoice) {
        const db::Recordset h =
            company().query(QStringLiteral("SELECT Esercizio, Numero FROM MovMagTestata WHERE ID = ?"), {Value(invoice)});
        company().forEachRow(QStringLiteral("SELECT RifNumRiga, c_TotImp, TipoZaru FROM MovimentiMagazzino "
                                            "WHERE Esercizio = ? AND Numero = ? AND RifNumero = ? AND RifNumRiga <> 0"),
                             {h.value(QStringLiteral("Esercizio")), h.value(QStringLiteral("Numero")), Value(n.numero)},
                             [&](const db::RowView& v) {
                                 const long long riga = v.value(0).toInt();
                                 const Money amount = db::MoneyOf(v.value(1));
                                 n.billed[riga] += amount;
                                 if (n.contributionRows.count(riga)) {
                                     EXPECT_GE(amount, Money()) << "a contribution line of " << amount.toItalian().toStdString();
                                 }
                                 return true;
                             });
        for (const auto& [riga, billed] : n.billed) {
            EXPECT_LE(billed, n.rowTaxable[riga]) << "row " << riga << " billed " << billed.toItalian(4).toStdString();
            EXPECT_GE(billed, Money()) << "row " << riga << " billed " << billed.toItalian(4).toStdString();
        }
    }

    // The invoice exports to a file the schema and the exchange system's arithmetic accept.
    void exportsValid(long long invoice) {
        const QByteArray file = exported(invoice);
        exports_[invoice] = file;
        ASSERT_FALSE(file.isEmpty()) << "the invoice made is not exported";
        EXPECT_TRUE(ShippedFatturaSchema().validate(file).isEmpty()) << file.toStdString();
        EXPECT_TRUE(ArithmeticComplaints(file).isEmpty()) << ArithmeticComplaints(file).join('\n').toStdString();
    }

    std::map<long long, QByteArray> exports_;  // the files exportsValid read, by invoice

    // Once the money is in: every row billed exactly, the taxable of each VAT
    // code the note's, what the invoices ask what was collected within a cent
    // each, the note and every row complete, and nothing left for a documents run.
    void whole(const Note& n) {
        EXPECT_EQ(n.billedByCode, n.byCode);
        EXPECT_LE((n.asked - n.collected).abs(), kCent.timesInt(n.invoices))
            << n.asked.toItalian().toStdString() << " asked for " << n.collected.toItalian().toStdString();
        EXPECT_EQ(n.collected, n.due);
        completed(n);
    }

    // Every row of the note billed exactly, the note and every row complete,
    // and nothing left for a documents run.
    void completed(const Note& n) {
        for (const auto& [riga, taxable] : n.rowTaxable) {
            const auto billed = n.billed.find(riga);
            EXPECT_EQ(billed == n.billed.end() ? Money() : billed->second, taxable)
                << "row " << riga << " billed " << (billed == n.billed.end() ? Money() : billed->second).toItalian(4).toStdString()
                << " of " << taxable.toItalian(4).toStdString();
        }
        closed(n);
    }

    // The note and every row complete, and nothing left for a documents run.
    void closed(const Note& n) {
        EXPECT_EQ(count(QStringLiteral("SELECT Stato FROM MovMagTestata WHERE ID = %1").arg(n.id)), 10);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = %1 "
                                       "AND Stato <> 10")
                            .arg(n.numero)),
                  0);
        QString refusal;
        EXPECT_TRUE(SelectCollectionSourcesByDocumentsRun(context(), QStringLiteral("2"), {n.id},
                                                          QDateTime(QDate(2026, 5, 5), QTime(0, 0)), &refusal)
                        .empty())
            << "a documents run takes the note again";
    }
};

// The faults once seen, each note collected from the services register's
// account in the pieces given ("" the residual proposed):
// - fees 71,15, 86,29 and 105,65 with their contribution, collected whole
//   (281,18), once left the note partly collected, and a documents run billed
//   the last fee again;
// - the demonstration note collected 440,00, 100,00 and the rest billed the
//   expense 32,51 (631,05 asked for 631,03); a piece paying off CONS but a
//   cent left the cent never billed;
// - a contribution row worked on the fees above it, a fee below it: the
//   advance billed a contribution beyond the row and the balance a negative one;
// - a balance of 0,02 of a fee withheld at 20 % withholds nothing, and the
//   export refused the invoice;
// - 0,01 that covers no new cent of the fee (0,08 covers 0,07 of 100,00 at
//   22 %, 0,09 still 0,07) is recorded without an invoice, the user told
//   why, and the balance bills it;
// - an advance asking its piece within a cent.
TEST_P(CollectedNoteInvoices, NotesCollectedFromTheRegisterAreBilledOnceWholeAndExport) {
    const struct Case {
        const char* name;
        std::vector<NoteLine> lines;
        std::vector<const char*> pieces;
        const char* withoutInvoice = nullptr;  // the piece recorded without an invoice
    } cases[] = {
        {"collected whole", {Fee("CONS", "1", "71.15"), Fee("CONT", "1", "86.29"), Fee("DICH", "1", "105.65"),
                             Contribution("10.52")}, {""}},
        {"the demonstration note", {Fee("CONS", "2", "80"), Fee("DICH", "1", "400"), Contribution("22.40"),
                                    Expense("32.50")}, {"440,00", "100,00", ""}},
        {"a fee paid off but a cent", {Fee("CONS", "2", "80"), Fee("DICH", "1", "400"), Contribution("22.40"),
                                       Expense("32.50")}, {"171,00", ""}},
        {"a fee below the contribution", {Fee("CONS", "1", "160"), Contribution("6.40"), Fee("DICH", "1", "400")},
         {"300,00", ""}},
        {"a balance of two cents withheld", {Fee("DICH", "1", "400")}, {"407,98", ""}},
        {"a cent covering no cent", {Fee("CONS", "1", "100", "22", false)}, {"0,08", "0,01", ""}, "0,01"},
    };
    std::vector<long long> notes;
    for (const Case& k : cases) notes.push_back(noteOf(k.lines));
    services::frmServizi* f = openAccount(QStringLiteral("000003"));
    ASSERT_NE(f, nullptr);
    for (size_t c = 0; c < std::size(cases); ++c) {
        const Case& k = cases[c];
        SCOPED_TRACE(k.name);
        const long long scadenza = notes[c];
        Note n = noteAt(scadenza);
        for (size_t i = 0; i < k.pieces.size(); ++i) {
            const QString piece = QString::fromLatin1(k.pieces[i]);
            SCOPED_TRACE(piece.toStdString());
            const Money residual = n.due - n.collected;
            const qsizetype shown = prompter_.shown.size();
            const long long invoice = collectFromAccount(*f, scadenza, piece);
            if (k.withoutInvoice && piece == QLatin1String(k.withoutInvoice)) {
                EXPECT_EQ(invoice, 0);
                EXPECT_TRUE(prompter_.since(shown).join('\n').contains(QStringLiteral("senza fattura")))
                    << prompter_.since(shown).join('\n').toStdString();
                n.collected += *Money::parse(QString(piece).replace(',', '.').toStdString());
                EXPECT_EQ(paid(scadenza), n.collected) << "the piece is not recorded";
                continue;
            }
            ASSERT_NE(invoice, 0) << prompter_.since(shown).join('\n').toStdString();
            afterInvoice(n, invoice,
                         piece.isEmpty() ? residual : *Money::parse(QString(piece).replace(',', '.').toStdString()),
                         piece.isEmpty());
        }
        whole(n);
    }
}

// --- Notes drawn from fixed seeds ------------------------------------------------

// A note drawn from `seed`: one to four fees (CONS, CONT, DICH) at 22 % or
// 10 %, withheld or not, of one to three units at a price in cents; up to two
// expenses, outside VAT or at 22 %; the contribution row worked on the fees
// above it, typed by hand or absent, anywhere among them; prices with or
// without VAT.
struct DrawnNote {
    std::vector<NoteLine> lines;
    bool vatInclusive = false;

    // The note as a failure shows it: its rows and the pieces of its money.
    std::string described(const std::vector<Money>& pieces) const {
        QStringList out{vatInclusive ? QStringLiteral("IVA inclusa") : QStringLiteral("IVA esclusa")};
        for (const NoteLine& l : lines)
            out << QStringLiteral("%1 %2 x %3 %4%5")
                       .arg(l.article, QString::fromStdString(l.quantity.toString()),
                            QString::fromStdString(l.price.toString()), l.vat,
                            l.withheld ? QStringLiteral(" R20") : QString());
        QStringList split;
        for (const Money& p : pieces) split << p.toItalian();
        return (out.join(QStringLiteral("; ")) + QStringLiteral(" | incassi ") + split.join(QStringLiteral(" + ")))
            .toStdString();
    }
};

class Draw {
public:
    explicit Draw(unsigned seed) : rng_(seed) {}
    unsigned below(unsigned n) { return unsigned(rng_() % n); }
    // A price of `from` to `to` euros, in cents.
    Decimal8 price(int from, int to) {
        const int64_t cents = int64_t(from) * 100 + below(unsigned((to - from) * 100 + 1));
        return Decimal8::fromUnits(cents * 1000000);
    }

    DrawnNote note() {
        DrawnNote d;
        d.vatInclusive = below(3) == 0;
        const char* articles[] = {"CONS", "CONT", "DICH"};
        const unsigned fees = 1 + below(4), expenses = below(3);
        std::vector<NoteLine> rows;
        for (unsigned i = 0; i < fees; ++i) {
            NoteLine l = Fee(articles[below(3)], "1", "1", below(3) == 0 ? "10" : "22", below(3) != 0);
            l.quantity = Decimal8::fromInt(1 + below(3));
            l.price = price(0, below(4) == 0 ? 5 : 600);
            rows.push_back(l);
        }
        for (unsigned i = 0; i < expenses; ++i) {
            NoteLine l = Expense("1", below(3) == 0 ? "22" : "E15");
            l.price = price(0, 80);
            rows.push_back(l);
        }
        std::shuffle(rows.begin(), rows.end(), rng_);
        const unsigned contribution = below(4);  // 0 absent, 1 typed by hand, else on the fees above it
        if (contribution != 0) {
            const size_t at = below(unsigned(rows.size() + 1));
            Decimal8 base;
            for (size_t i = 0; i < at; ++i)
                if (rows[i].kind == 0) base += multiply<8>(rows[i].quantity, rows[i].price, Rounding::HalfUp);
            const Decimal8 amount =
                contribution == 1 ? price(0, 60)
                                  : divide<8>(base.timesInt(4), Decimal8::fromInt(100), Rounding::HalfUp).rounded(
                                        2, Rounding::HalfUp);
            NoteLine cpa = Contribution("0");
            cpa.price = amount;
            rows.insert(rows.begin() + std::ptrdiff_t(at), cpa);
        }
        d.lines = rows;
        return d;
    }

    // The amounts at which the money collected pays off the rows, roughly:
    // each row what it costs with VAT less its withholding, a contribution
    // row's cost shared by the fees above it in proportion to their taxable.
    static std::vector<Money> payOffs(db::Connection& c, long long numero) {
        struct Row {
            int kind;
            Money taxable, cost;
        };
        std::vector<Row> rows;
        c.forEachRow(QStringLiteral("SELECT TipoZaru, c_TotImp, Aliquota, AliqRit FROM MovimentiMagazzino "
                                    "WHERE Esercizio = 1 AND Numero = ? ORDER BY NumRiga"),
                     {Value(numero)}, [&](const db::RowView& v) {
                         const Money taxable = db::MoneyOf(v.value(1));
                         const Decimal8 net = v.value(2).toDecimal() - (v.value(3).isNull() ? Decimal8() : v.value(3).toDecimal());
                         rows.push_back({int(v.value(0).toInt()), taxable,
                                         taxable + documents::PercentOf(taxable, net, 4, documents::AmountRounding::HalfUp)});
                         return true;
                     });
        std::vector<Money> block(rows.size());
        std::vector<bool> walked(rows.size(), true);
        for (size_t i = 0; i < rows.size(); ++i) {
            Money base;
            for (size_t f = 0; f < i; ++f)
                if (rows[f].kind == 0) base += rows[f].taxable;
            if (rows[i].kind != 2 || base <= Money()) {
                block[i] += rows[i].cost;
                continue;
            }
            walked[i] = false;
            for (size_t f = 0; f < i; ++f)
                if (rows[f].kind == 0)
                    block[f] += documents::MultiplyAmount(
                        rows[i].cost,
                        divide<8>(rows[f].taxable.to<8>(Rounding::HalfUp), base.to<8>(Rounding::HalfUp), Rounding::HalfUp),
                        4, documents::AmountRounding::HalfUp);
        }
        std::vector<Money> at;
        Money sum;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!walked[i]) continue;
            sum += block[i];
            at.push_back(documents::RoundAmount(sum, 2, documents::AmountRounding::HalfUp));
        }
        return at;
    }

    // One to four pieces adding up to `due`, the last the residual proposed:
    // the cuts at a row's pay-off, a cent either side of it, or anywhere.
    std::vector<Money> pieces(Money due, const std::vector<Money>& payOffs) {
        const unsigned n = 1 + below(4);
        std::set<Money> cuts;
        for (unsigned tries = 0; cuts.size() + 1 < n && tries < 20; ++tries) {
            Money cut;
            if (below(3) != 0 && !payOffs.empty())
                cut = payOffs[below(unsigned(payOffs.size()))] + kCent.timesInt(int(below(3)) - 1);
            else
                cut = Money::fromUnits(int64_t(below(unsigned(due.units() / 100 + 1))) * 100);
            if (cut > Money() && cut < due) cuts.insert(cut);
        }
        std::vector<Money> out;
        Money before;
        for (const Money& cut : cuts) {
            out.push_back(cut - before);
            before = cut;
        }
        out.push_back(due - before);
        return out;
    }

private:
    std::mt19937 rng_;
};

// Notes drawn from seeds 1 to 100, and from the seeds further on that once
// showed a fault (an invoice of the contribution alone, or of a contribution
// of nothing, that did not export; a VAT-inclusive note's invoices a cent off
// its taxable of a code; a contribution billed a cent beyond its row; an
// advance asking two cents off its piece), each collected in its pieces
// through the run the collect dialog confirms; a piece that covers no new
// cent of any row is recorded without an invoice, the user told why, and the
// next invoice bills its money. A failure names its
// seed and shows its note; the seeds that failed are listed at the end.
TEST_P(CollectedNoteInvoices, NotesDrawnFromSeedsAreBilledOnceWholeAndExport) {
    std::vector<unsigned> seeds(100);
    std::iota(seeds.begin(), seeds.end(), 1u);
    for (unsigned seed : {109u, 119u, 120u, 124u, 155u, 176u, 199u, 221u, 226u, 240u, 269u, 304u, 413u, 437u, 448u,
                          451u, 452u, 454u, 459u, 480u, 509u, 599u, 616u, 629u, 679u, 689u, 708u, 718u, 724u, 759u,
                          772u, 793u, 795u, 796u})
        seeds.push_back(seed);
    CheckEachSeed(seeds, [&](unsigned seed) {
        Draw draw(seed);
        const DrawnNote drawn = draw.note();
        const long long scadenza = noteOf(drawn.lines, drawn.vatInclusive);
        Note n = noteAt(scadenza);
        if (n.due <= Money()) return;
        const std::vector<Money> pieces = draw.pieces(n.due, Draw::payOffs(company(), n.numero));
        SCOPED_TRACE(drawn.described(pieces));
        Money carried;  // the money of pieces recorded without an invoice, billed by the next
        for (size_t i = 0; i < pieces.size(); ++i) {
            const bool last = i + 1 == pieces.size();
            const Money piece = pieces[i];
            SCOPED_TRACE("piece " + piece.toItalian().toStdString());
            const qsizetype shown = prompter_.shown.size();
            const long long invoice = collect(scadenza, last ? nullptr : &piece);
            if (invoice == 0 && prompter_.since(shown).join('\n').contains(QStringLiteral("senza fattura"))) {
                // The advances billed every row whole: the last money has nothing left to bill.
                if (last) n.collected = n.due;
                carried += piece;
                continue;
            }
            ASSERT_NE(invoice, 0) << prompter_.since(shown).join('\n').toStdString();
            afterInvoice(n, invoice, last ? n.due - n.collected : piece + carried, last);
            carried = Money();
        }
        whole(n);
    });
}

// Notes collected together, grouped in one invoice.
class CollectedTogether : public CollectedNoteInvoices {
protected:
    // Collects `amount` (the residuals proposed when null) on the notes of
    // the due-date rows given, grouped; answers the invoices made.
    using Collector = std::function<std::vector<long long>(const std::vector<long long>&, const Money*)>;

    // Two or three notes drawn from `seed`, priced the same way, collected
    // together by `collect` in one to four pieces: each piece pays off the
    // notes in their order and takes an advance of the note where it runs
    // out, all in one invoice. The cuts fall at a row's pay-off, at a
    // note's, a cent either side, or anywhere. Each invoice bills no row
    // beyond its amount or below nothing and exports; one that takes an
    // advance asks its piece within a cent (AsksItsPiece). Once the money is
    // in, every row of every note is billed exactly and every note is
    // complete; the invoices ask what was collected within a cent for each
    // note each billed, and bill the notes' taxable by VAT code (with prices
    // including VAT within a cent an invoice, each invoice taking its
    // taxable back from its gross in all). A failure shows the notes.
    void drawnAndCollected(unsigned seed, const Collector& collect) {
        Draw draw(seed);
        const bool vatInclusive = draw.below(3) == 0;
        std::vector<Note> notes;
        std::vector<Money> payOffs;
        Money due;
        std::string described;
        for (unsigned k = 0, count = 2 + draw.below(2); k < count; ++k) {
            DrawnNote drawn = draw.note();
            drawn.vatInclusive = vatInclusive;
            const long long scadenza = noteOf(drawn.lines, vatInclusive);
            Note n = noteAt(scadenza);
            if (n.due <= Money()) continue;
            for (const Money& at : Draw::payOffs(company(), n.numero)) payOffs.push_back(due + at);
            due += n.due;
            payOffs.push_back(due);
            described += (described.empty() ? "" : " || ") + drawn.described({});
            notes.push_back(n);
        }
        if (notes.size() < 2) return;
        const std::vector<Money> pieces = draw.pieces(due, payOffs);
        std::string split;
        for (const Money& p : pieces) split += " " + p.toItalian().toStdString();
        SCOPED_TRACE(described + " | incassi" + split);
        Money collected, carried;  // carried: the money of pieces recorded without an invoice, billed by the next
        std::map<QString, Money> billedByCode, byCode;
        for (const Note& n : notes)
            for (const auto& [code, taxable] : n.byCode) byCode[code] += taxable;
        Money askedInAll;
        int invoices = 0;
        std::vector<int> notesIn;  // by invoice: how many notes it bills
        for (size_t i = 0; i < pieces.size(); ++i) {
            const bool last = i + 1 == pieces.size();
            const Money piece = last ? due - collected : pieces[i];
            SCOPED_TRACE("piece " + piece.toItalian().toStdString());
            const qsizetype shown = prompter_.shown.size();
            // Whether the piece stops inside a note, taking an advance of it.
            Money reached = collected;
            bool advance = false;
            for (const Note& n : notes) {
                const Money open = n.due - n.collected;
                if (open.isZero() || reached >= collected + piece) continue;
                advance = advance || collected + piece < reached + open;
                reached += open;
            }
            std::vector<long long> open;
            for (const Note& n : notes)
                if (n.collected < n.due) open.push_back(n.scadenza);
            const std::vector<long long> made = collect(open, last ? nullptr : &piece);
            // The last money may find every row billed whole by the advances.
            if (made.empty() && prompter_.since(shown).join('\n').contains(QStringLiteral("senza fattura"))) {
                // Recorded on the notes in their order, as the run spreads it.
                Money left = piece;
                for (Note& n : notes) {
                    const Money taken = std::min(left, n.due - n.collected);
                    n.collected += taken;
                    left -= taken;
                }
                collected += piece;
                carried += piece;
                continue;
            }
            ASSERT_EQ(made.size(), 1u) << prompter_.since(shown).join('\n').toStdString();
            const long long invoice = made.front();
            const Money asks = asked(invoice);
            askedInAll += asks;
            ++invoices;
            notesIn.push_back(0);
            Money left = piece;
            std::vector<std::pair<const Note*, std::map<long long, Money>>> billed;
            for (Note& n : notes) {
                const Money taken = std::min(left, n.due - n.collected);
                if (taken.isZero()) continue;
                ++notesIn.back();
                n.collected += taken;
                left -= taken;
                billed.emplace_back(&n, n.billed);
                billedBy(n, invoice);
            }
            if (advance) AsksItsPiece(asks, piece + carried, billed);
            collected += piece;
            carried = Money();
            for (const auto& [code, taxable] : summaryOf(invoice)) billedByCode[code] += taxable;
            exportsValid(invoice);
        }
        // Prices with VAT: an invoice takes the taxable of a code back from
        // the gross of its lines in all, the notes each from their own.
        for (const auto& [code, taxable] : byCode) {
            EXPECT_LE((billedByCode[code] - taxable).abs(), vatInclusive ? kCent.timesInt(invoices) : Money())
                << "code " << code.toStdString() << ": " << billedByCode[code].toItalian().toStdString()
                << " billed of " << taxable.toItalian().toStdString();
        }
        EXPECT_EQ(billedByCode.size(), byCode.size());
        // An invoice paying notes off works its VAT out over them all, each
        // note its own: a cent a note apart.
        EXPECT_LE((askedInAll - due).abs(), kCent.timesInt(std::accumulate(notesIn.begin(), notesIn.end(), 0)))
            << askedInAll.toItalian().toStdString() << " asked for " << due.toItalian().toStdString();
        for (const Note& n : notes) {
            EXPECT_EQ(paid(n.scadenza), n.due);
            completed(n);
        }
    }
};

// Notes drawn from seeds 1001 to 1100, and from the seeds further on that
// once showed an advance off its piece, collected through the run the
// collect dialog confirms.
TEST_P(CollectedTogether, NotesDrawnFromSeedsAreBilledOnceWholeInOneInvoice) {
    std::vector<unsigned> seeds(100);
    std::iota(seeds.begin(), seeds.end(), 1001u);
    for (unsigned seed : {1167u, 1254u, 1292u, 1353u, 1404u, 1426u, 1543u, 1626u, 1674u, 1691u, 1749u})
        seeds.push_back(seed);
    CheckEachSeed(seeds, [&](unsigned seed) {
        drawnAndCollected(seed, [&](const std::vector<long long>& scadenze, const Money* amount) {
            return collectAll(scadenze, amount, true);
        });
    });
}

// The same from the services register's account: the notes selected
// together, collected from the grid's menu with "Raggruppa i documenti in
// un'unica fattura" ticked. Seed 1009 once had an advance asking 3.586,72
// for 3.586,74; in seed 1023 the invoice collecting a note's first money
// bills nothing of it, and a cent of its row was once never billed.
TEST_P(CollectedTogether, NotesSelectedInTheRegisterAreBilledOnceWholeInOneInvoice) {
    services::frmServizi* f = openAccount(QStringLiteral("000003"));
    ASSERT_NE(f, nullptr);
    CheckEachSeed({1009u, 1023u}, [&](unsigned seed) {
        drawnAndCollected(seed, [&](const std::vector<long long>& scadenze, const Money* amount) {
            f->ShowData();  // the account shows the notes just drawn
            return collectNotes(*f, scadenze, amount ? amount->toItalian(2, false) : QString(), true, true);
        });
    });
}

// What an invoice made at collection billed is neither billed again nor
// left out when the note's state is restored from its collections
// afterwards: as after a payment is edited (the same money), or with the
// collection deleted and its invoice kept (no money left, the invoice
// standing). The next collection then bills what every row leaves, the rows
// billed exactly in all. The note is drawn from a seed whose first advance,
// to ask its piece within a cent, leaves to the next invoice a cent its
// money covers.
constexpr unsigned kRestoredSeed = 454;

TEST_P(CollectedNoteInvoices, WhatAnInvoiceBilledStandsWhenTheStateIsRestored) {
    const struct Case {
        const char* name;
        bool deleted;
    } cases[] = {{"restored as after a payment edited", false}, {"collection deleted, its invoice kept", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Draw draw(kRestoredSeed);
        const DrawnNote drawn = draw.note();
        const long long scadenza = noteOf(drawn.lines, drawn.vatInclusive);
        Note n = noteAt(scadenza);
        const Money first = draw.pieces(n.due, Draw::payOffs(company(), n.numero)).front();
        SCOPED_TRACE(drawn.described({first}));
        const long long advance = collect(scadenza, &first);
        ASSERT_NE(advance, 0);
        afterInvoice(n, advance, first, false);
        if (k.deleted) {
            const long long payment = company()
                                          .query(QStringLiteral("SELECT r.IDRec FROM ScadRighe r JOIN Scadenze s ON "
                                                                "s.Esercizio = r.Esercizio AND s.Numero = r.Numero "
                                                                "WHERE s.IDRec = ? AND r.c_Pagato <> 0"),
                                                 {Value(scadenza)})
                                          .value(0)
                                          .toInt();
            prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
            ASSERT_TRUE(collections::DeleteCollection(context(), payment, true));
        } else {
            ASSERT_EQ(documents::RipristinaStatoDocDaIncassi(context(), 1, n.numero), documents::DocStatePartial);
        }
        const Money residual = n.due - paid(scadenza);
        const long long balance = collect(scadenza, nullptr);
        ASSERT_NE(balance, 0);
        afterInvoice(n, balance, residual, true);
        for (const auto& [riga, taxable] : n.rowTaxable) EXPECT_EQ(n.billed[riga], taxable) << "row " << riga;
    }
}

// The spread of a note's money never takes back what it covered: adding a
// cent never lowers what any row (a contribution row beside a fee paid in
// part among them) has covered. Checked on the notes drawn from the seeds,
// the money cent by cent across each row's pay-off.
TEST_P(CollectedNoteInvoices, WhatTheMoneyCoversNeverFallsAsItGrows) {
    const std::optional<documents::ContributionService> service = documents::ReadContributionService(company());
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Draw draw(seed);
        const DrawnNote drawn = draw.note();
        const Note n = noteAt(noteOf(drawn.lines, drawn.vatInclusive));
        SCOPED_TRACE(drawn.described({}));
        for (const Money& payOff : Draw::payOffs(company(), n.numero)) {
            std::map<long long, Money> before;
            for (Money money = payOff - kCent.timesInt(40); money <= payOff + kCent.timesInt(40); money += kCent) {
                const documents::CollectedCover cover = documents::CoverCollected(company(), 1, n.numero, money, service);
                for (const auto& [riga, row] : cover.rows) {
                    const auto last = before.find(riga);
                    ASSERT_TRUE(last == before.end() || row.covered >= last->second)
                        << "row " << riga << " covers " << row.covered.toItalian(4).toStdString() << " with "
                        << money.toItalian().toStdString() << ", " << last->second.toItalian(4).toStdString()
                        << " with a cent less";
                    before[riga] = row.covered;
                }
            }
        }
    }
}


// --- The roads an office bills a note along -----------------------------------

// One act on a note, through the entry a user takes: a collection from the
// services register's account (the residual proposed when the amount is
// empty), with "Genera automaticamente la fattura" or without; its payment
// cancelled from the schedule view ("-SALDO"); the collection deleted, its
// invoice kept; the documents run "Fatture da proforma" from the billing-run
// window over the note's client (for a type that reviews its rows, `amount`
// the quantity typed to take of the first row, else as proposed); the latest
// invoice of the note credited by a credit note made from it in the same
// window, or that credit note deleted from the editor.
struct Act {
    enum Kind { Collect, CollectWithout, Cancel, Delete, DocumentsRun, CreditNote, DeleteCreditNote } kind;
    const char* amount = "";
    bool invoiced = true;  // a collection with the tick, or the documents run, makes an invoice
};

class NoteRoads : public CollectedNoteInvoices {
protected:
    // The payment recorded on the note's instalments.
    long long payment(long long scadenza) {
        const db::Recordset r = company().query(
            QStringLiteral("SELECT r.IDRec FROM ScadRighe r JOIN Scadenze s ON s.Esercizio = r.Esercizio AND "
                           "s.Numero = r.Numero WHERE s.IDRec = ? AND r.c_Pagato <> 0 ORDER BY r.IDRec DESC"),
            {Value(scadenza)});
        return r.isEmpty() ? 0 : r.integer("IDRec");
    }

    void cancelPayment(long long scadenza) {
        const long long instalment = payment(scadenza);
        ASSERT_NE(instalment, 0);
        ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("contab\\scadview")));
        collections::frmScadView* w = collections::OpenScheduleViewWindow();
        ASSERT_TRUE(w);
        prompter_.answers = {PromptAnswer::Yes};
        w->RunPopupKey(QStringLiteral("contab\\scadenzeexec\\-SALDO\\%1").arg(instalment));
        w->close();
        EXPECT_EQ(payment(scadenza), 0) << "the payment is still recorded";
    }

    // The procedure that makes credit notes from invoices, as an office sets
    // it up: the invoice type processed into another document, a procedure
    // over invoices whose target is the credit note. Answers its code.
    int creditNoteProcedure() { return CreditNoteProcedure(company()); }
    // That procedure set to review, or not, the rows of the invoices it credits; whether it was.
    bool creditNotesReviewRows(bool review) {
        const int procedure = creditNoteProcedure();
        std::optional<services::ProcedureTypeOptions> options =
            services::ReadTypeOverrides(company(), procedure, QStringLiteral("FATT"));
        if (!options) return false;
        options->richiediEvasione = review;
        return services::SaveTypeOverrides(company(), QStringLiteral("admin"), procedure, QStringLiteral("FATT"), *options);
    }

    // The latest document of `type` ("FATT": an invoice not credited; "NC": a
    // credit note of its invoices) standing for the note; empty when none.
    db::Recordset latestOf(const Note& n, const QString& type) {
        const QString billing =
            type == QLatin1String("NC")
                ? QStringLiteral("EXISTS (SELECT 1 FROM MovimentiMagazzino k JOIN MovimentiMagazzino b ON b.Esercizio = "
                                 "k.RifEsercizio AND b.Numero = k.RifNumero AND b.NumRiga = k.RifNumRiga WHERE "
                                 "k.Esercizio = h.Esercizio AND k.Numero = h.Numero AND b.RifNumero = ?)")
                : QStringLiteral("EXISTS (SELECT 1 FROM MovimentiMagazzino m WHERE m.Esercizio = h.Esercizio AND "
                                 "m.Numero = h.Numero AND m.RifNumero = ?) AND NOT EXISTS (SELECT 1 FROM "
                                 "MovimentiMagazzino k WHERE k.RifEsercizio = h.Esercizio AND k.RifNumero = h.Numero)");
        return company().query(
            company().dialect().limit(QStringLiteral("SELECT h.ID, h.Esercizio, h.Numero, h.TipoDoc, h.SerieDoc, "
                                                     "h.NumDoc, h.DataDoc FROM MovMagTestata h WHERE h.TipoDoc = ? "
                                                     "AND %1 ORDER BY h.ID DESC")
                                          .arg(billing),
                                      1),
            {Value(type), Value(n.numero)});
    }

    // Deletes the document `doc` as the editor deletes it; whether it went.
    bool deleteDocument(const db::Recordset& doc) {
        documents::DeleteRequest request;
        request.type = documents::RecuperoParametriTipoDocumento(context(), doc.text("TipoDoc"));
        request.esercizio = int(doc.integer("Esercizio"));
        request.numero = doc.integer("Numero");
        request.serieDoc = doc.text("SerieDoc");
        request.numDoc = doc.integer("NumDoc");
        request.dataDoc = doc.dateTime("DataDoc");
        return documents::DeleteDocument(context(), request).deleted;
    }

    // The latest document's ID, 0 when there is none.
    long long lastDocument() { return count("SELECT COALESCE(MAX(ID), 0) FROM MovMagTestata"); }
    // The IDs of the documents of `type` made after document `before`, in the order they were made.
    std::vector<long long> madeAfter(const QString& type, long long before) {
        std::vector<long long> made;
        company().forEachRow(QStringLiteral("SELECT ID FROM MovMagTestata WHERE TipoDoc = ? AND ID > ? ORDER BY ID"),
                             {Value(type), Value(before)}, [&](const db::RowView& v) {
                                 made.push_back(v.value(0).toInt());
                                 return true;
                             });
        return made;
    }

    // A price in the editor's grid.
    static Decimal8 PriceIn(const QString& text) {
        return Decimal8::parse(QString(text).remove('.').replace(',', '.').trimmed().toStdString()).value_or(Decimal8());
    }

    // The first grid row of the editor naming row `numRiga` of a note; -1 when none.
    static int RowNaming(FlexGrid& g, long long numRiga) {
        for (int r = g.FixedRows(); r < g.Rows(); ++r)
            if (g.TextMatrix(r, g.ColByName(QStringLiteral("RifNumRiga"))) == QString::number(numRiga)) return r;
        return -1;
    }

    // What is typed into the grid of the rows' review before it is confirmed.
    using Review = std::function<void(FlexGrid&)>;
    // `quantity` typed to take of the first row (as proposed when empty).
    static Review Taking(const QString& quantity) {
        return [quantity](FlexGrid& g) {
            if (quantity.isEmpty()) return;
            g.MoveTo(2, g.ColByName(QStringLiteral("qta")));
            g.setTextMatrix(2, g.ColByName(QStringLiteral("qta")), quantity);
            EXPECT_FALSE(g.ValidateCell()) << "the quantity " << quantity.toStdString() << " is refused";
        };
    }

    // The procedure over `sources` ("Fatture da proforma" over "PROF|") run
    // over client 000003 from the billing-run window, only the documents
    // numbered `numDoc` when one is given; the review of the rows, for a type
    // that asks it, confirmed after `typed` (as proposed when none). Answers
    // the documents of `made` it made.
    std::vector<long long> documentsRun(const QString& sources = QStringLiteral("PROF|"), long long numDoc = 0,
                                        const QString& made = QStringLiteral("FATT"), const Review& typed = {}) {
        const ScopedModalRunner review([typed](QDialog& d) {
            auto& f = static_cast<services::frmDocmngRow&>(d);
            if (typed) typed(*f.grid());
            f.button(0)->click();
            return d.result();
        });
        window_.show();
        if (!dispatcher().RunCommand(QStringLiteral("vendite\\docauto"))) return {};
        services::frmDocmng* form = nullptr;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* f = qobject_cast<services::frmDocmng*>(sub->widget())) form = f;
        if (!form) return {};
        const db::Recordset procedure = company().query(
            QStringLiteral("SELECT Cod FROM Tabelle WHERE Cat = 'DX' AND Memo1 = ? ORDER BY Cod"), {Value(sources)});
        form->selectProcedure(procedure.text("Cod").toInt());
        for (int field : {4, 5}) {
            form->field(field)->setText(QStringLiteral("000003"));
            LeaveField(form->field(field));
        }
        for (int field : {2, 3}) {
            if (numDoc == 0) break;
            form->field(field)->setText(QString::number(numDoc));
            LeaveField(form->field(field));
        }
        form->selectAll();
        form->field(6)->setText(QStringLiteral("04/05/2026"));
        const long long before = lastDocument();
        prompter_.answers = {PromptAnswer::Yes};
        form->button(0)->click();
        QCoreApplication::processEvents();
        form->parentWidget()->close();
        return madeAfter(made, before);
    }

    // The latest invoice of the note credited by a credit note made from it
    // in the billing-run window; answers the credit notes made.
    std::vector<long long> creditLatestInvoice(const Note& n) {
        creditNoteProcedure();
        const db::Recordset invoice = latestOf(n, QStringLiteral("FATT"));
        if (invoice.isEmpty()) return {};
        return documentsRun(QStringLiteral("FATT|"), invoice.integer("NumDoc"), QStringLiteral("NC"));
    }

    // The document of header `id` opened by its key and printed with its
    // type's first layout to a PDF; its text on one line.
    QString printed(long long id) {
        documents::frmDoc* doc = openDocument(id);
        if (!doc) {
            ADD_FAILURE() << "the document does not open";
            return {};
        }
        const QString pdf = pdfFolder_.filePath(QStringLiteral("documento.pdf"));
        QFile::remove(pdf);
        const qsizetype before = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::Yes};
        {
            ScriptedPopups popups;
            popups.choose(QStringLiteral("001"));
            const auto runner = AnswerPdf(pdf);
            doc->button(documents::doc_detail::Stampa)->click();
        }
        EXPECT_TRUE(QFile::exists(pdf)) << prompter_.since(before).join('|').toStdString();
        leaveDocument(*doc);
        return PdfText(pdf).simplified();
    }

    // The payment block of an e-invoice: per instalment its terms' condition,
    // way of payment, reference and due dates, amount and account, "|" between.
    static QStringList paymentDetails(const QByteArray& file) {
        QStringList details;
        const QString xml = QString::fromUtf8(file);
        const auto value = [](const QString& block, const char* element) {
            const QRegularExpression e(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(element)));
            return e.match(block).captured(1);
        };
        const QString condition = value(xml, "CondizioniPagamento");
        QRegularExpressionMatchIterator blocks =
            QRegularExpression(QStringLiteral("<DettaglioPagamento>(.*?)</DettaglioPagamento>"),
                               QRegularExpression::DotMatchesEverythingOption)
                .globalMatch(xml);
        while (blocks.hasNext()) {
            const QString block = blocks.next().captured(1);
            QStringList fields{condition};
            for (const char* element :
                 {"ModalitaPagamento", "DataRiferimentoTerminiPagamento", "DataScadenzaPagamento", "ImportoPagamento"})
                fields << value(block, element);
            // The account, as the print names it.
            fields << (value(block, "IBAN").isEmpty()
                           ? QStringLiteral("ABI %1 CAB %2").arg(value(block, "ABI"), value(block, "CAB"))
                           : QStringLiteral("IBAN ") + value(block, "IBAN"));
            details << fields.join('|');
        }
        return details;
    }
    QTemporaryDir pdfFolder_;

    // The company's account at its bank STUDIO01 (ABI 03069, CAB 05020):
    // IT03 X 03069 05020 000000987654.
    void withTheCompanysAccount() {
        company().execute(QStringLiteral("UPDATE Ditta SET IBAN = 'IT03', CIN = 'X', ContoCorrente = '000000987654'"));
    }

    // The note of due-date row `scadenza` on "Ri.Ba. 30 gg f.m.", its due
    // dates made again and its instalment drawn on the client's Banco BPM;
    // answers its new due-date row.
    long long drawnOnTheClientsBank(long long scadenza) {
        const Note n = noteAt(scadenza);
        company().execute(QStringLiteral("UPDATE MovMagTestata SET CodPag = 'RB30FM' WHERE ID = ?"), {Value(n.id)});
        EXPECT_EQ(collections::CreaScadenze(context(), 1, 0, n.numero, 1), 0);
        const long long redone =
            company()
                .query(QStringLiteral("SELECT IDRec FROM Scadenze WHERE Esercizio = 1 AND NumRegMag = ?"), {Value(n.numero)})
                .integer("IDRec");
        company().execute(QStringLiteral("UPDATE ScadRighe SET BancaAppoggio = 'BPM01' WHERE Esercizio = 1 AND Numero = "
                                         "(SELECT Numero FROM Scadenze WHERE IDRec = ?)"),
                          {Value(redone)});
        return redone;
    }

    // What the standing invoices bill of each row of the note, less what the
    // credit notes made from them credit of the rows naming it.
    std::map<long long, Money> billedOfRows(const Note& n) {
        std::map<long long, Money> billed;
        company().forEachRow(QStringLiteral("SELECT RifNumRiga, %1 FROM MovimentiMagazzino WHERE RifEsercizio = 1 "
                                            "AND RifNumero = ? AND RifNumRiga <> 0 AND Numero <> ?")
                                 .arg(taxableOf(n)),
                             {Value(n.numero), Value(n.numero)}, [&](const db::RowView& v) {
                                 billed[v.value(0).toInt()] += db::MoneyOf(v.value(1));
                                 return true;
                             });
        company().forEachRow(QStringLiteral("SELECT b.RifNumRiga, k.%1 FROM MovimentiMagazzino k JOIN "
                                            "MovMagTestata h ON h.Esercizio = k.Esercizio AND h.Numero = k.Numero JOIN "
                                            "MovimentiMagazzino b ON b.Esercizio = k.RifEsercizio AND b.Numero = "
                                            "k.RifNumero AND b.NumRiga = k.RifNumRiga WHERE h.TipoDoc = 'NC' AND "
                                            "b.RifEsercizio = 1 AND b.RifNumero = ? AND b.RifNumRiga <> 0")
                                 .arg(taxableOf(n)),
                             {Value(n.numero)}, [&](const db::RowView& v) {
                                 billed[v.value(0).toInt()] -= db::MoneyOf(v.value(1));
                                 return true;
                             });
        return billed;
    }

    // After each act: no row billed beyond its amount, nothing billed kept
    // anywhere but in the rows' processed amounts, and every invoice made
    // billing something and exporting.
    void afterAct(const Note& n, const std::vector<long long>& made) {
        const std::map<long long, Money> billed = billedOfRows(n);
        company().forEachRow(QStringLiteral("SELECT NumRiga, %1, ImpEvaso FROM MovimentiMagazzino "
                                            "WHERE Esercizio = 1 AND Numero = ?")
                                 .arg(taxableOf(n)),
                             {Value(n.numero)}, [&](const db::RowView& v) {
                                 const long long riga = v.value(0).toInt();
                                 const Money taxable = db::MoneyOf(v.value(1));
                                 const auto found = billed.find(riga);
                                 const Money b = found == billed.end() ? Money() : found->second;
                                 EXPECT_LE((taxable.isNegative() ? -b : b), taxable.abs())
                                     << "row " << riga << " billed " << b.toItalian(4).toStdString();
                                 // Kept in company currency, converted once.
                                 EXPECT_EQ(db::MoneyOf(v.value(2)), n.rate == Decimal8::fromInt(1) ? b : documents::Converted(b, n.rate))
                                     << "row " << riga << " keeps another figure";
                                 return true;
                             });
        for (long long invoice : made) {
            EXPECT_NE(asked(invoice), Money()) << "an invoice of nothing";
            exportsValid(invoice);
        }
    }

    // What the invoices made along a road asked in all, and their taxable by VAT code.
    struct Billed {
        Money asks;
        std::map<QString, Money> byCode;
    };

    // Plays `acts` on the note of due-date row `scadenza`.
    Billed play(long long scadenza, const std::vector<Act>& acts) {
        Note n = noteAt(scadenza);
        Billed billed;
        for (const Act& a : acts) {
            const QString amount = QString::fromLatin1(a.amount);
            SCOPED_TRACE(std::to_string(int(a.kind)) + " " + a.amount);
            const qsizetype shown = prompter_.shown.size();
            std::vector<long long> made;
            switch (a.kind) {
            case Act::Collect:
            case Act::CollectWithout: {
                services::frmServizi* f = openAccount(QStringLiteral("000003"));
                if (!f) {
                    ADD_FAILURE() << "the account does not open";
                    return billed;
                }
                const Money residual = n.due - paid(scadenza);
                const Money piece = amount.isEmpty() ? residual : *Money::parse(QString(amount).replace(',', '.').toStdString());
                const Money before = paid(scadenza);
                made = collectNotes(*f, {scadenza}, amount, a.kind == Act::Collect);
                EXPECT_EQ(paid(scadenza), before + piece)
                    << "the collection is not recorded: " << prompter_.since(shown).join('\n').toStdString();
                EXPECT_EQ(made.size(), a.kind == Act::Collect && a.invoiced ? 1u : 0u)
                    << prompter_.since(shown).join('\n').toStdString();
                if (a.kind == Act::Collect && !a.invoiced) {
                    EXPECT_TRUE(prompter_.since(shown).join('\n').contains(QStringLiteral("senza fattura")))
                        << prompter_.since(shown).join('\n').toStdString();
                }
                // An advance asks its piece within two cents.
                if (made.size() == 1 && !amount.isEmpty()) {
                    EXPECT_LE((asked(made.front()) - piece).abs(), kCent.timesInt(advanceCents_))
                        << "an advance asks " << asked(made.front()).toItalian().toStdString() << " for "
                        << piece.toItalian().toStdString();
                }
                break;
            }
            case Act::Cancel:
                cancelPayment(scadenza);
                break;
            case Act::Delete:
                prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
                EXPECT_TRUE(collections::DeleteCollection(context(), payment(scadenza), true));
                break;
            case Act::DocumentsRun:
                made = documentsRun(QStringLiteral("PROF|"), 0, QStringLiteral("FATT"), Taking(amount));
                EXPECT_EQ(made.size(), a.invoiced ? 1u : 0u) << prompter_.since(shown).join('\n').toStdString();
                break;
            case Act::CreditNote:
                made = creditLatestInvoice(n);
                EXPECT_EQ(made.size(), 1u) << prompter_.since(shown).join('\n').toStdString();
                break;
            case Act::DeleteCreditNote: {
                // What the credit note took back counts again.
                const db::Recordset credit = latestOf(n, QStringLiteral("NC"));
                if (credit.isEmpty()) {
                    ADD_FAILURE() << "no credit note to delete";
                    return billed;
                }
                const long long id = credit.integer("ID");
                const Money asks = asked(id);
                const std::map<QString, Money> byCode = summaryOf(id);
                EXPECT_TRUE(deleteDocument(credit)) << prompter_.since(shown).join('\n').toStdString();
                billed.asks += asks;
                for (const auto& [code, taxable] : byCode) billed.byCode[code] += taxable;
                break;
            }
            }
            // A credit note asks back what it credits.
            const int sign = a.kind == Act::CreditNote ? -1 : 1;
            for (long long document : made) {
                billed.asks += asked(document).timesInt(sign);
                for (const auto& [code, taxable] : summaryOf(document)) billed.byCode[code] += taxable.timesInt(sign);
            }
            afterAct(n, made);
        }
        return billed;
    }

    int advanceCents_ = 2;  // how far an advance may ask from its piece

    // Once the money is in and nothing is left to bill: every row billed
    // exactly once in all, as every VAT code, the invoices asking what the
    // note asks within `cents`, the note and its rows completed.
    void billedOnce(long long scadenza, const Billed& invoices, int cents) {
        const Note n = noteAt(scadenza);
        EXPECT_EQ(invoices.byCode, n.byCode);
        EXPECT_LE((invoices.asks - n.due).abs(), kCent.timesInt(cents))
            << "the invoices ask " << invoices.asks.toItalian().toStdString();
        EXPECT_EQ(paid(scadenza), n.due);
        const std::map<long long, Money> billed = billedOfRows(n);
        for (const auto& [riga, taxable] : n.rowTaxable) {
            const auto found = billed.find(riga);
            EXPECT_EQ(found == billed.end() ? Money() : found->second, taxable) << "row " << riga;
        }
        EXPECT_EQ(noteState(scadenza), 10);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = %1 "
                                       "AND Stato <> 10")
                            .arg(n.numero)),
                  0);
    }
};

// The demonstration note (CONS 2 x 80,00, DICH 400,00, C.P.A. 22,40, SPESE
// 32,50; 631,03 to pay) billed along the roads an office takes: each row is
// billed once in all, by invoices asking together what the note asks.
TEST_P(NoteRoads, TheDemonstrationNoteIsBilledOnceAlongEveryRoad) {
    const struct Case {
        const char* name;
        std::vector<Act> acts;
    } cases[] = {
        {"money without an invoice, then with",
         {{Act::CollectWithout, "300,00"}, {Act::Collect, "100,00"}, {Act::Collect, ""}}},
        {"the documents run after an advance invoice",
         {{Act::Collect, "300,00"}, {Act::CollectWithout, ""}, {Act::DocumentsRun}}},
        {"the documents run after money without an invoice",
         {{Act::CollectWithout, "300,00"}, {Act::Collect, "100,00"}, {Act::CollectWithout, ""}, {Act::DocumentsRun}}},
        {"collected whole, the payment cancelled, collected again",
         {{Act::Collect, ""}, {Act::Cancel}, {Act::Collect, "", false}}},
        {"collected whole, the collection deleted keeping its invoice, collected again",
         {{Act::Collect, ""}, {Act::Delete}, {Act::Collect, "", false}}},
        {"an advance cancelled, less collected again, then the rest",
         {{Act::Collect, "300,00"}, {Act::Cancel}, {Act::Collect, "200,00", false}, {Act::Collect, ""}}},
        {"an advance invoice credited, the rest collected without an invoice, then the documents run",
         {{Act::Collect, "300,00"}, {Act::CreditNote}, {Act::CollectWithout, ""}, {Act::DocumentsRun}}},
        {"an advance invoice credited, then the rest collected with its invoice",
         {{Act::Collect, "300,00"}, {Act::CreditNote}, {Act::Collect, ""}}},
        {"collected whole with its invoice, the invoice credited, then the documents run",
         {{Act::Collect, ""}, {Act::CreditNote}, {Act::DocumentsRun}}},
        {"an advance invoice credited, the credit note deleted, then the rest collected",
         {{Act::Collect, "300,00"}, {Act::CreditNote}, {Act::DeleteCreditNote}, {Act::Collect, ""}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const long long scadenza = noteOf({Fee("CONS", "2", "80"), Fee("DICH", "1", "400"), Contribution("22.40"),
                                           Expense("32.50")});
        billedOnce(scadenza, play(scadenza, k.acts), 3);
    }
}

// The documents run over a note with due dates, its money in wholly, in part
// or not at all: the invoice it makes asks none of the note's money again.
// It makes no instalment of its own and keeps the note's terms, taking those
// of a paid document only once the money is all in; the note's own
// instalments keep asking what its money does not cover, and the client
// owes after the run what it owed before, in
// the schedule and in "Documenti e incassi", where the note, now completed
// by its billing, stays listed with the tick while its money is not all in.
TEST_P(NoteRoads, TheDocumentsRunLeavesTheNotesMoneyToItsInstalments) {
    const struct Case {
        const char* name;
        std::vector<Act> acts;
    } cases[] = {
        {"an advance invoice, the rest collected without one", {{Act::Collect, "300,00"}, {Act::CollectWithout, ""}}},
        {"two advance invoices, the rest collected in two pieces without one",
         {{Act::Collect, "300,00"}, {Act::Collect, "150,00"}, {Act::CollectWithout, "100,00"}, {Act::CollectWithout, ""}}},
        {"part of the money collected without an invoice", {{Act::CollectWithout, "100,00"}}},
        {"an advance invoice, then part of the rest without one", {{Act::Collect, "300,00"}, {Act::CollectWithout, "100,00"}}},
        {"an advance invoice, the rest not collected", {{Act::Collect, "300,00"}}},
        {"nothing collected", {}},
    };
    const QString paidTerms = company().query(QStringLiteral("SELECT CodPagEff FROM Ditta")).text("CodPagEff");
    ASSERT_FALSE(paidTerms.isEmpty());
    // What the client's instalments still ask, as the schedule lists them.
    const auto scheduleOpen = [&] {
        return company()
            .query(QStringLiteral("SELECT SUM(CASE WHEN r.flg1 = ? THEN 0 ELSE r.c_Importo - r.c_Pagato END) AS Aperto "
                                  "FROM Scadenze s JOIN ScadRighe r ON r.Esercizio = s.Esercizio AND r.Numero = s.Numero "
                                  "WHERE s.Tipo = 'C' AND s.CodAnag = '000003'"),
                   {Value(true)})
            .money("Aperto");
    };
    // The client's account as "Documenti e incassi" shows it, the tick on.
    const auto account = [&] {
        services::frmServizi* f = openAccount(QStringLiteral("000003"));
        if (!f) {
            ADD_FAILURE() << "the account does not open";
            return services::Account{};
        }
        return f->account();
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const long long scadenza = noteOf({Fee("CONS", "2", "80"), Fee("DICH", "1", "400"), Contribution("22.40"),
                                           Expense("32.50")});
        play(scadenza, k.acts);
        const Money owedBefore = account().balance, openBefore = scheduleOpen();
        const Note n = noteAt(scadenza);
        const Money notCovered = n.due - paid(scadenza);

        const qsizetype shown = prompter_.shown.size();
        const std::vector<long long> made = documentsRun();
        ASSERT_EQ(made.size(), 1u) << prompter_.since(shown).join('\n').toStdString();
        afterAct(n, made);
        const db::Recordset invoice = company().query(
            QStringLiteral("SELECT Numero, CodPag FROM MovMagTestata WHERE ID = ?"), {Value(made.front())});
        // Paid when the notes' money is all in; the note's terms while it is owed.
        EXPECT_EQ(invoice.text("CodPag"), notCovered.isZero() ? paidTerms : QStringLiteral("RD"));
        EXPECT_EQ(instalments(invoice.integer("Numero")), QStringList());

        EXPECT_EQ(scheduleOpen(), openBefore);
        const services::Account after = account();
        EXPECT_EQ(after.balance, owedBefore);
        const auto noteLine = std::find_if(after.lines.begin(), after.lines.end(), [&](const services::AccountLine& l) {
            return l.row.tipoInfo == QLatin1String("DOC") && l.row.id == scadenza;
        });
        EXPECT_EQ(noteState(scadenza), 10);
        if (notCovered.isZero()) {
            EXPECT_EQ(noteLine, after.lines.end()) << "a note whose money is in is listed with the tick";
            continue;
        }
        ASSERT_NE(noteLine, after.lines.end()) << "a note asking " << notCovered.toItalian().toStdString()
                                               << " is hidden by the tick";
        EXPECT_EQ(noteLine->row.residuo, notCovered);
        EXPECT_EQ(noteLine->statoDes, paid(scadenza).isZero() ? QStringLiteral("da incassare") : QStringLiteral("parz. incassato"));
    }
}

// What a run invoice tells the client it still owes: the PDF of its print
// and its e-invoice (valid) state its terms and the note's instalments still
// open that are its money, with the account to pay into (the company's IBAN,
// or the ABI and CAB of the client's bank a Ri.Ba. is drawn on), while it
// keeps no instalment of its own and the schedule asks the money once. The
// demonstration note (631,03 to pay, "Rimessa diretta" due on 01/04/2026):
// - nothing collected: all of it, 631,03;
// - 100,00 collected before the run without an invoice: 631,03 - 100,00 = 531,03;
// - an advance invoice of 300,00: the run's invoice asks the rest, 331,03,
//   none of it collected (the 300,00 were the advance's);
// - 200,00 collected after the run without an invoice: 631,03 - 200,00 = 431,03;
// - all of it collected before the run: it is paid ("Pagato"), nothing stated;
// - on "Ri.Ba. 30 gg f.m." drawn on the client's Banco BPM (05034, 01600),
//   nothing collected: 631,03 due on 31/05/2026 (01/04 + 30 days, month end).
// Its terms changed to "Bonifico bancario 30/60 gg f.m." and confirmed, it
// makes no due dates of its own and states the same.
TEST_P(NoteRoads, ARunInvoiceStatesWhatItsNoteStillAsks) {
    const QString iban = QStringLiteral("IBAN IT03X0306905020000000987654");  // the company's, STUDIO01
    const struct Case {
        const char* name;
        std::vector<Act> before, after;
        const char* owed;  // "" nothing
        QString terms, printed, detail;
    } cases[] = {
        {"nothing collected", {}, {}, "631,03", "Rimessa diretta", "Rata 1 01/04/2026 631,03 " + iban,
         "TP02|MP05|2026-04-01|2026-04-01|631.03|" + iban},
        {"part collected before the run", {{Act::CollectWithout, "100,00"}}, {}, "531,03", "Rimessa diretta",
         "Rata 1 01/04/2026 531,03 " + iban, "TP02|MP05|2026-04-01|2026-04-01|531.03|" + iban},
        {"an advance invoice before the run", {{Act::Collect, "300,00"}}, {}, "331,03", "Rimessa diretta",
         "Rata 1 01/04/2026 331,03 " + iban, "TP02|MP05|2026-04-01|2026-04-01|331.03|" + iban},
        {"part collected after the run", {}, {{Act::CollectWithout, "200,00"}}, "431,03", "Rimessa diretta",
         "Rata 1 01/04/2026 431,03 " + iban, "TP02|MP05|2026-04-01|2026-04-01|431.03|" + iban},
        {"all collected before the run", {{Act::CollectWithout, ""}}, {}, "", "Pagato", "", ""},
        {"a Ri.Ba. on the client's bank", {}, {}, "631,03", "Ri.Ba. 30 gg f.m.",
         "Rata 1 31/05/2026 631,03 ABI 05034 CAB 01600", "TP02|MP12|2026-04-01|2026-05-31|631.03|ABI 05034 CAB 01600"},
    };
    withTheCompanysAccount();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        long long scadenza = noteOf({Fee("CONS", "2", "80"), Fee("DICH", "1", "400"), Contribution("22.40"),
                                     Expense("32.50")});
        if (k.terms.startsWith(QStringLiteral("Ri.Ba."))) scadenza = drawnOnTheClientsBank(scadenza);
        play(scadenza, k.before);
        const qsizetype shown = prompter_.shown.size();
        const std::vector<long long> made = documentsRun();
        ASSERT_EQ(made.size(), 1u) << prompter_.since(shown).join('\n').toStdString();
        play(scadenza, k.after);
        const QString pdf = printed(made.front());
        EXPECT_TRUE(pdf.contains(QStringLiteral("Pagamento: ") + k.terms)) << pdf.toStdString();
        const QStringList payments = paymentDetails(exported(made.front()));
        if (QByteArray(k.owed).isEmpty()) {
            EXPECT_FALSE(pdf.contains(QStringLiteral("Rata "))) << pdf.toStdString();
            EXPECT_EQ(payments.join('\n').toStdString(), "");
            continue;
        }
        EXPECT_TRUE(pdf.contains(QStringLiteral("Scadenze ") + k.printed)) << pdf.toStdString();
        EXPECT_EQ(payments.join('\n').toStdString(), k.detail.toStdString());

        documents::frmDoc* doc = openDocument(made.front());
        ASSERT_NE(doc, nullptr);
        QWidget* terms = doc->control(QStringLiteral("txt(15)"));
        forms::SetControlText(terms, QStringLiteral("BO3060"));
        doc->Validate(forms::ValidateField, terms);
        confirmDocument(*doc);
        leaveDocument(*doc);
        const db::Recordset invoice = company().query(
            QStringLiteral("SELECT Numero, CodPag FROM MovMagTestata WHERE ID = ?"), {Value(made.front())});
        EXPECT_EQ(invoice.text("CodPag"), QStringLiteral("BO3060"));
        EXPECT_EQ(instalments(invoice.integer("Numero")), QStringList());
        const QString again = printed(made.front());
        EXPECT_TRUE(again.contains(k.printed)) << again.toStdString();
        prompter_.answers = {PromptAnswer::Yes};  // a new file in place of the one written before
        EXPECT_EQ(paymentDetails(exported(made.front())).join('\n').toStdString(),
                  (QStringLiteral("TP01") + k.detail.mid(4)).toStdString());
    }
}

// One run invoice billing two demonstration notes (631,03 each, due on
// 01/04/2026), 100,00 of the second collected before the run: it asks
// 1.262,06 and states each note's instalment still open, 631,03 and
// 531,03 (1.262,06 - 100,00 = 1.162,06 in all).
TEST_P(NoteRoads, ARunInvoiceOfTwoNotesStatesEachNotesInstalment) {
    const std::vector<NoteLine> lines{Fee("CONS", "2", "80"), Fee("DICH", "1", "400"), Contribution("22.40"),
                                      Expense("32.50")};
    withTheCompanysAccount();
    const long long first = noteOf(lines), second = noteOf(lines);
    play(second, {{Act::CollectWithout, "100,00"}});
    const qsizetype shown = prompter_.shown.size();
    const std::vector<long long> made = documentsRun();
    ASSERT_EQ(made.size(), 1u) << prompter_.since(shown).join('\n').toStdString();
    EXPECT_EQ(asked(made.front()), *Money::parse("1262.06"));
    const QString pdf = printed(made.front());
    const QString iban = QStringLiteral("IBAN IT03X0306905020000000987654");
    for (const QString& line : {"Rata 1 01/04/2026 631,03 " + iban, "Rata 2 01/04/2026 531,03 " + iban})
        EXPECT_TRUE(pdf.contains(line)) << line.toStdString() << "\n" << pdf.toStdString();
    EXPECT_EQ(paymentDetails(exported(made.front())).join('\n').toStdString(),
              ("TP02|MP05|2026-04-01|2026-04-01|631.03|" + iban + "\nTP02|MP05|2026-04-01|2026-04-01|531.03|" + iban)
                  .toStdString());
    EXPECT_EQ(noteState(first), 10);
}

// The company's terms of a paid document empty, or naming terms that make
// an instalment ("Bonifico bancario 30 gg d.f."): a run invoice of the
// demonstration note, nothing or all of it collected, makes no instalment,
// nor does its credit note; the note asks what it asked before the run,
// after the credit note and once it is deleted, and so it does once the run
// invoice is deleted.
TEST_P(NoteRoads, ARunInvoiceAndItsCreditNoteMakeNoInstalments) {
    const struct Case {
        const char* paidTerms;
        std::vector<Act> before;
    } cases[] = {{"", {}}, {"BB", {}}, {"BB", {{Act::CollectWithout, ""}}}, {"", {{Act::CollectWithout, "100,00"}}}};
    // What the note's instalments still ask.
    const auto open = [&](long long scadenza) {
        return company()
            .query(QStringLiteral("SELECT SUM(CASE WHEN r.flg1 = ? THEN 0 ELSE r.c_Importo - r.c_Pagato END) AS Aperto "
                                  "FROM ScadRighe r JOIN Scadenze s ON s.Esercizio = r.Esercizio AND s.Numero = "
                                  "r.Numero WHERE s.IDRec = ?"),
                   {Value(true), Value(scadenza)})
            .money("Aperto");
    };
    const auto numeroOf = [&](long long id) {
        return company().query(QStringLiteral("SELECT Numero FROM MovMagTestata WHERE ID = ?"), {Value(id)}).integer("Numero");
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("paid terms '") + k.paidTerms + "', " + std::to_string(k.before.size()) + " acts");
        company().execute(QStringLiteral("UPDATE Ditta SET CodPagEff = ?"), {Value(QString::fromLatin1(k.paidTerms))});
        const long long scadenza = noteOf({Fee("CONS", "2", "80"), Fee("DICH", "1", "400"), Contribution("22.40"),
                                           Expense("32.50")});
        play(scadenza, k.before);
        const Money asks = open(scadenza);
        const Note n = noteAt(scadenza);

        std::vector<long long> made = documentsRun();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(instalments(numeroOf(made.front())), QStringList());
        EXPECT_EQ(open(scadenza), asks);
        const std::vector<long long> credits = creditLatestInvoice(n);
        ASSERT_EQ(credits.size(), 1u);
        EXPECT_EQ(instalments(numeroOf(credits.front())), QStringList());
        EXPECT_EQ(open(scadenza), asks);
        const db::Recordset credit = latestOf(n, QStringLiteral("NC"));
        ASSERT_FALSE(credit.isEmpty());
        EXPECT_TRUE(deleteDocument(credit));
        EXPECT_EQ(open(scadenza), asks);

        const db::Recordset invoice = latestOf(n, QStringLiteral("FATT"));
        ASSERT_FALSE(invoice.isEmpty());
        EXPECT_TRUE(deleteDocument(invoice));
        EXPECT_EQ(open(scadenza), asks);
        made = documentsRun();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(instalments(numeroOf(made.front())), QStringList());
        EXPECT_EQ(open(scadenza), asks);
    }
}

// The invoice the documents run makes of a note's rest bills each row whole
// with a line "(Acconti già versati)" deducting what the advance billed of
// it, the contribution's included. Opened by its key and exported unchanged,
// it asks nothing about the contribution and keeps every figure; a fee
// lowered, Conferma recomputes the contribution on the fees as billed,
// their deductions included, and the row bills it gross of its own
// deduction, which stays as billed.
TEST_P(NoteRoads, AnInvoiceOfTheDocumentsRunKeepsItsContributionAsTheRunBilledIt) {
    const long long scadenza =
        noteOf({Fee("CONS", "2", "80"), Fee("DICH", "1", "400"), Contribution("22.40"), Expense("32.50")});
    play(scadenza, {{Act::Collect, "300,00"}, {Act::CollectWithout, ""}});
    const std::vector<long long> made = documentsRun();
    ASSERT_EQ(made.size(), 1u);
    const db::Recordset invoice =
        company().query(QStringLiteral("SELECT Numero, NumDoc FROM MovMagTestata WHERE ID = ?"), {Value(made.front())});
    const long long numero = invoice.integer("Numero");
    const auto contributionRows = [&] {
        QStringList rows;
        company().forEachRow(QStringLiteral("SELECT Descrizione, c_TotImp FROM MovimentiMagazzino WHERE Esercizio = 1 "
                                            "AND Numero = ? AND TipoZaru = 2 ORDER BY NumRiga"),
                             {Value(numero)}, [&](const db::RowView& v) {
                                 rows << v.value(0).toText() + QLatin1Char('|') + db::MoneyOf(v.value(1)).toItalian(2);
                                 return true;
                             });
        return rows;
    };
    const QStringList billed = contributionRows();
    ASSERT_EQ(billed.size(), 2) << billed.join(' ').toStdString();
    EXPECT_TRUE(billed[0].endsWith(QStringLiteral("|22,40"))) << billed[0].toStdString();
    const Money asks = asked(made.front());

    // The invoice opened in the editor by its key.
    const auto openInvoice = [&]() -> documents::frmDoc* {
        if (!dispatcher().RunCommand(QStringLiteral("documenti\\fatt\\%1\\\\%2")
                                         .arg(app().context().AnnoEsercizio)
                                         .arg(invoice.integer("NumDoc"))))
            return nullptr;
        QCoreApplication::processEvents();
        documents::frmDoc* shown = nullptr;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* d = qobject_cast<documents::frmDoc*>(sub->widget())) shown = d;
        return shown && !shown->isNewDocument() ? shown : nullptr;
    };
    documents::frmDoc* doc = openInvoice();
    ASSERT_NE(doc, nullptr);
    const auto asksAboutTheContribution = [](const QStringList& shown) {
        return shown.join('|').contains(QStringLiteral("contributo previdenziale"));
    };

    qsizetype before = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    doc->button(documents::doc_detail::GeneraXml)->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(asksAboutTheContribution(prompter_.since(before))) << prompter_.since(before).join('|').toStdString();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<documents::frmDocFTEL*>(w)) dialog->close();

    EXPECT_EQ(contributionRows(), billed);
    EXPECT_EQ(asked(made.front()), asks);

    // The declaration lowered to 300,00: the contribution on the fees as billed
    // (300,00 less the declaration's deduction), its own deduction added back.
    const auto deduction = [&](const char* article) {
        return company()
            .query(QStringLiteral("SELECT c_TotImp FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = ? AND "
                                  "Articolo = ? AND Quantita < 0"),
                   {Value(numero), Value(QString::fromLatin1(article))})
            .money("c_TotImp");
    };
    const Money expected = documents::RoundAmount(
        documents::PercentOf(*Money::parse("300") + deduction("DICH"), Decimal8::fromInt(4), Money::places,
                             documents::AmountRounding::HalfUp) -
            deduction("CPA"),
        2, documents::AmountRounding::HalfUp);
    FlexGrid* g = doc->grid();
    const int article = g->ColByName(QStringLiteral("articolo")), price = g->ColByName(QStringLiteral("prezzo"));
    int declaration = -1;
    for (int r = g->FixedRows(); r < g->Rows() && declaration < 0; ++r)
        if (g->TextMatrix(r, article) == QLatin1String("DICH")) declaration = r;
    ASSERT_GT(declaration, 0);
    g->setTextMatrix(declaration, price, QStringLiteral("300,00"));
    before = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    doc->button(documents::doc_detail::Conferma)->click();
    QCoreApplication::processEvents();
    const QStringList shown = prompter_.since(before);
    ASSERT_TRUE(asksAboutTheContribution(shown)) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.join('|').contains(QStringLiteral("EUR ") + expected.toItalian(2)))
        << expected.toItalian(2).toStdString() << " " << shown.join('|').toStdString();
    const QStringList recomputed = contributionRows();
    ASSERT_EQ(recomputed.size(), 2) << recomputed.join(' ').toStdString();
    EXPECT_TRUE(recomputed[0].endsWith(QLatin1Char('|') + expected.toItalian(2))) << recomputed[0].toStdString();
    EXPECT_EQ(recomputed[1], billed[1]);
    doc->parentWidget()->close();
}

// The fund's block of a documents-run invoice states as its base the fees
// its contributions were worked out on, each once. A note of DICH 400,00
// (R20, VAT 22 %) with its 4 % contribution 16,00, an advance of 106,88
// invoiced (it covers 100,00 of the fee: 100,00 + 4,00 + 22,88 VAT − 20,00
// withheld), the rest billed by the run: the fee 400,00 less its deduction
// 100,00 and the contribution 16,00 less 4,00, a contribution of 12,00 on
// 300,00. Two notes, DICH 400,00 with 16,00 and CONS 2 × 80,00 with 6,40,
// billed by one run invoice: 22,40 on 560,00.
TEST_P(NoteRoads, TheRunInvoicesFundBlockCountsEachFeeOnce) {
    // The block's contribution and base as the file states them, held to the invoice's rows.
    const auto block = [&](long long invoice) {
        const QByteArray file = exported(invoice);
        EXPECT_TRUE(fundBlocksHold(invoice, file));
        const auto element = [&](const char* name) {
            return QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(name)))
                .match(QString::fromUtf8(file))
                .captured(1);
        };
        return element("ImportoContributoCassa") + QLatin1String(" su ") + element("ImponibileCassa");
    };
    const std::vector<NoteLine> declaration{Fee("DICH", "1", "400"), Contribution("16.00")};
    play(noteOf(declaration), {{Act::Collect, "106,88"}});
    std::vector<long long> made = documentsRun();
    ASSERT_EQ(made.size(), 1u) << prompter_.shown.join('\n').toStdString();
    EXPECT_EQ(block(made.front()), QStringLiteral("12.00 su 300.00"));

    noteOf(declaration);
    noteOf({Fee("CONS", "2", "80"), Contribution("6.40")});
    made = documentsRun();
    ASSERT_EQ(made.size(), 1u) << prompter_.shown.join('\n').toStdString();
    EXPECT_EQ(block(made.front()), QStringLiteral("22.40 su 560.00"));
}

// A note the documents run billed while 331,03 of it is still owed (an
// advance of 300,00 invoiced, the demonstration note asking 631,03) is read
// by its money: "Elenco proforma da incassare" lists it, its states read
// from the money ("7: Parz. pagato", not "10: Pagato" as the note collected
// whole without an invoice and billed by the same run), the account offers
// to consider it collected, and collecting it with the invoice ticked asks
// nothing about it being completed: the money is recorded without an
// invoice, since the run billed it all.
TEST_P(NoteRoads, ANoteTheRunBilledIsOwedWhatItsMoneyLeavesOpen) {
    const std::vector<NoteLine> demo{Fee("CONS", "2", "80"), Fee("DICH", "1", "400"), Contribution("22.40"),
                                     Expense("32.50")};
    const long long owed = noteOf(demo), paidOff = noteOf(demo);
    play(owed, {{Act::Collect, "300,00"}});
    play(paidOff, {{Act::CollectWithout, ""}});
    ASSERT_EQ(documentsRun().size(), 1u) << prompter_.shown.join('\n').toStdString();
    const long long untouched = noteOf(demo);
    const std::map<long long, const char*> names{
        {noteAt(owed).numero, "owed"}, {noteAt(paidOff).numero, "paid off"}, {noteAt(untouched).numero, "untouched"}};
    ASSERT_EQ(noteState(owed), 10);

    // The list's notes of each state entry, printed from "zaru\docprtprof".
    window_.show();
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("zaru\\docprtprof")));
    QCoreApplication::processEvents();
    reports::frmPrtDoc* list = reports::frmPrtDoc::instance();
    ASSERT_TRUE(list);
    const QTemporaryDir out;
    const struct {
        int entry;
        QStringList notes;
    } entries[] = {{2, {"owed", "untouched"}}, {0, {"untouched"}}, {1, {"owed"}}, {3, {"paid off"}}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry);
        list->selectStateEntry(e.entry);
        {
            const auto runner = AnswerPdf(out.filePath(QStringLiteral("elenco.pdf")));
            list->confirmButton()->click();
        }
        QStringList listed;
        company().forEachRow(QStringLiteral("SELECT Numero FROM zTEMP_StampaDoc ORDER BY ID"), {},
                             [&](const db::RowView& v) {
                                 if (const auto found = names.find(v.value(0).toInt()); found != names.end())
                                     listed << QString::fromLatin1(found->second);
                                 return true;
                             });
        EXPECT_EQ(listed, e.notes);
    }

    services::frmServizi* f = openAccount(QStringLiteral("000003"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(MakeNoteCurrent(*f, owed));
    const std::vector<QString> keys = f->GridPopupKeys(1);
    EXPECT_NE(std::find(keys.begin(), keys.end(), QStringLiteral("incassocompleto")), keys.end());

    const qsizetype shown = prompter_.shown.size();
    EXPECT_TRUE(collectNotes(*f, {owed}, QString(), true, false, {PromptAnswer::Ok, PromptAnswer::Ok}).empty());
    const QString said = prompter_.since(shown).join('\n');
    EXPECT_FALSE(said.contains(QStringLiteral("risulta completato"))) << said.toStdString();
    EXPECT_EQ(paid(owed), noteAt(owed).due) << said.toStdString();
}

// Two notes collected whole together, one invoice billing both: the credit
// note of that invoice gives back what it credits of each note, and the
// documents run bills both again, each row once in all.
TEST_P(NoteRoads, ACreditNoteOfAGroupedInvoiceGivesBackEveryNoteItBills) {
    const std::vector<NoteLine> lines{Fee("CONS", "2", "80"), Fee("DICH", "1", "400"), Contribution("22.40"),
                                      Expense("32.50")};
    const std::vector<long long> scadenze{noteOf(lines), noteOf(lines)};
    ASSERT_EQ(collectAll(scadenze, nullptr, true).size(), 1u);
    const Note first = noteAt(scadenze[0]), second = noteAt(scadenze[1]);
    const qsizetype shown = prompter_.shown.size();
    const std::vector<long long> credits = creditLatestInvoice(first);
    ASSERT_EQ(credits.size(), 1u) << prompter_.since(shown).join('\n').toStdString();
    for (const Note& n : {first, second}) {
        afterAct(n, n.numero == first.numero ? credits : std::vector<long long>());
        for (const auto& [riga, billed] : billedOfRows(n)) EXPECT_EQ(billed, Money()) << "row " << riga << " still billed";
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = %1 "
                                       "AND Stato = 10")
                            .arg(n.numero)),
                  0)
            << "a row credited is left completed";
    }
    EXPECT_FALSE(documentsRun().empty()) << prompter_.since(shown).join('\n').toStdString();
    for (const Note& n : {first, second}) {
        afterAct(n, {});
        EXPECT_EQ(billedOfRows(n), n.rowTaxable);
        EXPECT_EQ(noteState(n.scadenza), 10);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = %1 "
                                       "AND Stato <> 10")
                            .arg(n.numero)),
                  0);
    }
}

// Two notes of CONS 2 x 80,00, DICH 400,00, C.P.A. 22,40 and SPESE 32,50,
// the second collected 300,00 with its invoice, billed by one invoice of the
// documents run. The first note's DICH lowered there to 300,00: its
// contribution is asked on its own fees alone, 4 % of 160,00 + 300,00 =
// 18,40 (the first note has no deduction, whatever the second deducts), and
// "Sì" saves the invoice asking 100,00 + 22,00 - 20,00 for the DICH and
// 4,00 + 0,88 for the contribution less: 106,88 less.
TEST_P(NoteRoads, EachContributionOfAnInvoiceBillingTwoNotesIsAskedOnItsOwnNote) {
    const std::vector<NoteLine> lines{Fee("CONS", "2", "80"), Fee("DICH", "1", "400"), Contribution("22.40"),
                                      Expense("32.50")};
    const Note first = noteAt(noteOf(lines));
    const long long second = noteOf(lines);
    play(second, {{Act::Collect, "300,00"}});
    const std::vector<long long> made = documentsRun();
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT m.RifNumero) FROM MovimentiMagazzino m JOIN MovMagTestata h "
                                   "ON h.Esercizio = m.Esercizio AND h.Numero = m.Numero WHERE h.ID = %1 AND "
                                   "m.RifNumero <> 0")
                        .arg(made.front())),
              2)
        << "the run's invoice does not bill both notes";
    const Money asks = asked(made.front());
    documents::frmDoc* doc = openDocument(made.front());
    ASSERT_NE(doc, nullptr);
    FlexGrid* g = doc->grid();
    int declaration = -1;
    for (int r = g->FixedRows(); r < g->Rows() && declaration < 0; ++r)
        if (g->TextMatrix(r, g->ColByName(QStringLiteral("RifNumero"))) == QString::number(first.numero) &&
            g->TextMatrix(r, g->ColByName(QStringLiteral("articolo"))) == QLatin1String("DICH"))
            declaration = r;
    ASSERT_GT(declaration, 0);
    typeInto(*doc, declaration, {{"prezzo", "300,00"}});
    const QString shown = confirmDocument(*doc).join('|');
    EXPECT_TRUE(shown.contains(QStringLiteral("contributo previdenziale è di EUR 18,40"))) << shown.toStdString();
    EXPECT_TRUE(doc->isNewDocument()) << "the invoice was not saved: " << shown.toStdString();
    leaveDocument(*doc);
    EXPECT_EQ(company()
                  .query(QStringLiteral("SELECT m.c_TotImp FROM MovimentiMagazzino m JOIN MovMagTestata h ON "
                                        "h.Esercizio = m.Esercizio AND h.Numero = m.Numero WHERE h.ID = ? AND "
                                        "m.RifNumero = ? AND m.TipoZaru = 2"),
                         {Value(made.front()), Value(first.numero)})
                  .money("c_TotImp"),
              *Money::parse("18.40"));
    EXPECT_EQ(asked(made.front()), asks - *Money::parse("106.88"));
}

// An invoice of CONS 100,00 and DICH 400,00 at 22 %, 20 % withheld (500,00
// + 110,00 - 100,00 = 510,00 asked), exported, credited by the procedure
// over invoices reviewing its rows: CONS priced 50,00, DICH "Annulla". The
// credit note asks 50,00 + 11,00 - 10,00 = 51,00; the invoice is issued and
// stays as it was: its rows, totals, instalments, waiting file and print.
TEST_P(NoteRoads, ACreditNoteReviewedRowByRowLeavesTheInvoiceAsIssued) {
    const long long scadenza = noteOf({Fee("CONS", "1", "100"), Fee("DICH", "1", "400")});
    play(scadenza, {{Act::Collect, ""}});
    const db::Recordset invoice = latestOf(noteAt(scadenza), QStringLiteral("FATT"));
    ASSERT_FALSE(invoice.isEmpty());
    const long long id = invoice.integer("ID"), numero = invoice.integer("Numero");
    ASSERT_EQ(asked(id), *Money::parse("510"));
    const auto issued = [&] {
        QStringList figures;
        company().forEachRow(QStringLiteral("SELECT NumRiga, Articolo, Costounitario, PrzNetto, TotImp, TotIVA, "
                                            "TotRiga, c_TotImp, c_TotRit FROM MovimentiMagazzino WHERE Esercizio = 1 "
                                            "AND Numero = ? ORDER BY NumRiga"),
                             {Value(numero)}, [&](const db::RowView& v) {
                                 QStringList f;
                                 for (int i = 0; i < 9; ++i) f << v.value(i).toText();
                                 figures << f.join('|');
                                 return true;
                             });
        const db::Recordset h = company().query(
            QStringLiteral("SELECT c_Imponibile, c_Imposta, c_TotRit, c_Totale FROM MovMagTestata WHERE ID = ?"),
            {Value(id)});
        for (const char* total : {"c_Imponibile", "c_Imposta", "c_TotRit", "c_Totale"})
            figures << h.money(QString::fromLatin1(total)).toItalian(2);
        return figures + instalments(numero);
    };
    // Exported as each invoice made along the road: its file waits in the work folder.
    const QDir work(host::Host().EinvoiceWorkFolder());
    const auto waiting = [&] {
        std::map<QString, QByteArray> files;
        for (const QString& name : work.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
            QFile f(work.filePath(name));
            if (f.open(QIODevice::ReadOnly)) files[name] = f.readAll();
        }
        return files;
    };
    const std::map<QString, QByteArray> files = waiting();
    ASSERT_FALSE(files.empty());
    const QStringList figures = issued();
    const QString print = printed(id);
    ASSERT_TRUE(print.contains(QStringLiteral("400,00"))) << print.toStdString();

    ASSERT_TRUE(creditNotesReviewRows(true));
    const qsizetype shown = prompter_.shown.size();
    const std::vector<long long> credits =
        documentsRun(QStringLiteral("FATT|"), invoice.integer("NumDoc"), QStringLiteral("NC"), [](FlexGrid& g) {
            for (int r = g.FixedRows(); r < g.Rows(); ++r) {
                const QString article = g.TextMatrix(r, g.ColByName(QStringLiteral("articolo")));
                if (article == QLatin1String("CONS")) {
                    g.MoveTo(r, g.ColByName(QStringLiteral("prezzo")));
                    g.setTextMatrix(r, g.ColByName(QStringLiteral("prezzo")), QStringLiteral("50"));
                    EXPECT_FALSE(g.ValidateCell());
                } else if (article == QLatin1String("DICH")) {
                    g.setTextMatrix(r, g.ColByName(QStringLiteral("accontosaldo")), QStringLiteral("Annulla"));
                }
            }
        });
    ASSERT_EQ(credits.size(), 1u) << prompter_.since(shown).join('\n').toStdString();
    EXPECT_EQ(asked(credits.front()), *Money::parse("51"));
    EXPECT_EQ(invoiceRows(credits.front()), std::vector<std::string>{"CONS|CONS riga|50,00"});

    EXPECT_EQ(issued(), figures);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = %1 AND "
                                   "Stato = 99")
                        .arg(numero)),
              0);
    EXPECT_TRUE(waiting() == files) << "the invoice's waiting file was changed";
    EXPECT_EQ(printed(id), print);
}

// A note of CONS 100,00 and its discount -30,00 (22 %, nothing withheld)
// collected whole with its invoice, asking 70,00 + 15,40 VAT = 85,40. Its
// credit note through the rows' review, CONS cancelled, would give back the
// discount alone, -30,00 - 6,60 VAT = -36,60, less than nothing: the run
// makes none, saying why, and the invoice bills the note as before.
TEST_P(NoteRoads, ACreditNoteGivesBackNoDiscountWithoutItsFee) {
    const long long scadenza = noteOf({Fee("CONS", "1", "100", "22", false), Fee("CONS", "1", "-30", "22", false)});
    play(scadenza, {{Act::Collect, ""}});
    const Note n = noteAt(scadenza);
    const db::Recordset invoice = latestOf(n, QStringLiteral("FATT"));
    ASSERT_FALSE(invoice.isEmpty());
    ASSERT_EQ(asked(invoice.integer("ID")), *Money::parse("85.40"));
    ASSERT_TRUE(creditNotesReviewRows(true));
    const qsizetype shown = prompter_.shown.size();
    const std::vector<long long> credits =
        documentsRun(QStringLiteral("FATT|"), invoice.integer("NumDoc"), QStringLiteral("NC"), [](FlexGrid& g) {
            for (int r = g.FixedRows(); r < g.Rows(); ++r)
                if (PriceIn(g.TextMatrix(r, g.ColByName(QStringLiteral("prezzo")))) > Decimal8())
                    g.setTextMatrix(r, g.ColByName(QStringLiteral("accontosaldo")), QStringLiteral("Annulla"));
        });
    EXPECT_TRUE(credits.empty());
    EXPECT_TRUE(prompter_.since(shown).join('\n').contains(QStringLiteral("meno di niente")))
        << prompter_.since(shown).join('\n').toStdString();
    EXPECT_EQ(billedOfRows(n), n.rowTaxable);
}

// A note of CONS 100,00 and DICH 400,00 at 22 %, 20 % withheld, 100,00 of it
// invoiced at collection (all of it on the CONS row, which asks 102,00) and
// the payment cancelled, run through a type that reviews its rows. The CONS
// priced 10,00 in the review would fall below what the invoice bills of it:
// the run stops, naming the row, and the note stays as it was. The DICH
// priced 450,00, the note takes the price and its due dates follow: 550,00
// + 121,00 - 110,00 = 561,00 in its instalments.
TEST_P(NoteRoads, AProFormaNoteReviewedRowByRowIsCorrectedNeverBelowWhatIsBilled) {
    company().execute(QStringLiteral("UPDATE TipiDoc SET RichiediEvasione = ? WHERE Codice = 'PROF'"), {Value(true)});
    const long long scadenza = noteOf({Fee("CONS", "1", "100"), Fee("DICH", "1", "400")});
    play(scadenza, {{Act::Collect, "100,00"}, {Act::Cancel}});
    const Note n = noteAt(scadenza);
    const auto rows = [&] {
        QStringList stored;
        company().forEachRow(QStringLiteral("SELECT NumRiga, Costounitario, c_TotImp, Stato FROM MovimentiMagazzino "
                                            "WHERE Esercizio = 1 AND Numero = ? ORDER BY NumRiga"),
                             {Value(n.numero)}, [&](const db::RowView& v) {
                                 stored << QStringLiteral("%1|%2|%3|%4")
                                               .arg(v.value(0).toText(), v.value(1).toText(), v.value(2).toText(),
                                                    v.value(3).toText());
                                 return true;
                             });
        return stored;
    };
    const auto pricing = [](const char* article, const char* price) {
        return [article, price](FlexGrid& g) {
            for (int r = g.FixedRows(); r < g.Rows(); ++r)
                if (g.TextMatrix(r, g.ColByName(QStringLiteral("articolo"))) == QLatin1String(article)) {
                    g.MoveTo(r, g.ColByName(QStringLiteral("prezzo")));
                    g.setTextMatrix(r, g.ColByName(QStringLiteral("prezzo")), QString::fromLatin1(price));
                    EXPECT_FALSE(g.ValidateCell());
                }
        };
    };
    const QStringList before = rows();
    qsizetype shown = prompter_.shown.size();
    EXPECT_TRUE(documentsRun(QStringLiteral("PROF|"), 0, QStringLiteral("FATT"), pricing("CONS", "10")).empty());
    const QString told = prompter_.since(shown).join('\n');
    EXPECT_TRUE(told.contains(QStringLiteral("La riga 1 (CONS CONS riga) è fatturata per")) &&
                told.contains(QStringLiteral("non può scendere a 10,00")))
        << told.toStdString();
    EXPECT_EQ(rows(), before);

    shown = prompter_.shown.size();
    ASSERT_EQ(documentsRun(QStringLiteral("PROF|"), 0, QStringLiteral("FATT"), pricing("DICH", "450")).size(), 1u)
        << prompter_.since(shown).join('\n').toStdString();
    EXPECT_EQ(company()
                  .query(QStringLiteral("SELECT c_TotImp FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = ? AND "
                                        "NumRiga = 2"),
                         {Value(n.numero)})
                  .money("c_TotImp"),
              *Money::parse("450"));
    EXPECT_EQ(Money::fromUnits(count(QStringLiteral("SELECT SUM(r.c_Importo) FROM ScadRighe r JOIN Scadenze s ON "
                                                    "s.Esercizio = r.Esercizio AND s.Numero = r.Numero WHERE "
                                                    "s.Esercizio = 1 AND s.NumRegMag = %1")
                                         .arg(n.numero))),
              *Money::parse("561"));
}

// Notes off the common layout: a discount typed as a negative row; a
// withholding rate without its code (rows carried from older archives),
// which withholds nothing, as the note's totals count it; prices including
// VAT, a piece covering less than half a cent of the contribution.
TEST_P(NoteRoads, NotesOffTheCommonLayoutAreBilledAsTheirTotalsCountThem) {
    NoteLine codeless = Fee("CONS", "1", "1000");
    codeless.codeless = true;
    const std::vector<NoteLine> discounted{Fee("CONS", "1", "500"), Fee("CONS", "1", "-100"), Contribution("16"),
                                           Expense("50")};
    const struct Case {
        const char* name;
        std::vector<NoteLine> lines;
        bool vatInclusive;
        std::vector<Act> acts;
        const char* due;
        int advanceCents = 2;  // how far an advance may ask from its piece
        int totalCents = -1;   // how far the invoices may ask from the note: a cent each unless given
    } cases[] = {
        {"a negative row collected whole", discounted, false, {{Act::Collect, ""}}, "477,52"},
        {"a negative row collected in two pieces", discounted, false,
         {{Act::Collect, "450,00"}, {Act::Collect, ""}}, "477,52"},
        {"a rate without its code", {codeless, Contribution("40")}, false,
         {{Act::Collect, "500,00"}, {Act::Collect, ""}}, "1268,80"},
        {"prices with VAT, a piece of less than half a cent",
         {Expense("38.42", "22"), Contribution("5.47"), Fee("DICH", "1", "250.18")}, true,
         {{Act::Collect, "38,42"}, {Act::Collect, "5,46"}, {Act::Collect, "0,01", false}, {Act::Collect, ""}},
         "253,06"},
        // Each advance leaves rows whose invoice paying them off asks what
        // the note's invoices still owe: the fourth asks its piece and
        // leaves a cent for the last, and the invoices ask the note's
        // amount to the cent.
        {"cents left at an advance's bounds", {Fee("DICH", "1", "257.51", "10"), Contribution("10.30")}, false,
         {{Act::Collect, "28,26"}, {Act::Collect, "47,53"}, {Act::Collect, "31,48"}, {Act::Collect, "137,05"},
          {Act::Collect, ""}},
         "244,33", 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const long long scadenza = noteOf(k.lines, k.vatInclusive);
        EXPECT_EQ(noteAt(scadenza).due.toItalian(2, false).toStdString(), k.due);
        advanceCents_ = k.advanceCents;
        billedOnce(scadenza, play(scadenza, k.acts), k.totalCents < 0 ? int(k.acts.size()) : k.totalCents);
        // No invoice carries negative VAT or withholding.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata h JOIN MovimentiMagazzino r ON "
                                       "r.Esercizio = h.Esercizio AND r.Numero = h.Numero WHERE h.TipoDoc = 'FATT' AND "
                                       "r.RifNumero = %1 AND (h.c_Imposta < 0 OR h.c_TotRit < 0)")
                            .arg(noteAt(scadenza).numero)),
                  0);
    }
}

// Notes a discount took below nothing where its fee went: each invoice made
// at a collection asks the money it collects, the rows it reaches billed
// with the discount and the contribution worked on them, and no invoice asks
// less than nothing.
// - A discount of -100,00 whose fee was deleted, the C.P.A. worked on it
//   (-4,00), DICH 400,00 below them (22 %, nothing withheld): the note asks
//   296,00 + 65,12 = 361,12. The discount and the C.P.A. go with DICH, whose
//   block of money is 488,00 - 122,00 - 4,88 = 361,12. 200,00 covers DICH
//   400 x 200/361,12 = 221,53, the discount -55,38 and the C.P.A. -2,22
//   (its share -4,88 over the same block): 163,93 + 36,06 VAT = 199,99 (a
//   cent more on DICH asks 200,01). The rest bills 178,47 - 44,62 - 1,78 =
//   132,07 + 29,06 VAT = 161,13: together 361,12.
// - DICH 400,00, CONS 50,00, a CONS set to 0 and its discount -100,00 left
//   (22 %, nothing withheld): the note asks 350,00 + 77,00 = 427,00. The
//   discount goes with CONS 50,00: their block asks 61,00 - 122,00 = -61,00,
//   covered by the first money, which then brings 200,00 + 61,00 = 261,00 to
//   DICH's block of 488,00: DICH 400 x 261/488 = 213,93, with CONS and the
//   discount 163,93 + 36,06 VAT = 199,99. The rest bills DICH's 186,07 +
//   40,94 VAT = 227,01: together 427,00, every row completed.
// - CONS 50,00, a CONS set to 0 and its discount -100,00 left, SPESE 100,00
//   (E15), DICH 400,00 and C.P.A. 14,00 (22 %, nothing withheld): the note
//   asks 364,00 + 80,08 + 100,00 = 544,08. The block of CONS and the
//   discount asks -61,00 and takes no part of the C.P.A., which goes with
//   DICH: 50,00 brings 111,00, 100,00 to SPESE and 11,00 of DICH's block of
//   488,00 + 17,08 = 505,08: DICH 400 x 11/505,08 = 8,71, C.P.A. 14 x
//   11/505,08 = 0,30; -40,99 - 9,02 VAT + 100,00 = 49,99, a cent more on
//   DICH (-40,98 - 9,02) 50,00. The rest bills DICH 391,28 and C.P.A. 13,70:
//   404,98 + 89,10 VAT = 494,08; together 544,08.
TEST_P(NoteRoads, ANoteADiscountTookBelowNothingIsBilledAsItsMoneyComes) {
    NoteLine codelessDiscount = Fee("CONS", "1", "-50");
    codelessDiscount.codeless = true;
    const struct Case {
        const char* name;
        std::vector<NoteLine> lines;
        std::vector<Act> acts;
        const char* lowered = nullptr;  // the price the run's invoice's line of row 1 is lowered to, then `more`
        std::vector<Act> more{};
        std::vector<std::string> asks{};  // what each invoice billing the note asks, in order
    } cases[] = {
        {"a fee deleted, its discount and the C.P.A. on it left",
         {Fee("CONS", "1", "-100", "22", false), Contribution("-4"), Fee("DICH", "1", "400", "22", false)},
         {{Act::Collect, "200,00"}, {Act::Collect, ""}},
         nullptr,
         {},
         {"199,99", "161,13"}},
        {"a fee set to 0 below another, its discount left",
         {Fee("DICH", "1", "400", "22", false), Fee("CONS", "1", "50", "22", false), Fee("CONS", "1", "0", "22", false),
          Fee("CONS", "1", "-100", "22", false)},
         {{Act::Collect, "200,00"}, {Act::Collect, ""}},
         nullptr,
         {},
         {"199,99", "227,01"}},
        {"a fee set to 0 above an expense, its discount left, the C.P.A. below",
         {Fee("CONS", "1", "50", "22", false), Fee("CONS", "1", "0", "22", false), Fee("CONS", "1", "-100", "22", false),
          Expense("100"), Fee("DICH", "1", "400", "22", false), Contribution("14")},
         {{Act::Collect, "50,00"}, {Act::Collect, ""}},
         nullptr,
         {},
         {"50,00", "494,08"}},
        // CONS 200,00 and its discount -50,00 (183,00 to pay) billed by the
        // run, its CONS line lowered to 100,00: the invoice asks 61,00, the
        // discount billed whole. 91,50 covers half the block, CONS to 100,00
        // (billed) and the discount to -25,00 (billed beyond): it brings
        // nothing beyond, recorded without invoice. 61,00 more covers CONS to
        // 166,67 and the discount to -41,67, billed already: CONS 66,67 less
        // 16,67 = 50,00, asking 61,00. The rest bills CONS's last 50,00.
        {"a discount billed whole by the run's invoice whose fee line was lowered",
         {Fee("CONS", "1", "200", "22", false), Fee("CONS", "1", "-50", "22", false)},
         {{Act::DocumentsRun}},
         "100,00",
         {{Act::Collect, "91,50", false}, {Act::Collect, "61,00"}, {Act::Collect, ""}},
         {"61,00", "61,00", "61,00"}},
        // CONS 200,00 withheld at 20 % and its discount -50,00 withholding by
        // a rate without its code, so nothing (22 %): the CONS costs 200,00 +
        // 44,00 - 40,00 = 204,00, a cent of its taxable worth 1,02; the
        // discount -50,00 - 11,00 = -61,00, a cent worth 1,22; the note asks
        // 150,00 + 33,00 - 40,00 = 143,00. The run's invoice, its CONS line
        // lowered to 100,00, asks 50,00 + 11,00 - 20,00 = 41,00, the discount
        // billed whole. 71,50 covers half the block, CONS to 100,00 (billed)
        // and the discount to -25,00: nothing beyond, recorded without
        // invoice. 42,90 more covers 80 %: CONS to 160,00 and the discount to
        // -40,00, billed already: 60,00 x 1,02 - 15,00 x 1,22 = 61,20 - 18,30
        // = 42,90. The discount's 18,30 is 18,30 / 1,02 = 17,94 of CONS: its
        // line bills 60,00 - 17,94 = 42,06, asking 42,06 + 9,25 VAT - 8,41
        // withheld = 42,90 (less the discount's taxable, 45,00, would ask
        // 45,00 + 9,90 - 9,00 = 45,90). The rest bills CONS's last 200,00 -
        // 142,06 = 57,94: 57,94 + 12,75 - 11,59 = 59,10; together 143,00.
        {"a discount withholding otherwise than its fee billed whole by the run's invoice whose fee line was lowered",
         {Fee("CONS", "1", "200"), codelessDiscount},
         {{Act::DocumentsRun}},
         "100,00",
         {{Act::Collect, "71,50", false}, {Act::Collect, "42,90"}, {Act::Collect, ""}},
         {"41,00", "42,90", "59,10"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const long long scadenza = noteOf(k.lines);
        play(scadenza, k.acts);
        const Note n = noteAt(scadenza);
        if (k.lowered) {
            documents::frmDoc* doc = openDocument(latestOf(n, QStringLiteral("FATT")).integer("ID"));
            ASSERT_NE(doc, nullptr);
            const int row = RowNaming(*doc->grid(), 1);
            ASSERT_GT(row, 0);
            typeInto(*doc, row, {{"prezzo", k.lowered}});
            const QString shown = confirmDocument(*doc).join('\n');
            EXPECT_TRUE(doc->isNewDocument()) << "the invoice was not saved: " << shown.toStdString();
            leaveDocument(*doc);
            play(scadenza, k.more);
        }
        EXPECT_EQ(paid(scadenza), n.due);
        EXPECT_EQ(billedOfRows(n), n.rowTaxable);
        std::vector<std::string> asks;
        company().forEachRow(
            QStringLiteral("SELECT h.c_Totale, h.c_TotRit FROM MovMagTestata h WHERE h.TipoDoc = 'FATT' AND EXISTS "
                           "(SELECT 1 FROM MovimentiMagazzino m WHERE m.Esercizio = h.Esercizio AND m.Numero = "
                           "h.Numero AND m.RifNumero = ?) ORDER BY h.ID"),
            {Value(n.numero)}, [&](const db::RowView& v) {
                asks.push_back((db::MoneyOf(v.value(0)) - db::MoneyOf(v.value(1))).toItalian().toStdString());
                return true;
            });
        EXPECT_EQ(asks, k.asks);
        closed(n);
    }
}

// A note of CONS 100,00, its C.P.A. of 4,00 below it and DICH 400,00 below
// that (22 %, nothing withheld): 200,00 collected with its invoice covers
// CONS with the C.P.A. (122,00 + 4,88) and 73,12 of DICH's 488,00. The
// invoice lists CONS, the C.P.A. and DICH's advance in the note's order, as
// its print and its e-invoice read them.
TEST_P(NoteRoads, AnInvoiceMadeAtACollectionListsTheNotesRowsInItsOrder) {
    const long long scadenza =
        noteOf({Fee("CONS", "1", "100", "22", false), Contribution("4"), Fee("DICH", "1", "400", "22", false)});
    play(scadenza, {{Act::Collect, "200,00"}});
    const db::Recordset invoice = latestOf(noteAt(scadenza), QStringLiteral("FATT"));
    ASSERT_FALSE(invoice.isEmpty());
    std::vector<std::string> articles;
    for (const std::string& row : invoiceRows(invoice.integer("ID"))) articles.push_back(row.substr(0, row.find('|')));
    EXPECT_EQ(articles, (std::vector<std::string>{"CONS", "CPA", "DICH"}));
}

// A note whose fee was set to 0, its discount of -20,00 left, and an
// expense of 30,00 (22 %): collected whole (10,00 + 2,20 VAT = 12,20), its
// invoice bills the three rows. Opened by its key, the expense line lowered
// to 10,00 would leave it asking -10,00 - 2,20 = -12,20: refused, the
// invoice as it was.
TEST_P(NoteRoads, AnInvoiceBillingANoteIsNotSavedAskingLessThanNothing) {
    const long long scadenza =
        noteOf({Fee("CONS", "1", "0", "22", false), Fee("CONS", "1", "-20", "22", false), Expense("30", "22")});
    play(scadenza, {{Act::Collect, ""}});
    const Note n = noteAt(scadenza);
    const long long invoice = latestOf(n, QStringLiteral("FATT")).integer("ID");
    ASSERT_EQ(asked(invoice), *Money::parse("12.20"));
    documents::frmDoc* doc = openDocument(invoice);
    ASSERT_NE(doc, nullptr);
    const int expense = RowNaming(*doc->grid(), 3);
    ASSERT_GT(expense, 0);
    typeInto(*doc, expense, {{"prezzo", "10,00"}});
    const QString shown = confirmDocument(*doc).join('\n');
    EXPECT_TRUE(shown.contains(QStringLiteral("chiederebbe -12,20, meno di niente"))) << shown.toStdString();
    EXPECT_FALSE(doc->isNewDocument()) << "the invoice was saved";
    leaveDocument(*doc);
    EXPECT_EQ(asked(invoice), *Money::parse("12.20"));
    EXPECT_EQ(billedOfRows(n), n.rowTaxable);
}

// A row of no amount (a description, a contribution of nothing) bills
// nothing by itself: once the demonstration note's other rows are billed by
// the invoice of its collection, and the payment is cancelled from the
// schedule or the collection deleted keeping the invoice, the documents run
// makes no invoice of it (an invoice of 0,00 that the export refuses); the
// note, collected again, is billed once.
TEST_P(NoteRoads, ARowOfNoAmountNeverMakesAnInvoiceByItself) {
    const NoteLine description{QString(), 0, Decimal8(), Decimal8(), QStringLiteral("22")};
    const struct Case {
        const char* name;
        NoteLine extra;
        Act::Kind undo;
    } cases[] = {
        {"a description row, the payment cancelled", description, Act::Cancel},
        {"a description row, the collection deleted", description, Act::Delete},
        {"a contribution of nothing, the payment cancelled", Contribution("0"), Act::Cancel},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const long long scadenza = noteOf({k.extra, Fee("CONS", "2", "80"), Fee("DICH", "1", "400"),
                                           Contribution("22.40"), Expense("32.50")});
        billedOnce(scadenza,
                   play(scadenza, {{Act::Collect, ""}, {k.undo}, {Act::DocumentsRun, "", false}, {Act::Collect, "", false}}),
                   3);
    }
}

// An invoice made at a collection whose only line is lowered to nothing in
// the editor bills nothing: crediting it would make a credit note of 0,00
// that the export refuses, so the run makes none; the note, collected
// again, is billed once.
TEST_P(NoteRoads, AnInvoiceLoweredToNothingMakesNoCreditNote) {
    const long long scadenza = noteOf({Fee("DICH", "1", "400")});
    play(scadenza, {{Act::Collect, "100,00"}});
    const Note n = noteAt(scadenza);
    documents::frmDoc* doc = openDocument(latestOf(n, QStringLiteral("FATT")).integer("ID"));
    ASSERT_NE(doc, nullptr);
    FlexGrid* g = doc->grid();
    int line = -1;
    for (int r = g->FixedRows(); r < g->Rows() && line < 0; ++r)
        if (g->TextMatrix(r, g->ColByName(QStringLiteral("RifNumRiga"))).toInt() != 0) line = r;
    ASSERT_GE(line, 0);
    typeInto(*doc, line, {{"prezzo", "0"}});
    confirmDocument(*doc);
    EXPECT_TRUE(doc->isNewDocument()) << "the invoice lowered to nothing is not saved";
    leaveDocument(*doc);
    EXPECT_TRUE(creditLatestInvoice(n).empty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'NC'")), 0);
    play(scadenza, {{Act::Collect, ""}});
    EXPECT_EQ(billedOfRows(n), n.rowTaxable);
    EXPECT_EQ(noteState(scadenza), 10);
}

// An invoice billed through a note's instalments, made at a collection of
// 300,00 or by the documents run after 300,00 collected without one, opened
// by its key, its payment terms changed to "BB" (bank transfer at 30 days)
// and confirmed: it keeps the new terms and makes no due dates of its own,
// so the money the note's instalments carry is owed once; nothing is asked
// about due dates.
TEST_P(NoteRoads, AnInvoiceOfANotesInstalmentsChangesItsTermsAndOwesNothingMore) {
    const struct Case {
        const char* name;
        std::vector<Act> acts;
    } cases[] = {
        {"made at a collection", {{Act::Collect, "300,00"}}},
        {"made by the documents run", {{Act::CollectWithout, "300,00"}, {Act::DocumentsRun, ""}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const long long scadenza = noteOf({Fee("DICH", "1", "400")});
        play(scadenza, k.acts);
        const Note n = noteAt(scadenza);
        const QStringList noteInstalments = instalments(n.numero);
        const db::Recordset made = latestOf(n, QStringLiteral("FATT"));
        ASSERT_FALSE(made.isEmpty());
        const long long invoice = made.integer("Numero");
        ASSERT_EQ(instalments(invoice), QStringList());
        documents::frmDoc* doc = openDocument(made.integer("ID"));
        ASSERT_NE(doc, nullptr);
        QWidget* terms = doc->control(QStringLiteral("txt(15)"));
        forms::SetControlText(terms, QStringLiteral("BB"));
        LeaveField(terms);
        const QStringList shown = confirmDocument(*doc);
        EXPECT_FALSE(shown.join('\n').contains(QStringLiteral("scadenze"))) << shown.join('\n').toStdString();
        leaveDocument(*doc);
        EXPECT_EQ(company()
                      .query(QStringLiteral("SELECT CodPag FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?"),
                             {Value(invoice)})
                      .text("CodPag"),
                  QStringLiteral("BB"));
        EXPECT_EQ(instalments(invoice), QStringList()) << "the invoice asks the collected money again";
        EXPECT_EQ(instalments(n.numero), noteInstalments);
    }
}

// A type that reviews its rows, a fee of 10 x 10,00 at 22 %: the documents
// run takes part of its quantity, then the rest is taken by another run or
// collected with its invoice, with or without an advance invoiced at
// collection on the way, money collected without an invoice, or a credit
// note of a run's invoice (after which, what is still billed of the row
// being worth less than the quantity taken, the row keeps none as taken and
// its next taking deducts all that is billed of it). Each invoice bills the
// quantity it takes less only what was billed beyond the quantity taken
// before (the advance, once, never more than the taking bills: a taking the
// advance already paid makes no invoice); the last taking bills the row to
// its taxable, to the unit. So its lines export as priced, the row is billed
// once in all, the note is completed and a further run finds nothing to bill.
TEST_P(NoteRoads, ARowTakenInPartByQuantityIsBilledOnceInAll) {
    company().execute(QStringLiteral("UPDATE TipiDoc SET RichiediEvasione = ? WHERE Codice = 'PROF'"), {Value(true)});
    const struct Case {
        const char* name;
        std::vector<Act> acts;
        std::vector<std::string> asks;  // what each invoice billing the note asks, in order
        std::vector<NoteLine> beside{};  // rows of the note after the fee
        const char* fee[3] = {"CONS", "10", "10"};  // article, quantity, price
        bool vatInclusive = false;
    } cases[] = {
        {"4 taken, then the rest",
         {{Act::DocumentsRun, "4"}, {Act::DocumentsRun, ""}, {Act::DocumentsRun, "", false}},
         {"48,80", "73,20"}},
        {"an advance invoiced, 8 taken, then the rest",
         {{Act::Collect, "61,00"}, {Act::DocumentsRun, "8"}, {Act::DocumentsRun, ""}, {Act::DocumentsRun, "", false}},
         {"61,00", "36,60", "24,40"}},
        {"4 taken, then the rest collected with its invoice",
         {{Act::DocumentsRun, "4"}, {Act::Collect, ""}, {Act::DocumentsRun, "", false}},
         {"48,80", "73,20"}},
        {"an advance invoiced, 8 taken, then the rest collected with its invoice",
         {{Act::Collect, "61,00"}, {Act::DocumentsRun, "8"}, {Act::Collect, ""}, {Act::DocumentsRun, "", false}},
         {"61,00", "36,60", "24,40"}},
        {"4 taken, a piece collected without invoice, 3 taken, then the rest",
         {{Act::DocumentsRun, "4"}, {Act::CollectWithout, "20,00"}, {Act::DocumentsRun, "3"},
          {Act::DocumentsRun, ""}, {Act::DocumentsRun, "", false}},
         {"48,80", "36,60", "36,60"}},
        // 3 are worth less than the advance: paid already, they make no invoice.
        {"an advance invoiced, 3 taken, 6 taken, then the rest",
         {{Act::Collect, "61,00"}, {Act::DocumentsRun, "3", false}, {Act::DocumentsRun, "6"}, {Act::DocumentsRun, ""},
          {Act::DocumentsRun, "", false}},
         {"61,00", "12,20", "48,80"}},
        // Riding with an expense billed whole, the 3 deduct no more than they bill.
        {"an advance invoiced, 3 taken with an expense, then the rest",
         {{Act::Collect, "61,00"}, {Act::DocumentsRun, "3"}, {Act::DocumentsRun, ""}, {Act::DocumentsRun, "", false}},
         {"61,00", "5,00", "61,00"},
         {Expense("5")}},
        // Prices with VAT: each half's taxable rounded (141,1311) adds up to a
        // unit less than the row's (282,2623); the rest makes it up.
        {"prices with VAT, 1 of 2 taken, then the rest",
         {{Act::DocumentsRun, "1"}, {Act::DocumentsRun, ""}, {Act::DocumentsRun, "", false}},
         {"172,18", "172,18"},
         {},
         {"DICH", "2", "172.18"},
         true},
        // A discount of -80,00 beside: 4 taken with it would bill 40,00 -
        // 80,00 = -40,00, asking -48,80; the run makes nothing. All taken:
        // 20,00 + 4,40 VAT = 24,40.
        {"4 taken with a discount beyond them, then the rest",
         {{Act::DocumentsRun, "4", false}, {Act::DocumentsRun, ""}, {Act::DocumentsRun, "", false}},
         {"24,40"},
         {Fee("CONS", "1", "-80", "22", false)}},
        {"4 taken, the run's invoice credited, then the rest",
         {{Act::DocumentsRun, "4"}, {Act::CreditNote}, {Act::DocumentsRun, ""}, {Act::DocumentsRun, "", false}},
         {"48,80", "122,00"}},
        // The credit note leaves billed only the advance, worth less than the 4 taken.
        {"an advance invoiced, 4 taken, the run's invoice credited, then the rest",
         {{Act::Collect, "24,40"}, {Act::DocumentsRun, "4"}, {Act::CreditNote}, {Act::DocumentsRun, ""},
          {Act::DocumentsRun, "", false}},
         {"24,40", "24,40", "97,60"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<NoteLine> lines{Fee(k.fee[0], k.fee[1], k.fee[2], "22", false)};
        lines.insert(lines.end(), k.beside.begin(), k.beside.end());
        const long long scadenza = noteOf(lines, k.vatInclusive);
        const Billed invoices = play(scadenza, k.acts);
        const Note n = noteAt(scadenza);
        EXPECT_EQ(invoices.byCode, n.byCode);
        EXPECT_EQ(billedOfRows(n), n.rowTaxable);
        EXPECT_EQ(noteState(scadenza), 10);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = %1 "
                                       "AND Stato <> 10")
                            .arg(n.numero)),
                  0);
        std::vector<std::string> asks;
        company().forEachRow(
            QStringLiteral("SELECT h.c_Totale, h.c_TotRit FROM MovMagTestata h WHERE h.TipoDoc = 'FATT' AND EXISTS "
                           "(SELECT 1 FROM MovimentiMagazzino m WHERE m.Esercizio = h.Esercizio AND m.Numero = "
                           "h.Numero AND m.RifNumero = ?) ORDER BY h.ID"),
            {Value(noteAt(scadenza).numero)}, [&](const db::RowView& v) {
                asks.push_back((db::MoneyOf(v.value(0)) - db::MoneyOf(v.value(1))).toItalian().toStdString());
                return true;
            });
        EXPECT_EQ(asks, k.asks);
    }
}


// A note whose prices include VAT, an advance collected with its invoice,
// then the rest: the invoice of the rest bills each row's exact rest, less
// the advance by a line "(Acconti già versati)" whose taxable its price,
// rounded to the cent with VAT, does not give back. Opened by its key and
// confirmed, as it is or with its contribution line lowered, it keeps every
// line left as it was: no row of the note is billed beyond its amount, and
// the documents run bills what the lowered line left, each row then billed
// once in all.
TEST_P(NoteRoads, AnInvoiceConfirmedInTheEditorKeepsTheLinesLeftAsTheyWere) {
    const struct Case {
        const char* name;
        const char* lowered;  // the price typed on the contribution line; none: confirmed as it is
    } cases[] = {{"confirmed as it is", nullptr}, {"its contribution line lowered", "9,37"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const long long scadenza = noteOf({Fee("CONS", "3", "172.22"), Expense("32.60"),
                                           Fee("DICH", "3", "474.62", "22", false), Contribution("113.15")},
                                          true);
        play(scadenza, {{Act::Collect, "50,15"}, {Act::Collect, ""}});
        const Note n = noteAt(scadenza);
        const long long invoice = latestOf(n, QStringLiteral("FATT")).integer("ID");
        const auto lines = [&] {
            std::map<long long, std::pair<Money, Money>> taxableAndGross;
            company().forEachRow(QStringLiteral("SELECT r.NumRiga, r.c_TotImp, r.c_TotRiga FROM MovimentiMagazzino r "
                                                "JOIN MovMagTestata h ON h.Esercizio = r.Esercizio AND h.Numero = "
                                                "r.Numero WHERE h.ID = ?"),
                                 {Value(invoice)}, [&](const db::RowView& v) {
                                     taxableAndGross[v.value(0).toInt()] = {db::MoneyOf(v.value(1)),
                                                                            db::MoneyOf(v.value(2))};
                                     return true;
                                 });
            return taxableAndGross;
        };
        std::map<long long, std::pair<Money, Money>> kept = lines();
        documents::frmDoc* doc = openDocument(invoice);
        ASSERT_NE(doc, nullptr);
        // The grid shows the invoice's lines in their order, numbered from 1.
        int lowered = 0;
        if (k.lowered) {
            FlexGrid* g = doc->grid();
            for (int r = g->FixedRows(); r < g->Rows() && lowered == 0; ++r)
                if (g->TextMatrix(r, g->ColByName(QStringLiteral("TipoZaru"))) == QLatin1String("2")) lowered = r;
            ASSERT_GT(lowered, 0);
            typeInto(*doc, lowered, {{"prezzo", k.lowered}});
        }
        const QStringList shown = confirmDocument(*doc);
        EXPECT_TRUE(doc->isNewDocument()) << "the invoice was not saved: " << shown.join('\n').toStdString();
        leaveDocument(*doc);
        std::map<long long, std::pair<Money, Money>> now = lines();
        kept.erase(lowered);
        now.erase(lowered);
        EXPECT_EQ(now, kept) << "the lines left as they were are written again";
        afterAct(n, {});
        if (k.lowered) {
            EXPECT_EQ(documentsRun().size(), 1u) << prompter_.shown.join('\n').toStdString();
        }
        EXPECT_EQ(billedOfRows(n), n.rowTaxable);
        closed(n);
    }
}

// The demonstration note in US dollars at 0,9217, its money collected in
// euro along the roads an office takes. Its rows are billed in dollars, each
// once in all; every invoice asks in euro the money it collects (an advance)
// within two cents, together what the note asks within a cent each; the
// withholding they certify is the note's; once the money is in, the note is
// complete and no instalment is left open.
TEST_P(NoteRoads, ANoteInAnotherCurrencyIsBilledInItsOwn) {
    const Decimal8 rate = Number("0.9217");
    company().execute(QStringLiteral("INSERT INTO TabValut (Codice_Valuta, Descrizione, Cambio, CambioEur, Formato, "
                                     "Simbolo) VALUES ('USD', 'Dollaro USA', ?, ?, '#,##0.00', '$')"),
                      {Value(rate), Value(Number("1.08495172"))});
    const struct Case {
        const char* name;
        std::vector<Act> acts;
    } cases[] = {
        {"an advance with its invoice, then the balance", {{Act::Collect, "300,00"}, {Act::Collect, ""}}},
        {"two advances with their invoices, then the balance",
         {{Act::Collect, "300,00"}, {Act::Collect, "150,00"}, {Act::Collect, ""}}},
        {"an advance with its invoice, the rest without, then the documents run",
         {{Act::Collect, "300,00"}, {Act::CollectWithout, ""}, {Act::DocumentsRun}}},
        {"collected whole with its invoice", {{Act::Collect, ""}}},
        // The rest proposed to the cent, 0,0004 short of its instalment's
        // converted amount: it pays the note off, no instalment left open.
        {"an advance with its invoice, then the rest as proposed", {{Act::Collect, "110,00"}, {Act::Collect, ""}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const long long scadenza = noteOf({Fee("CONS", "2", "80"), Fee("DICH", "1", "400"), Contribution("22.40"),
                                           Expense("32.50")},
                                          false, rate);
        const Note n = noteAt(scadenza);
        std::vector<long long> invoices;
        for (const Act& a : k.acts) {
            const qsizetype shown = prompter_.shown.size();
            const QString amount = QString::fromLatin1(a.amount);
            std::vector<long long> made;
            if (a.kind == Act::DocumentsRun) {
                made = documentsRun();
            } else {
                services::frmServizi* f = openAccount(QStringLiteral("000003"));
                ASSERT_TRUE(f);
                made = collectNotes(*f, {scadenza}, amount, a.kind == Act::Collect);
            }
            ASSERT_EQ(made.size(), a.kind == Act::CollectWithout ? 0u : 1u)
                << prompter_.since(shown).join('\n').toStdString();
            // An advance asks in euro what it collects.
            if (a.kind == Act::Collect && !amount.isEmpty()) {
                const Money piece = *Money::parse(QString(amount).replace(',', '.').toStdString());
                EXPECT_LE((asked(made.front()) - piece).abs(), kCent.timesInt(2))
                    << "an advance asks " << asked(made.front()).toItalian().toStdString() << " for "
                    << piece.toItalian().toStdString();
            }
            for (long long invoice : made) exportsValid(invoice);
            invoices.insert(invoices.end(), made.begin(), made.end());
        }
        // Each row billed in dollars once in all, by what the invoices' rows naming it bill of it.
        std::map<long long, Money> noteRows, billed;
        company().forEachRow(QStringLiteral("SELECT NumRiga, TotImp FROM MovimentiMagazzino WHERE Esercizio = 1 AND "
                                            "Numero = ?"),
                             {Value(n.numero)}, [&](const db::RowView& v) {
                                 noteRows[v.value(0).toInt()] = db::MoneyOf(v.value(1));
                                 return true;
                             });
        company().forEachRow(QStringLiteral("SELECT RifNumRiga, TotImp FROM MovimentiMagazzino WHERE RifEsercizio = 1 "
                                            "AND RifNumero = ? AND RifNumRiga <> 0 AND Numero <> ?"),
                             {Value(n.numero), Value(n.numero)}, [&](const db::RowView& v) {
                                 billed[v.value(0).toInt()] += db::MoneyOf(v.value(1));
                                 return true;
                             });
        EXPECT_EQ(billed, noteRows);
        // Together the invoices ask in euro what the note asks, and withhold what it withholds.
        Money asks, withheld;
        for (long long invoice : invoices) {
            asks += asked(invoice);
            withheld += company()
                            .query(QStringLiteral("SELECT c_TotRit FROM MovMagTestata WHERE ID = ?"), {Value(invoice)})
                            .money("c_TotRit");
        }
        const size_t many = invoices.size();
        EXPECT_LE((asks - n.due).abs(), kCent.timesInt(int(many)))
            << "the invoices ask " << asks.toItalian().toStdString() << " for " << n.due.toItalian().toStdString();
        const Money noteWithheld =
            company().query(QStringLiteral("SELECT c_TotRit FROM MovMagTestata WHERE ID = ?"), {Value(n.id)}).money("c_TotRit");
        EXPECT_LE((withheld - noteWithheld).abs(), kCent.timesInt(int(many)))
            << "the invoices withhold " << withheld.toItalian().toStdString() << " for "
            << noteWithheld.toItalian().toStdString();
        // The money in: no instalment open, the note and its rows complete, nothing left for a documents run.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ScadRighe r JOIN Scadenze s ON s.Esercizio = r.Esercizio "
                                       "AND s.Numero = r.Numero WHERE s.IDRec = %1 AND r.flg1 = %2")
                            .arg(scadenza)
                            .arg(company().dialect().boolLiteral(false))),
                  0);
        closed(n);
        // Paid off, within the half cent a conversion leaves, it is paid in
        // "Documenti e incassi" as in the schedule: the tick hides it.
        services::frmServizi* f = openAccount(QStringLiteral("000003"));
        ASSERT_TRUE(f);
        for (const services::AccountLine& l : f->account().lines)
            EXPECT_FALSE(l.row.tipoInfo == QLatin1String("DOC") && l.row.id == scadenza)
                << "listed with the tick as " << l.statoDes.toStdString() << ", "
                << l.row.residuo.toItalian(4).toStdString() << " open";
    }
}

// A note in another currency (CONS 2 x 80,00 and DICH 400,00, nothing
// withheld: 683,20 to pay with VAT), in dollars at 0,9217 or in pounds at
// 1,17, of which 97,60 comes in (89,96 euro for dollars, 114,19 for pounds)
// with its invoice: CONS's block being 195,20, it covers and bills 80,00 of
// the 160,00 row; the payment is then cancelled. The editor weighs what is
// billed of the row in the note's own currency: the invoice's line raised
// to 170,00 is refused (the row leaves 160,00 to bill), the note's CONS
// lowered to 2 x 35,00 = 70,00 is refused (10,00 to credit), lowered to
// 2 x 42,00 = 84,00 it is saved.
TEST_P(NoteRoads, TheEditorWeighsWhatIsBilledInTheDocumentsOwnCurrency) {
    company().execute(QStringLiteral("INSERT INTO TabValut (Codice_Valuta, Descrizione, Cambio, CambioEur, Formato, "
                                     "Simbolo) VALUES ('USD', 'Dollaro USA', ?, ?, '#,##0.00', '$'), ('GBP', "
                                     "'Sterlina', ?, ?, '#,##0.00', '£')"),
                      {Value(Number("0.9217")), Value(Number("1.08495172")), Value(Number("1.17")),
                       Value(Number("0.85470085"))});
    const struct Case {
        const char *currency, *rate, *piece;
    } cases[] = {{"USD", "0.9217", "89,96"}, {"GBP", "1.17", "114,19"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.currency);
        const long long scadenza = noteOf({Fee("CONS", "2", "80", "22", false), Fee("DICH", "1", "400", "22", false)},
                                          false, Number(k.rate), QString::fromLatin1(k.currency));
        const Note n = noteAt(scadenza);
        play(scadenza, {{Act::Collect, k.piece}});
        cancelPayment(scadenza);
        ASSERT_EQ(billedOfRows(n).at(1), *Money::parse("80"));
        const auto edited = [&](long long id, const std::function<int(FlexGrid&)>& row, const char* price) {
            documents::frmDoc* doc = openDocument(id);
            if (!doc) return std::pair(QStringLiteral("non si apre"), false);
            typeInto(*doc, row(*doc->grid()), {{"prezzo", price}});
            const QString shown = confirmDocument(*doc).join('\n');
            const bool saved = doc->isNewDocument();
            leaveDocument(*doc);
            return std::pair(shown, saved);
        };
        const auto namingCons = [](FlexGrid& g) { return RowNaming(g, 1); };
        const auto firstRow = [](FlexGrid& g) { return g.FixedRows(); };

        const auto [raised, raisedSaved] = edited(latestOf(n, QStringLiteral("FATT")).integer("ID"), namingCons, "170,00");
        EXPECT_FALSE(raisedSaved) << "the invoice was saved";
        EXPECT_TRUE(raised.contains(QStringLiteral("fattura 170,00 della riga 1 (CONS CONS riga)")) &&
                    raised.contains(QStringLiteral("che ne lascia da fatturare 160,00")))
            << raised.toStdString();
        const auto [lowered, loweredSaved] = edited(n.id, firstRow, "35,00");
        EXPECT_FALSE(loweredSaved) << "the note was saved";
        EXPECT_TRUE(lowered.contains(QStringLiteral("La riga 1 (CONS CONS riga) è fatturata per 80,00")) &&
                    lowered.contains(QStringLiteral("non può scendere a 70,00. Una fattura emessa si riduce solo con "
                                                    "una nota di credito: emettere una nota di credito di 10,00.")))
            << lowered.toStdString();
        const auto [kept, keptSaved] = edited(n.id, firstRow, "42,00");
        EXPECT_TRUE(keptSaved) << "the note was not saved: " << kept.toStdString();
        EXPECT_EQ(company()
                      .query(QStringLiteral("SELECT TotImp FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = ? "
                                            "AND NumRiga = 1"),
                             {Value(n.numero)})
                      .money("TotImp"),
                  *Money::parse("84"));
        EXPECT_EQ(billedOfRows(n).at(1), *Money::parse("80"));
    }
}

// The demonstration note, 300,00 collected with its invoice, then the
// documents run: its invoice bills whole the row the advance took in part
// and deducts the advance ("(Acconti già versati)"). Opened by its key, that
// line lowered below what the invoice deducts is refused, naming the rows,
// the note's row and the advance: the invoice would ask less than nothing of
// the row and give back what the advance billed. Lowered to what it
// deducts, it is saved, and the row is billed what the advance billed.
TEST_P(NoteRoads, TheRunsInvoiceIsNotLoweredBelowWhatItDeducts) {
    const long long scadenza = noteOf({Fee("CONS", "2", "80"), Fee("DICH", "1", "400"), Contribution("22.40"),
                                       Expense("32.50")});
    play(scadenza, {{Act::Collect, "300,00"}, {Act::DocumentsRun}});
    const Note n = noteAt(scadenza);
    const long long invoice = latestOf(n, QStringLiteral("FATT")).integer("ID");
    // The rows of the note and of the invoice, the invoice's total and instalments.
    const auto stored = [&] {
        QStringList kept;
        company().forEachRow(QStringLiteral("SELECT h.ID, m.NumRiga, m.c_TotImp, m.ImpEvaso, h.c_Totale FROM "
                                            "MovimentiMagazzino m JOIN MovMagTestata h ON h.Esercizio = m.Esercizio "
                                            "AND h.Numero = m.Numero WHERE h.ID IN (?, ?) ORDER BY h.ID, m.NumRiga"),
                             {Value(invoice), Value(n.id)}, [&](const db::RowView& v) {
                                 QStringList f;
                                 for (int i = 0; i < 5; ++i) f << v.value(i).toText();
                                 kept << f.join('|');
                                 return true;
                             });
        company().forEachRow(QStringLiteral("SELECT r.c_Importo, r.c_Pagato FROM Scadenze s JOIN ScadRighe r ON "
                                            "r.Esercizio = s.Esercizio AND r.Numero = s.Numero JOIN MovMagTestata h ON "
                                            "h.Esercizio = s.Esercizio AND h.Numero = s.NumRegMag WHERE h.ID = ? "
                                            "ORDER BY r.NRata"),
                             {Value(invoice)}, [&](const db::RowView& v) {
                                 kept << v.value(0).toText() + '|' + v.value(1).toText();
                                 return true;
                             });
        return kept;
    };
    const QStringList before = stored();

    documents::frmDoc* doc = openDocument(invoice);
    ASSERT_NE(doc, nullptr);
    FlexGrid* g = doc->grid();
    const int names = g->ColByName(QStringLiteral("RifNumRiga")), price = g->ColByName(QStringLiteral("prezzo"));
    int line = -1, deduction = -1;
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        if (g->TextMatrix(r, g->ColByName(QStringLiteral("descrizione"))).contains(QStringLiteral("Acconti")))
            deduction = r;
    ASSERT_GT(deduction, 0) << "the run's invoice deducts no advance";
    for (int r = g->FixedRows(); r < deduction; ++r)
        if (g->TextMatrix(r, names) == g->TextMatrix(deduction, names)) line = r;
    ASSERT_GT(line, 0);
    ASSERT_EQ(PriceIn(g->TextMatrix(line, g->ColByName(QStringLiteral("Qta")))), Decimal8::fromInt(1));
    const QString deducted = g->TextMatrix(deduction, price);
    const long long numRiga = g->TextMatrix(line, names).toLongLong();
    const QString article = g->TextMatrix(line, g->ColByName(QStringLiteral("articolo")));

    typeInto(*doc, line, {{"prezzo", "0,01"}});
    const QString shown = confirmDocument(*doc).join('\n');
    EXPECT_TRUE(shown.contains(QStringLiteral("della riga %1 (%2 %2 riga) di PROF N° %3 del 01/04/2026: meno di "
                                              "niente, perché ne detraggono quanto ne fatturano FATT N° %4 del "
                                              "04/05/2026")
                                   .arg(numRiga)
                                   .arg(article)
                                   .arg(count(QStringLiteral("SELECT NumDoc FROM MovMagTestata WHERE ID = %1").arg(n.id)))
                                   .arg(count(QStringLiteral("SELECT MIN(NumDoc) FROM MovMagTestata WHERE TipoDoc = "
                                                             "'FATT' AND ID > %1")
                                                  .arg(n.id)))))
        << shown.toStdString();
    EXPECT_FALSE(doc->isNewDocument()) << "the invoice was saved";
    leaveDocument(*doc);
    EXPECT_EQ(stored().join('\n').toStdString(), before.join('\n').toStdString());

    doc = openDocument(invoice);
    ASSERT_NE(doc, nullptr);
    typeInto(*doc, line, {{"prezzo", deducted.toUtf8().constData()}});
    const QString saved = confirmDocument(*doc).join('\n');
    EXPECT_TRUE(doc->isNewDocument()) << "the invoice was not saved: " << saved.toStdString();
    leaveDocument(*doc);
    EXPECT_EQ(billedOfRows(n)[numRiga], *Money::parse(QString(deducted).remove('.').replace(',', '.').toStdString()));
    afterAct(n, {});
}

// A note 100,00 of which is collected with its invoice, the invoice then
// deleted: the note is open to the editor again, and the editor its key
// opens shows its amounts locked ("IMPORTI NON MODIFICABILI"), its due
// dates holding the payment. Its contribution, 10,00 where the fees would
// give 16,00, is not worked out again at Conferma, so a description row
// deleted is saved with every amount as it was. A row with an amount
// deleted, changed or added gets past the window's locks only by the grid's
// own calls; the save refuses it, naming the row and what locks it. Either way
// the rows ask what the note and its due dates ask, and the rest collected
// with its invoice bills every row once.
TEST_P(NoteRoads, ANoteWhoseAmountsAreLockedKeepsThemAtConferma) {
    const NoteLine description{QString(), 0, Decimal8(), Decimal8(), QStringLiteral("22")};
    const long long scadenza =
        noteOf({description, Fee("DICH", "1", "400"), Contribution("10"), Expense("32.50")});
    play(scadenza, {{Act::Collect, "100,00"}});
    const Note n = noteAt(scadenza);
    ASSERT_TRUE(deleteDocument(latestOf(n, QStringLiteral("FATT"))));
    // The amounts of the rows that have one, in order; the note's total and what its due dates ask.
    const auto amounts = [&] {
        QStringList asked;
        company().forEachRow(QStringLiteral("SELECT c_TotImp, c_TotRiga FROM MovimentiMagazzino WHERE Esercizio = 1 "
                                            "AND Numero = ? AND c_TotRiga <> 0 ORDER BY NumRiga"),
                             {Value(n.numero)}, [&](const db::RowView& v) {
                                 asked << v.value(0).toText() + '|' + v.value(1).toText();
                                 return true;
                             });
        asked << company()
                     .query(QStringLiteral("SELECT c_Totale FROM MovMagTestata WHERE ID = ?"), {Value(n.id)})
                     .money("c_Totale")
                     .toItalian()
              << Money::fromUnits(count(QStringLiteral("SELECT SUM(r.c_Importo) FROM ScadRighe r JOIN Scadenze s ON "
                                                       "s.Esercizio = r.Esercizio AND s.Numero = r.Numero WHERE "
                                                       "s.IDRec = %1")
                                            .arg(scadenza)))
                     .toItalian();
        return asked;
    };
    const QStringList before = amounts();
    const struct Case {
        const char* name;
        std::function<void(documents::frmDoc&)> edit;
        QString refusal;  // empty when saved
    } cases[] = {
        {"the contribution row deleted", [](documents::frmDoc& doc) { doc.grid()->DeleteRow(3); },
         QStringLiteral("la riga 3 (CPA CPA riga) non può essere eliminata né cambiare importo.")},
        {"a fee lowered", [](documents::frmDoc& doc) { typeInto(doc, 2, {{"prezzo", "300,00"}}); },
         QStringLiteral("la riga 2 (DICH DICH riga) non può essere eliminata né cambiare importo.")},
        // Named as added wherever it stands, not as the stored row it pushes down.
        {"a fee inserted on top",
         [](documents::frmDoc& doc) {
             doc.grid()->InsertRow(1);
             typeInto(doc, 1,
                      {{"articolo", "CONS"}, {"descrizione", "Consulenza aggiunta"}, {"UM", "NR"}, {"Qta", "1"},
                       {"prezzo", "50,00"}, {"codiva", "22"}, {"%iva", "22"}, {"codrit", "R20"}, {"aliqrit", "20"},
                       {"TipoZaru", "0"}});
         },
         QStringLiteral("non si può aggiungere una riga di 61,00.")},
        {"the description row deleted", [](documents::frmDoc& doc) { doc.grid()->DeleteRow(1); }, QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        documents::frmDoc* doc = openDocument(n.id);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->amountsFrozen());
        k.edit(*doc);
        const QString shown = confirmDocument(*doc).join('\n');
        EXPECT_FALSE(shown.contains(QStringLiteral("contributo previdenziale è di"))) << shown.toStdString();
        if (k.refusal.isEmpty()) {
            EXPECT_TRUE(doc->isNewDocument()) << "the note was not saved: " << shown.toStdString();
        } else {
            EXPECT_TRUE(shown.contains(QStringLiteral("Gli importi del documento sono bloccati perché le sue "
                                                      "scadenze risultano saldate o modificate: ") +
                                       k.refusal))
                << shown.toStdString();
            EXPECT_FALSE(doc->isNewDocument()) << "the note was saved";
        }
        leaveDocument(*doc);
        EXPECT_EQ(amounts().join('\n').toStdString(), before.join('\n').toStdString());
    }
    play(scadenza, {{Act::Collect, ""}});
    const Note rest = noteAt(scadenza);
    EXPECT_EQ(billedOfRows(rest), rest.rowTaxable);
    closed(rest);
}

// --- Roads drawn from fixed seeds ------------------------------------------------

// A road drawn from `seed`: a note as the pieces' tests draw it, at times
// with a discount typed as a negative row after a fee and a fee withheld by
// a rate without its code, then acts drawn one after another until its money
// is in: a piece collected with its invoice or without, the last payment
// cancelled, a collection deleted keeping its invoice, an invoice deleted,
// the documents run, the latest invoice credited by a credit note made from
// it, or credited through the rows' review (a row at half price or
// cancelled); at times the terms of the latest invoice made at a collection
// changed in the editor, or a service imported with "Importa servizi" into
// the note billed in part; then the documents run bills what is left. After
// each act the invoices made list the note's rows in its order, as stored,
// printed and exported, and each invoice made at a collection asks the money
// no invoice billed before it. Through the runs the entries call.
class NoteRoadsDrawn : public NoteRoads {
protected:
    // The procedure `procedure` ("Fatture da proforma": "2") over the
    // document `id`, as the billing-run window runs it; answers the documents
    // of `made` it made.
    std::vector<long long> documentsRunOver(long long id, const QString& procedure = QStringLiteral("2"),
                                            const QString& made = QStringLiteral("FATT")) {
        const long long before = lastDocument();
        RunProcedureOver(context(), procedure, id, QDateTime(QDate(2026, 5, 5), QTime(0, 0)));
        return madeAfter(made, before);
    }

    // What the standing invoices billing the note ask less what the credit
    // notes made from them ask back (each document once), and how many
    // documents they are; the money their collections brought.
    std::pair<Money, int> askedOfNote(const Note& n) {
        Money asks;
        int documents = 0;
        company().forEachRow(
            QStringLiteral("SELECT h.TipoDoc, h.c_Totale, h.c_TotRit FROM MovMagTestata h WHERE (h.TipoDoc = 'FATT' "
                           "AND EXISTS (SELECT 1 FROM MovimentiMagazzino m WHERE m.Esercizio = h.Esercizio AND "
                           "m.Numero = h.Numero AND m.RifNumero = ?)) OR (h.TipoDoc = 'NC' AND EXISTS (SELECT 1 FROM "
                           "MovimentiMagazzino k JOIN MovimentiMagazzino b ON b.Esercizio = k.RifEsercizio AND "
                           "b.Numero = k.RifNumero AND b.NumRiga = k.RifNumRiga WHERE k.Esercizio = h.Esercizio AND "
                           "k.Numero = h.Numero AND b.RifNumero = ?))"),
            {Value(n.numero), Value(n.numero)}, [&](const db::RowView& v) {
                const Money ask = db::MoneyOf(v.value(1)) - db::MoneyOf(v.value(2));
                asks += db::TextOf(v.value(0)) == QLatin1String("NC") ? -ask : ask;
                ++documents;
                return true;
            });
        return {asks, documents};
    }
    Money collectedWithInvoices(long long scadenza) {
        return company()
            .query(QStringLiteral("SELECT SUM(r.c_Pagato) AS Pagato FROM ScadRighe r JOIN Scadenze s ON s.Esercizio = "
                                  "r.Esercizio AND s.Numero = r.Numero JOIN MovMagTestata f ON f.ID = r.Lng1 "
                                  "WHERE s.IDRec = ?"),
                   {Value(scadenza)})
            .money("Pagato");
    }

    // What the schedule asks the client for the note: the open rest of the
    // note's own instalments, and of those of the documents billing it and
    // of the credit notes made from them; how many instalments are left open
    // though their money is in.
    struct ScheduleAsks {
        Money ofNote, ofDocuments;
        int openThoughPaid = 0;
    };
    ScheduleAsks scheduleAsks(const Note& n) {
        ScheduleAsks asks;
        company().forEachRow(
            QStringLiteral(
                "SELECT h.Numero, r.c_Importo, r.c_Pagato FROM Scadenze s JOIN ScadRighe r ON r.Esercizio = "
                "s.Esercizio AND r.Numero = s.Numero JOIN MovMagTestata h ON h.Esercizio = s.Esercizio AND h.Numero = "
                "s.NumRegMag WHERE r.flg1 = ? AND ((h.Esercizio = 1 AND h.Numero = ?) OR EXISTS (SELECT 1 FROM "
                "MovimentiMagazzino m WHERE m.Esercizio = h.Esercizio AND m.Numero = h.Numero AND m.RifEsercizio = 1 "
                "AND m.RifNumero = ? AND m.RifNumRiga <> 0) OR EXISTS (SELECT 1 FROM MovimentiMagazzino k JOIN "
                "MovimentiMagazzino b ON b.Esercizio = k.RifEsercizio AND b.Numero = k.RifNumero AND b.NumRiga = "
                "k.RifNumRiga WHERE k.Esercizio = h.Esercizio AND k.Numero = h.Numero AND b.RifEsercizio = 1 AND "
                "b.RifNumero = ? AND b.RifNumRiga <> 0))"),
            {Value(false), Value(n.numero), Value(n.numero), Value(n.numero)}, [&](const db::RowView& v) {
                const Money amount = db::MoneyOf(v.value(1)), open = amount - db::MoneyOf(v.value(2));
                (v.value(0).toInt() == n.numero ? asks.ofNote : asks.ofDocuments) += open;
                if (!amount.isZero() && (amount.isNegative() ? open >= Money() : open <= Money())) ++asks.openThoughPaid;
                return true;
            });
        return asks;
    }

    // After each act the client owes once what the note asks less what was
    // collected: the note's open instalments and those of the documents
    // billing it never ask the same money, and no instalment is left open
    // for money collected. In another currency each instalment is converted
    // on its own: within a cent.
    void owedOnce(const Note& n) {
        const ScheduleAsks asks = scheduleAsks(n);
        EXPECT_EQ(asks.openThoughPaid, 0) << "an instalment is left open for money collected";
        const Money owed = n.due - paid(n.scadenza);
        if ((asks.ofNote + asks.ofDocuments - owed).abs() < (n.rate == Decimal8::fromInt(1) ? Money::fromUnits(1) : kCent))
            return;
        ADD_FAILURE() << "the schedule asks " << (asks.ofNote + asks.ofDocuments).toItalian().toStdString()
                      << " (the note " << asks.ofNote.toItalian().toStdString() << ", its documents "
                      << asks.ofDocuments.toItalian().toStdString() << ") where " << owed.toItalian().toStdString()
                      << " is owed";
    }

    // Each issued document (an invoice or a credit note) by ID: its totals
    // and its rows' amounts, as text.
    std::map<long long, QString> issuedDocuments() {
        std::map<long long, QString> issued;
        company().forEachRow(QStringLiteral("SELECT ID, Imponibile, Imposta, Totale, c_Imponibile, c_Imposta, "
                                            "c_Totale, c_TotRit FROM MovMagTestata WHERE TipoDoc IN ('FATT', 'NC')"),
                             {}, [&](const db::RowView& v) {
                                 QString& text = issued[v.value(0).toInt()];
                                 for (int i = 1; i < 8; ++i) text += v.value(i).toText() + QLatin1Char('|');
                                 return true;
                             });
        company().forEachRow(QStringLiteral("SELECT h.ID, m.NumRiga, m.Articolo, m.Quantita, m.PrzNetto, m.TotImp, "
                                            "m.TotIVA, m.c_TotImp, m.c_TotIva, m.RifNumRiga FROM MovimentiMagazzino m "
                                            "JOIN MovMagTestata h ON h.Esercizio = m.Esercizio AND h.Numero = m.Numero "
                                            "WHERE h.TipoDoc IN ('FATT', 'NC') ORDER BY h.ID, m.NumRiga"),
                             {}, [&](const db::RowView& v) {
                                 QString& text = issued[v.value(0).toInt()];
                                 text += QLatin1Char('\n');
                                 for (int i = 1; i < 10; ++i) text += v.value(i).toText() + QLatin1Char('|');
                                 return true;
                             });
        return issued;
    }

    // No issued document the act found is changed by it, but the one it
    // changed in the editor (`edited`) or deleted.
    void keptAsIssued(const std::map<long long, QString>& before, long long edited) {
        const std::map<long long, QString> now = issuedDocuments();
        for (const auto& [id, text] : before) {
            const auto found = now.find(id);
            if (id == edited || found == now.end()) continue;
            EXPECT_EQ(found->second.toStdString(), text.toStdString()) << "document ID " << id << " is changed";
        }
    }

    // No standing invoice billing the note asks less than nothing.
    void noneBelowNothing(const Note& n) {
        company().forEachRow(QStringLiteral("SELECT h.ID, h.c_Totale, h.c_TotRit FROM MovMagTestata h WHERE h.TipoDoc "
                                            "= 'FATT' AND EXISTS (SELECT 1 FROM MovimentiMagazzino m WHERE m.Esercizio "
                                            "= h.Esercizio AND m.Numero = h.Numero AND m.RifNumero = ?)"),
                             {Value(n.numero)}, [&](const db::RowView& v) {
                                 const Money asks = db::MoneyOf(v.value(1)) - db::MoneyOf(v.value(2));
                                 EXPECT_GE(asks, Money()) << "invoice ID " << v.value(0).toInt() << " asks "
                                                          << asks.toItalian().toStdString();
                                 return true;
                             });
    }

    // The note of `n` again, as its latest save left it (its due dates made again).
    Note noteAgain(const Note& n) {
        const db::Recordset due = company().query(
            QStringLiteral("SELECT IDRec FROM Scadenze WHERE Esercizio = 1 AND NumRegMag = ?"), {Value(n.numero)});
        return due.isEmpty() ? n : noteAt(due.integer("IDRec"));
    }

    // A price typed into the editor's grid.
    static QString Typed(Decimal8 price) {
        return QString::fromStdString(price.rounded(2, Rounding::HalfUp).toString()).replace('.', ',');
    }

    // The note of `n` changed in the editor its key opens and confirmed:
    // `what` 0 a fee lowered, 1 a fee raised, 2 a fee inserted on top, 3 a
    // row deleted, the row and the amount drawn by `below`. Answers the act
    // as the road lists it, whether the change was saved; empty when the
    // note does not open or has no row to change.
    std::string editNote(const Note& n, unsigned what, const std::function<unsigned(unsigned)>& below) {
        documents::frmDoc* doc = openDocument(n.id);
        if (!doc) return {};
        FlexGrid* g = doc->grid();
        const int price = g->ColByName(QStringLiteral("prezzo")), kind = g->ColByName(QStringLiteral("TipoZaru"));
        std::vector<int> rows, fees;
        for (int r = g->FixedRows(); r < g->Rows() && rows.size() < n.rowTaxable.size(); ++r) {
            rows.push_back(r);
            if (g->TextMatrix(r, kind) == QLatin1String("0") && PriceIn(g->TextMatrix(r, price)) > Decimal8()) fees.push_back(r);
        }
        std::string act;
        if (what < 2 && !fees.empty()) {
            const int row = fees[below(unsigned(fees.size()))];
            const Decimal8 was = PriceIn(g->TextMatrix(row, price));
            const Decimal8 now = what == 0 ? divide<8>(was.timesInt(int(below(4))), Decimal8::fromInt(4), Rounding::HalfUp)
                                           : was + Decimal8::fromInt(1 + int(below(200)));
            act = (what == 0 ? "nota: onorario ridotto a " : "nota: onorario aumentato a ") + Typed(now).toStdString();
            typeInto(*doc, row, {{"prezzo", Typed(now).toUtf8().constData()}});
        } else if (what == 2) {
            act = "nota: onorario aggiunto in cima";
            g->InsertRow(g->FixedRows());
            typeInto(*doc, g->FixedRows(),
                     {{"articolo", "CONS"}, {"descrizione", "Consulenza aggiunta"}, {"UM", "NR"}, {"Qta", "1"},
                      {"prezzo", "50,00"}, {"codiva", "22"}, {"%iva", "22"}, {"codrit", "R20"}, {"aliqrit", "20"},
                      {"TipoZaru", "0"}});
        } else if (what == 3 && !rows.empty()) {
            const int row = rows[below(unsigned(rows.size()))];
            act = "nota: riga " + std::to_string(row) + " eliminata";
            // The row clicked first, as a user does: the focus leaves the
            // number field before the row goes, not in the middle of it (the
            // field left shows its document again), whichever window the
            // earlier roads left active.
            QTableWidget* table = g->innerGrid();
            ClickCell(table, table->model()->index(row - g->FixedRows(), g->ColByName(QStringLiteral("descrizione"))));
            g->DeleteRow(row);
        }
        if (!act.empty()) {
            confirmDocument(*doc);
            act += doc->isNewDocument() ? " (salvata)" : " (rifiutata)";
        }
        leaveDocument(*doc);
        return act;
    }

    // The fee a discount row of the note reduces (the fee row just above a
    // negative one) set to 0, or deleted, in the editor its key opens, the
    // discount left, and confirmed. Answers the act as the road lists it;
    // empty when the note has no such fee.
    std::string editDiscountedFee(const Note& n, bool deleted) {
        documents::frmDoc* doc = openDocument(n.id);
        if (!doc) return {};
        FlexGrid* g = doc->grid();
        const int price = g->ColByName(QStringLiteral("prezzo")), kind = g->ColByName(QStringLiteral("TipoZaru"));
        int fee = -1;
        for (int r = g->FixedRows() + 1; r < g->Rows() && fee < 0; ++r)
            if (PriceIn(g->TextMatrix(r, price)) < Decimal8() && g->TextMatrix(r, kind) == QLatin1String("0") &&
                g->TextMatrix(r - 1, kind) == QLatin1String("0") && PriceIn(g->TextMatrix(r - 1, price)) > Decimal8())
                fee = r - 1;
        std::string act;
        if (fee >= 0 && deleted) {
            QTableWidget* table = g->innerGrid();
            ClickCell(table, table->model()->index(fee - g->FixedRows(), g->ColByName(QStringLiteral("descrizione"))));
            g->DeleteRow(fee);
            act = "nota: onorario scontato eliminato";
        } else if (fee >= 0) {
            typeInto(*doc, fee, {{"prezzo", "0,00"}});
            act = "nota: onorario scontato a 0,00";
        }
        if (!act.empty()) {
            confirmDocument(*doc);
            act += doc->isNewDocument() ? " (salvata)" : " (rifiutata)";
        }
        leaveDocument(*doc);
        return act;
    }

    // The latest invoice billing the note changed in the editor its key
    // opens and confirmed: a line naming a row of the note lowered, or
    // raised beyond anything the row leaves, which is refused. Answers the
    // act as the road lists it; empty when there is none to change.
    std::string editInvoice(const Note& n, const std::function<unsigned(unsigned)>& below) {
        const db::Recordset invoice = latestOf(n, QStringLiteral("FATT"));
        if (invoice.isEmpty()) return {};
        documents::frmDoc* doc = openDocument(invoice.integer("ID"));
        if (!doc) return {};
        FlexGrid* g = doc->grid();
        const int price = g->ColByName(QStringLiteral("prezzo")), names = g->ColByName(QStringLiteral("RifNumRiga")),
                  description = g->ColByName(QStringLiteral("descrizione"));
        std::vector<int> lines;
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (g->TextMatrix(r, names).toInt() != 0 && PriceIn(g->TextMatrix(r, price)) > Decimal8() &&
                !g->TextMatrix(r, description).contains(QStringLiteral("Acconti")))
                lines.push_back(r);
        std::string act;
        if (!lines.empty()) {
            const int row = lines[below(unsigned(lines.size()))];
            const bool raised = below(2) == 0;
            const Decimal8 now = raised ? Decimal8::fromInt(99999)
                                        : divide<8>(PriceIn(g->TextMatrix(row, price)).timesInt(int(below(4))),
                                                    Decimal8::fromInt(4), Rounding::HalfUp);
            act = (raised ? "fattura: riga aumentata a " : "fattura: riga ridotta a ") + Typed(now).toStdString();
            typeInto(*doc, row, {{"prezzo", Typed(now).toUtf8().constData()}});
            const QStringList shown = confirmDocument(*doc);
            const bool saved = doc->isNewDocument();
            act += saved ? " (salvata)" : " (rifiutata)";
            EXPECT_FALSE(raised && saved) << "an invoice billing a row of the note beyond what it leaves is saved: "
                                          << shown.join('\n').toStdString();
        }
        leaveDocument(*doc);
        return act;
    }

    // Whether the invoices issued bill the note in part (some of it, not
    // all) while none of its money is in: the editor changes its amounts.
    bool billedInPart(const Note& n) {
        if (!paid(n.scadenza).isZero()) return false;
        const std::map<long long, Money> billed = billedOfRows(n);
        bool some = false, all = true;
        for (const auto& [riga, taxable] : n.rowTaxable) {
            const auto found = billed.find(riga);
            const Money b = found == billed.end() ? Money() : found->second;
            some = some || !b.isZero();
            all = all && b == taxable;
        }
        return some && !all;
    }

    // A consultation of `price` rendered to the client imported into the
    // note with "Importa servizi" in the editor its key opens (the client's
    // other services suspended, so that the register ticks it alone), and
    // confirmed. The contribution row worked out again keeps its number:
    // the save never refuses to delete it, and every row an invoice bills
    // stays in the note. Answers the act as the road lists it; empty when
    // the note does not open.
    std::string importServices(const Note& n, const Decimal8& price) {
        company().execute(QStringLiteral("UPDATE Servizi SET Sospeso = ? WHERE Tipo = 'C' AND Codice = '000003'"),
                          {Value(true)});
        company().execute(QStringLiteral("INSERT INTO Servizi (Tipo, Codice, Data, CodArt, Des, UM, Qta, Prz, CodIVA, "
                                         "Aliquota, Stato, Sospeso, TipoZaru) VALUES ('C', '000003', ?, 'CONS', "
                                         "'Consulenza importata', 'NR', ?, ?, '22', ?, 0, ?, 0)"),
                          {Value(QDate(2026, 4, 20)), Value(Decimal8::fromInt(1)), Value(price),
                           Value(Decimal8::fromInt(22)), Value(false)});
        documents::frmDoc* doc = openDocument(n.id);
        if (!doc) return {};
        // The register, once it shows the client's services, confirmed as
        // the picker; looked for again while it is being opened.
        const auto picking = std::make_shared<bool>(true);
        const auto pick = std::make_shared<std::function<void()>>();
        *pick = [this, picking, weak = std::weak_ptr<std::function<void()>>(pick)] {
            if (!*picking) return;
            for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
                if (auto* picker = qobject_cast<services::frmServizi*>(sub->widget());
                    picker && picker->mode() == 1 && picker->IsLoaded) {
                    *picking = false;
                    picker->button(QStringLiteral("cmd(5)"))->click();
                    return;
                }
            if (const auto again = weak.lock()) QTimer::singleShot(0, *again);
        };
        QTimer::singleShot(0, *pick);
        doc->ExecAzione(QStringLiteral("doc\\impservizi"));
        *picking = false;
        const QStringList shown = confirmDocument(*doc);
        const bool saved = doc->isNewDocument();
        leaveDocument(*doc);
        EXPECT_FALSE(shown.join('\n').contains(QStringLiteral("eliminata"))) << shown.join('\n').toStdString();
        EXPECT_TRUE(!saved || count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE Esercizio = 1 AND "
                                                   "Numero = %1 AND Descrizione = 'Consulenza importata'")
                                        .arg(n.numero)) != 0)
            << "the service is not imported";
        const std::map<long long, Money> billed = billedOfRows(n);
        for (const auto& [riga, amount] : billed)
            EXPECT_TRUE(amount.isZero() || count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE "
                                                                "Esercizio = 1 AND Numero = %1 AND NumRiga = %2")
                                                     .arg(n.numero)
                                                     .arg(riga)) == 1)
                << "row " << riga << ", billed, is gone from the note";
        for (long long riga : n.contributionRows)
            EXPECT_EQ(count(QStringLiteral("SELECT TipoZaru FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = "
                                           "%1 AND NumRiga = %2")
                                .arg(n.numero)
                                .arg(riga)),
                      2)
                << "the contribution row " << riga << " did not keep its number";
        return "nota: servizi importati di " + Typed(price).toStdString() + (saved ? " (salvata)" : " (rifiutata)");
    }

    // The latest standing invoice made at a collection of the note, its
    // payment terms changed to "BB" in the editor its key opens and
    // confirmed. Answers the act as the road lists it and the invoice's ID;
    // empty when there is none.
    std::pair<std::string, long long> changeTermsOfCollectionInvoice(const Note& n) {
        const long long id = count(QStringLiteral(
            "SELECT COALESCE(MAX(f.ID), 0) FROM ScadRighe r JOIN Scadenze s ON s.Esercizio = r.Esercizio AND "
            "s.Numero = r.Numero JOIN MovMagTestata f ON f.ID = r.Lng1 WHERE s.IDRec = %1 AND f.TipoDoc = 'FATT' AND "
            "NOT EXISTS (SELECT 1 FROM MovimentiMagazzino k WHERE k.RifEsercizio = f.Esercizio AND k.RifNumero = "
            "f.Numero)").arg(n.scadenza));
        if (id == 0) return {};
        documents::frmDoc* doc = openDocument(id);
        if (!doc) return {};
        QWidget* terms = doc->control(QStringLiteral("txt(15)"));
        forms::SetControlText(terms, QStringLiteral("BB"));
        LeaveField(terms);
        confirmDocument(*doc);
        const std::string act =
            std::string("fattura d'incasso: pagamento BB") + (doc->isNewDocument() ? " (salvata)" : " (rifiutata)");
        leaveDocument(*doc);
        return {act, id};
    }

    // The latest invoice billing the note credited by the procedure over
    // invoices run from the billing-run window, its rows reviewed: the
    // first row of some amount priced at half (`halved`) or cancelled
    // ("Annulla"), the others taken as proposed. Answers the act as the road
    // lists it; empty when there is no invoice. The credit notes made go
    // into `made`.
    std::string creditWithReview(const Note& n, bool halved, std::vector<long long>& made) {
        const db::Recordset invoice = latestOf(n, QStringLiteral("FATT"));
        if (invoice.isEmpty()) return {};
        const long long id = invoice.integer("ID");
        const bool atCollection =
            count(QStringLiteral("SELECT COUNT(*) FROM ScadRighe WHERE Lng1 = %1").arg(id)) != 0;
        if (!creditNotesReviewRows(true)) return {};
        made = documentsRun(QStringLiteral("FATT|"), invoice.integer("NumDoc"), QStringLiteral("NC"), [halved](FlexGrid& g) {
            const int price = g.ColByName(QStringLiteral("prezzo"));
            for (int r = g.FixedRows(); r < g.Rows(); ++r) {
                const Decimal8 was = PriceIn(g.TextMatrix(r, price));
                if (was <= Decimal8() || g.TextMatrix(r, g.ColByName(QStringLiteral("articolo"))).isEmpty()) continue;
                if (halved) {
                    g.MoveTo(r, price);
                    g.setTextMatrix(r, price, Typed(divide<8>(was, Decimal8::fromInt(2), Rounding::HalfUp)));
                    EXPECT_FALSE(g.ValidateCell()) << "a price halved is refused";
                } else {
                    g.setTextMatrix(r, g.ColByName(QStringLiteral("accontosaldo")), QStringLiteral("Annulla"));
                }
                return;
            }
        });
        EXPECT_TRUE(creditNotesReviewRows(false));
        return std::string("nota di credito rivista (") + (halved ? "riga a metà prezzo" : "riga annullata") + ") su " +
               (atCollection ? "fattura d'incasso" : "fattura della procedura");
    }

    // Each invoice of `made` lists the note's rows it names in the order the
    // note keeps them (its rows' order, then their numbers); its e-invoice
    // lists its lines in the order it keeps them, so in the note's order too,
    // and so does its print where that order is not the one of its lines'
    // numbers or of the note's rows' numbers (an output ordering by either
    // shows there; elsewhere it is not printed, to keep the roads quick).
    void inTheNotesOrder(const Note& n, const std::vector<long long>& made) {
        std::map<long long, int> place;  // the note's rows by NumRiga: their place in the note
        company().forEachRow(QStringLiteral("SELECT NumRiga FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = ? "
                                            "ORDER BY OrdRiga, NumRiga"),
                             {Value(n.numero)}, [&](const db::RowView& v) {
                                 place.emplace(v.value(0).toInt(), int(place.size()));
                                 return true;
                             });
        for (long long invoice : made) {
            std::vector<int> order;
            std::vector<long long> numbers, named;  // its lines' numbers, and the note's rows they name
            // The descriptions of its lines in the order it keeps them; those
            // of its lines other than a contribution, which its e-invoice may
            // state in its fund block instead.
            QStringList lines, others;
            company().forEachRow(QStringLiteral("SELECT m.RifNumero, m.RifNumRiga, m.Descrizione, COALESCE(m.TipoZaru, "
                                                "a.TipoZaru), m.NumRiga FROM MovimentiMagazzino m JOIN MovMagTestata h ON "
                                                "h.Esercizio = m.Esercizio AND h.Numero = m.Numero LEFT JOIN Articoli "
                                                "a ON a.CodArt = m.Articolo WHERE h.ID = ? AND h.TipoDoc = 'FATT' AND "
                                                "m.Stato <> 99 ORDER BY m.OrdRiga, m.NumRiga"),
                                 {Value(invoice)}, [&](const db::RowView& v) {
                                     if (const QString text = v.value(2).toText().simplified(); !text.isEmpty()) {
                                         lines << text;
                                         if (v.value(3).toInt() != 2) others << text;
                                     }
                                     numbers.push_back(v.value(4).toInt());
                                     const long long riga = v.value(1).toInt();
                                     if (v.value(0).toInt() != n.numero || riga == 0) return true;
                                     order.push_back(place.count(riga) ? place[riga] : -1);
                                     named.push_back(riga);
                                     return true;
                                 });
            EXPECT_TRUE(std::is_sorted(order.begin(), order.end()))
                << "invoice ID " << invoice << " lists the note's rows out of its order";
            if (lines.isEmpty()) continue;  // a credit note
            // The texts of `output` that are descriptions of `kept`, in its order.
            const auto listed = [](const QStringList& output, const QStringList& kept) {
                QStringList found;
                for (const QString& t : output)
                    if (kept.contains(t)) found << t;
                return found.join(QStringLiteral(" | ")).toStdString();
            };
            if (!std::is_sorted(numbers.begin(), numbers.end()) || !std::is_sorted(named.begin(), named.end())) {
                EXPECT_EQ(listed(printedTexts(invoice), lines), lines.join(QStringLiteral(" | ")).toStdString())
                    << "the print of invoice ID " << invoice;
            }
            EXPECT_EQ(listed(EinvoiceLines(exports_[invoice]), others), others.join(QStringLiteral(" | ")).toStdString())
                << "the e-invoice of invoice ID " << invoice;
        }
    }

    // The texts the print of the invoice `id` with its type's first layout
    // draws, in drawing order (a wrapped text on one line), as the printer
    // destination receives them.
    QStringList printedTexts(long long id) {
        const db::Recordset h =
            company().query(QStringLiteral("SELECT Esercizio, Numero FROM MovMagTestata WHERE ID = ?"), {Value(id)});
        const documents::TipoDocInfo type = documents::RecuperoParametriTipoDocumento(context(), QStringLiteral("FATT"));
        if (type.Reports.empty()) {
            ADD_FAILURE() << "the invoice type has no layout";
            return {};
        }
        const AppSession& session = host::Host().Session();
        const QString layout =
            reports::FindReportFile(session.ReportsPath, session.CodCustom, type.Reports.front().file, false);
        reports::cReport* report = host::Host().ReportObject();
        QStringList texts;
        report->setPrinterOutput([&texts](const reports::DrawnReport& drawn, const reports::PrintJob&) {
            for (int page = 0; page < int(drawn.pages.size()); ++page)
                for (const QString& t : drawn.texts(page)) texts << QString(t).replace('\n', ' ').simplified();
        });
        QString spool;
        EXPECT_EQ(documents::DocPrint(int(h.integer("Esercizio")), h.integer("Numero"), layout,
                                      reports::DestinationPrinter, 1, spool),
                  0);
        report->setPrinterOutput(reports::PrintReport);
        return texts;
    }

    // The descriptions of the lines of an e-invoice, in the order of its file.
    static QStringList EinvoiceLines(const QByteArray& file) {
        QStringList lines;
        QRegularExpressionMatchIterator found =
            QRegularExpression(QStringLiteral("<DettaglioLinee>.*?<Descrizione>([^<]*)</Descrizione>"),
                               QRegularExpression::DotMatchesEverythingOption)
                .globalMatch(QString::fromUtf8(file));
        while (found.hasNext()) lines << found.next().captured(1).simplified();
        return lines;
    }

    // What an invoice made at a collection asks. The money collected on a
    // note covers its rows as the note's spread walks it (CoverCollected): a
    // collection of `piece` moves the cover of each row from c, what the
    // money before it covered, to c', what the money with it covers; a cent
    // of taxable so covered is worth the row's share of what the note asks
    // over its taxable. Of that reach the invoices issued before it (a
    // documents run billing ahead of the money, the invoices of earlier
    // collections, standing though their collection was cancelled or
    // deleted) billed the part below b, what they billed of the row. The
    // part of the collection's money they cover, W, adds up by the blocks
    // the money walks (a row with the discounts that reduce it):
    // - a row of a positive taxable: min(b, c') - c where positive; its
    //   discounts billed ahead of the money (max(b, c') - c where negative)
    //   are not given again: they count at their own worth, and the row's
    //   line bills the less by that worth (taken at the row's worth), down
    //   to nothing: in all, min(worth(billed) - worth(discounts),
    //   worth(c' - c)) of the row and worth(discounts) of the discounts;
    // - a contribution row, and a discount not reducing a fee (the fee it
    //   reduced deleted or set to 0, it stands alone or goes with a
    //   contribution row standing alone): on its own, the same, on the
    //   other side of nothing for a negative one (a discount given before
    //   is not given again: the invoice asks the more).
    // So, per note, in the note's currency, an advance asks piece - W, the
    // part of its money no invoice issued before covers: what the money
    // before it brought without an invoice stays for the rest (or a
    // documents run). The invoice paying the note off bills every row's
    // rest: it asks piece - sum of worth x (b - c) over every row, that is
    // piece - W and what the money before it left unbilled.
    // Within the roundings: the cover rounds each row it covers in part to
    // the cent at c and at c' (half a cent of taxable at each end, worth at
    // most 1,22 of it), the invoice rounds its VAT by code and its
    // withholding (half a cent each), and its aim may move whole cents of
    // its open lines toward its piece (and back what earlier advances asked
    // short) by as much as its roundings take it off, two cents more to
    // settle with the rest: a cent for each line naming the note and four
    // cents more. Money collected without an invoice, billed ahead, or whose
    // payment was cancelled or deleted is all in b and c: the rule holds on
    // every road, whatever a discount taxes or withholds beside its row.
    struct MoneyNotBilled {
        Money asks;         // what the invoice asks, in the note's currency
        bool rest = false;  // the collection pays the note off
    };
    MoneyNotBilled moneyNotBilled(const Note& n, Money piece) {
        const std::optional<documents::ContributionService> service = documents::ReadContributionService(company());
        const Money before = documents::CollectedForDocument(context(), 1, n.numero);
        const documents::CollectedCover was = documents::CoverCollected(company(), 1, n.numero, before, service);
        const documents::CollectedCover now = documents::CoverCollected(company(), 1, n.numero, before + piece, service);
        const std::map<long long, Money> billed = billedOfRows(n);
        MoneyNotBilled expected;
        expected.rest = now.complete;
        expected.asks = std::min(now.collected, now.due) - std::min(was.collected, was.due);
        // By block: what the invoices billed of the row it is walked for
        // within the reach and that reach, in the row's taxable, and the
        // worth of what they billed of its discounts ahead of the money
        // (negative).
        struct Block {
            Money within, reach, discounts;
        };
        std::map<long long, Block> blocks;
        const auto worthOf = [](const documents::RowCover& row, Money taxable) {
            return Money::fromUnits(int64_t(__int128(row.share.units()) * taxable.units() / row.taxable.units()));
        };
        for (const auto& [riga, row] : now.rows) {
            if (row.taxable.isZero()) continue;
            const auto found = billed.find(riga);
            const Money b = found == billed.end() ? Money() : found->second;
            const Money c = was.rows.at(riga).covered, moved = row.covered;
            const Money above = std::max(std::min(b, moved) - c, Money()), below = std::min(std::max(b, moved) - c, Money());
            const bool alone = row.taxable < Money() && (row.block == riga || now.rows.at(row.block).contribution);
            if (expected.rest) {
                expected.asks -= worthOf(row, b - c);
            } else if (row.contribution || alone) {
                expected.asks -= worthOf(row, row.taxable > Money() ? above : below);
            } else if (row.taxable > Money()) {
                blocks[riga].within += above;
                blocks[riga].reach += moved - c;
            } else {
                // Given before, not given again: at its own worth.
                const Money given = worthOf(row, below);
                blocks[row.block].discounts += given;
                expected.asks -= given;
            }
        }
        // The row bills its reach less what was billed of it and less the
        // worth of its discounts given before, down to nothing.
        for (const auto& [riga, block] : blocks) {
            const documents::RowCover& row = now.rows.at(riga);
            expected.asks -= std::min(worthOf(row, block.within) - block.discounts, worthOf(row, block.reach));
        }
        return expected;
    }

    // The invoice made at a collection (none when `made` is empty) asks
    // what `expected` worked out before it, within the roundings above.
    void asksTheMoneyNotBilled(const Note& n, const MoneyNotBilled& expected, const std::vector<long long>& made) {
        if (made.size() != 1) return;
        const db::Recordset h = company().query(
            QStringLiteral("SELECT h.Totale, h.c_TotRit, (SELECT COUNT(*) FROM MovimentiMagazzino m WHERE m.Esercizio "
                           "= h.Esercizio AND m.Numero = h.Numero AND m.RifNumero = ?) AS Righe FROM MovMagTestata h "
                           "WHERE h.ID = ?"),
            {Value(n.numero), Value(made.front())});
        // The header keeps its withholding in company currency only.
        const Money asks = h.money("Totale") - documents::InDocumentCurrency(h.money("c_TotRit"), n.rate);
        const Money off = asks - expected.asks;
        const long long lines = h.integer("Righe");
        EXPECT_LE(off.abs(), kCent.timesInt(int(lines) + 4))
            << "the invoice made at the collection asks " << asks.toItalian().toStdString() << " where "
            << expected.asks.toItalian().toStdString() << (expected.rest ? " (the rest)" : " (an advance)")
            << " is the money no invoice billed";
    }

    // The rows' review of a documents run: the first row of more than one
    // unit taken in part, by a quantity drawn by `below`.
    static Review TakingPart(const std::function<unsigned(unsigned)>& below) {
        return [below](FlexGrid& g) {
            const int quantity = g.ColByName(QStringLiteral("qta"));
            for (int r = g.FixedRows(); r < g.Rows(); ++r) {
                const Decimal8 left = PriceIn(g.TextMatrix(r, quantity));
                if (left <= Decimal8::fromInt(1)) continue;
                const int whole = int(left.units() / Decimal8::fromInt(1).units());
                g.MoveTo(r, quantity);
                g.setTextMatrix(r, quantity, QString::number(1 + int(below(unsigned(std::max(whole - 1, 1))))));
                EXPECT_FALSE(g.ValidateCell()) << "a quantity taken in part is refused";
                return;
            }
        };
    }

    // The road of `seed`; answers the acts it took, as its trace lists them.
    std::vector<std::string> road(unsigned seed) {
        Draw draw(seed);
        DrawnNote drawn = draw.note();
        std::mt19937 rng(seed * 7919u);
        const auto below = [&](unsigned k) { return unsigned(rng() % k); };
        for (size_t i = 0; i < drawn.lines.size(); ++i)
            if (drawn.lines[i].kind == 0 && below(4) == 0) {
                NoteLine discount = drawn.lines[i];
                discount.quantity = Decimal8::fromInt(1);
                discount.price = -Decimal8::fromUnits(
                    multiply<8>(drawn.lines[i].quantity, drawn.lines[i].price, Rounding::HalfUp).units() / 4);
                drawn.lines.insert(drawn.lines.begin() + std::ptrdiff_t(i) + 1, discount);
                break;
            }
        for (NoteLine& l : drawn.lines)
            if (l.kind == 0 && l.withheld && below(6) == 0) l.codeless = true;
        // The layouts that meet other roads, drawn apart so the notes above
        // stay as they were drawn: a description row, a fee of 0,00, a note in
        // US dollars, a type that reviews its rows.
        std::mt19937 layoutRng(seed * 104729u);
        const auto layout = [&](unsigned k) { return unsigned(layoutRng() % k); };
        if (layout(4) == 0)
            drawn.lines.insert(drawn.lines.begin() + std::ptrdiff_t(layout(unsigned(drawn.lines.size() + 1))),
                               NoteLine{QString(), 0, Decimal8(), Decimal8(), QStringLiteral("22")});
        if (layout(5) == 0)
            drawn.lines.insert(drawn.lines.begin() + std::ptrdiff_t(layout(unsigned(drawn.lines.size() + 1))),
                               Fee("CONS", "1", "0"));
        const std::optional<Decimal8> dollars =
            !drawn.vatInclusive && layout(6) == 0 ? std::optional(Number("0.9217")) : std::nullopt;
        const bool review = layout(5) == 0;
        // The acts that widened the roads, drawn apart once more so the
        // roads above take the acts they took: a note in pounds at 1,17 in
        // place of dollars; the fee a discount reduces set to 0, the
        // discount left, before the money comes.
        std::mt19937 widerRng(seed * 15485863u);
        const auto wider = [&](unsigned k) { return unsigned(widerRng() % k); };
        const bool pounds = dollars && wider(2) == 0;
        const bool discountedFee = wider(3) == 0;
        // Acts drawn apart again: on a road that leaves the discounted fee
        // as it is, that fee deleted, its discount left; at times, before an
        // act, the terms of the latest invoice made at a collection changed,
        // or the latest invoice credited through the rows' review.
        std::mt19937 laterRng(seed * 2654435761u);
        const auto later = [&](unsigned k) { return unsigned(laterRng() % k); };
        const bool feeDeleted = !discountedFee && later(3) == 0;
        // And apart again: at times, before an act, a service imported into
        // the note billed in part.
        std::mt19937 importRng(seed * 2246822519u);
        const auto imports = [&](unsigned k) { return unsigned(importRng() % k); };
        company().execute(QStringLiteral("UPDATE TipiDoc SET RichiediEvasione = ? WHERE Codice = 'PROF'"), {Value(review)});
        Note n = noteAt(pounds ? noteOf(drawn.lines, drawn.vatInclusive, Number("1.17"), QStringLiteral("GBP"))
                               : noteOf(drawn.lines, drawn.vatInclusive, dollars));
        if (n.due <= Money()) return {};
        const long long noteNumber = count(QStringLiteral("SELECT NumDoc FROM MovMagTestata WHERE ID = %1").arg(n.id));
        std::vector<std::string> acts;
        bool clean = true;  // every act so far a collection with its invoice
        const auto trace = [&] {
            std::string road;
            for (const std::string& a : acts) road += " " + a;
            return drawn.described({}) + (pounds ? " | GBP" : dollars ? " | USD" : "") +
                   (review ? " | evasione righe" : "") + " | strada:" + road;
        };
        if (discountedFee || feeDeleted) {
            const std::string act = editDiscountedFee(n, feeDeleted);
            if (!act.empty()) {
                acts.push_back(act);
                clean = false;
                n = noteAgain(n);
                if (n.due <= Money()) return acts;
            }
        }
        // The documents run, from the billing-run window for a type that
        // reviews its rows (a row taken in part at times, never by the last).
        const auto documentsRunOnNote = [&](bool last) {
            if (!review) return documentsRunOver(n.id);
            return documentsRun(QStringLiteral("PROF|"), noteNumber, QStringLiteral("FATT"),
                                !last && below(2) == 0 ? TakingPart(below) : Review());
        };
        // The least money still owed: in another currency the note's figures
        // in euro are converted to four places, its instalments to the cent.
        const Money owedAtLeast = dollars ? kCent : Money::fromUnits(1);
        const auto sameMoney = [&](Money a, Money b) { return (a - b).abs() < owedAtLeast; };
        // Acts drawn while the money is not in, at most eight; then the rest
        // collected, with its invoice or without, and the documents run.
        for (int step = 0; step < 10; ++step) {
            if (step < 8 && imports(2) == 0 && billedInPart(n)) {
                const std::map<long long, QString> issued = issuedDocuments();
                const std::string act = importServices(n, Decimal8::fromInt(20 + 10 * int(imports(20))));
                if (!act.empty()) {
                    acts.push_back(act);
                    clean = false;
                    n = noteAgain(n);
                    SCOPED_TRACE(trace());
                    afterAct(n, {});
                    owedOnce(n);
                    keptAsIssued(issued, 0);
                    noneBelowNothing(n);
                }
            }
            const Money open = n.due - paid(n.scadenza);
            if (open < owedAtLeast && step < 9) step = 9;
            const unsigned kind = step == 9 ? 99 : step == 8 ? below(13) : below(25);
            if (step < 8 && later(5) == 0) {
                const std::map<long long, QString> issued = issuedDocuments();
                const auto [act, invoice] = changeTermsOfCollectionInvoice(n);
                if (!act.empty()) {
                    acts.push_back(act);
                    clean = false;
                    SCOPED_TRACE(trace());
                    owedOnce(n);
                    keptAsIssued(issued, invoice);
                    noneBelowNothing(n);
                }
            }
            if (step < 8 && later(8) == 0) {
                const std::map<long long, QString> issued = issuedDocuments();
                std::vector<long long> credits;
                const std::string act = creditWithReview(n, later(2) == 0, credits);
                if (!act.empty()) {
                    acts.push_back(act);
                    clean = false;
                    SCOPED_TRACE(trace());
                    afterAct(n, credits);
                    owedOnce(n);
                    keptAsIssued(issued, 0);
                    noneBelowNothing(n);
                }
            }
            std::vector<long long> made;
            const qsizetype shown = prompter_.shown.size();
            const std::map<long long, QString> issued = issuedDocuments();
            long long edited = 0;  // the invoice the act changes in the editor
            if (kind < 13) {
                // A piece: the rest, or a cut anywhere below it.
                const bool invoice = kind < 10;
                Money piece = open;
                if (step < 8 && below(4) != 0 && open > kCent)
                    piece = Money::fromUnits(int64_t(1 + rng() % uint64_t(open.units() / 100 - 1)) * 100);
                acts.push_back((invoice ? "incasso " : "incasso senza fattura ") + piece.toItalian().toStdString());
                SCOPED_TRACE(trace());
                const auto [askedBefore, documentsBefore] = askedOfNote(n);
                const Money owed = collectedWithInvoices(n.scadenza) - askedBefore;
                const MoneyNotBilled notBilled = moneyNotBilled(n, piece);
                // Every question is answered Yes: a note the documents run billed
                // whole is completed (collecting it with its invoice is asked
                // first), a piece a fraction of a cent beyond the rest, an
                // invoice dated before the run's documents.
                const collections::CollectSettings settings =
                    collections::ReadCollectSettings(context(), host::Host().Context());
                collections::CollectOutcome out;
                prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::Ok, PromptAnswer::Ok};
                collections::CollectSelectedDocuments(context(), settings, QStringLiteral("000003"), {n.scadenza},
                                                      [piece, invoice](const collections::CollectProposal&) {
                                                          collections::CollectChoices ch;
                                                          ch.date = QDate(2026, 5, 4);
                                                          ch.amount = piece;
                                                          ch.generate = invoice;
                                                          ch.procedure = QStringLiteral("2");
                                                          return std::optional(ch);
                                                      },
                                                      &out);
                for (const host::CollectionInvoice& i : out.invoices) made.push_back(i.id);
                if (invoice) asksTheMoneyNotBilled(n, notBilled, made);
                EXPECT_TRUE(sameMoney(n.due - paid(n.scadenza), open - piece))
                    << (n.due - paid(n.scadenza)).toItalian(4).toStdString() << " left\n"
                    << prompter_.since(shown).join('\n').toStdString();
                if (made.size() == 1 && piece < open) {
                    const Money asks = asked(made.front());
                    if (clean) {
                        EXPECT_LE((asks - piece - owed).abs(), kCent.timesInt(2))
                            << "an advance asks " << asks.toItalian().toStdString() << " for " << piece.toItalian().toStdString();
                    } else {
                        // Money collected before may be billed already: never more than the piece.
                        EXPECT_LE(asks, piece + std::max(owed, Money()) + kCent.timesInt(2))
                            << "an advance asks " << asks.toItalian().toStdString() << " for " << piece.toItalian().toStdString();
                    }
                } else if (made.size() == 1) {
                    // The rest asks the money collected and what the money in before it left unbilled.
                    const Money unbilled = std::max(n.due - open - askedBefore, Money());
                    EXPECT_LE(asked(made.front()), piece + unbilled + kCent.timesInt(documentsBefore + 2))
                        << "the rest asks " << asked(made.front()).toItalian().toStdString() << " for "
                        << piece.toItalian().toStdString() << " and " << unbilled.toItalian().toStdString()
                        << " collected before";
                }
                clean = clean && invoice;
            } else if (kind <= 15) {
                const long long instalment = payment(n.scadenza);
                if (instalment == 0) continue;
                clean = false;
                prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
                if (kind < 15) {
                    acts.push_back("saldo annullato");
                    EXPECT_EQ(collections::EseguiAzioneScadenza(context(), QStringLiteral("-SALDO"),
                                                                QString::number(instalment), {}),
                              0);
                } else {
                    acts.push_back("incasso eliminato");
                    // A piece recorded on two instalments is a multiple collection: asked a third time.
                    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::Yes};
                    EXPECT_TRUE(collections::DeleteCollection(context(), instalment, true))
                        << trace() << "\n" << prompter_.since(shown).join('\n').toStdString();
                }
            } else if (kind == 16) {
                const db::Recordset invoice = latestOf(n, QStringLiteral("FATT"));
                if (invoice.isEmpty() || !deleteDocument(invoice)) continue;
                acts.push_back("fattura eliminata");
                clean = false;
            } else if (kind == 20) {
                const db::Recordset invoice = latestOf(n, QStringLiteral("FATT"));
                if (invoice.isEmpty()) continue;
                acts.push_back("nota di credito");
                // An invoice lowered to nothing in the editor has nothing to credit.
                const bool credits = count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino m JOIN MovMagTestata h "
                                                          "ON h.Esercizio = m.Esercizio AND h.Numero = m.Numero "
                                                          "WHERE h.ID = %1 AND m.TotImp <> 0")
                                               .arg(invoice.integer("ID"))) != 0;
                made = documentsRunOver(invoice.integer("ID"), QString::number(creditNoteProcedure()), QStringLiteral("NC"));
                EXPECT_EQ(made.size(), credits ? 1u : 0u) << prompter_.since(shown).join('\n').toStdString();
                clean = false;
            } else if (kind >= 21 && kind < 99) {
                // The note or its latest invoice changed in the editor: a refusal is an answer.
                if (kind >= 24)
                    if (const db::Recordset latest = latestOf(n, QStringLiteral("FATT")); !latest.isEmpty())
                        edited = latest.integer("ID");
                const std::string act = kind < 24 ? editNote(n, below(4), below) : editInvoice(n, below);
                if (act.empty()) continue;
                acts.push_back(act);
                clean = false;
                n = noteAgain(n);
                // A note changed to ask nothing has nothing left to bill or collect.
                if (n.due <= Money()) {
                    SCOPED_TRACE(trace());
                    EXPECT_EQ(paid(n.scadenza), Money());
                    return acts;
                }
            } else {
                acts.push_back("fatture da proforma");
                made = documentsRunOnNote(kind == 99);
                clean = false;
            }
            SCOPED_TRACE(trace());
            afterAct(n, made);
            owedOnce(n);
            keptAsIssued(issued, edited);
            noneBelowNothing(n);
            inTheNotesOrder(n, made);
            if (kind == 99) break;
        }
        SCOPED_TRACE(trace());
        EXPECT_TRUE(sameMoney(paid(n.scadenza), n.due)) << paid(n.scadenza).toItalian(4).toStdString() << " paid";
        const std::map<long long, Money> billed = billedOfRows(n);
        for (const auto& [riga, taxable] : n.rowTaxable) {
            const auto found = billed.find(riga);
            EXPECT_EQ(found == billed.end() ? Money() : found->second, taxable) << "row " << riga;
        }
        const auto [asks, documents] = askedOfNote(n);
        EXPECT_LE((asks - n.due).abs(), kCent.timesInt(std::max(documents, 1)))
            << "the invoices ask " << asks.toItalian().toStdString();
        EXPECT_EQ(noteState(n.scadenza), 10);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = %1 "
                                       "AND Stato <> 10")
                            .arg(n.numero)),
                  0);
        return acts;
    }
};

// Roads drawn from seeds 1 to 40, and from the seeds further on that once
// showed a fault (prices including VAT, an advance and the balance asking
// three cents beyond the note; an advance its money left off its piece
// moved to ask three cents beyond that money; a contribution of nothing
// above the fees, left open once they were billed, made by the documents
// run into an invoice of 0,00; a note in dollars whose row the run took in
// part by quantity, collected again before the rest was taken; an invoice
// lowered to nothing, then credited; a row taken in part whose invoice was
// lowered, or whose halves' taxables, rounded, miss the row's by a unit);
// VELMARP_ROAD_SEEDS=from-to draws others.
TEST_P(NoteRoadsDrawn, EveryRoadBillsEachRowOnce) {
    unsigned from = 1, to = 40;
    std::vector<unsigned> seeds{526u, 535u, 1174u, 1681u, 1978u, 2359u, 5676u, 6073u};
    if (const char* range = std::getenv("VELMARP_ROAD_SEEDS")) {
        const QStringList ends = QString::fromLatin1(range).split(QLatin1Char('-'));
        from = ends.value(0).toUInt();
        to = ends.value(1).toUInt();
        seeds.clear();
    }
    for (unsigned seed = from; seed <= to; ++seed) seeds.push_back(seed);
    // Every road meets the windows as a user's session holds them, whichever seed comes first.
    ASSERT_TRUE(ShowActive(window_));
    company().execute(QStringLiteral("INSERT INTO TabValut (Codice_Valuta, Descrizione, Cambio, CambioEur, Formato, "
                                     "Simbolo) VALUES ('USD', 'Dollaro USA', ?, ?, '#,##0.00', '$'), ('GBP', "
                                     "'Sterlina', ?, ?, '#,##0.00', '£')"),
                      {Value(Number("0.9217")), Value(Number("1.08495172")), Value(Number("1.17")),
                       Value(Number("0.85470085"))});
    int acts = 0;
    CheckEachSeed(seeds, [&](unsigned seed) { acts += int(road(seed).size()); });
    std::cout << seeds.size() << " strade, " << acts << " atti\n";
}

// An invoice the documents run made of a note of CONS 400,00 with its 4 %
// contribution 16,00, credited through the rows' review with the fee's price
// halved: the credit note credits the fee 200,00 and its contribution at
// that price, 200,00 × 4 % = 8,00, not the invoice's 16,00.
TEST_P(NoteRoadsDrawn, ACreditNoteWithAFeeHalvedCreditsHalfItsContribution) {
    const Note n = noteAt(noteOf({Fee("CONS", "1", "400"), Contribution("16.00")}));
    ASSERT_EQ(documentsRun().size(), 1u) << prompter_.shown.join('\n').toStdString();
    std::vector<long long> credits;
    EXPECT_FALSE(creditWithReview(n, true, credits).empty());
    ASSERT_EQ(credits.size(), 1u) << prompter_.shown.join('\n').toStdString();
    EXPECT_EQ(invoiceRows(credits.front()), (std::vector<std::string>{"CONS|CONS riga|200,00", "CPA|CPA riga|8,00"}));
}

// A road takes the acts its seed draws whichever window the roads before it
// left active: seed 434 deletes a row of its note in the editor its key
// opens, the focus in the number field once the main window is active.
TEST_P(NoteRoadsDrawn, ARoadTakesTheSameActsWhicheverWindowIsActive) {
    const std::vector<std::string> inactive = road(434);
    std::string acts;
    for (const std::string& a : inactive) acts += a + "; ";
    EXPECT_TRUE(acts.find("nota: riga 6 eliminata (salvata)") != std::string::npos) << acts;
    ASSERT_TRUE(ShowActive(window_));
    EXPECT_EQ(road(434), inactive);
}

VELMARP_ON_BOTH_ENGINES(CollectedNoteInvoices);
VELMARP_ON_BOTH_ENGINES(NoteRoadsDrawn);
VELMARP_ON_BOTH_ENGINES(NoteRoads);
VELMARP_ON_BOTH_ENGINES(CollectedTogether);

}  // namespace
}  // namespace velmarp::test
