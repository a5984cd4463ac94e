// Generation procedures: the "@SERV@" settings of a services procedure and
// the workstation's rows of zTEMP_TipiDoc with the procedure's overrides.

#include <gtest/gtest.h>

#include "db/Connection.h"
#include "db/schema/SchemaTools.h"
#include "procedures/GenerationProcedures.h"
#include "services/ServicesDatabase.h"

namespace velmarp::services {
namespace {

// Two notations are accepted: quoted codes separated by commas, where a doubled quote stands for
// one, and codes separated by bars. The bar after the last code adds no empty entry, and a null
// string gives an empty list.
TEST(ProcedureTypeLists, QuotedListsAndProcedureMemos) {
    EXPECT_EQ(ParseTypeList(QStringLiteral("'NOTA', 'FATT'")), (QStringList{"NOTA", "FATT"}));
    EXPECT_EQ(ParseTypeList(QStringLiteral("NOTA|FATT|")), (QStringList{"NOTA", "FATT"}));
    EXPECT_EQ(ParseTypeList(QStringLiteral("'O''K'")), (QStringList{"O'K"}));
    EXPECT_TRUE(ParseTypeList(QString()).isEmpty());
}

class GenerationProcedures : public ::testing::TestWithParam<db::Engine> {
protected:
    test::ServicesDatabase db{GetParam()};

    // CodSub holds the procedure the override belongs to. The fixed values are all different from
    // one another where they are text, so a column copied to the wrong place shows up in the
    // checks on the work rows.
    void addOverride(const char* type, const char* procedure, const char* newType, int flags) {
        db.connection().execute(
            QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str10a, str10b, str10c, str10d, str255, flg1, "
                           "str1a, str1b, Flags) VALUES (?, 'DX', ?, ?, 'CAU2', 'B', 'SCA', 'Rif. {NumDoc}', ?, 'V', "
                           "'2', ?)"),
            {Value(type), Value(procedure), Value(newType), Value(true), Value(flags)});
    }
    db::Recordset workRows(const QString& idpc) {
        return db.connection().query(
            QStringLiteral("SELECT * FROM zTEMP_TipiDoc WHERE IDPC = ? ORDER BY Codice"), {Value(idpc)});
    }
};

// The row is looked up by procedure, and a missing one gives an empty result, not default
// settings. That is checked before the insert and again for procedure 2 after it.
TEST_P(GenerationProcedures, ServicesSettingsRow) {
    EXPECT_FALSE(ReadServicesProcedure(db.connection(), QStringLiteral("1")));
    db.connection().execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str10a, str10b, str10c) "
                                           "VALUES ('@SERV@', 'DX', '1', 'PROF', 'VEN', 'A')"));
    const auto settings = ReadServicesProcedure(db.connection(), QStringLiteral("1"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->targetType, QStringLiteral("PROF"));
    EXPECT_EQ(settings->causal, QStringLiteral("VEN"));
    EXPECT_EQ(settings->series, QStringLiteral("A"));
    EXPECT_FALSE(ReadServicesProcedure(db.connection(), QStringLiteral("2")));
}

TEST_P(GenerationProcedures, WorkstationRowsWithOverrides) {
    addOverride("PROF", "3", "NOTA", ProcedureFlagKeepWarehouses | ProcedureFlagCopyNotes);
    addOverride("NOTA", "4", "FATT", ProcedureFlagCopyNotes);  // another procedure's override: not applied
    // A copy of the context that differs only in the workstation, so both write to the same table
    // under different IDPC values.
    ServicesContext other = db.context();
    other.documents.workstation = QStringLiteral("PC2");

    // For this other table name the call returns 0, just like the successful calls below, but
    // creates nothing; the return value alone does not tell the two apart.
    EXPECT_EQ(CreazioneTabellaTemporanea(db.context(), QStringLiteral("zTEMP_Altro")), 0);
    EXPECT_FALSE(db::TableExists(db.connection(), QStringLiteral("zTEMP_Altro")));

    // PC2 is prepared first, so its row is already there each time PC1's rows are written.
    ASSERT_EQ(PreparazioneTipiDocTemp(other, {QStringLiteral("NOTA")}, QStringLiteral("4")), 0);
    ASSERT_EQ(PreparazioneTipiDocTemp(db.context(), ParseTypeList(QStringLiteral("'PROF','NOTA','NONE'")),
                                      QStringLiteral("3")),
              0);
    db::Recordset rows = workRows(QStringLiteral("PC1"));
    // Three types were asked for, but NONE does not exist. The rows come ordered by code, so NOTA
    // is read before PROF.
    ASSERT_EQ(rows.recordCount(), 2);  // a type that does not exist gets no row
    // NOTA keeps its own settings, without register or flags.
    EXPECT_EQ(rows.text(QStringLiteral("Codice")), QStringLiteral("NOTA"));
    EXPECT_EQ(rows.text(QStringLiteral("Descrizione")), QStringLiteral("Notula"));
    // Procedure 4's override would have given NOTA a new type and flags; finding neither shows
    // that overrides are matched on the procedure as well as the type.
    EXPECT_FALSE(rows.boolean(QStringLiteral("FlgNewDoc")));
    EXPECT_TRUE(rows.text(QStringLiteral("NewDocRegIVATipo")).isEmpty());
    EXPECT_EQ(rows.integer(QStringLiteral("Flags")), 0);
    rows.moveNext();
    EXPECT_EQ(rows.text(QStringLiteral("Codice")), QStringLiteral("PROF"));
    // From here on the values are those of addOverride, each checked under its column name in the
    // work table.
    EXPECT_TRUE(rows.boolean(QStringLiteral("FlgNewDoc")));
    EXPECT_EQ(rows.text(QStringLiteral("NewDocTipo")), QStringLiteral("NOTA"));
    EXPECT_EQ(rows.text(QStringLiteral("NewDocCau")), QStringLiteral("CAU2"));
    EXPECT_EQ(rows.text(QStringLiteral("NewDocSerie")), QStringLiteral("B"));
    EXPECT_EQ(rows.text(QStringLiteral("NewDocDes")), QStringLiteral("Rif. {NumDoc}"));
    EXPECT_EQ(rows.text(QStringLiteral("MovMagCau")), QStringLiteral("SCA"));
    EXPECT_TRUE(rows.boolean(QStringLiteral("RichiediEvasione")));
    EXPECT_EQ(rows.text(QStringLiteral("NewDocRegIVATipo")), QStringLiteral("V"));
    EXPECT_EQ(rows.text(QStringLiteral("NewDocRegIVASerie")), QStringLiteral("2"));
    // The two flags passed for procedure 3 combine to 3 and must arrive together.
    EXPECT_EQ(rows.integer(QStringLiteral("Flags")), 3);

    // A second run rewrites only its own workstation's rows.
    ASSERT_EQ(PreparazioneTipiDocTemp(db.context(), {QStringLiteral("FATT")}, QStringLiteral("3")), 0);
    // PC1 had two rows and now has one, so its old rows are removed before the new one is written.
    EXPECT_EQ(workRows(QStringLiteral("PC1")).recordCount(), 1);
    const db::Recordset others = workRows(QStringLiteral("PC2"));
    ASSERT_EQ(others.recordCount(), 1);
    // FATT comes from procedure 4's override, so PC2's row survived both of PC1's runs with its
    // contents intact.
    EXPECT_EQ(others.text(QStringLiteral("NewDocTipo")), QStringLiteral("FATT"));
}

// Each TEST_P above runs on both engines; the type list test uses no database and runs once.
VELMARP_ON_BOTH_ENGINES(GenerationProcedures);

}  // namespace
}  // namespace velmarp::services
