/*
 * Fills a services database with a small fixed set of registry rows, and can make one client's
 * inserts into Servizi fail. The tests compare imported services with the exact codes, prices and
 * rates written here, so a change to a row reaches their expected values. The trigger concerns
 * Servizi alone, which the sample rows never touch, so the two calls may come in either order.
 */
#include "services/ImportsData.h"

namespace velmarp::test {

void AddImportsData(db::Connection& c) {
    for (const auto& row : {std::make_tuple("22", "Iva 22%", "22"), std::make_tuple("E10", "Esente art.10", "0"),
                            std::make_tuple("N", "Non imponibile", "0")})
        c.execute(QStringLiteral("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES (?, ?, ?)"),
                  {Value(std::get<0>(row)), Value(std::get<1>(row)), Value(D(std::get<2>(row)))});
    // Stato 1 blocks the third client; only the text "1" in the last column turns on the flag of
    // the client's own price list.
    const char* clients[][6] = {
        {"000001", "0", "ROSSI SRL", "01234567890", "", "1"},
        {"000002", "0", "BIANCHI LAURA", "", "BNCLRA85M41F205X", "0"},
        {"000003", "1", "VERDI MARIO", "", "RSSMRA80A01H501U", "0"},
    };
    for (const auto& k : clients)
        c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc, cmclpiva, cmclcfiscale, "
                                 "cmcllistinoadhoc) VALUES (?, ?, ?, ?, ?, ?)"),
                  {Value(k[0]), Value(QString::fromLatin1(k[1]).toInt()), Value(k[2]), Value(k[3]), Value(k[4]),
                   Value(QString::fromLatin1(k[5]) == QLatin1String("1"))});
    // CED has an empty unit, yet the payroll test expects NR on its services: a unit written here
    // would hide that default.
    const char* services[][6] = {
        {"CONS", "Consulenza fiscale", "0", "50", "NR", "22"},
        {"CED", "Elaborazione cedolino", "0", "80", "", "22"},
        {"SPESE", "Spese di invio", "1", "10", "NR", "E10"},
    };
    for (const auto& k : services)
        c.execute(QStringLiteral("INSERT INTO Articoli (CodArt, Descrizione, TipoZaru, PrezzoStd, CodUM, CodUMVen, "
                                 "CodIVAVen) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {Value(k[0]), Value(k[1]), Value(QString::fromLatin1(k[2]).toInt()), Value(D(k[3])), Value(k[4]),
                   Value(k[4]), Value(k[5])});
    for (const auto& row : {std::make_pair("SPESOMETRO", "CONS"), std::make_pair("CUR15", "CONS"),
                            std::make_pair("DF", "CED"), std::make_pair("LI", "")})
        c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, str1) VALUES ('ENTR', ?, ?)"),
                  {Value(row.first), Value(row.second)});
    c.execute(QStringLiteral("INSERT INTO TabLis (Codice, Descrizione) VALUES ('C.000001', 'Listino ROSSI SRL')"));
    // CONS costs 70 here against the catalogue's 50. Recurrence 0 never falls due, so this row
    // gives no periodic proposal.
    c.execute(QStringLiteral("INSERT INTO Listini (CodLis, CodArt, Prezzo, Qta, Ricorrenza) "
                             "VALUES ('C.000001', 'CONS', ?, ?, 0)"),
              {Value(D("70")), Value(D("1"))});
}

void RefuseServicesOf(db::Connection& c, const QString& client) {
    if (c.engine() == db::Engine::SQLite) {
        c.execute(QStringLiteral("CREATE TRIGGER RefuseServices BEFORE INSERT ON Servizi WHEN NEW.Codice = '%1' "
                                 "BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END")
                      .arg(client));
        return;
    }
    // PostgreSQL runs a trigger through a function, which must exist before the trigger names it.
    // RETURN NEW lets the other clients' rows through; a BEFORE trigger returning NULL would drop
    // them silently.
    c.execute(QStringLiteral("CREATE FUNCTION refuse_services() RETURNS trigger AS $$ BEGIN "
                             "IF NEW.codice = '%1' THEN RAISE EXCEPTION 'scrittura rifiutata'; END IF; "
                             "RETURN NEW; END $$ LANGUAGE plpgsql")
                  .arg(client));
    c.execute(QStringLiteral("CREATE TRIGGER refuse_services BEFORE INSERT ON servizi FOR EACH ROW "
                             "EXECUTE FUNCTION refuse_services()"));
}

}  // namespace velmarp::test
