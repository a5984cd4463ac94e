// The collect dialog: the client's saved choices, the procedures offered
// once each, the causal that must balance, the accounting right and the
// posting date inside the current fiscal year.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "collect/CollectDialogRules.h"
#include "db/Connection.h"
#include "db/LookupConnection.h"
#include "services/DocumentsRunFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/TestHost.h"
#include "windows/frmServiziPag.h"

namespace velmarp::collections {
namespace {

TEST(CollectDialogDefaults, SavedChoicesReadBackAndBadNumbersCountAsNone) {
    const CollectDialogDefaults d = ParseCollectDefaults(QStringLiteral("3;1;0;INC"));
    EXPECT_EQ(d.procedure, 3);
    EXPECT_TRUE(d.generate);
    EXPECT_FALSE(d.post);
    EXPECT_EQ(d.causal, QStringLiteral("INC"));
    EXPECT_EQ(ParseCollectDefaults(QStringLiteral("x;;;")).procedure, 0);
    EXPECT_EQ(ParseCollectDefaults(QString()).causal, QString());
    EXPECT_EQ(FormatCollectDefaults(QString(), false, true, QStringLiteral(" INC ")), QStringLiteral("-1;0;1;INC"));
}

class CollectDialog : public ::testing::TestWithParam<db::Engine> {
protected:
    CollectDialog() : db(GetParam()), docs(db) {
        db::Connection& c = db.connection();
        // Procedure 3 names PROF twice and a longer code that only starts like it.
        c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, memo1, flg1) VALUES ('DX', '3', 'PROF|PROFX|PROF|', ?), "
                                 "('DX', '4', 'PROFX|', ?)"),
                  {Value(false), Value(false)});
        c.execute(QStringLiteral("INSERT INTO TabCauCont (CodCauCont, DesCauCont, ckvaincassofattura) VALUES "
                                 "('INC', 'Incasso fattura', ?), ('GIRO', 'Giroconto', ?)"),
                  {Value(true), Value(false)});
        c.execute(QStringLiteral("INSERT INTO TbCausGui (CodiceCausaleGuidata, ProgressivoCauGui, CodiceCauGui, "
                                 "TipoCauGui) VALUES ('INC', 1, '0301001', 'CA'), ('INC', 2, '0501002', 'CD'), "
                                 "('GIRO', 1, '0501002', 'CD')"));
        fiscalYear.Esercizio = 1;
        fiscalYear.DataInizio = QDate(2026, 1, 1);
        fiscalYear.DataFine = QDate(2026, 12, 31);
        host.rights = [this](const QString&) { return QStringList{rightsLevel, "", ""}; };
        db::SetLookupConnection(&c);
    }
    ~CollectDialog() override { db::SetLookupConnection(nullptr); }

    test::ServicesDatabase db;
    test::DocumentsRunCompany docs;
    test::TestHost host;
    test::ScriptedPrompter prompts;
    ConfigContabile fiscalYear;
    QString rightsLevel = QStringLiteral("ALL");
    CollectProposal proposal{QStringLiteral("C1"), QStringLiteral("PF"), QDate(2026, 6, 30), Money::fromUnits(10688000)};
};

TEST_P(CollectDialog, ProceduresAreListedOnceAndCausalsMustBalance) {
    const auto procedures = CollectGenerationProcedures(db.connection(), QStringLiteral("PF"));
    ASSERT_EQ(procedures.size(), 2u);  // "2" and "3"; "4" names no type of the category
    EXPECT_EQ(procedures[0].code, QStringLiteral("2"));
    EXPECT_EQ(procedures[1].code, QStringLiteral("3"));
    EXPECT_TRUE(CollectGenerationProcedures(db.connection(), QStringLiteral("XX")).empty());
    EXPECT_EQ(CheckCollectionCausal(db.connection(), QStringLiteral("INC")), CausalCheck::Ok);
    EXPECT_EQ(CheckCollectionCausal(db.connection(), QStringLiteral("GIRO")), CausalCheck::Unbalanced);
    EXPECT_EQ(CheckCollectionCausal(db.connection(), QStringLiteral("NONE")), CausalCheck::NoAccountRows);
    EXPECT_FALSE(DateInFiscalYear(fiscalYear, QDate(2025, 12, 31)));
    EXPECT_TRUE(DateInFiscalYear(fiscalYear, QDate(2026, 12, 31)));
}

TEST_P(CollectDialog, ConfirmedChoicesAndTheClientsDefaults) {
    db.connection().execute(QStringLiteral("UPDATE TbClient SET DftCodProc = '3;1;1;INC' WHERE cmclcodcli = 'C1'"));
    frmServiziPag dialog(db.context().documents, fiscalYear, proposal);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Incasso da Cliente C1"));
    auto* procedures = dialog.findChild<QComboBox*>(QStringLiteral("cbo"));
    EXPECT_EQ(procedures->currentData().toString(), QStringLiteral("3"));
    EXPECT_EQ(dialog.text(QStringLiteral("pnl(0)")), QStringLiteral("Incasso fattura"));
    EXPECT_EQ(dialog.text(QStringLiteral("txt(1)")), QStringLiteral("1.068,80"));
    dialog.findChild<QCheckBox*>(QStringLiteral("chkGrp"))->setChecked(true);
    dialog.setText(QStringLiteral("txt(3)"), QStringLiteral("Bonifico"));
    ASSERT_TRUE(dialog.Confirm());
    const CollectChoices ch = dialog.choices();
    EXPECT_EQ(ch.date, QDate(2026, 6, 30));
    EXPECT_EQ(ch.amount, Money::fromUnits(10688000));
    EXPECT_TRUE(ch.generate && ch.post && ch.group);
    EXPECT_EQ(ch.procedure, QStringLiteral("3"));
    EXPECT_EQ(ch.causal, QStringLiteral("INC"));
    EXPECT_EQ(ch.notes, QStringLiteral("Bonifico"));
}

TEST_P(CollectDialog, AnUnbalancedCausalOrADateOutsideTheYearIsRefusedAndLeavingKeepsTheChoices) {
    frmServiziPag dialog(db.context().documents, fiscalYear, proposal);
    dialog.findChild<QCheckBox*>(QStringLiteral("chkcont"))->setChecked(true);
    dialog.setText(QStringLiteral("txt(2)"), QStringLiteral("GIRO"));
    prompts.answer(PromptAnswer::Ok);
    EXPECT_FALSE(dialog.Confirm());
    EXPECT_TRUE(prompts.asked().back().text.contains(QStringLiteral("righe 'CA'")));
    dialog.setText(QStringLiteral("txt(2)"), QStringLiteral("INC"));
    dialog.setText(QStringLiteral("txt(0)"), QStringLiteral("31/12/2025"));
    prompts.answer(PromptAnswer::Ok);
    EXPECT_FALSE(dialog.Confirm());
    EXPECT_TRUE(dialog.CancelSelected());
    dialog.reject();
    EXPECT_EQ(db.connection()
                  .query(QStringLiteral("SELECT DftCodProc FROM TbClient WHERE cmclcodcli = 'C1'"))
                  .text(QStringLiteral("DftCodProc")),
              QStringLiteral("2;0;1;INC"));
}

TEST_P(CollectDialog, WithoutTheAccountingRightThePostBoxIsNeverTicked) {
    rightsLevel = QStringLiteral("NONE");
    db.connection().execute(QStringLiteral("UPDATE TbClient SET DftCodProc = '2;1;1;INC' WHERE cmclcodcli = 'C1'"));
    frmServiziPag dialog(db.context().documents, fiscalYear, proposal);
    auto* post = dialog.findChild<QCheckBox*>(QStringLiteral("chkcont"));
    EXPECT_FALSE(post->isChecked());
    EXPECT_FALSE(post->isEnabled());
    EXPECT_TRUE(dialog.text(QStringLiteral("txt(2)")).isEmpty());
}

VELMARP_ON_BOTH_ENGINES(CollectDialog);

}  // namespace
}  // namespace velmarp::collections
