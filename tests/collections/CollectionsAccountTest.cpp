// The collections account of the parties (documents with due dates and the
// payments on their instalments) and the sum collected for one document, on
// due dates written by the generation and payments spread by the collections.

#include <gtest/gtest.h>

#include "collections/CollectionsDatabase.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "duedates/DueDateGeneration.h"
#include "payments/PaymentSpreading.h"
#include "records/ProformaCollections.h"

namespace velmarp::collections {
namespace {

using test::M;

class CollectionsAccount : public ::testing::TestWithParam<db::Engine> {
protected:
    test::CollectionsDatabase db{GetParam()};
};

TEST_P(CollectionsAccount, DocumentsAndTheirPaymentsInCompanyCurrency) {
    // Terms U2 give two instalments: 1000 plus 22% VAT is 1220, so document 1 gets 610 twice.
    db.addTerms({"U2", "RD", 2, 0, 30});
    db.storeDocument({1, QDate(2026, 1, 15), "U2", {{"1", "1000", "22"}}});
    db.storeDocument({2, QDate(2026, 2, 10), "RD", {{"1", "500", "0"}}, "NC"});
    // This document belongs to another client, so the account query below must leave it out.
    db.storeDocument({3, QDate(2026, 3, 1), "RD", {{"1", "100", "0"}}, "FATT", "EUR", "1", "000002"});
    ASSERT_EQ(CreaScadenze(db.context(), 1, 0, 1, 1), 0);
    // The credit note is generated with sign -1, which is why its 500 appears as -500 both in Dare
    // and in Residuo.
    ASSERT_EQ(CreaScadenze(db.context(), 1, 0, 2, -1), 0);
    ASSERT_EQ(CreaScadenze(db.context(), 1, 0, 3, 1), 0);
    // 700 on 610 + 610: the first instalment paid, the second split into 90 paid and 520 open.
    ASSERT_EQ(RipartisciPagamento(db.context(), 1, 1, M("700"), QDate(2026, 2, 20), 0, 42, QStringLiteral("Bonifico")), 0);
    // The status is changed after generation and payment, yet the document's row and its payment
    // rows are expected to show 7.
    db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET Stato = 7 WHERE Esercizio = 1 AND Numero = 1"));

    struct Row {
        QString kind;
        long long document;
        Money dare, avere, residuo;
        long long stato, invoice;
        QString note;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    // Sorting by Avere within a document puts the payment rows in a fixed order, 90 before 610.
    db.connection().forEachRow(
        QStringLiteral("SELECT TipoInfo, RifNumReg, Dare, Avere, Residuo, Stato, IDFattura, Note, TipoAnag, CodAnag, "
                       "RifEsercizio FROM _Scad_Scheda WHERE TipoAnag = 'C' AND CodAnag = '000001' "
                       "ORDER BY RifEsercizio, RifNumReg, TipoInfo, Avere, ID"),
        {}, [&](const db::RowView& r) {
            // Column 10 is the fiscal year; Row has no field for it, so it is checked while
            // reading.
            EXPECT_EQ(r.value(10).toInt(), 1);
            rows.push_back({r.value(0).toText(), r.value(1).toInt(), db::MoneyOf(r.value(2)), db::MoneyOf(r.value(3)),
                            db::MoneyOf(r.value(4)), r.value(5).toInt(), r.value(6).toInt(), r.value(7).toText()});
            return true;
        });
    // 1220 less the 700 paid leaves 520 open. The payment appears once per instalment it touched,
    // 610 and 90, each row with its number 42 and its note.
    const std::vector<Row> expected = {
        {"DOC", 1, M("1220"), M("0"), M("520"), 7, 0, ""},
        {"INCASSO", 1, M("0"), M("90"), M("0"), 7, 42, "Bonifico"},
        {"INCASSO", 1, M("0"), M("610"), M("0"), 7, 42, "Bonifico"},
        {"DOC", 2, M("-500"), M("0"), M("-500"), 0, 0, ""},
    };
    // A difference in size must stop the test here, because the loop indexes expected by the size
    // of rows.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(rows[i] == expected[i]) << "row " << i;

    // 610 + 90 = 700. Documents without payments give 0, and so does number 1 in fiscal year 2,
    // where nothing was stored.
    EXPECT_EQ(documents::CollectedForDocument(db.context(), 1, 1), M("700"));
    EXPECT_EQ(documents::CollectedForDocument(db.context(), 1, 2), M("0"));
    EXPECT_EQ(documents::CollectedForDocument(db.context(), 1, 3), M("0"));
    EXPECT_EQ(documents::CollectedForDocument(db.context(), 2, 1), M("0"));
}

VELMARP_ON_BOTH_ENGINES(CollectionsAccount);

}  // namespace
}  // namespace velmarp::collections
