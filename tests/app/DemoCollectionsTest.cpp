// The professional demonstration company shows the collections: its own
// bank and the payment terms of invoices made at collection, the collection
// causal, pro-forma notes with due dates (one long overdue, one partly paid),
// a suspended fee note and an invoice, all as the engines write them; a note
// collected with the company's settings becomes an invoice and a balanced
// movement.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTimer>
#include <tuple>

#include "AccountNote.h"
#include "ProgramSession.h"
#include "support/CutCells.h"
#include "support/EventWait.h"
#include "grid/DataGrid.h"
#include "register/frmServizi.h"
#include "billrun/frmLog.h"
#include "windows/frmServiziPag.h"
#include "collect/CollectDialogRules.h"
#include "collect/CollectRun.h"
#include "calc/StoredDocumentCalc.h"
#include "counters/DocumentCounters.h"
#include "db/TypedValue.h"
#include "duedates/DueDateGeneration.h"
#include "lookups/WithholdingCodes.h"

namespace velmarp::test {
namespace {

class DemoCollections : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        loginToProfessionalDemo();
    }
    db::Connection& company() { return *host::Host().CompanyConnection(); }
    documents::DocumentContext context() {
        return documents::DocumentContext{company(), QStringLiteral("Administrator"), QStringLiteral("PC"),
                                          QStringLiteral("EUR"), 1};
    }
    long long count(const QString& sql) { return company().query(sql).value(0).toInt(); }
    QStringList instalments(long long numero) {
        QStringList out;
        company().forEachRow(QStringLiteral("SELECT s.c_TotScad, s.CodPag, r.NRata, r.Tipo, r.DataScad, r.c_Importo "
                                            "FROM Scadenze s JOIN ScadRighe r ON r.Esercizio = s.Esercizio AND "
                                            "r.Numero = s.Numero WHERE s.NumRegMag = ? ORDER BY r.NRata"),
                             {Value(numero)}, [&](const db::RowView& v) {
                                 QStringList f;
                                 for (int i = 0; i < 6; ++i) f << v.value(i).toText();
                                 out << f.join('|');
                                 return true;
                             });
        return out;
    }
    // A pro-forma note of client 000003 written as the editor stores it, with
    // its 4 % contribution and its due dates; answers its due-date row (Scadenze.IDRec).
    long long proforma(const std::vector<std::tuple<const char*, const char*, const char*, const char*>>& fees) {
        db::Connection& c = company();
        const documents::DocumentContext ctx = context();
        const long long numero = documents::RecuperoNuovoNumeroRegistrazione(ctx, documents::CounterMode::Take, 1,
                                                                             documents::CounterRegistration);
        const long long numDoc = documents::RecuperoNuovoNumeroDocumento(ctx, documents::CounterMode::Take, 1,
                                                                         QStringLiteral("PROF"), QString());
        c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, "
                                 "DataReg, Causale, Deposito, Stato, TipoControparte, Contropartita, CodPag, CodVal, "
                                 "Cambio) VALUES (1, ?, 'PROF', '', ?, ?, ?, 'PRO', '000', 0, 'C', '000003', 'RD', "
                                 "'EUR', ?)"),
                  {Value(numero), Value(numDoc), Value(QDate(2026, 4, 1)), Value(QDate(2026, 4, 1)),
                   Value(Decimal8::fromInt(1))});
        const auto row = [&](long long riga, const char* article, const char* description, const char* quantity,
                             const char* price, int kind) {
            c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Stato, "
                                     "Deposito, Causale, Articolo, Descrizione, UM, Quantita, Costounitario, CodIVA, "
                                     "Aliquota, CodRit, AliqRit, TipoZaru) VALUES (1, ?, ?, 'PROF', 0, '000', 'PRO', "
                                     "?, ?, 'NR', ?, ?, '22', ?, ?, ?, ?)"),
                      {Value(numero), Value(riga), Value(article), Value(description), Value(*Decimal8::parse(quantity)),
                       Value(*Decimal8::parse(price)), Value(Decimal8::fromInt(22)),
                       Value(kind == 0 ? QStringLiteral("R20") : QString()), Value(Decimal8::fromInt(kind == 0 ? 20 : 0)),
                       Value(kind)});
        };
        long long riga = 0;
        Decimal8 fee;
        for (const auto& [article, description, quantity, price] : fees) {
            row(++riga, article, description, quantity, price, 0);
            fee += multiply<8>(*Decimal8::parse(quantity), *Decimal8::parse(price), Rounding::HalfUp);
        }
        const std::string contribution = divide<8>(fee.timesInt(4), Decimal8::fromInt(100), Rounding::HalfUp).toString();
        row(++riga, "CPA", "Contributo previdenziale C.P.A. 4%", "1", contribution.c_str(), 2);
        db::Recordset rows = c.openForEdit(QStringLiteral("MovimentiMagazzino"),
                                           QStringLiteral("Esercizio = 1 AND Numero = ?"), {Value(numero)});
        documents::WithholdingCodes codes(c);
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            documents::RecalcDocRiga(rows, Decimal8::fromInt(1), 2, codes);
            rows.update();
        }
        Money total;
        EXPECT_EQ(documents::RecalcDocTotals(ctx, 1, numero, total), 0);
        EXPECT_EQ(collections::CreaScadenze(ctx, 1, 0, numero, 1), 0);
        return c.query(QStringLiteral("SELECT IDRec FROM Scadenze WHERE Esercizio = 1 AND NumRegMag = ?"),
                       {Value(numero)})
            .integer(QStringLiteral("IDRec"));
    }
    // Collects `amount` of the note, the invoice made automatically; answers the invoice's header ID.
    long long collectWithInvoice(long long scadenza, const char* amount) {
        const collections::CollectSettings settings = collections::ReadCollectSettings(context(), host::Host().Context());
        collections::CollectOutcome out;
        prompter_.answers = {PromptAnswer::Ok};
        const int result = collections::CollectSelectedDocuments(
            context(), settings, QStringLiteral("000003"), {scadenza},
            [amount](const collections::CollectProposal&) {
                collections::CollectChoices ch;
                ch.date = QDate(2026, 5, 4);
                ch.amount = *Money::parse(amount);
                ch.generate = true;
                ch.procedure = QStringLiteral("2");
                return std::optional(ch);
            },
            &out);
        EXPECT_EQ(result, collections::CollectConfirmed);
        EXPECT_EQ(out.invoices.size(), 1u) << prompter_.shown.join(QStringLiteral("\n")).toStdString();
        return out.invoices.empty() ? 0 : out.invoices[0].id;
    }
    // The services register's account of client 000002, opened by its key.
    services::frmServizi* openAccount() {
        if (!dispatcher().RunCommand(QStringLiteral("zaru\\servizi\\1\\000002"))) return nullptr;
        QCoreApplication::processEvents();
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* form = qobject_cast<services::frmServizi*>(sub->widget())) return form;
        return nullptr;
    }
    // Collects the partly paid note of the account with an invoice made, from the grid's menu.
    void collectTheNote(services::frmServizi& f) {
        ASSERT_TRUE(MakeNoteCurrent(f));
        const std::vector<QString> keys = f.GridPopupKeys(1);
        EXPECT_NE(std::find(keys.begin(), keys.end(), QStringLiteral("incasso")), keys.end());
        EXPECT_NE(std::find(keys.begin(), keys.end(), QStringLiteral("contab\\scadview\\C\\000002")), keys.end());
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<collections::frmServiziPag*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QCheckBox*>(QStringLiteral("chk"))->setChecked(true);
            dialog->findChild<QCheckBox*>(QStringLiteral("chkcont"))->setChecked(true);
            dialog->setText(QStringLiteral("txt(2)"), QStringLiteral("INC"));
            dialog->Confirm();
        });
        prompter_.answers = {PromptAnswer::Ok};
        f.RunGridPopupKey(1, QStringLiteral("incasso"));
    }
};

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

// The balance of the partly paid note: its invoice deducts the advance already
// paid on a line of negative quantity, and is exported all the same (the
// program names the file only once the schema accepted it).
TEST_P(DemoCollections, TheInvoiceMadeWhenAPartlyPaidNoteIsCollectedIsExported) {
    const long long scadenza = company()
                                   .query(QStringLiteral("SELECT s.IDRec FROM Scadenze s JOIN MovMagTestata h ON "
                                                         "h.Esercizio = s.Esercizio AND h.Numero = s.NumRegMag WHERE "
                                                         "h.TipoDoc = 'PROF' AND h.Contropartita = '000002'"))
                                   .value(0)
                                   .toInt();
    const collections::CollectSettings settings = collections::ReadCollectSettings(context(), host::Host().Context());
    collections::CollectOutcome out;
    prompter_.answers = {PromptAnswer::Ok};
    ASSERT_EQ(collections::CollectSelectedDocuments(
                  context(), settings, QStringLiteral("000002"), {scadenza},
                  [](const collections::CollectProposal& p) {
                      collections::CollectChoices ch;
                      ch.date = QDate(2026, 5, 4);
                      ch.amount = p.amount;
                      ch.generate = true;
                      ch.procedure = QStringLiteral("2");
                      return std::optional(ch);
                  },
                  &out),
              collections::CollectConfirmed);
    ASSERT_EQ(out.invoices.size(), 1u) << prompter_.shown.join(QStringLiteral("\n")).toStdString();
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

VELMARP_ON_BOTH_ENGINES(DemoCollections);

}  // namespace
}  // namespace velmarp::test
