/*
 * Adds a second supplier, then walks the entry table and writes two rows per entry: an accounting
 * movement in MovCoTestata and a withholding in Ritenute. Both carry the same running number,
 * which is what links them, and the last number used goes into the counter at the end. Nothing is
 * looked up beforehand and no transaction is opened here, so it suits a company without these
 * rows.
 */
#include "seeds/WithholdingSeeds.h"

#include <QDate>

#include "core/Clock.h"
#include "core/FixedDecimal.h"
#include "core/Value.h"
#include "db/Connection.h"

namespace velmarp::schema {

namespace {

struct Entry {
    const char* payee;
    const char* causal;
    const char* description;
    // The open entries use 0 with day 1 or 2, which exists in whatever month the seeding happens.
    int month;  // of the current year; 0: the current month
    int day;
    int state;  // 0 open, 5 prepared, 9 paid
    const char* series;
    // The amounts are kept as text and become Money through amount(), which avoids floating point.
    const char* taxable;
    const char* notSubject;
    // Stored, not calculated: a changed taxable amount needs this one changed too, as 1000 goes
    // with 200.
    const char* withheld;  // 20 % of the taxable amount
};

// The order matters, since the position of an entry gives its registration number, 1 to 6.
const Entry kEntries[] = {
    {"000001", "A", "Prestazioni di lavoro autonomo", 0, 1, 0, "", "1000", "50", "200"},
    {"000001", "A", "Prestazioni di lavoro autonomo", 1, 15, 9, "", "800", "0", "160"},
    {"000001", "M", "Prestazioni occasionali", 1, 20, 5, "A", "500", "0", "100"},
    {"000002", "A", "Prestazioni di lavoro autonomo", 0, 2, 0, "", "1200", "0", "240"},
    {"000002", "M", "Prestazioni occasionali", 1, 10, 5, "", "300", "20", "60"},
    {"000002", "M", "Prestazioni occasionali", 1, 5, 9, "B", "250", "0", "50"},
};

// Takes the parse result without testing it, so it is only for the literals of the table above,
// which must all be valid amounts.
Money amount(const char* text) { return *Money::parse(text); }

}  // namespace

void SeedDemoWithholdingEntries(db::Connection& company) {
    company.execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfoindirizzo, cmfocap, cmfocitta, "
                                   "cmfocodprov, cmfocodnaz, cmfopiva, cmfocfiscale, cmfoFlagAgente, cmfopercipiente) "
                                   "VALUES ('000002', 'Dott. Marco Neri', 'Corso Vittorio, 40', '10121', 'Torino', "
                                   "'TO', 'IT', '', 'NRIMRC70A01L219X', ?, ?)"),
                    {Value(false), Value(true)});
    const QDate today = Today();
    const Decimal8 rate = Decimal8::fromInt(20);
    long long numReg = 0;
    for (const Entry& e : kEntries) {
        // Seeding in June turns month 0, day 2 into 2 June, while month 1, day 15 stays 15
        // January.
        const QDate paid(today.year(), e.month == 0 ? today.month() : e.month, e.day);
        // May fall in the previous year: a payment on 5 January gives a document of 26 December.
        const QDate document = paid.addDays(-10);
        const Money taxable = amount(e.taxable);
        const Money tax = amount(e.withheld);
        ++numReg;
        // The movement carries the net payment: for 1200 taxable and 240 withheld it records 960.
        // Document numbers start at 101, apart from the registration numbers.
        company.execute(QStringLiteral("INSERT INTO MovCoTestata (MCDEsercizio, MCNumero, MCData, MCDescrizione, "
                                       "MCTipCliFor, MCCodCliFor, MCSerDocum, MCNumDocum, MCDatDocum, MCImporto) "
                                       "VALUES (1, ?, ?, ?, 'F', ?, ?, ?, ?, ?)"),
                        {Value(numReg), Value(paid), Value(QStringLiteral("Pagamento parcella")), Value(e.payee),
                         Value(e.series), Value(numReg + 100), Value(document), Value(taxable - tax)});
        // Covers states 5 and 9. Both get 16 February as payment date of the tax, only state 9
        // gets the payment reference as well, and open entries have neither.
        const bool prepared = e.state >= 5;
        company.execute(QStringLiteral("INSERT INTO Ritenute (Esercizio, NumReg, CodAnag, CodCau, Causale, DataPag, "
                                       "DataVers, Estremi, Stato, ImpSoggetto, ImpNonSoggetto, IRPEF_Rit, IRPEF_Tot, "
                                       "IRPEF_Tributo, TotRitenuta) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                       "'1040', ?)"),
                        {Value(numReg), Value(e.payee), Value(e.causal), Value(QString::fromUtf8(e.description)),
                         Value(paid), prepared ? Value(QDate(today.year(), 2, 16)) : Value(),
                         e.state == 9 ? Value(QStringLiteral("F24 del 16/02")) : Value(), Value(e.state),
                         Value(taxable), Value(amount(e.notSubject)), Value(rate), Value(tax), Value(tax)});
    }
    // The accounting registrations' counter keeps the last number used, so a
    // movement posted later takes the next one.
    company.execute(QStringLiteral("INSERT INTO Contatori (CTEsercizio, CTQuale, CTUltimoNumero) VALUES (1, 'MVCO', ?)"),
                    {Value(numReg)});
}

}  // namespace velmarp::schema
