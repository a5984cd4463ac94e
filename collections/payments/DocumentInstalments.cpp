#include "payments/DocumentInstalments.h"

#include "db/RowView.h"
#include "db/TypedValue.h"

namespace velmarp::collections {

std::vector<DocumentInstalment> ReadDocumentInstalments(db::Connection& c, int esercizio, long long numRegMag) {
    std::vector<DocumentInstalment> instalments;
    c.forEachRow(QStringLiteral("SELECT r.IDRec, r.Esercizio, r.Numero, r.Importo, r.Pagato, r.c_Importo, r.c_Pagato, "
                                "r.flg1, r.Cambio, r.CodVal FROM ScadRighe r WHERE r.Esercizio = ? AND r.Numero IN "
                                "(SELECT s.Numero FROM Scadenze s WHERE s.Esercizio = ? AND s.NumRegMag = ?) "
                                "ORDER BY r.Numero, r.NRata, r.IDRec"),
                 {Value(esercizio), Value(esercizio), Value(numRegMag)}, [&](const db::RowView& v) {
                     DocumentInstalment r;
                     r.idRec = v.value(0).toInt();
                     r.esercizio = int(v.value(1).toInt());
                     r.numero = v.value(2).toInt();
                     r.importo = db::MoneyOf(v.value(3));
                     r.pagato = db::MoneyOf(v.value(4));
                     r.companyImporto = db::MoneyOf(v.value(5));
                     r.companyPagato = db::MoneyOf(v.value(6));
                     r.settled = !v.value(7).isNull() && v.value(7).toBool();
                     r.cambio = v.value(8).isNull() ? Decimal8() : v.value(8).toDecimal();
                     r.codVal = db::TextOf(v.value(9));
                     instalments.push_back(r);
                     return true;
                 });
    return instalments;
}

Money DocumentResidual(db::Connection& c, int esercizio, long long numRegMag) {
    Money residual;
    for (const DocumentInstalment& r : ReadDocumentInstalments(c, esercizio, numRegMag)) residual += r.open();
    return residual;
}

}  // namespace velmarp::collections
