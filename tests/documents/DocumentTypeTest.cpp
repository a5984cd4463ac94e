// The document-type record and the causal record, and the types shipped with
// a new company.

#include <gtest/gtest.h>

#include "db/Connection.h"
#include "documents/DocumentsDatabase.h"
#include "types/DocumentType.h"
#include "seeds/ShippedDocumentTypes.h"

namespace velmarp::documents {
namespace {

// With a bar on both sides of each code, a code can be searched for as a whole. Bars already
// present are not doubled, and an empty list becomes a single bar.
TEST(CausalList, GetsBarsAtBothEnds) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"A|B", "|A|B|"}, {"|A|B|", "|A|B|"}, {"", "|"}, {"A", "|A|"}, {"|A", "|A|"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(NormaliseCausalList(in), QString::fromLatin1(out)) << in;
}

class DocumentTypes : public ::testing::TestWithParam<db::Engine> {
protected:
    test::DocumentsDatabase db{GetParam()};
};

TEST_P(DocumentTypes, RecordFromTheTypeAndItsRows) {
    db::Connection& c = db.connection();
    // 'FT2' takes its numbering from 'FATT' and its layouts from 'BASE'. Its accounting causal and
    // protocol are filled in although FlgMovCont is false, to show that the record blanks them.
    c.execute(QStringLiteral("INSERT INTO TipiDoc (Codice, Descrizione, Categoria, FlgMovCont, CodCauCont, Protocollo, "
                             "CauAmmesse, TipoDocNum, TipoDocRep, GestioneRit) VALUES "
                             "('FT2', 'Fattura bis', 'FA', ?, 'CC', 'V', 'VEN|vx', 'FATT', 'BASE', ?), "
                             "('NOC', 'Senza contabilità', 'XX', ?, 'CC', 'V', '', 'NOC', '', ?)"),
              {Value(false), Value(true), Value(false), Value(false)});
    // CodSub is text, where '10' sorts before '2'; the record must order the layouts as numbers, 2
    // and then 10. The layout of 'FT2' itself must not appear, since TipoDocRep points to 'BASE'.
    c.execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str50a, str255) VALUES "
                             "('BASE', 'REPORT', '10', 'Dieci', 'dieci.rpt'), ('BASE', 'REPORT', '2', '', 'due.rpt'), "
                             "('FT2', 'REPORT', '1', 'Propria', 'propria.rpt')"));
    c.execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str1a, flg1, Flags) VALUES ('FT2', 'DOC', '1', '1', ?, 5)"),
              {Value(true)});

    // The code is given in lower case, and the record carries it as stored.
    const TipoDocInfo t = RecuperoParametriTipoDocumento(db.context(), "ft2");
    EXPECT_EQ(t.Codice, QStringLiteral("FT2"));
    EXPECT_EQ(t.CauAmmesse, QStringLiteral("|VEN|vx|"));
    // Case is ignored, so "VX" matches the listed "vx", while "VE" must not match as the beginning
    // of "VEN".
    EXPECT_TRUE(t.allowsCausal("VX"));
    EXPECT_FALSE(t.allowsCausal("VE"));
    EXPECT_TRUE(t.CodCauCont.isEmpty());  // not passed to accounting
    EXPECT_TRUE(t.Protocollo.isEmpty());
    EXPECT_TRUE(t.GestioneRit);
    EXPECT_EQ(t.TipoDocNum, QStringLiteral("FATT"));
    ASSERT_EQ(t.Reports.size(), 2u);  // the layouts of TipoDocRep, by number
    EXPECT_EQ(t.Reports[0].number, 2);
    // The layout was stored with an empty title, which the record replaces with this text.
    EXPECT_EQ(t.Reports[0].title, QStringLiteral("<non definito>"));
    EXPECT_EQ(t.Reports[1].file, QStringLiteral("dieci.rpt"));
    EXPECT_TRUE(t.FlgTrasporto);
    EXPECT_FALSE(t.FlgControlloDate);
    EXPECT_EQ(t.DocFlags, 5);

    const TipoDocInfo plain = RecuperoParametriTipoDocumento(db.context(), "NOC");
    EXPECT_TRUE(plain.FlgControlloDate);  // no 'DOC' row
    EXPECT_FALSE(plain.FlgTrasporto);
    EXPECT_EQ(plain.CauAmmesse, QStringLiteral("|"));

    const TipoDocInfo none = RecuperoParametriTipoDocumento(db.context(), "NONE");
    EXPECT_FALSE(none.exists());
    // An unknown type has the date check off, unlike an existing type without a 'DOC' row, where
    // it is on.
    EXPECT_FALSE(none.FlgControlloDate);
    EXPECT_EQ(none.DocFlags, 0);
}

TEST_P(DocumentTypes, CausalRecord) {
    db.connection().execute(QStringLiteral("INSERT INTO TabCauMagaz (Codice, Descrizione, TipoMov, EsistenzaQTA, AggDataUltVen) "
                                           "VALUES ('C1', 'Uno', '', -1, ?)"),
                            {Value(true)});
    const CausaleMagazzino k = RecuperoCausaleMagazzino(db.context(), "C1");
    // An empty TipoMov is read as "X", so an empty one in the record is left to mean that the
    // causal does not exist, as for "NONE" below.
    EXPECT_EQ(k.TipoMov, QStringLiteral("X"));
    EXPECT_EQ(k.EsistenzaQTA, -1);
    EXPECT_TRUE(k.AggDataUltVen);
    EXPECT_TRUE(RecuperoCausaleMagazzino(db.context(), "NONE").TipoMov.isEmpty());
}

TEST_P(DocumentTypes, ShippedTypesIncludeProformaAndInvoice) {
    schema::AddShippedDocumentTypes(db.connection());
    schema::AddShippedDocumentTypes(db.connection());  // twice changes nothing
    const TipoDocInfo prof = RecuperoParametriTipoDocumento(db.context(), "PROF");
    EXPECT_EQ(prof.Categoria, QStringLiteral("PF"));
    EXPECT_EQ(prof.NewDocTipo, QStringLiteral("FATT"));
    EXPECT_TRUE(prof.GestioneCPA);
    const TipoDocInfo fatt = RecuperoParametriTipoDocumento(db.context(), "FATT");
    EXPECT_EQ(fatt.Categoria, QStringLiteral("FA"));
    EXPECT_TRUE(fatt.allowsCausal("VEN"));
    EXPECT_TRUE(fatt.FlgControlloDate);
    // Follows the invoice's causal code to its record: a code without a causal would give an empty
    // TipoMov.
    EXPECT_EQ(RecuperoCausaleMagazzino(db.context(), fatt.CodCauMag).TipoMov, QStringLiteral("V"));
}

// Runs the DocumentTypes tests on each engine; CausalList needs no database and stays outside.
VELMARP_ON_BOTH_ENGINES(DocumentTypes);

}  // namespace
}  // namespace velmarp::documents
