// The documents engines' members of the application object, called by name
// as an extension component calls them: arguments in their declared order,
// out arguments after the answer, a recordset row as a map of its fields.

#include "ProgramSession.h"
#include "app/cApplication.h"

namespace velmarp::test {
namespace {

class DocumentMembers : public ProgramSession {
protected:
    db::Connection& c() { return *app().cnn; }
    int year() { return app().context().Esercizio; }
    double balance(const char* column) {
        return c()
            .query(QStringLiteral("SELECT %1 FROM SaldiMagazzino WHERE Esercizio = ? AND CodArt = 'MAG1'")
                       .arg(QString::fromLatin1(column)),
                   {Value(year())})
            .value(0)
            .toDouble();
    }
    // A stored document of one row of 3 units of a stock item, moved into
    // stock by its causal; its registration number.
    long long stockDocument() {
        c().execute(QStringLiteral("INSERT INTO Articoli (CodArt, Descrizione, NoMag) VALUES ('MAG1', 'Carta', ?)"),
                    {Value(false)});
        c().execute(QStringLiteral("INSERT INTO TabCauMagaz (Codice, Descrizione, TipoMov, EsistenzaQTA) "
                                   "VALUES ('CAR', 'Carico', 'A', 1)"));
        const long long numero = 990001;
        c().execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, DataDoc, Causale, Stato) "
                                   "VALUES (?, ?, 'FATT', 990001, ?, 'CAR', 0)"),
                    {Value(year()), Value(numero), Value(QDate(2026, 5, 4))});
        c().execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Deposito, Causale, "
                                   "Articolo, Quantita) VALUES (?, ?, 1, 'FATT', '000', 'CAR', 'MAG1', ?)"),
                    {Value(year()), Value(numero), Value(Decimal8::fromInt(3))});
        return numero;
    }
};

TEST_P(DocumentMembers, EveryMemberAnswersInItsDeclaredShape) {
    login();
    const qsizetype shownBefore = prompter_.shown.size();
    for (const char* member : {"GetNewRegNumber", "GetNewDocNumber", "DocCheckNumber", "GetListino", "GetPrezzoListino",
                               "ArticoliGetPrezzo", "GetCambio", "GetCurrencyFormat", "RecalcDocRiga", "RecalcDocTotals",
                               "ArticoloGetSaldi", "ArticoloGetStato", "DocAggiornaMagazzinoRiga", "DocPrint",
                               "DocInviato", "DocCambiaNumero", "DocCheck"})
        EXPECT_TRUE(app().hasMember(member)) << member;

    // Counters: a peek answers the next number and takes nothing.
    const qlonglong next = app().Call("GetNewRegNumber", {0, year(), "MVMG", 0}).toLongLong();
    EXPECT_GT(next, 0);
    EXPECT_EQ(app().Call("GetNewRegNumber", {0, year(), "MVMG", 0}).toLongLong(), next);
    EXPECT_GT(app().Call("GetNewDocNumber", {0, year(), "FATT", "", 0}).toLongLong(), 0);
    EXPECT_TRUE(app().Call("DocCheckNumber", {year(), "FATT", "", 987654}).toBool());

    // Prices: a list that does not exist, its outputs untouched.
    EXPECT_EQ(app().Call("GetListino", {"NESSUNO"}).toList(), (QVariantList{-1, QVariant(QVariantList{QVariant()})}));
    EXPECT_EQ(app().Call("GetPrezzoListino", {"NESSUNO", "X", 3, 5.5, 7}).toList(), (QVariantList{-1, 5.5, 7.0}));
    EXPECT_EQ(app().Call("ArticoliGetPrezzo", {"NESSUNO", "000", "", 1, ""}).toDouble(), 0.0);

    // Currencies: a currency not in the table leaves the rate as given.
    EXPECT_EQ(app().Call("GetCambio", {"XYZ", 0.5}).toList(), (QVariantList{0, 0.5}));
    const QVariantList format = app().Call("GetCurrencyFormat", {"EUR", 0, "?"}).toList();
    ASSERT_EQ(format.size(), 3);
    EXPECT_EQ(format[1].toInt(), 2);

    // A row as a map: 2 × 100 less 10 % = 180, VAT 22 % = 39,60; no withholding code, no rate.
    const QVariantMap row = app().Call("RecalcDocRiga", {QVariantMap{{"Quantita", 2}, {"Costounitario", 100.0},
                                                                     {"sc1", 10}, {"Aliquota", 22}, {"CodRit", ""},
                                                                     {"AliqRit", 20}},
                                                         1.0, 2})
                                .toMap();
    EXPECT_DOUBLE_EQ(row.value("TotImp").toDouble(), 180.0);
    EXPECT_DOUBLE_EQ(row.value("TotIVA").toDouble(), 39.6);
    EXPECT_DOUBLE_EQ(row.value("TotRiga").toDouble(), 219.6);
    EXPECT_DOUBLE_EQ(row.value("AliqRit").toDouble(), 0.0);
    EXPECT_EQ(row.value("Quantita").toInt(), 2);
    // With a code that leaves half the fee out ("R20M"): 20 % of 90,00, as a stored row gets it.
    const QVariantMap spared = app().Call("RecalcDocRiga", {QVariantMap{{"Quantita", 2}, {"Costounitario", 100.0},
                                                                        {"sc1", 10}, {"Aliquota", 22},
                                                                        {"CodRit", "R20M"}, {"AliqRit", 20}},
                                                            1.0, 2})
                                   .toMap();
    EXPECT_DOUBLE_EQ(spared.value("AliqRit").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(spared.value("c_TotRit").toDouble(), 18.0);

    // Stock: balances of an item never moved; its state.
    EXPECT_EQ(app().Call("ArticoloGetSaldi", {"NESSUNO", "000"}).toList(), (QVariantList{0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(app().Call("ArticoloGetStato", {"NESSUNO"}).toInt(), 0);

    // Renumbering a document that does not exist; the accounting check; a send with its data given.
    EXPECT_EQ(app().Call("DocCambiaNumero", {year(), 987654}).toInt(), -9);
    EXPECT_EQ(prompter_.since(shownBefore), QStringList{"Documento non esistente!"});
    EXPECT_EQ(app().Call("DocCheck", {0, "", QVariantList{year(), "", 987654}}).toList(), (QVariantList{0, ""}));
    EXPECT_EQ(app().Call("DocInviato", {year(), 987654, "dati"}).toInt(), 0);
}

TEST_P(DocumentMembers, StockAndTotalsMembersTakeTheirArgumentsInTheirOrder) {
    login();
    const long long numero = stockDocument();
    // (Esercizio, NumReg, TipoDoc, DocSegno, DoTransaction): the sign is the fourth.
    EXPECT_EQ(app().Call("DocAggiornaMagazzino", {year(), numero, "FATT", 1, true}).toInt(), 0);
    EXPECT_DOUBLE_EQ(balance("EsistenzaQTA"), 3.0);
    EXPECT_EQ(app().Call("DocAggiornaMagazzinoRiga", {year(), numero, 1, -1, true}).toInt(), 0);
    EXPECT_DOUBLE_EQ(balance("EsistenzaQTA"), 0.0);
    EXPECT_EQ(app().Call("ArticoloGetSaldi", {"MAG1", "000", year()}).toList(), (QVariantList{0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(app().Call("DocAggiornaMagazzino", {year(), numero, "FATT", -1, true}).toInt(), 0);
    EXPECT_EQ(app().Call("ArticoloGetSaldi", {"MAG1", "000"}).toList(), (QVariantList{-3.0, 0.0, -3.0, 0.0}));

    // The totals of the stored rows, the total after the answer.
    c().execute(QStringLiteral("UPDATE MovimentiMagazzino SET TotImp = ?, CodIVA = '22', Aliquota = ? "
                               "WHERE Esercizio = ? AND Numero = ?"),
                {Value(Money::fromInt(100)), Value(Decimal8::fromInt(22)), Value(year()), Value(numero)});
    EXPECT_EQ(app().Call("RecalcDocTotals", {year(), numero, 0}).toList(), (QVariantList{0, 122.0}));
}

VELMARP_ON_BOTH_ENGINES(DocumentMembers);

}  // namespace
}  // namespace velmarp::test
