#pragma once
// Whether a counterpart exists, what a counterpart of any type brings to the
// editor's header (currency, payment terms, bank, price list, agent, zone,
// contract, discounts, transport terms, administrator) and to the rows
// (default VAT code and rate, no-withholding flag), whether a party may be
// used, and the bank field as the payment type of the terms wants it.

#include <QString>
#include <optional>
#include <vector>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

// A header field an accepted party fills: its control key, the value, and
// whether the field is then decoded (its description and follow-ups).
struct HeaderDefault {
    QString key;
    QString text;
    bool decode = false;
};

// What a party brings to the editor's header when it is accepted. `fields`
// holds only the fields its type fills, in the order they are filled: a
// client (C) its currency, payment terms, price list, agent, zone, contract,
// row and amount discounts and transport terms; a supplier (F) its currency,
// payment terms, bank, price list and contract; another party (its letter)
// what a client brings and its administrator; a warehouse (M or no type)
// nothing. The discounts are also given as numbers (0 where the type has none).
struct PartyHeaderDefaults {
    std::vector<HeaderDefault> fields;
    Decimal8 discount1, discount2, amountDiscount1, amountDiscount2;
    // Read with them, for what follows the defaults: a client's note codes
    // (DescAgg1, DescAgg2) and document notes (NoteDoc, trimmed), and the
    // warning on missing tax identifiers of a client or supplier.
    QStringList noteCodes;
    QString documentNotes;
    QString taxIdsWarning;
};

// The party's header defaults; nullopt when there is no such party of that
// type (or the code is empty).
std::optional<PartyHeaderDefaults> ReadPartyHeaderDefaults(const DocumentContext& context, const QString& partyType,
                                                           const QString& code);

// Whether the counterpart of a document exists for its type: a client, a
// supplier, a warehouse ('MG' row) or another party of that letter. An empty
// code answers true (whether one is required is the field's rule).
bool CounterpartExists(const DocumentContext& context, const QString& partyType, const QString& code);

// What a counterpart brings to its document's rows: its default VAT code
// with the rate, and its no-withholding flag (a supplier has none: nullopt).
struct PartyVatDefaults {
    QString vatCode;
    Decimal8 vatRate;
    std::optional<bool> noWithholding;
};

// The defaults of a client (C), a supplier (F) or another party; none for a
// warehouse; nullopt when there is no such party.
std::optional<PartyVatDefaults> ReadPartyVatDefaults(const DocumentContext& context, const QString& partyType,
                                                     const QString& code);

// The question to ask before a party that is not active is used, empty when
// it is active: "Attenzione: il codice <what> risulta <state>! Proseguire ugualmente?"
QString PartyStateQuestion(const DocumentContext& context, const QString& partyType, const QString& code,
                           const QString& what = QStringLiteral("anagrafico"));

// The payment type of payment terms (str1 of their 'CP' row); empty when none.
QString PaymentType(const DocumentContext& context, const QString& paymentCode);

struct BankField {
    bool enabled = false;
    QString label = QStringLiteral("Banca");
    bool clear = false;  // the bank shown is emptied (with its description)
    QString proposed;    // put into an empty bank field; empty: nothing
    bool decode = false; // the proposed bank is decoded
};

// The bank field after payment terms of type `paymentType` ("BO", "RB", "RI"
// ...) are accepted for the counterpart; `currentBank` is what it shows.
BankField BankForPayment(const DocumentContext& context, const QString& partyType, const QString& partyCode,
                         const QString& paymentCode, const QString& paymentType, const QString& currentBank);

// Whether a counterpart type names a warehouse: M, or no type at all.
bool IsWarehouseParty(const QString& partyType);

// "<name> - <address> <postcode> <town>" of a party's main address
// (destination 0) or of one of its destinations; for a warehouse
// "<description> - <address lines>" of its 'MG' row, whatever the
// destination. Empty when there is none.
QString PartyAddressLine(const DocumentContext& context, const QString& partyType, const QString& code,
                         long long destination);

// The number of the client's preferred destination (kind 'P'); 0 when none.
long long PreferredDestination(const DocumentContext& context, const QString& clientCode);

// The notes a client's documents show in the notes window; empty when none.
QString ClientDocumentNotes(const DocumentContext& context, const QString& clientCode);

// The commission percentage a row proposes: the agent's when not 0, else the
// zone's when not 0, else the article's.
Decimal8 RowCommission(const Decimal8& agentCommission, const Decimal8& zoneCommission,
                       const Decimal8& articleCommission);

}  // namespace velmarp::documents
