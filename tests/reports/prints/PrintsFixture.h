/*
 * Prepares the data that print tests start from. CreateCompany has to run first on the connection,
 * since PrintsData only inserts into the tables it creates. The PrintsData methods check no code
 * against another table, so a test may name a party or a zone before writing it. A document is
 * written as a header and its rows under one registration number, with totals that agree with each
 * other.
 */
#pragma once
// A company made from the catalogue with a few fee documents for the print
// tests: clients, document types, services, zones, an agent, headers and
// rows written directly, on either engine.

#include <QDate>

#include "Catalogues.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/schema/DatabaseCreation.h"
#include "support/DbTestSupport.h"

namespace velmarp::reports::test {

// The catalogue is set before anything is created from it. Session work tables are a separate step
// because a further connection to the same database needs them too, without creating the database
// again.
inline void CreateCompany(db::Connection& c) {
    c.setCatalogue(&schema::CompanyCatalogue());
    db::CreateDatabase(c, schema::CompanyCatalogue());
    db::CreateSessionWorkTables(c, schema::CompanyCatalogue());
}

// One row of a document. The figures are text that must parse as decimal numbers, as the results
// are used without a test. The amount is that of the whole row: quantity 2 with amount 100 gives a
// taxable total of 100, not 200.
struct DocRow {
    const char* service;
    const char* amount;   // taxable amount in company currency
    const char* quantity;
    // The row's own state; the document's state is a separate argument and neither sets the other.
    int state = 0;
    const char* commission = "0";   // per cent
};

class PrintsData {
public:
    explicit PrintsData(db::Connection& c) : c_(c) {}

    void client(const QString& code, const QString& name, const QString& type = QString(),
                const QString& category = QString(), int visitDay = 0, const QString& zone = QString()) {
        c_.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, CodTipo, CodCat, cmclgiornovisita, "
                                  "CodZona) VALUES (?, ?, ?, ?, ?, ?)"),
                   {Value(code), Value(name), Value(type), Value(category), Value(visitDay), Value(zone)});
    }
    void supplier(const QString& code, const QString& name, bool agent) {
        c_.execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfoFlagAgente) VALUES (?, ?, ?)"),
                   {Value(code), Value(name), Value(agent)});
    }
    void type(const QString& code, const QString& description, const QString& category) {
        c_.execute(QStringLiteral("INSERT INTO TipiDoc (Codice, Descrizione, Categoria) VALUES (?, ?, ?)"),
                   {Value(code), Value(description), Value(category)});
    }
    // The code is also written as the description.
    void causal(const QString& code, bool statistics, int sign) {
        c_.execute(QStringLiteral("INSERT INTO TabCauMagaz (Codice, Descrizione, Statistiche, Segno) VALUES (?, ?, ?, ?)"),
                   {Value(code), Value(code), Value(statistics), Value(sign)});
    }
    void service(const QString& code, const QString& description, int kind = 0) {
        c_.execute(QStringLiteral("INSERT INTO Articoli (CodArt, Descrizione, TipoZaru, CodUM) VALUES (?, ?, ?, 'NR')"),
                   {Value(code), Value(description), Value(kind)});
    }
    void zone(const QString& code, const QString& description) {
        c_.execute(QStringLiteral("INSERT INTO TabZone (Codice_Zona, Descrizione_Zona) VALUES (?, ?)"),
                   {Value(code), Value(description)});
    }

    // A document with its header totals worked out from the rows (VAT 22%,
    // withholding 20% of the taxable amount of the fee rows).
    long long document(const QString& type, long long number, const QDate& date, const QString& partyType,
                       const QString& party, const std::vector<DocRow>& rows, int state = 0,
                       const QString& causal = QStringLiteral("VEN"), const QString& serie = QString(),
                       const QString& agent = QString(), const QString& zone = QString()) {
        // Counted up before use, so the first document gets 1. It is the key shared by header and
        // rows, while the number passed in is only the document number.
        const long long numero = ++registration_;
        Money taxable, vat, withholdingBase;
        for (const DocRow& r : rows) {
            const Money amount = *Money::parse(r.amount);
            taxable = taxable + amount;
            // VAT is worked out row by row with the same expression as for the rows below, so the
            // header's VAT equals the sum of theirs. Taking it once from the total could differ by
            // what each division drops.
            vat = vat + Money::fromUnits(amount.units() * 22 / 100);
            // A CPA row counts towards the taxable amount and VAT but not towards the base for
            // withholding.
            if (QString::fromLatin1(r.service) != QLatin1String("CPA")) withholdingBase = withholdingBase + amount;
        }
        // A fifth is the 20%. Rows of 100 for a fee and 4 for CPA give taxable 104, VAT 22.88 and
        // total 126.88; the base is 100 and the withholding 20, which is stored apart and not
        // taken off the total.
        const Money withholding = Money::fromUnits(withholdingBase.units() / 5);
        // The year of the accounts is 2024 whatever the date says, and the date is stored at
        // midnight.
        c_.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, "
                                  "Causale, Stato, TipoControparte, Contropartita, CodAgente, CodZona, Riferimento, "
                                  "c_Imponibile, c_Imposta, c_Totale, c_TotImpRit, c_TotRit) "
                                  "VALUES (2024, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {Value(numero), Value(type), Value(serie), Value(number), Value(LocalDateTime(date, QTime(0, 0))),
                    Value(causal), Value(state), Value(partyType), Value(party), Value(agent), Value(zone),
                    Value(QStringLiteral("Rif. %1").arg(number)), Value(taxable), Value(vat), Value(taxable + vat),
                    Value(withholdingBase), Value(withholding)});
        // Row numbers start again at 1 for each document.
        int line = 0;
        for (const DocRow& r : rows) {
            const Money amount = *Money::parse(r.amount);
            const Money rowVat = Money::fromUnits(amount.units() * 22 / 100);
            // The values in the braces are evaluated from left to right, so the row number is
            // already raised when the description reads it: the first row of document 7 becomes
            // "Riga 1 di 7". The amount serves as price and as taxable total alike.
            c_.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Stato, "
                                      "Articolo, Descrizione, UM, Quantita, c_Prz, CodIVA, c_TotImp, c_TotIva, "
                                      "c_TotRiga, TipoZaru, pctProvv) VALUES (2024, ?, ?, ?, ?, ?, ?, 'NR', ?, ?, '22', "
                                      "?, ?, ?, ?, ?)"),
                       {Value(numero), Value(++line), Value(type), Value(r.state), Value(r.service),
                        Value(QStringLiteral("Riga %1 di %2").arg(line).arg(number)), Value(*Decimal8::parse(r.quantity)),
                        Value(*Decimal8::parse(r.amount)), Value(amount), Value(rowVat), Value(amount + rowVat),
                        Value(QString::fromLatin1(r.service) == QLatin1String("CPA") ? 2 : 0),
                        Value(*Decimal8::parse(r.commission))});
        }
        // The registration number, with which a test can find the document again.
        return numero;
    }

private:
    // Held by reference, so the connection must outlive this object.
    db::Connection& c_;
    // The count lives here and not in the database: a second PrintsData on the same company would
    // begin at 1 again and repeat numbers already used.
    long long registration_ = 0;
};

}  // namespace velmarp::reports::test
