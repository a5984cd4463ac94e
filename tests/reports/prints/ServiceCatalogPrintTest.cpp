/*
 * Checks FillServiceCatalog on each database engine by filling the workstation table and comparing
 * its rows with texts worked out beforehand. The fixture builds a company with four services, one
 * price list and one VAT code; its lines helper commits a fill for PC1 and reads the rows back in
 * ID order. The test then varies one selection object step by step, so an expectation depends on
 * the settings gathered since the last reset to a default selection.
 */
#include <gtest/gtest.h>

#include "PrintsFixture.h"
#include "db/Transaction.h"
#include "prints/ServiceCatalogPrint.h"

namespace velmarp::reports::test {
namespace {

// Services CONS (active, 100, VAT 22, group G1/L1), DICH (active, 400, no
// VAT code), OLD (obsolete) and BLK (blocked); the list BASE in dollars holds
// CONS at 90 (selection code "A") and DICH at 300 (no selection code).
class ServiceCatalog : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        CreateCompany(c());
        PrintsData d(c());
        d.service(QStringLiteral("CONS"), QStringLiteral("Consulenza"));
        d.service(QStringLiteral("DICH"), QStringLiteral("Dichiarazione"));
        d.service(QStringLiteral("OLD"), QStringLiteral("Obsoleto"));
        d.service(QStringLiteral("BLK"), QStringLiteral("Bloccato"));
        c().execute(QStringLiteral("UPDATE Articoli SET PrezzoStd = ?, CodIVAVen = '22', grMerc1 = 'G1', grMerc2 = 'L1' "
                                   "WHERE CodArt = 'CONS'"),
                    {Value(Decimal8::fromInt(100))});
        c().execute(QStringLiteral("UPDATE Articoli SET PrezzoStd = ? WHERE CodArt = 'DICH'"), {Value(Decimal8::fromInt(400))});
        c().execute(QStringLiteral("UPDATE Articoli SET Stato = -1 WHERE CodArt = 'OLD'"));
        c().execute(QStringLiteral("UPDATE Articoli SET Stato = -2 WHERE CodArt = 'BLK'"));
        c().execute(QStringLiteral("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('22', 'Iva 22%', ?)"),
                    {Value(Decimal8::fromInt(22))});
        // CONS takes its two descriptions from different rows: the one with an empty line gives
        // Consulenze, the one with line L1 gives Fiscali. Each row leaves the other description
        // NULL, so a fill that read a single row would lose one of them.
        c().execute(QStringLiteral("INSERT INTO GruppiMerceologici (Gruppo, Linea, DesGruppo, DesLinea) VALUES "
                                   "('G1', '', 'Consulenze', NULL), ('G1', 'L1', NULL, 'Fiscali')"));
        // Three decimals here against the two in the format that lines passes, so the text of a
        // list price shows which format was used.
        c().execute(QStringLiteral("INSERT INTO TabValut (Codice_Valuta, Descrizione, Formato) VALUES ('USD', 'Dollaro', "
                                   "'#,##0.000')"));
        c().execute(QStringLiteral("INSERT INTO TabLis (Codice, Descrizione, CodVal) VALUES ('BASE', 'Base', 'USD')"));
        c().execute(QStringLiteral("INSERT INTO Listini (CodLis, CodArt, Prezzo, CodiceSel) VALUES ('BASE', 'CONS', ?, 'A'), "
                                   "('BASE', 'DICH', ?, '')"),
                    {Value(Decimal8::fromInt(90)), Value(Decimal8::fromInt(300))});
    }
    db::Connection& c() { return database.connection(); }

    // The inner block ends the transaction before the reading starts. The test calls this
    // repeatedly under the same PC1 and expects only the latest rows, so it relies on a fill
    // replacing the previous one.
    QStringList lines(const ServiceCatalogSelection& s) {
        {
            db::Transaction t = c().transaction();
            FillServiceCatalog(c(), QStringLiteral("PC1"), s, QStringLiteral("#,0.00"));
            t.commit();
        }
        QStringList out;
        c().forEachRow(QStringLiteral("SELECT CodArt, fmtValore, DesGruppo, DesLinea, AliqIVAVen FROM zTEMP_StampaArt "
                                      "WHERE IDPC = 'PC1' ORDER BY ID"),
                       {}, [&](const db::RowView& r) {
                           out << QStringLiteral("%1|%2|%3|%4|%5")
                                      .arg(r.value(0).toText(), r.value(1).toText(), r.value(2).toText(),
                                           r.value(3).toText(),
                                           r.value(4).isNull() ? QString()
                                                               : QString::fromStdString(r.value(4).toDecimal().toString()));
                           return true;
                       });
        return out;
    }

    velmarp::test::TestDatabase database{GetParam()};
};

TEST_P(ServiceCatalog, StatesValuesListsAndVat) {
    ServiceCatalogSelection s;
    // The default selection keeps active services only and prints no value.
    EXPECT_EQ(lines(s), QStringList({"CONS||Consulenze|Fiscali|22", "DICH||||"}));
    s.state = ServiceStateOf(3);
    EXPECT_EQ(lines(s).size(), 4) << "every state";
    s.state = ServiceStateOf(2);
    EXPECT_EQ(lines(s), QStringList({"BLK||||"}));
    s = {};
    s.valueMode = 1;
    s.withVat = true;
    // For CONS, 100 plus 22 % makes 122,00.
    EXPECT_EQ(lines(s), QStringList({"CONS|122,00|Consulenze|Fiscali|22", "DICH|400,00|||"}))
        << "a service without a VAT code keeps its value";
    s = {};
    s.valueMode = 7;
    s.priceList = QStringLiteral("BASE");
    s.onlyListed = true;
    // 90,000 is ninety with three decimals, not ninety thousand: the output uses a decimal comma.
    EXPECT_EQ(lines(s), QStringList({"CONS|90,000|Consulenze|Fiscali|22", "DICH|300,000|||"}))
        << "in the list's own currency format";
    s.selectionFrom = QStringLiteral("A");
    EXPECT_EQ(lines(s), QStringList({"CONS|90,000|Consulenze|Fiscali|22"})) << "no selection code, no line";
    s = {};
    s.valueMode = 7;
    s.priceList = QStringLiteral("BASE");
    // BLK sorts before CONS, so the range drops it although the state admits it. OLD is inside the
    // range but has no price in BASE; with onlyListed back at its default it stays, its value
    // empty.
    s.codeFrom = QStringLiteral("CONS");
    s.codeTo = QStringLiteral("OLD");
    s.state = ServiceStateOf(3);
    EXPECT_EQ(lines(s), QStringList({"CONS|90,000|Consulenze|Fiscali|22", "DICH|300,000|||", "OLD||||"}));
    // Mode 7 appends the currency to the description; mode 0 leaves the text alone even though USD
    // is passed.
    EXPECT_EQ(ServiceValueDescription(QStringLiteral("Prezzo di listino"), 7, QStringLiteral("USD")),
              QStringLiteral("Prezzo di listino  (USD)"));
    EXPECT_EQ(ServiceValueDescription(QStringLiteral("Nessuno"), 0, QStringLiteral("USD")), QStringLiteral("Nessuno"));
}

VELMARP_ON_BOTH_ENGINES(ServiceCatalog);

}  // namespace
}  // namespace velmarp::reports::test
