/*
 * Checks, on both engines, which instalments are chosen for the clients' due date print and that
 * the print itself comes out. The choice is kept as rows of zTEMP_ScadPrtSel marked with the
 * workstation's id, which the tests read back joined to ScadRighe. Of the five instalments the
 * fixture writes, three are open and belong to clients. The print test replaces the modal dialog
 * with a callback, then reads the text of the PDF that was written.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include "PrintsFixture.h"
#include "call/cReport.h"
#include "db/Transaction.h"
#include "dialogs/ModalRunner.h"
#include "prints/OpenInstalmentsPrint.h"
#include "support/PdfText.h"
#include "support/ScriptedPrompter.h"
#include "windows/frmPrint.h"

namespace velmarp::reports::test {
namespace {

// Instalments of two clients and a supplier: the client C2's second one is
// settled, the supplier's is not a client's.
class OpenInstalments : public ::testing::TestWithParam<db::Engine> {
protected:
    // CreateCompany must come first, because the clients and schedules go into tables it makes.
    void SetUp() override {
        CreateCompany(c());
        PrintsData d(c());
        d.client(QStringLiteral("C1"), QStringLiteral("Uno"));
        d.client(QStringLiteral("C2"), QStringLiteral("Due"));
        // The later due date is written first, so a list in order of entry would differ from one
        // in order of date.
        schedule(1, QStringLiteral("C"), QStringLiteral("C1"), {{QDate(2024, 5, 31), false}, {QDate(2024, 3, 31), false}});
        schedule(2, QStringLiteral("C"), QStringLiteral("C2"), {{QDate(2024, 4, 30), false}, {QDate(2024, 1, 31), true}});
        schedule(3, QStringLiteral("F"), QStringLiteral("F1"), {{QDate(2024, 2, 28), false}});
    }
    db::Connection& c() { return database.connection(); }

    // Writes one schedule header and its instalments. The number ties the rows to their header and
    // also serves as document number, so each call needs a different one.
    void schedule(long long numero, const QString& type, const QString& party,
                  const std::vector<std::pair<QDate, bool>>& instalments) {
        c().execute(QStringLiteral("INSERT INTO Scadenze (Esercizio, Numero, Tipo, CodAnag, Documento, DataDoc, NumDoc) "
                                   "VALUES (2024, ?, ?, ?, ?, ?, ?)"),
                    {Value(numero), Value(type), Value(party), Value(QStringLiteral("Notula n. %1").arg(numero)),
                     Value(QDate(2024, 1, 1)), Value(numero)});
        int n = 0;
        // Instalments are numbered from 1 in the order given. Each is worth 100 in both amount
        // columns, and the settled mark goes to flg1.
        for (const auto& [due, settled] : instalments)
            c().execute(QStringLiteral("INSERT INTO ScadRighe (Esercizio, Numero, NRata, Tipo, DataScad, Importo, c_Importo, "
                                       "flg1) VALUES (2024, ?, ?, 'RD', ?, ?, ?, ?)"),
                        {Value(numero), Value(++n), Value(due), Value(Money::fromInt(100)), Value(Money::fromInt(100)),
                         Value(settled)});
    }

    // The due dates of the workstation's chosen instalments, in their order.
    QStringList chosen(db::Connection& connection, const QString& idpc) {
        QStringList out;
        // The selection holds only the ids of instalments, so the join fetches the dates. The
        // query sorts them, which lets the tests compare whole lists.
        connection.forEachRow(QStringLiteral("SELECT r.DataScad FROM zTEMP_ScadPrtSel s JOIN ScadRighe r ON r.IDRec = "
                                             "s.IDRata WHERE s.IDPC = ? ORDER BY r.DataScad"),
                              {Value(idpc)}, [&](const db::RowView& r) {
                                  out << r.value(0).toDateTime().date().toString(QStringLiteral("dd/MM"));
                                  return true;
                              });
        return out;
    }

    velmarp::test::TestDatabase database{GetParam()};
    velmarp::test::ScriptedPrompter prompts;
};

TEST_P(OpenInstalments, TheClientsOpenInstalmentsOfEachWorkstation) {
    std::unique_ptr<db::Connection> other = database.openAnother();
    // The second connection opens the database that SetUp has already filled. It needs only the
    // catalogue and its own session work tables; creating the database again is not its task.
    other->setCatalogue(&schema::CompanyCatalogue());
    db::CreateSessionWorkTables(*other, schema::CompanyCatalogue());
    {
        // Each choice is committed before the other connection starts its own, so the two never
        // write at the same time.
        db::Transaction t = c().transaction();
        EXPECT_EQ(ChooseOpenInstalments(c(), QStringLiteral("PC1")), 3);
        t.commit();
    }
    {
        db::Transaction t = other->transaction();
        EXPECT_EQ(ChooseOpenInstalments(*other, QStringLiteral("PC2")), 3);
        t.commit();
    }
    // Settled 31/01 and the supplier's 28/02 are left out. Each workstation finds its own three
    // rows, neither doubled nor removed by the other's choice.
    EXPECT_EQ(chosen(c(), QStringLiteral("PC1")), QStringList({"31/03", "30/04", "31/05"}));
    EXPECT_EQ(chosen(*other, QStringLiteral("PC2")), QStringList({"31/03", "30/04", "31/05"}));
}

TEST_P(OpenInstalments, BothKindsPrintAndACancelLeavesTheTableAlone) {
    QTemporaryDir out;
    auto report = CreateReportObject(c(), database.settings().path, nullptr, nullptr);
    report->PDF_ShowUI = false;
    PrintContext context;
    context.connection = &c();
    context.report = report.get();
    context.idpc = QStringLiteral("PC1");
    {
        // The runner answers dialogs only while it is in scope, so the cancelling one ends with
        // this block and cannot meet the prints below.
        const ScopedModalRunner cancel([](QDialog& dialog) {
            dialog.reject();
            return dialog.result();
        });
        EXPECT_FALSE(StampaScadenziario(context, 1));
    }
    // Nothing was chosen for PC1 before, so any row here would mean that the selection was written
    // before the dialog was confirmed.
    EXPECT_TRUE(chosen(c(), QStringLiteral("PC1")).isEmpty());
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        const QString pdf = out.filePath(QStringLiteral("scadenze%1.pdf").arg(kind));
        {
            const ScopedModalRunner answer([&](QDialog& dialog) {
                auto& print = dynamic_cast<frmPrint&>(dialog);
                print.chooseTile(3);
                print.pdfPathField().setText(pdf);
                print.openPdfBox().setChecked(false);
                print.confirm();
                return dialog.result();
            });
            // The answer is queued before the call, because the message about the saved file is
            // asked while StampaScadenziario is still running.
            prompts.answer(PromptAnswer::Ok);
            EXPECT_TRUE(StampaScadenziario(context, kind));
        }
        // The prompter is shared by both passes and keeps what it was asked, so the last entry
        // belongs to this print.
        EXPECT_EQ(prompts.asked().back().text, QStringLiteral("Il file PDF è stato salvato in:\n") + pdf);
        // Line breaks and runs of spaces from the page layout become single spaces, so that they
        // cannot split the words searched for.
        const QString text = velmarp::test::PdfText(pdf).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("Uno"))) << text.toStdString();
        // Three instalments of 100 each; 400,00 or more would mean that the settled one or the
        // supplier's was counted.
        EXPECT_TRUE(text.contains(QStringLiteral("300,00"))) << "the three open instalments";
    }
    // Still three after two prints, not six: choosing again does not pile up rows for the same
    // workstation.
    EXPECT_EQ(chosen(c(), QStringLiteral("PC1")).size(), 3);
}

VELMARP_ON_BOTH_ENGINES(OpenInstalments);

}  // namespace
}  // namespace velmarp::reports::test
