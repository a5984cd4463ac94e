#include "seeds/FeeSeeds.h"

#include <QString>

#include "core/FixedDecimal.h"
#include "core/Value.h"
#include "db/Connection.h"

namespace velmarp::schema {

namespace {

struct Withholding {
    const char* code;
    const char* description;
    int notSubjectPercent;  // share of the fee the withholding leaves out
};

const Withholding kWithholdings[] = {
    {kDemoWithholdingFull, "Ritenuta d'acconto 20% sull'intero compenso", 0},
    {kDemoWithholdingHalf, "Ritenuta d'acconto 20% sul 50% del compenso", 50},
};

struct Service {
    const char* code;
    const char* description;
    int kind;  // TipoZaru: 0 fee, 1 expense, 2 C.P.A.
    const char* vatCode;
    const char* withholding;
    int contributionPercent;
    const char* price;
};

// Expenses paid in the client's name stay outside VAT (art. 15, nature N1).
const Service kServices[] = {
    {"CONS", "Consulenza", 0, "22", kDemoWithholdingFull, 0, "80"},
    {"CONT", "Tenuta contabilità", 0, "22", kDemoWithholdingFull, 0, "150"},
    {"DICH", "Dichiarazione dei redditi", 0, "22", kDemoWithholdingFull, 0, "400"},
    {"SPESE", "Spese anticipate in nome e per conto del cliente", 1, "E15", "", 0, "0"},
    {"CPA", "Contributo previdenziale C.P.A. 4%", 2, "22", "", 4, "0"},
};

const char* const kExpenseVatCode = "E15";

struct StockCausal {
    const char* code;
    const char* description;
    const char* movement;  // V sale: the rows take the service's VAT code and revenue account
    bool statistics;       // counts in the revenue statistics
    int sign;              // with this sign
};

// A pro-forma note is written as a sale, so a row typed on it takes the same
// VAT code and revenue account its invoice will, but it counts for nothing in
// the statistics (its invoice counts); invoices and credit notes count, the
// credit notes against the revenue.
const StockCausal kCausals[] = {
    {"PRO", "Notula pro-forma", "V", false, 0},
    {"VEN", "Vendita prestazioni", "V", true, 1},
    {"NCV", "Nota di credito su vendita", "V", true, -1},
};

struct TypeCausal {
    const char* type;
    const char* causal;
};

const TypeCausal kTypeCausals[] = {{"PROF", "PRO"}, {"NOTA", "VEN"}, {"FATT", "VEN"}, {"NC", "NCV"}};

void seedWithholdings(db::Connection& c) {
    const QString desc = c.dialect().identifier(QStringLiteral("Desc"));
    for (const Withholding& w : kWithholdings)
        c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, flg1, sng1, dbl3, str1, X1, flg2, flg3, flg4) "
                                 "VALUES ('RI', ?, ?, ?, ?, ?, '1040', 'A', ?, ?, ?)")
                      .arg(desc),
                  {Value(w.code), Value(QString::fromUtf8(w.description)), Value(true), Value(Decimal8::fromInt(20)),
                   Value(Decimal8::fromInt(w.notSubjectPercent)), Value(false), Value(false), Value(false)});
}

void seedServices(db::Connection& c) {
    for (const Service& s : kServices)
        c.execute(QStringLiteral("INSERT INTO Articoli (CodArt, Descrizione, Stato, TipoZaru, PctRicalcolo, PrezzoStd, "
                                 "CodUM, CodUMVen, CoefUMVen, CodIVAVen, CodRit, NoMag) "
                                 "VALUES (?, ?, 0, ?, ?, ?, 'NR', 'NR', ?, ?, ?, ?)"),
                  {Value(s.code), Value(QString::fromUtf8(s.description)), Value(s.kind),
                   Value(Decimal8::fromInt(s.contributionPercent)), Value(*Decimal8::parse(s.price)),
                   Value(Decimal8::fromInt(1)), Value(s.vatCode), *s.withholding ? Value(s.withholding) : Value(),
                   Value(true)});
}

void seedStockCausals(db::Connection& c) {
    for (const StockCausal& k : kCausals) {
        if (!c.query(QStringLiteral("SELECT Codice FROM TabCauMagaz WHERE Codice = ?"), {Value(k.code)}).isEmpty())
            continue;
        c.execute(QStringLiteral("INSERT INTO TabCauMagaz (Codice, Descrizione, TipoMov, TipoControparte, ValoreProp, "
                                 "Statistiche, Segno) VALUES (?, ?, ?, 'C', 1, ?, ?)"),
                  {Value(k.code), Value(QString::fromUtf8(k.description)), Value(k.movement), Value(k.statistics),
                   Value(k.sign)});
    }
    for (const TypeCausal& t : kTypeCausals)
        c.execute(QStringLiteral("UPDATE TipiDoc SET CodCauMag = ?, CauAmmesse = ? WHERE Codice = ?"),
                  {Value(t.causal), Value(QStringLiteral("|%1|").arg(QString::fromLatin1(t.causal))), Value(t.type)});
}

}  // namespace

void SeedDemoFeeCodes(db::Connection& company) {
    db::Transaction t = company.transaction();
    seedWithholdings(company);
    seedServices(company);
    seedStockCausals(company);
    company.execute(QStringLiteral("INSERT INTO TabBanch (Codice_Banca, Descrizione_Banca, Codice_ABI, Codice_CAB, "
                                   "Agenzia, Loc, Prv, BancaPropria) VALUES ('BPM01', 'Banco BPM', '05034', '01600', "
                                   "'Milano Sede', 'Milano', 'MI', ?)"),
                    {Value(false)});
    company.execute(QStringLiteral("UPDATE Ditta SET dftZaruUM = 'NR', dftZaruCodIvaOn = '22', dftZaruRitOn = ?, "
                                   "dftZaruCodIvaSp = ?"),
                    {Value(kDemoWithholdingFull), Value(kExpenseVatCode)});
    t.commit();
}

}  // namespace velmarp::schema
