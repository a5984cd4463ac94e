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

#include "ProgramSession.h"
#include "grid/DataGrid.h"
#include "register/frmServizi.h"
#include "billrun/frmLog.h"
#include "windows/frmServiziPag.h"
#include "collect/CollectDialogRules.h"
#include "collect/CollectRun.h"
#include "db/TypedValue.h"
#include "duedates/DueDateGeneration.h"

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

TEST_P(DemoCollections, TheServicesRegistersAccountCollectsTheSelectedNote) {
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("zaru\\servizi\\1\\000002")));
    QCoreApplication::processEvents();
    services::frmServizi* f = nullptr;
    for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
        if (auto* form = qobject_cast<services::frmServizi*>(sub->widget())) f = form;
    ASSERT_NE(f, nullptr);
    // The partly paid note of client 000002: its document row.
    DataGrid& g = f->accountGrid();
    int docRow = -1;
    for (int r = 0; r < g.displayRowCount(); ++r) {
        const int data = g.rowDataIndex(r);
        if (data >= 0 && f->account().lines[size_t(data)].row.tipoInfo == QLatin1String("DOC")) docRow = r;
    }
    ASSERT_GE(docRow, 0);
    g.setCurrentCell(docRow, 1);
    const std::vector<QString> keys = f->GridPopupKeys(1);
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
    f->RunGridPopupKey(1, QStringLiteral("incasso"));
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

VELMARP_ON_BOTH_ENGINES(DemoCollections);

}  // namespace
}  // namespace velmarp::test
