/*
 * Writes one 'O' party and two 'X' parties, then links the first 'X' one to a bank and an account.
 * The keys are fixed and no existing row is looked for, so a second run would insert them again.
 */
#include "seeds/OtherPartySeeds.h"

#include "core/Value.h"
#include "db/Connection.h"

namespace velmarp::schema {

void SeedDemoOtherParties(db::Connection& company) {
    company.execute(QStringLiteral(
        "INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc, Ind, CAP, Loc, Prov, CodNaz, Tel1, EMail) VALUES "
        "('O', '000001', 0, 'Galli Anna', 'Via Roma, 1', '20121', 'Milano', 'MI', 'IT', '02 1234567', "
        "'anna.galli@example.it'), "
        "('X', '000001', 0, 'Studio Dell''Orto', 'Viale Monza, 140', '20127', 'Milano', 'MI', 'IT', '02 7654321', "
        "'info@dellorto.example.it'), "
        "('X', '000002', 0, 'Ferri Paolo', NULL, NULL, 'Bergamo', 'BG', 'IT', NULL, NULL)"));
    // Code 000001 exists under both 'O' and 'X', so the type has to be in the condition.
    company.execute(QStringLiteral("UPDATE Anagrafiche SET CodBanca = 'BPM01' WHERE TipoAnag = 'X' AND CodAnag = '000001'"));
    company.execute(QStringLiteral("INSERT INTO BancheCliFor (Tipo, CodAnag, CodBanca, IBAN, Cin, CC, Predefinita) "
                                   "VALUES ('X', '000001', 'BPM01', 'IT60', 'X', '000000654321', ?)"),
                    {Value(true)});
}

}  // namespace velmarp::schema
