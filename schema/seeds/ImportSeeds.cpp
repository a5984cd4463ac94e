/*
 * Checks the company code, then looks up each kind in Tabelle and inserts the row only when the
 * lookup finds none, so it can run again without duplicates.
 */
#include "seeds/ImportSeeds.h"

#include "core/Value.h"
#include "db/Connection.h"

namespace velmarp::schema {

namespace {

struct ChannelService {
    const char* kind;
    const char* description;
    const char* service;
};

const ChannelService kChannelServices[] = {
    {"SPESOMETRO", "Cod. servizio x spesometro", "CONS"},
    {"CUR15", "Cod. servizio x c.u.", "DICH"},
    {"DF", "Cod. servizio x Dati Fatture", "CONT"},
    {"LI", "Cod. servizio x Liq. IVA", "CONT"},
};

bool exists(db::Connection& c, const QString& sql, const std::vector<Value>& params) {
    return !c.query(sql, params).isEmpty();
}

}  // namespace

void SeedDemoImportSettings(db::Connection& company, const QString& companyCode) {
    if (companyCode.compare(QLatin1String("DEMO_P"), Qt::CaseInsensitive) != 0) return;
    // Desc is an SQL keyword, so the column name is quoted by the dialect before it goes into the
    // statement.
    const QString desc = company.dialect().identifier(QStringLiteral("Desc"));
    for (const ChannelService& s : kChannelServices) {
        // A row already there keeps its service, even one changed since.
        if (exists(company, QStringLiteral("SELECT Cod FROM Tabelle WHERE Cat = 'ENTR' AND Cod = ?"), {Value(s.kind)}))
            continue;
        company.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, str1) VALUES ('ENTR', ?, ?, ?)").arg(desc),
                        {Value(s.kind), Value(s.description), Value(s.service)});
    }
}

}  // namespace velmarp::schema
