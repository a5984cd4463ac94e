/*
 * Fills in a demonstration company's own row and control accounts, and separately sets the
 * e-invoice folders of a given company. The two functions share no state. The first updates a row
 * that exists and inserts accounts without looking for earlier ones; the second deletes before it
 * inserts, so it can be repeated.
 */
#include "seeds/CompanyDataSeeds.h"

#include "db/Connection.h"

namespace velmarp::schema {

namespace {

// The demonstration office keeps accounts and files tax returns: the 4 %
// contribution of its fee notes goes to the accountants' fund.
const char* const kDemoFundType = "TC02";

struct Account {
    const char* code;
    const char* ledger;
    const char* account;
    const char* description;
};

// The clients' and suppliers' control accounts the company row names (sub-account 000).
const Account kAccounts[] = {
    {"1501", "15", "01", "Crediti verso clienti"},
    {"2601", "26", "01", "Debiti verso fornitori"},
};

}  // namespace

void SeedDemoCompanyData(db::Connection& company) {
    const db::Dialect& d = company.dialect();
    const QStringList columns = {QStringLiteral("DtPartita IVA"), QStringLiteral("DtCodice Fiscale"),
                                 QStringLiteral("CodRegione"),    QStringLiteral("RegimeFiscale"),
                                 QStringLiteral("Tel1"),          QStringLiteral("DtE-mail"),
                                 QStringLiteral("UfficioIVA"),    QStringLiteral("DtPeriodicitaLiquidazioneIva"),
                                 QStringLiteral("TipoCassa")};
    QStringList sets;
    // Names such as "DtPartita IVA" and "DtE-mail" hold a space or a hyphen, so each passes
    // through the dialect's identifier quoting.
    for (const QString& c : columns) sets << d.identifier(c) + QStringLiteral(" = ?");
    // The nine values are matched to the columns by position only: a column added to the list
    // needs its value at the same place. No WHERE clause narrows the update, so it reaches every
    // row of Ditta.
    company.execute(QStringLiteral("UPDATE Ditta SET ") + sets.join(QStringLiteral(", ")),
                    {Value("07654321012"), Value("07654321012"), Value(8), Value("RF01"), Value("06 1234567"),
                     Value("info@studiodemo.it"), Value("Roma"), Value(1), Value(kDemoFundType)});
    for (const Account& a : kAccounts)
        company.execute(QStringLiteral("INSERT INTO TbPiacon (cmpccodice, cmpcmastro, cmpcconto, cmpcsottoconto, "
                                       "cmpcdescrizione) VALUES (?, ?, ?, '000', ?)"),
                        {Value(a.code), Value(a.ledger), Value(a.account), Value(a.description)});
}

void SeedEinvoiceFolders(db::Connection& company, const QString& code) {
    // For code DEMO_P the first folder becomes FatturaPA/DEMO_P/Inviate.
    const QString base = QStringLiteral("FatturaPA/") + code + QLatin1Char('/');
    const std::pair<const char*, const char*> folders[] = {{"FTELFolderOUT", "Inviate"},
                                                           {"FTELFolderOUTTmp", "DaInviare"},
                                                           {"FTELFolderIN", "Ricevute"},
                                                           {"FTELFolderRIC", "Notifiche"}};
    for (const auto& [parametro, folder] : folders) {
        // The row is found by Parametro alone, whatever its Tipo, and replaced by one of Tipo
        // 'FTEL'.
        company.execute(QStringLiteral("DELETE FROM AziendaCFG WHERE Parametro = ?"), {Value(parametro)});
        company.execute(QStringLiteral("INSERT INTO AziendaCFG (Parametro, Tipo, Valore) VALUES (?, 'FTEL', ?)"),
                        {Value(parametro), Value(base + QString::fromLatin1(folder))});
    }
}

}  // namespace velmarp::schema
