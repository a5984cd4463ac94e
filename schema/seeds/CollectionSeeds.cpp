/*
 * Sets up, in one transaction and for one company only, the accounts and causal used to record a
 * collected invoice.
 */
#include "seeds/CollectionSeeds.h"

#include "core/Value.h"
#include "db/Connection.h"

namespace velmarp::schema {

void SeedDemoCollections(db::Connection& company, const QString& companyCode) {
    if (companyCode.compare(QLatin1String("DEMO_P"), Qt::CaseInsensitive) != 0) return;
    db::Transaction t = company.transaction();
    company.execute(QStringLiteral("UPDATE Ditta SET CodBanca = 'STUDIO01', CodPagEff = 'PAG'"));
    company.execute(QStringLiteral("INSERT INTO TbPiacon (cmpccodice, cmpcmastro, cmpcconto, cmpcsottoconto, "
                                   "cmpcdescrizione) VALUES ('1801', '18', '01', '', 'Cassa contanti')"));
    company.execute(QStringLiteral("INSERT INTO TabCauCont (CodCauCont, DesCauCont, ckvaincassofattura) "
                                   "VALUES ('INC', 'Incasso fattura', ?)"),
                    {Value(true)});
    // The control account is read from the company row rather than repeated here, so guided row 1
    // follows whatever account that row names.
    const QString clients = company.query(QStringLiteral("SELECT DtContoClienti FROM Ditta")).text(QStringLiteral("DtContoClienti"));
    // Row 1 ('CA') takes the clients' account, row 2 ('CD') the cash account 1801 inserted above.
    company.execute(QStringLiteral("INSERT INTO TbCausGui (CodiceCausaleGuidata, ProgressivoCauGui, CodiceCauGui, "
                                   "TipoCauGui) VALUES ('INC', 1, ?, 'CA'), ('INC', 2, '1801', 'CD')"),
                    {Value(clients)});
    t.commit();
}

}  // namespace velmarp::schema
