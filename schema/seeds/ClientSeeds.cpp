/*
 * Writes four fixed clients into TbClient and, for a client that names a bank, a matching account
 * row in BancheCliFor. The client table drives everything: empty strings in it stand for absent
 * data, and some of them decide what is stored in other columns.
 */
#include "seeds/ClientSeeds.h"

#include "core/Value.h"
#include "db/Connection.h"

namespace velmarp::schema {

namespace {

struct DemoClient {
    const char* code;
    int state;
    const char* name;
    const char* street;
    const char* postCode;
    const char* town;
    const char* province;
    const char* vatNumber;
    const char* fiscalCode;
    const char* email;
    const char* payment;
    const char* bank;
    const char* notes;
};

const DemoClient kClients[] = {
    {"000001", 0, "Rossi Mario", "Via Garibaldi, 12", "00185", "Roma", "RM", "", "RSSMRA70A01H501S",
     "mario.rossi@example.it", "RD", "", ""},
    {"000002", 0, "Bianchi S.r.l.", "Corso Italia, 5", "20122", "Milano", "MI", "01234567897", "01234567897",
     "amministrazione@bianchi.example.it", "BB", "BPM01", "Inviare le fatture anche per PEC."},
    {"000003", -1, "Verdi Costruzioni S.p.A.", "Via Po, 40", "10123", "Torino", "TO", "09876543217",
     "09876543217", "", "BB", "", ""},
    {"000004", -3, "Neri Luigi", "Piazza Dante, 3", "80134", "Napoli", "NA", "", "NRELGU65B02F839K", "",
     "RD", "", ""},
};

}  // namespace

void SeedDemoClients(db::Connection& company) {
    for (const DemoClient& c : kClients) {
        // An empty bank or note is stored as null, while an empty e-mail or VAT number is passed
        // on as it is. cmclpersfis is true when the VAT number is empty: client 000001 gives true,
        // 000002 gives false. Country 'IT' and currency 'EUR' are literals, so the values skip
        // those two places.
        company.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc, cmclindirizzo, cmclcap, "
                                       "cmclcitta, cmclcodprov, cmclcodnaz, cmclpiva, cmclcfiscale, cmclemail, "
                                       "cmclcocopa, cmclcoval, cmclcobanc, NoteDoc, cmclpersfis) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, 'IT', ?, ?, ?, ?, 'EUR', ?, ?, ?)"),
                        {Value(c.code), Value(c.state), Value(c.name), Value(c.street), Value(c.postCode),
                         Value(c.town), Value(c.province), Value(c.vatNumber), Value(c.fiscalCode),
                         Value(c.email), Value(c.payment), *c.bank ? Value(c.bank) : Value(),
                         *c.notes ? Value(c.notes) : Value(), Value(*c.vatNumber == 0)});
        // Of the four only 000002 has a bank, so one row is written, with Predefinita set to true.
        if (*c.bank)
            company.execute(QStringLiteral("INSERT INTO BancheCliFor (Tipo, CodAnag, CodBanca, IBAN, Cin, CC, "
                                           "Predefinita) VALUES ('C', ?, ?, 'IT60', 'X', '000000123456', ?)"),
                            {Value(c.code), Value(c.bank), Value(true)});
    }
}

}  // namespace velmarp::schema
