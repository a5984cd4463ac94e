/*
 * Finds a bank or a catalogue service by the trimmed code of a grid cell and returns the texts to
 * show beside it, or nothing when no row has that code, which lets the caller tell an unknown code
 * from one with empty fields.
 */
#include "clients/ClientGridLookups.h"

#include "db/Connection.h"

namespace velmarp::registries {

std::optional<BankCells> BankForCode(db::Connection& company, const QString& code) {
    const db::Recordset rs = company.query(QStringLiteral("SELECT Descrizione_Banca, Agenzia, Codice_ABI, Codice_CAB, "
                                                          "IBAN FROM TabBanch WHERE Codice_Banca = ?"),
                                           {Value(code.trimmed())});
    if (rs.isEmpty()) return std::nullopt;
    BankCells cells;
    cells.description = rs.text(QStringLiteral("Descrizione_Banca"));
    // The separator is added only with a branch: "Banca" and "Sede" give "Banca - Sede", and
    // without a branch just "Banca".
    if (!rs.text(QStringLiteral("Agenzia")).isEmpty()) cells.description += QStringLiteral(" - ") + rs.text(QStringLiteral("Agenzia"));
    cells.abi = rs.text(QStringLiteral("Codice_ABI"));
    cells.cab = rs.text(QStringLiteral("Codice_CAB"));
    cells.iban = rs.text(QStringLiteral("IBAN"));
    return cells;
}

std::optional<ServiceCells> ServiceForCode(db::Connection& company, const QString& code) {
    const db::Recordset rs = company.query(QStringLiteral("SELECT Descrizione, PrezzoStd FROM Articoli WHERE CodArt = ?"),
                                           {Value(code.trimmed())});
    if (rs.isEmpty()) return std::nullopt;
    return ServiceCells{rs.text(QStringLiteral("Descrizione")), rs.value(QStringLiteral("PrezzoStd"))};
}

}  // namespace velmarp::registries
