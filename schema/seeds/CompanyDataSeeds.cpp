#include "seeds/CompanyDataSeeds.h"

#include "db/Connection.h"

namespace velmarp::schema {

void SeedDemoCompanyData(db::Connection& company) {
    const db::Dialect& d = company.dialect();
    const QStringList columns = {QStringLiteral("DtPartita IVA"), QStringLiteral("DtCodice Fiscale"),
                                 QStringLiteral("CodRegione"),    QStringLiteral("RegimeFiscale"),
                                 QStringLiteral("Tel1"),          QStringLiteral("DtE-mail"),
                                 QStringLiteral("UfficioIVA"),    QStringLiteral("DtPeriodicitaLiquidazioneIva")};
    QStringList sets;
    for (const QString& c : columns) sets << d.identifier(c) + QStringLiteral(" = ?");
    company.execute(QStringLiteral("UPDATE Ditta SET ") + sets.join(QStringLiteral(", ")),
                    {Value("07654321012"), Value("07654321012"), Value(8), Value("RF01"), Value("06 1234567"),
                     Value("info@studiodemo.it"), Value("Roma"), Value(1)});
}

}  // namespace velmarp::schema
