// The professional demonstration company shows the collections: its own
// bank and the payment terms of invoices made at collection, the collection
// causal, pro-forma notes with due dates (one long overdue, one partly paid),
// a suspended fee note and an invoice, all as the engines write them; a note
// collected with the company's settings becomes an invoice and a balanced
// movement.

#include "DemoCollections.h"

namespace velmarp::test {
namespace {

TEST_P(DemoCollections, TheDemoCompanyHoldsNotesWithDueDatesAndWhatCollectingNeeds) {
    db::Recordset ditta = company().query(QStringLiteral("SELECT CodBanca, CodPagEff FROM Ditta"));
    EXPECT_EQ(ditta.text("CodBanca"), QStringLiteral("STUDIO01"));
    EXPECT_EQ(ditta.text("CodPagEff"), QStringLiteral("PAG"));
    EXPECT_EQ(collections::CheckCollectionCausal(company(), QStringLiteral("INC")), collections::CausalCheck::Ok);
    EXPECT_EQ(collections::CollectGenerationProcedures(company(), QStringLiteral("PF")).size(), 1u);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT s.CodAnag) FROM Scadenze s JOIN MovMagTestata h ON h.Esercizio = s.Esercizio "
                    "AND h.Numero = s.NumRegMag WHERE h.TipoDoc = 'PROF'"),
              2);
    // Overdue by more than 60 days at the clock of 4 May 2026.
    EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM ScadRighe WHERE c_Pagato = 0 AND DataScad < ") +
                    company().dialect().dateLiteral(QDate(2026, 3, 4))),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ScadRighe WHERE c_Pagato <> 0 AND Note = 'Acconto'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'PROF' AND Stato = 7"), 1);
    const QString suspended = QStringLiteral("flg3 = ") + company().dialect().boolLiteral(true);
    EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM ScadRighe WHERE ") + suspended), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'FATT'"), 1);

    // Recalculating the due dates of a document nobody paid changes nothing.
    std::vector<long long> unpaid;
    company().forEachRow(QStringLiteral("SELECT h.Numero FROM MovMagTestata h WHERE NOT EXISTS (SELECT 1 FROM Scadenze s "
                                        "JOIN ScadRighe r ON r.Esercizio = s.Esercizio AND r.Numero = s.Numero "
                                        "WHERE s.NumRegMag = h.Numero AND (r.c_Pagato <> 0 OR r.") +
                             suspended + QStringLiteral(")) ORDER BY h.Numero"),
                         {}, [&](const db::RowView& v) {
                             unpaid.push_back(v.value(0).toInt());
                             return true;
                         });
    EXPECT_EQ(unpaid.size(), 2u);
    for (long long numero : unpaid) {
        const QStringList before = instalments(numero);
        EXPECT_FALSE(before.isEmpty()) << numero;
        EXPECT_EQ(collections::CreaScadenze(context(), 1, 0, numero, 1), 0);
        EXPECT_EQ(instalments(numero), before) << numero;
    }
}

TEST_P(DemoCollections, CollectingTheOverdueNoteMakesAnInvoiceAndABalancedMovement) {
    const long long scadenza = company()
                                   .query(QStringLiteral("SELECT s.IDRec FROM Scadenze s JOIN MovMagTestata h ON "
                                                         "h.Esercizio = s.Esercizio AND h.Numero = s.NumRegMag WHERE "
                                                         "h.TipoDoc = 'PROF' AND h.Contropartita = '000001'"))
                                   .value(0)
                                   .toInt();
    const collections::CollectSettings settings = collections::ReadCollectSettings(context(), host::Host().Context());
    collections::CollectOutcome out;
    prompter_.answers = {PromptAnswer::Ok};
    const int result = collections::CollectSelectedDocuments(
        context(), settings, QStringLiteral("000001"), {scadenza},
        [](const collections::CollectProposal& p) {
            collections::CollectChoices ch;
            ch.date = QDate(2026, 5, 4);
            ch.amount = p.amount;
            ch.generate = true;
            ch.procedure = QStringLiteral("2");
            ch.post = true;
            ch.causal = QStringLiteral("INC");
            return std::optional(ch);
        },
        &out);
    EXPECT_EQ(result, collections::CollectConfirmed);
    ASSERT_EQ(out.invoices.size(), 1u) << prompter_.shown.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(company()
                  .query(QStringLiteral("SELECT CodPag FROM MovMagTestata WHERE ID = ?"), {Value(out.invoices[0].id)})
                  .text(QStringLiteral("CodPag")),
              QStringLiteral("PAG"));
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino r JOIN MovMagTestata h ON h.Esercizio = "
                                   "r.Esercizio AND h.Numero = r.Numero WHERE h.ID = %1")
                        .arg(out.invoices[0].id)),
              0)
        << "the invoice carries the note's rows";
    db::Recordset totals = company().query(
        QStringLiteral("SELECT SUM(MovImportoDare) AS D, SUM(MovImportoAvere) AS A FROM MovimentiContabili"));
    EXPECT_FALSE(totals.money("D").isZero());
    EXPECT_EQ(totals.money("D"), totals.money("A"));
}

// The balance of the partly paid note, once an advance of it was invoiced
// (its first instalment was paid without an invoice, which no document
// bills): its invoice deducts what the advance invoice billed on a line of
// negative quantity, and is exported all the same (the program names the
// file only once the schema accepted it).
TEST_P(DemoCollections, TheInvoiceMadeWhenAPartlyPaidNoteIsCollectedIsExported) {
    const long long scadenza = company()
                                   .query(QStringLiteral("SELECT s.IDRec FROM Scadenze s JOIN MovMagTestata h ON "
                                                         "h.Esercizio = s.Esercizio AND h.Numero = s.NumRegMag WHERE "
                                                         "h.TipoDoc = 'PROF' AND h.Contropartita = '000002'"))
                                   .value(0)
                                   .toInt();
    const collections::CollectSettings settings = collections::ReadCollectSettings(context(), host::Host().Context());
    collections::CollectOutcome out;
    for (const char* amount : {"100.00", ""}) {
        prompter_.answers = {PromptAnswer::Ok};
        ASSERT_EQ(collections::CollectSelectedDocuments(
                      context(), settings, QStringLiteral("000002"), {scadenza},
                      [amount](const collections::CollectProposal& p) {
                          collections::CollectChoices ch;
                          ch.date = QDate(2026, 5, 4);
                          ch.amount = *amount ? *Money::parse(amount) : p.amount;
                          ch.generate = true;
                          ch.procedure = QStringLiteral("2");
                          return std::optional(ch);
                      },
                      &out),
                  collections::CollectConfirmed);
        ASSERT_EQ(out.invoices.size(), 1u) << prompter_.shown.join(QStringLiteral("\n")).toStdString();
    }
    const db::Recordset invoice = company().query(
        QStringLiteral("SELECT Esercizio, Numero FROM MovMagTestata WHERE ID = ?"), {Value(out.invoices[0].id)});
    const int year = int(invoice.integer(QStringLiteral("Esercizio")));
    const long long numero = invoice.integer(QStringLiteral("Numero"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE Esercizio = %1 AND Numero = %2 AND "
                                   "Quantita < 0")
                        .arg(year)
                        .arg(numero)),
              1)
        << "the advances already paid";
    QString warnings;
    const qsizetype before = prompter_.shown.size();
    EXPECT_TRUE(host::Host().Doc2XML(year, numero, &warnings)) << prompter_.since(before).join('|').toStdString();
    const QDir work(host::Host().EinvoiceWorkFolder());
    const QStringList files = work.entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile xml(work.filePath(files.first()));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray bytes = xml.readAll();
    EXPECT_TRUE(bytes.contains("<PrezzoUnitario>-")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("<Quantita>-"));
}

// A part of a note collected: 315,52 of CONS 2 × 80,00 and DICH 400,00 with
// R20, 4 % contribution and 22 % VAT. Each fee's factor is 1 + 0,04 + 0,22 +
// 0,0088 − 0,20 = 1,0688: CONS takes 171,01, the 144,51 left covers 135,21
// of DICH; the contribution 4 % of 295,21 = 11,81. The invoice bills that
// share whether or not the note's type asks to review the rows it processes:
// taxable 307,02, VAT 67,54, withholding 59,04, to pay 315,52.
TEST_P(DemoCollections, AnInvoiceMadeAtAPartialCollectionBillsTheShareCollected) {
    for (const bool review : {false, true}) {
        SCOPED_TRACE(review ? "type reviewing its rows" : "the demonstration's own types");
        company().execute(QStringLiteral("UPDATE TipiDoc SET RichiediEvasione = ? WHERE Codice = 'PROF'"),
                          {Value(review)});
        const long long scadenza =
            proforma({{"CONS", "Consulenza fiscale", "2", "80"}, {"DICH", "Dichiarazione dei redditi", "1", "400"}});
        // The note's rows keep their net price, as the editor stores it.
        company().execute(QStringLiteral("UPDATE MovimentiMagazzino SET PrzNetto = Costounitario WHERE PrzNetto = 0"));
        const long long invoice = collectWithInvoice(scadenza, "315.52");
        ASSERT_NE(invoice, 0);
        QStringList rows;
        company().forEachRow(QStringLiteral("SELECT r.Articolo, r.Descrizione, r.Quantita, r.c_TotImp, r.c_TotRit "
                                            "FROM MovimentiMagazzino r JOIN MovMagTestata h ON h.Esercizio = "
                                            "r.Esercizio AND h.Numero = r.Numero WHERE h.ID = ? AND r.Articolo <> '' "
                                            "ORDER BY r.NumRiga"),
                             {Value(invoice)}, [&](const db::RowView& v) {
                                 rows << QStringLiteral("%1|%2|%3|%4|%5")
                                             .arg(v.value(0).toText(), v.value(1).toText(),
                                                  QString::fromStdString(db::DecimalOf(v.value(2)).toString()),
                                                  db::MoneyOf(v.value(3)).toItalian(2, false),
                                                  db::MoneyOf(v.value(4)).toItalian(2, false));
                                 return true;
                             });
        EXPECT_EQ(rows, (QStringList{"CONS|Consulenza fiscale|2|160,00|32,00",
                                     "DICH|Dichiarazione dei redditi (Acconto)|1|135,21|27,04",
                                     "CPA|Contributo previdenziale C.P.A. 4%|1|11,81|0,00"}));
        // The share's row is priced at the share, net of nothing the source row had.
        const db::Recordset share = company().query(
            QStringLiteral("SELECT r.Costounitario, r.PrzNetto FROM MovimentiMagazzino r JOIN MovMagTestata h ON "
                           "h.Esercizio = r.Esercizio AND h.Numero = r.Numero WHERE h.ID = ? AND r.Articolo = 'DICH'"),
            {Value(invoice)});
        EXPECT_EQ(share.decimal("Costounitario"), *Decimal8::parse("135.21"));
        EXPECT_EQ(share.decimal("PrzNetto"), *Decimal8::parse("135.21"));
        const db::Recordset h = company().query(
            QStringLiteral("SELECT c_Imponibile, c_Imposta, c_Totale, c_TotRit FROM MovMagTestata WHERE ID = ?"),
            {Value(invoice)});
        EXPECT_EQ(h.money("c_Imponibile"), *Money::parse("307.02"));
        EXPECT_EQ(h.money("c_Imposta"), *Money::parse("67.54"));
        EXPECT_EQ(h.money("c_TotRit"), *Money::parse("59.04"));
        EXPECT_EQ(h.money("c_Totale") - h.money("c_TotRit"), *Money::parse("315.52"));
        // The note records the share collected on its fee row.
        const db::Recordset dich = company().query(
            QStringLiteral("SELECT r.Stato, r.ImpEvaso FROM MovimentiMagazzino r JOIN Scadenze s ON s.Esercizio = "
                           "r.Esercizio AND s.NumRegMag = r.Numero WHERE s.IDRec = ? AND r.Articolo = 'DICH'"),
            {Value(scadenza)});
        EXPECT_EQ(dich.integer("Stato"), 7);
        EXPECT_EQ(dich.money("ImpEvaso"), *Money::parse("135.21"));
    }
}

TEST_P(DemoCollections, TheServicesRegistersAccountCollectsTheSelectedNote) {
    services::frmServizi* f = openAccount();
    ASSERT_NE(f, nullptr);
    // The account's dates read whole.
    EXPECT_EQ(CutCells(&f->accountGrid(), 5).filter(QRegularExpression(QStringLiteral("^Data: "))), QStringList());
    collectTheNote(*f);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'FATT' AND Contropartita = '000002'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'PROF' AND Contropartita = '000002' "
                    "AND Stato = 10"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MovCoTestata WHERE MCCausale = 'INC'"), 1);
    // The invoice made stands in the run result list, from its source note.
    services::frmLog* list = services::frmLog::Loaded();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->grid()->dataRowCount(), 1);
    EXPECT_TRUE(list->grid()->cellText(0, 0).startsWith(QStringLiteral("PROF N° ")));
    EXPECT_TRUE(list->grid()->cellText(0, 1).startsWith(QStringLiteral("FATT N° ")));
    // Reloaded: the note, now fully collected, leaves the account with its payments.
    int listed = 0;
    for (const auto& line : f->account().lines)
        listed += line.row.tipoInfo == QLatin1String("DOC") || line.row.tipoInfo == QLatin1String("INCASSO") ? 1 : 0;
    EXPECT_EQ(listed, 0);
}

// On a real X display (the test command runs the "OnScreen" cases under
// Xvfb): the run result list, open already behind the register, comes in
// front of it and inside the work area when a collection makes an invoice.
TEST_P(DemoCollections, TheResultListComesInFrontOfTheRegisterThatCollectedOnScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    window_.resize(1366, 768);
    ASSERT_TRUE(ShowActive(window_));
    services::RunResultBuffer earlier = services::EmptyRunResultBuffer();
    std::vector<Value> row(services::RunResultColumns);
    row[5] = Value(QStringLiteral("SERVIZI - C.000001"));
    earlier.push_back(row);
    services::frmLog* list = services::frmLog::ShowRunResult(earlier);
    ASSERT_NE(list, nullptr);
    auto* listFrame = qobject_cast<QMdiSubWindow*>(list->parentWidget());
    ASSERT_NE(listFrame, nullptr);
    services::frmServizi* f = openAccount();
    ASSERT_NE(f, nullptr);
    QMdiArea& area = *window_.mdiArea();
    const auto onTop = [&] { return ShownInFront(*listFrame); };
    ASSERT_TRUE(WaitUntil([&] { return area.activeSubWindow() && area.activeSubWindow()->widget() == f; }));
    // The register, the larger window, covers the list's middle.
    ASSERT_TRUE(WaitUntil([&] { return !onTop(); }));

    collectTheNote(*f);
    ASSERT_EQ(services::frmLog::Loaded(), list);
    ASSERT_EQ(list->grid()->dataRowCount(), 1);
    EXPECT_TRUE(list->grid()->cellText(0, 1).startsWith(QStringLiteral("FATT N° ")));
    EXPECT_TRUE(WaitUntil([&] { return area.activeSubWindow() == listFrame; }));
    EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).last(), listFrame);
    EXPECT_TRUE(WaitUntil(onTop)) << "the list is not in front on the display";
    EXPECT_TRUE(area.viewport()->rect().contains(listFrame->geometry()));
}

// CONS 2 × 80,00 and DICH 400,00 (R20, 4 % contribution), the C.P.A. row
// 22,40, then SPESE 32,50 outside VAT (E15), collected from the register: of
// 620,00 the fees take 598,53, the contribution row is passed over and the
// 21,47 left go to the expense after it; the contribution is billed once, on
// the fees billed (VAT 22 % of 582,40), its line where the note keeps its
// row, above the expense. The balance bills the rest of the expense.
TEST_P(DemoCollections, TheMoneyPassesTheContributionRowOnToTheExpenseAfterIt) {
    const long long note =
        proforma({{"CONS", "Consulenza fiscale", "2", "80"}, {"DICH", "Dichiarazione dei redditi", "1", "400"}},
                 {{"SPESE", "Spese anticipate", "32.5"}});
    services::frmServizi* f = openAccount(QStringLiteral("000003"));
    ASSERT_NE(f, nullptr);
    const long long first = collectFromAccount(*f, note, QStringLiteral("620,00"));
    ASSERT_NE(first, 0) << prompter_.shown.join('\n').toStdString();
    EXPECT_EQ(invoiceRows(first),
              (std::vector<std::string>{"CONS|Consulenza fiscale|160,00", "DICH|Dichiarazione dei redditi|400,00",
                           "CPA|Contributo previdenziale C.P.A. 4%|22,40", "SPESE|Spese anticipate (Acconto)|21,47"}));
    EXPECT_EQ(invoiceTotals(first), "603,87 + 128,13 - 112,00 = 620,00");
    const long long balance = collectFromAccount(*f, note, QString());
    ASSERT_NE(balance, 0) << prompter_.shown.join('\n').toStdString();
    EXPECT_EQ(invoiceRows(balance),
              (std::vector<std::string>{"SPESE|Spese anticipate|32,50", "SPESE|(Acconti già versati)|-21,47"}));
    EXPECT_EQ(invoiceTotals(balance), "11,03 + 0,00 - 0,00 = 11,03");
}

// The same note without the expense collected from the register in three
// parts: 315,52 covers CONS and 135,21 of DICH (contribution 11,81), 515,52
// covers 322,33 of DICH (contribution 19,30: with the fee, the cents their
// 341,63 comes to), the balance the rest. Each
// invoice bills what is left to bill of each row, so together they bill each
// row exactly and ask what was collected, each within the cent of its own VAT.
TEST_P(DemoCollections, ANoteCollectedInThreePartsIsBilledExactly) {
    const long long note =
        proforma({{"CONS", "Consulenza fiscale", "2", "80"}, {"DICH", "Dichiarazione dei redditi", "1", "400"}});
    services::frmServizi* f = openAccount(QStringLiteral("000003"));
    ASSERT_NE(f, nullptr);
    const struct {
        const char* amount;
        std::vector<std::string> rows;
        const char* totals;
    } parts[] = {
        {"315,52",
         {"CONS|Consulenza fiscale|160,00", "DICH|Dichiarazione dei redditi (Acconto)|135,21",
          "CPA|Contributo previdenziale C.P.A. 4%|11,81"},
         "307,02 + 67,54 - 59,04 = 315,52"},
        {"200,00",
         {"DICH|Dichiarazione dei redditi (Acconto)|187,12", "CPA|Contributo previdenziale C.P.A. 4%|7,49"},
         "194,61 + 42,81 - 37,42 = 200,00"},
        {"",
         {"DICH|Dichiarazione dei redditi|400,00", "DICH|(Acconti già versati)|-322,33",
          "CPA|Contributo previdenziale C.P.A. 4%|3,10"},
         "80,77 + 17,77 - 15,53 = 83,01"},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.amount);
        const long long invoice = collectFromAccount(*f, note, QString::fromLatin1(part.amount));
        ASSERT_NE(invoice, 0) << prompter_.shown.join('\n').toStdString();
        EXPECT_EQ(invoiceRows(invoice), part.rows);
        EXPECT_EQ(invoiceTotals(invoice), part.totals);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'PROF' AND Contropartita = '000003' "
                    "AND Stato = 10"),
              1);
}

// A note of 122,00 VAT included at 22 % (taxable 100,00), collected in two
// halves or whole, whether or not its type reviews the rows it processes:
// each invoice keeps the note's choice and bills the same money, 61,00 being
// taxable 50,00 and VAT 11,00. A note of four fees of 10,00, 10,00, 10,00
// and 12,21 VAT included (taxable 42,21 / 1,22 = 34,60; the rows 8,1967 and
// 10,0082) collected 10,00 three times and then the rest: each invoice bills
// the cents the rows it covers bring the note to, with its own VAT, each
// advance asking its 10,00 within a cent (8,20 + 1,80; the second 8,19 +
// 1,80: the rows its money reaches come to 8,19, and a row it does not reach
// is given no cent), so that together they bill the note's taxable, 34,60,
// the last what the rows leave (10,01 + 2,20, the 12,21 collected). Each
// invoice is exported, the file valid for the schema and the exchange
// system's arithmetic.
TEST_P(DemoCollections, TheInvoicesOfAVatInclusiveNoteBillTheMoneyCollectedAndExport) {
    company().execute(QStringLiteral("UPDATE TipiDoc SET GestioneCPA = ?, GestioneRit = ? WHERE Codice = 'PROF'"),
                      {Value(false), Value(false)});
    const std::vector<std::string> kFourPieces = {"8,20 + 1,80 - 0,00 = 10,00", "8,19 + 1,80 - 0,00 = 9,99",
                                                  "8,20 + 1,80 - 0,00 = 10,00", "10,01 + 2,20 - 0,00 = 12,21"};
    const struct {
        bool review;
        std::vector<const char*> grosses;
        std::vector<const char*> amounts;  // null: the residual
        std::vector<std::string> totals;
    } cases[] = {
        {false, {"122"}, {"61", nullptr}, {"50,00 + 11,00 - 0,00 = 61,00", "50,00 + 11,00 - 0,00 = 61,00"}},
        {true, {"122"}, {"61", nullptr}, {"50,00 + 11,00 - 0,00 = 61,00", "50,00 + 11,00 - 0,00 = 61,00"}},
        {true, {"122"}, {nullptr}, {"100,00 + 22,00 - 0,00 = 122,00"}},
        {false, {"10", "10", "10", "12.21"}, {"10", "10", "10", nullptr}, kFourPieces},
        {true, {"10", "10", "10", "12.21"}, {"10", "10", "10", nullptr}, kFourPieces},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.review ? "reviewing" : "not reviewing") + ", rows: " +
                     std::to_string(k.grosses.size()) + ", parts: " + std::to_string(k.amounts.size()));
        company().execute(QStringLiteral("UPDATE TipiDoc SET RichiediEvasione = ? WHERE Codice = 'PROF'"),
                          {Value(k.review)});
        const long long scadenza = feeNote(k.grosses);
        const Money noteTaxable =
            company()
                .query(QStringLiteral("SELECT h.c_Imponibile FROM MovMagTestata h JOIN Scadenze s ON s.Esercizio = "
                                      "h.Esercizio AND s.NumRegMag = h.Numero WHERE s.IDRec = ?"),
                       {Value(scadenza)})
                .money("c_Imponibile");
        Money billed;
        for (size_t i = 0; i < k.amounts.size(); ++i) {
            SCOPED_TRACE(i);
            const long long invoice = collectWithInvoice(scadenza, k.amounts[i]);
            ASSERT_NE(invoice, 0);
            EXPECT_EQ(invoiceTotals(invoice), k.totals[i]);
            billed +=
                company()
                    .query(QStringLiteral("SELECT c_Imponibile FROM MovMagTestata WHERE ID = ?"), {Value(invoice)})
                    .money("c_Imponibile");
            const QByteArray file = exported(invoice);
            ASSERT_FALSE(file.isEmpty());
            EXPECT_TRUE(ShippedFatturaSchema().validate(file).isEmpty()) << file.toStdString();
            EXPECT_TRUE(ArithmeticComplaints(file).isEmpty())
                << ArithmeticComplaints(file).join('\n').toStdString() << file.toStdString();
        }
        EXPECT_EQ(billed.toItalian().toStdString(), noteTaxable.toItalian().toStdString());
    }
}

// Two notes of client 000003, a fee of 1.000,00 priced without VAT and one of
// 122,00 with VAT included, collected together from the register with the
// invoice made and "Raggruppa i documenti in un'unica fattura" ticked, in
// either order: an invoice prices one way, so each note has an invoice of its
// own that keeps its choice and bills its money as its prices mean (not
// 819,67 for the fee, nor a taxable 122,00), and both notes are completed.
TEST_P(DemoCollections, NotesPricedWithAndWithoutVatCollectedTogetherHaveAnInvoiceEach) {
    company().execute(QStringLiteral("UPDATE TipiDoc SET GestioneCPA = ?, GestioneRit = ? WHERE Codice = 'PROF'"),
                      {Value(false), Value(false)});
    const std::vector<long long> netFirst = {feeNote({"1000"}, false), feeNote({"122"})};
    const std::vector<long long> grossFirst = {feeNote({"122"}), feeNote({"1000"}, false)};
    services::frmServizi* f = openAccount(QStringLiteral("000003"));
    ASSERT_NE(f, nullptr);
    for (const std::vector<long long>& notes : {netFirst, grossFirst}) {
        SCOPED_TRACE(notes == netFirst ? "the net note first" : "the VAT-inclusive note first");
        const qsizetype shown = prompter_.shown.size();
        std::vector<std::string> invoices;
        for (long long invoice : collectNotes(*f, notes, QString(), true, true))
            invoices.push_back(
                (company().query(QStringLiteral("SELECT flgIVAIncl FROM MovMagTestata WHERE ID = ?"), {Value(invoice)})
                         .boolean("flgIVAIncl")
                     ? "IVA inclusa: "
                     : "IVA esclusa: ") +
                invoiceTotals(invoice));
        std::sort(invoices.begin(), invoices.end());
        EXPECT_EQ(invoices, (std::vector<std::string>{"IVA esclusa: 1000,00 + 220,00 - 0,00 = 1220,00",
                                                      "IVA inclusa: 100,00 + 22,00 - 0,00 = 122,00"}))
            << prompter_.since(shown).join('\n').toStdString();
        for (long long note : notes) EXPECT_EQ(noteState(note), 10) << note;
    }
}

// The demonstration's note of client 000001 collected whole without an
// invoice, then its payment cancelled ("-SALDO") from the schedule view: the
// note and its rows are open again, as its collections now say, and
// collecting it with its invoice makes the invoice (not "Impossibile
// elaborare il documento").
TEST_P(DemoCollections, APaymentCancelledFromTheScheduleReopensTheNoteForItsInvoice) {
    const long long note = company()
                               .query(QStringLiteral("SELECT s.IDRec FROM Scadenze s JOIN MovMagTestata h ON "
                                                     "h.Esercizio = s.Esercizio AND h.Numero = s.NumRegMag WHERE "
                                                     "h.TipoDoc = 'PROF' AND h.Contropartita = '000001'"))
                               .integer("IDRec");
    services::frmServizi* f = openAccount(QStringLiteral("000001"));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(collectNotes(*f, {note}, QString(), false).empty());
    ASSERT_EQ(noteState(note), 10);
    const QString settled = QStringLiteral("SELECT COUNT(*) FROM ScadRighe r JOIN Scadenze s ON s.Esercizio = "
                                           "r.Esercizio AND s.Numero = r.Numero WHERE s.IDRec = %1 AND r.flg1 = %2")
                                .arg(note)
                                .arg(company().dialect().boolLiteral(true));
    ASSERT_EQ(count(settled), 1);
    const long long instalment =
        company()
            .query(QStringLiteral("SELECT r.IDRec FROM ScadRighe r JOIN Scadenze s ON s.Esercizio = r.Esercizio AND "
                                  "s.Numero = r.Numero WHERE s.IDRec = ?"),
                   {Value(note)})
            .integer("IDRec");

    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("contab\\scadview")));
    collections::frmScadView* w = collections::OpenScheduleViewWindow();
    ASSERT_TRUE(w);
    const qsizetype shown = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Yes};
    w->RunPopupKey(QStringLiteral("contab\\scadenzeexec\\-SALDO\\%1").arg(instalment));
    EXPECT_EQ(prompter_.since(shown), QStringList{QStringLiteral("Annullare il saldo per la rata selezionata?")});
    EXPECT_EQ(count(settled), 0);
    EXPECT_EQ(noteState(note), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino r JOIN Scadenze s ON s.Esercizio = "
                                   "r.Esercizio AND s.NumRegMag = r.Numero WHERE s.IDRec = %1 AND r.Stato <> 0")
                        .arg(note)),
              0);
    w->close();

    f = openAccount(QStringLiteral("000001"));
    ASSERT_NE(f, nullptr);
    EXPECT_NE(collectFromAccount(*f, note, QString()), 0) << prompter_.since(shown).join('\n').toStdString();
    EXPECT_EQ(noteState(note), 10);
}

VELMARP_ON_BOTH_ENGINES(DemoCollections);

}  // namespace
}  // namespace velmarp::test
