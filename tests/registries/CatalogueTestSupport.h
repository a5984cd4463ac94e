/*
 * Builds a company database whose own program host answers from the same connection the test
 * writes to. The constructor gives that host the connection, session and context and then installs
 * it, so code that asks the program host for document totals, a row's recalculation or a currency
 * format reaches the documents engine on the test's data. Tests insert headers and rows directly,
 * may make one kind of write fail through a trigger, lift it again, and compare tables before and
 * after as text.
 */
#pragma once
// The demonstration company for the catalogue's tests, with the documents
// engine's recalculation behind the program host, open pro-forma documents
// written row by row, and a fault the database raises on a chosen write.

#include "calc/Currencies.h"
#include "calc/StoredDocumentCalc.h"
#include "editor/StoredRowRecalc.h"
#include "registries/RegistriesTestSupport.h"


// Rows compared as text, so that a difference shows.
#define EXPECT_ROWS(actual, expected) \
    EXPECT_EQ(QStringList(actual).join(" ; ").toStdString(), QStringList(expected).join(" ; ").toStdString())

namespace velmarp::test {

// Each override builds its DocumentContext at the call, so it takes the session's user name and
// IDPC as they stand then. With no company set, each returns its failure value before the pointer
// is dereferenced.
class CatalogueHost : public RegistriesHost {
public:
    bool RecalcDocTotals(int esercizio, long long numero) override {
        if (!company) return false;
        const documents::DocumentContext context{*company, Session().UserName, Session().IDPC};
        Money total;
        // A return code of 0 becomes true and any other false; the Money passed along is local and
        // does not reach the caller.
        return documents::RecalcDocTotals(context, esercizio, numero, total) == 0;
    }
    bool RecalcDocRow(int esercizio, long long numero, long long numRiga,
                      std::optional<Decimal8> contributionPercent) override {
        if (!company) return false;
        const documents::DocumentContext context{*company, Session().UserName, Session().IDPC};
        return documents::RecalcStoredRow(context, esercizio, numero, numRiga, contributionPercent);
    }
    std::optional<std::pair<QString, int>> GetCurrencyFormat(const QString& code) override {
        if (!company) return std::nullopt;
        const documents::DocumentContext context{*company, Session().UserName, Session().IDPC};
        const documents::CurrencyFormat format = documents::GetCurrencyFormat(context, code);
        return std::pair{format.format, format.decimals};
    }
};

class CatalogueDatabase : public RegistriesDatabase {
public:
    explicit CatalogueDatabase(db::Engine engine) : RegistriesDatabase(engine) {
        host_.company = &connection();
        host_.Session() = host().Session();
        host_.Context() = host().Context();
        // Installed last, when the host already has its connection, session and context. The
        // address is that of a member, so this object must outlive every use of the program host.
        host::SetProgramHost(&host_);
    }
    CatalogueHost& catalogueHost() { return host_; }

    // A document's header (type PROF unless given, state 0 unless given).
    void addDocument(long long numero, int state = 0, const QString& type = QStringLiteral("PROF")) {
        connection().execute(
            QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, DataReg, "
                           "Stato, TipoControparte, Contropartita, CodVal, Cambio) VALUES (1, ?, ?, 'A', ?, ?, ?, ?, "
                           "'C', '000001', 'EUR', ?)"),
            {Value(numero), Value(type), Value(numero), Value(QDate(2026, 3, 2)), Value(QDate(2026, 3, 2)),
             Value(state), Value(Decimal8::fromInt(1))});
    }
    // A row of a document: service, kind, VAT code and rate, taxable; VAT and totals at that rate.
    void addRow(long long numero, int row, const QString& service, int kind, const QString& vat, int rate,
                const char* taxable, int state = 0) {
        const Money imp = *Money::parse(taxable);
        // Whole-number arithmetic on units, so a fraction is cut off, not rounded: 1003 units at
        // 22 % give 22066 / 100 = 220, not 221.
        const Money tax = Money::fromUnits(imp.units() * rate / 100);
        // Quantity is 1, so the unit price equals the taxable amount, and the c_ columns receive
        // the same amounts as their plain counterparts.
        connection().execute(
            QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Stato, Articolo, Descrizione, "
                           "Quantita, Costounitario, c_Prz, CodIVA, Aliquota, TotImp, TotIVA, TotRiga, Totale, "
                           "c_TotImp, c_TotIva, c_TotRiga, TipoZaru) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?)"),
            {Value(numero), Value(row), Value(state), Value(service), Value(service), Value(Decimal8::fromInt(1)),
             Value(imp.to<8>(Rounding::HalfUp)), Value(imp.to<8>(Rounding::HalfUp)), Value(vat),
             Value(Decimal8::fromInt(rate)), Value(imp), Value(tax), Value(imp + tax), Value(imp + tax), Value(imp),
             Value(tax), Value(imp + tax), Value(kind)});
    }

    // The database refuses a write of `event` ("INSERT" or "UPDATE") on the
    // table where `condition` (on NEW) holds, until Mend().
    void Refuse(const QString& event, const QString& table, const QString& condition) {
        // Kept for Mend(), because PostgreSQL drops a trigger by name and table. There is room for
        // one table, so one fault is in place at a time.
        refusedTable_ = table;
        if (connection().engine() == db::Engine::SQLite) {
            connection().execute(QStringLiteral("CREATE TRIGGER guasto BEFORE %1 ON %2 WHEN %3 "
                                                "BEGIN SELECT RAISE(ABORT, 'guasto simulato'); END")
                                     .arg(event, table, condition));
            return;
        }
        // PostgreSQL triggers call a function, so the condition sits in its IF; RETURN NEW lets
        // the other rows through unchanged.
        connection().execute(QStringLiteral("CREATE OR REPLACE FUNCTION guasto() RETURNS trigger LANGUAGE plpgsql AS "
                                            "$$ BEGIN IF %1 THEN RAISE EXCEPTION 'guasto simulato'; END IF; "
                                            "RETURN NEW; END $$")
                                 .arg(condition));
        connection().execute(QStringLiteral("CREATE TRIGGER guasto BEFORE %1 ON %2 FOR EACH ROW EXECUTE FUNCTION guasto()")
                                 .arg(event, table.toLower()));
    }
    // Needs a Refuse() before it, since dropping a trigger that does not exist is an error. On
    // PostgreSQL the function stays behind, and the next Refuse() replaces it.
    void Mend() {
        if (connection().engine() == db::Engine::SQLite)
            connection().execute(QStringLiteral("DROP TRIGGER guasto"));
        else
            connection().execute(QStringLiteral("DROP TRIGGER guasto ON %1").arg(refusedTable_.toLower()));
    }

    // Every row of a statement as text, for before-and-after comparisons.
    QStringList rows(const QString& sql, const std::vector<Value>& params = {}) {
        // Rows keep the order the statement gives them, so a comparison of several rows needs an
        // ORDER BY.
        QStringList out;
        connection().forEachRow(sql, params, [&](const db::RowView& r) {
            QStringList cells;
            for (int i = 0; i < r.fieldCount(); ++i) cells << r.value(i).toText();
            out << cells.join(QLatin1Char('|'));
            return true;
        });
        return out;
    }

private:
    CatalogueHost host_;
    QString refusedTable_;
};

}  // namespace velmarp::test
