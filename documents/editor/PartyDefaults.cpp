/*
 * Reads what a client, supplier, warehouse or other party brings to a document: header fields, VAT
 * defaults, bank, address line, notes and warnings. The party type selects the table: C reads
 * TbClient, F reads TbFornitori, M or empty the warehouses in Tabelle, and the rest Anagrafiche.
 * The header fields are driven by column tables that name both the field to fill and the column to
 * select, so one entry extends the query and the result together. The functions only read and
 * return values; putting them into the window is left to the caller.
 */
#include "editor/PartyDefaults.h"

#include <QStringList>

#include "db/Connection.h"
#include "db/Recordset.h"
#include "lookups/PartyState.h"

namespace velmarp::documents {

namespace {

// The first column of the first row, empty when there is none.
QString firstText(const db::Recordset& r) { return r.isEmpty() ? QString() : r.value(0).toText(); }

// How a party's column reaches its header field: as it is, decoded (its
// description and follow-ups), as the required currency (decoded, never
// emptied) or as a discount percentage.
enum class PartyFill { Text, Decoded, Currency, Discount };

// Each column named here goes into the SELECT as written and is read back by the same name, so it
// must exist in the table of its kind of party.
struct PartyColumn {
    const char* key;     // the header field
    const char* column;  // the party's column
    PartyFill fill;
};

using F = PartyFill;

// The header fields each kind of party fills, in the order they are filled.
const std::vector<PartyColumn> kClientColumns{
    {"txt(10)", "cmclcoval", F::Currency},   {"txt(15)", "cmclcocopa", F::Decoded}, {"txt(14)", "cmclcolist", F::Decoded},
    {"txt(12)", "cmclcoagent", F::Decoded},  {"txt(13)", "CodZona", F::Decoded},    {"txt(34)", "contratto", F::Decoded},
    {"txt(29)", "cmclscont1", F::Discount},  {"txt(30)", "cmclscont2", F::Discount}, {"txt(35)", "scinc1", F::Discount},
    {"txt(36)", "scinc2", F::Discount},      {"cbo(0)", "Porto", F::Text},          {"cbo(1)", "Trasporto", F::Text},
    {"txt(17)", "Aspetto", F::Decoded},
};
// Suppliers bring a bank, which the other two tables do not, and no discounts, agent or zone.
const std::vector<PartyColumn> kSupplierColumns{
    {"txt(10)", "cmfocoval", F::Currency}, {"txt(15)", "cmfococopa", F::Decoded}, {"txt(16)", "cmfocobanc", F::Decoded},
    {"txt(14)", "cmfocolist", F::Decoded}, {"txt(34)", "Contratto", F::Decoded},
};
// These columns are read from Anagrafiche, whatever the party's type letter, and include the
// administrator for txt(37).
const std::vector<PartyColumn> kOtherPartyColumns{
    {"txt(10)", "CodVal", F::Currency},    {"txt(15)", "CodPag", F::Decoded},    {"txt(14)", "CodList", F::Decoded},
    {"txt(12)", "CodAge", F::Decoded},     {"txt(13)", "CodZona", F::Decoded},   {"txt(29)", "scriga1", F::Discount},
    {"txt(30)", "scriga2", F::Discount},   {"txt(34)", "Contratto", F::Decoded}, {"cbo(0)", "Porto", F::Text},
    {"cbo(1)", "Trasporto", F::Text},      {"txt(17)", "Aspetto", F::Decoded},   {"txt(35)", "scinc1", F::Discount},
    {"txt(36)", "scinc2", F::Discount},    {"txt(37)", "CodiceAdmin", F::Decoded},
};

// The party's row (its first one for other parties) with the `columns` asked;
// empty when there is no such party. Not for warehouses.
db::Recordset partyRow(db::Connection& c, const QString& type, const QString& code, const QString& columns) {
    // The columns become part of the statement text, so callers must pass only fixed names from
    // this code; type and code are bound as parameters.
    const QString select = QStringLiteral("SELECT ") + columns;
    if (type == QLatin1String("C"))
        return c.query(select + QStringLiteral(" FROM TbClient WHERE cmclcodcli = ?"), {Value(code)});
    if (type == QLatin1String("F"))
        return c.query(select + QStringLiteral(" FROM TbFornitori WHERE cmfocodfor = ?"), {Value(code)});
    // Anagrafiche can hold several rows for one code. Sorting by Nr and then IDRec before the
    // limit makes the row chosen the same at every reading.
    return c.query(c.dialect().limit(select + QStringLiteral(" FROM Anagrafiche WHERE TipoAnag = ? AND CodAnag = ? "
                                                             "ORDER BY Nr, IDRec"),
                                     1),
                   {Value(type), Value(code)});
}

// "Attenzione: verificare l'anagrafica ..." when a tax identifier is missing;
// empty when none is. A private person has a tax code and no VAT number.
QString taxIdsWarning(const QString& code, bool subjectToVat, const QString& vatNumber, const QString& taxCode) {
    // The VAT number is missed only where the party is subject to VAT, the tax code in every case.
    // A private person without either is therefore warned about the tax code alone.
    const bool noVatNumber = vatNumber.trimmed().isEmpty() && subjectToVat;
    const bool noTaxCode = taxCode.trimmed().isEmpty();
    if (!noVatNumber && !noTaxCode) return {};
    QString text = QStringLiteral("Attenzione: verificare l'anagrafica per il codice ") + code;
    if (noVatNumber) text += QStringLiteral("\n - Partita I.V.A. mancante!");
    if (noTaxCode) text += QStringLiteral("\n - Codice Fiscale mancante!");
    return text;
}

// The columns the warning reads, of a client or a supplier.
const char* const kClientTaxIdColumns = "cmclpiva, cmclcfiscale, NonSoggettoIva, cmclpersfis";
// Suppliers have no exemption columns in this query, so the caller treats each of them as subject
// to VAT.
const char* const kSupplierTaxIdColumns = "cmfopiva, cmfocfiscale";

// Warehouses are rows of Tabelle under 'MG', which is why partyRow does not serve them.
bool warehouseExists(db::Connection& c, const QString& code) {
    return !c.query(QStringLiteral("SELECT Cod FROM Tabelle WHERE Cat = 'MG' AND Cod = ?"), {Value(code)}).isEmpty();
}

}  // namespace

// Nothing returned means there is no such party or no code was given. A result without fields is
// different: the party exists but fills nothing, as with a warehouse.
std::optional<PartyHeaderDefaults> ReadPartyHeaderDefaults(const DocumentContext& context, const QString& partyType,
                                                           const QString& code) {
    if (code.trimmed().isEmpty()) return std::nullopt;
    const QString type = partyType.trimmed().toUpper();
    db::Connection& c = context.connection;
    if (IsWarehouseParty(type)) {
        if (!warehouseExists(c, code)) return std::nullopt;
        return PartyHeaderDefaults{};
    }
    // All three choices are vectors of the same const type, so the reference binds to the table
    // itself and makes no copy.
    const std::vector<PartyColumn>& columns = type == QLatin1String("C")   ? kClientColumns
                                              : type == QLatin1String("F") ? kSupplierColumns
                                                                           : kOtherPartyColumns;
    const bool client = type == QLatin1String("C"), supplier = type == QLatin1String("F");
    QStringList names;
    for (const PartyColumn& column : columns) names << QString::fromLatin1(column.column);
    // The fragment with three names counts as one entry; joined with commas like the rest, it
    // still gives a valid column list.
    if (client) names << QStringLiteral("DescAgg1, DescAgg2, NoteDoc") << QString::fromLatin1(kClientTaxIdColumns);
    if (supplier) names << QString::fromLatin1(kSupplierTaxIdColumns);
    const db::Recordset r = partyRow(c, type, code, names.join(QStringLiteral(", ")));
    if (r.isEmpty()) return std::nullopt;
    PartyHeaderDefaults d;
    if (client) {
        d.noteCodes = {r.text(QStringLiteral("DescAgg1")), r.text(QStringLiteral("DescAgg2"))};
        d.documentNotes = r.text(QStringLiteral("NoteDoc")).trimmed();
        // A client needs a VAT number only when neither flag is set, neither the one for not being
        // subject to VAT nor the one for a private person.
        d.taxIdsWarning = taxIdsWarning(code, !r.boolean(QStringLiteral("NonSoggettoIva")) &&
                                                  !r.boolean(QStringLiteral("cmclpersfis")),
                                        r.text(QStringLiteral("cmclpiva")), r.text(QStringLiteral("cmclcfiscale")));
    } else if (supplier) {
        d.taxIdsWarning = taxIdsWarning(code, true, r.text(QStringLiteral("cmfopiva")), r.text(QStringLiteral("cmfocfiscale")));
    }
    // Fields are added in table order, which is the order in which they are to be filled.
    for (const PartyColumn& column : columns) {
        const QString key = QString::fromLatin1(column.key);
        const QString name = QString::fromLatin1(column.column);
        if (column.fill != PartyFill::Discount) {
            // An empty value is still pushed for the other fields, so that what a previously
            // chosen party left there is cleared. Only the currency is skipped.
            const QString text = r.text(name).trimmed();
            // The currency is required: a party without one leaves the document's.
            if (column.fill == PartyFill::Currency && text.isEmpty()) continue;
            // The last member asks for decoding. It is true for Decoded and Currency and false for
            // Text.
            d.fields.push_back({key, text, column.fill != PartyFill::Text});
            continue;
        }
        const Decimal8 value = r.decimal(name);
        // A zero discount becomes an empty text, which clears the field instead of showing a zero.
        d.fields.push_back({key, value.isZero() ? QString() : value.toItalian(2, false), false});
        // The numeric value is kept beside the text for calculation. The last branch takes every
        // remaining key, today only txt(36), so a further discount column would need a branch of
        // its own here.
        if (key == QLatin1String("txt(29)")) d.discount1 = value;
        else if (key == QLatin1String("txt(30)")) d.discount2 = value;
        else if (key == QLatin1String("txt(35)")) d.amountDiscount1 = value;
        else d.amountDiscount2 = value;
    }
    return d;
}

// An empty code passes, as there is no party to look for; a code that is given must be found in
// the table of its type.
bool CounterpartExists(const DocumentContext& context, const QString& partyType, const QString& code) {
    if (code.trimmed().isEmpty()) return true;
    const QString type = partyType.trimmed().toUpper();
    if (IsWarehouseParty(type)) return warehouseExists(context.connection, code);
    // Only the presence of a row counts, so a constant is selected in place of party columns.
    return !partyRow(context.connection, type, code, QStringLiteral("1 AS Presente")).isEmpty();
}

// As with the header defaults, an empty optional means no party, while a warehouse gives defaults
// with nothing set.
std::optional<PartyVatDefaults> ReadPartyVatDefaults(const DocumentContext& context, const QString& partyType,
                                                     const QString& code) {
    const QString type = partyType.trimmed().toUpper();
    if (code.trimmed().isEmpty()) return std::nullopt;
    if (IsWarehouseParty(type)) return PartyVatDefaults{};  // a warehouse has none
    db::Connection& c = context.connection;
    db::Recordset r;
    // The left join to TabIVA keeps a party that has no VAT code, or one the table does not hold.
    // An inner join would make such a party look as if it did not exist.
    if (type == QLatin1String("C"))
        r = c.query(QStringLiteral("SELECT p.cmclcoivdf AS CodIva, p.NoRitenuta, i.Aliquota FROM TbClient p "
                                   "LEFT JOIN TabIVA i ON i.Codice_IVA = p.cmclcoivdf WHERE p.cmclcodcli = ?"),
                    {Value(code)});
    else if (type == QLatin1String("F"))
        r = c.query(QStringLiteral("SELECT p.cmfocoivdf AS CodIva, i.Aliquota FROM TbFornitori p "
                                   "LEFT JOIN TabIVA i ON i.Codice_IVA = p.cmfocoivdf WHERE p.cmfocodfor = ?"),
                    {Value(code)});
    else
        r = c.query(c.dialect().limit(QStringLiteral("SELECT p.CodIva, p.NoRitenuta, i.Aliquota FROM Anagrafiche p "
                                                     "LEFT JOIN TabIVA i ON i.Codice_IVA = p.CodIva "
                                                     "WHERE p.TipoAnag = ? AND p.CodAnag = ? ORDER BY p.Nr, p.IDRec"),
                                      1),
                    {Value(type), Value(code)});
    if (r.isEmpty()) return std::nullopt;
    PartyVatDefaults d;
    d.vatCode = r.text(QStringLiteral("CodIva"));
    d.vatRate = r.decimal(QStringLiteral("Aliquota"));
    // The supplier query does not select NoRitenuta, so it must not be read for F and the default
    // stays.
    if (type != QLatin1String("F")) d.noWithholding = r.boolean(QStringLiteral("NoRitenuta"));
    return d;
}

QString PartyStateQuestion(const DocumentContext& context, const QString& partyType, const QString& code,
                           const QString& what) {
    QString state;
    // The lookup writes the state's description into state, which is used only when the party is
    // not active.
    if (RecuperoStatoAnagrafica(context, partyType, code, state) == PartyActive) return {};
    return QStringLiteral("Attenzione: il codice %1 risulta %2! Proseguire ugualmente?").arg(what, state);
}

// The type is kept in str1 of the payment terms, the rows of Tabelle under 'CP'. Unknown terms
// give an empty text, which BankForPayment handles as a payment without a bank.
QString PaymentType(const DocumentContext& context, const QString& paymentCode) {
    return firstText(context.connection.query(QStringLiteral("SELECT str1 FROM Tabelle WHERE Cat = 'CP' AND Cod = ?"),
                                              {Value(paymentCode)}));
}

// Works out how the bank field should behave after the party or payment changes: whether it is
// enabled, its label, whether the current bank is to be cleared and which one to propose. A client
// with BO whose current bank is not an own one gets clear set and the bank of the payment terms
// proposed; with an own bank already there, nothing is replaced.
BankField BankForPayment(const DocumentContext& context, const QString& partyType, const QString& partyCode,
                         const QString& paymentCode, const QString& paymentType, const QString& currentBank) {
    db::Connection& c = context.connection;
    const QString kind = paymentType.trimmed().toUpper();
    const bool client = partyType.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0;
    BankField f;
    // For suppliers and other parties the bank is only labelled or cleared. No bank is proposed
    // here, and the current one is not checked.
    if (!client) {
        if (kind == QLatin1String("BO") || kind == QLatin1String("RB")) {
            f.enabled = true;
            f.label = kind == QLatin1String("BO") ? QStringLiteral("Banca app.") : QStringLiteral("Banca ns.");
        } else {
            f.clear = true;
        }
        return f;
    }
    if (kind == QLatin1String("BO")) {
        // A transfer goes to one of the company's own banks.
        f.enabled = true;
        f.label = QStringLiteral("Banca ns.");
        if (!currentBank.isEmpty()) {
            const db::Recordset own = c.query(
                QStringLiteral("SELECT BancaPropria FROM TabBanch WHERE Codice_Banca = ?"), {Value(currentBank)});
            // A code that TabBanch does not hold is treated like a bank that is not the company's
            // own.
            f.clear = own.isEmpty() || !own.boolean(QStringLiteral("BancaPropria"));
        }
        // The payment terms name their bank in str10. It is proposed only when the field is empty
        // or about to be cleared, so a valid choice by the user is not overwritten.
        if (currentBank.isEmpty() || f.clear) {
            f.proposed = firstText(
                c.query(QStringLiteral("SELECT str10 FROM Tabelle WHERE Cat = 'CP' AND Cod = ?"), {Value(paymentCode)}));
            f.decode = true;
        }
    } else if (kind == QLatin1String("RB") || kind == QLatin1String("RI")) {
        // Receipts and direct debits are drawn on the client's own bank.
        f.enabled = true;
        f.label = QStringLiteral("Banca app.");
        // A bank already entered stays without a check. Otherwise the client's bank marked
        // Predefinita is proposed, the lowest code if several are marked, or an empty text if none
        // is.
        if (currentBank.isEmpty())
            f.proposed = firstText(c.query(c.dialect().limit(QStringLiteral("SELECT CodBanca FROM BancheCliFor WHERE "
                                                                            "Tipo = 'C' AND CodAnag = ? AND Predefinita = ? "
                                                                            "ORDER BY CodBanca"),
                                                             1),
                                           {Value(partyCode), Value(true)}));
    } else {
        // Other payment types use no bank, so one left from an earlier choice is removed.
        f.clear = true;
    }
    return f;
}

// This one test keeps the functions here in agreement on what a warehouse is; spaces and letter
// case do not matter.
bool IsWarehouseParty(const QString& partyType) {
    const QString type = partyType.trimmed();
    return type.isEmpty() || type.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
}

// Gives the line of text that shows the party's name and address, empty when the code is empty or
// not found.
QString PartyAddressLine(const DocumentContext& context, const QString& partyType, const QString& code,
                         long long destination) {
    if (code.trimmed().isEmpty()) return {};
    db::Connection& c = context.connection;
    if (IsWarehouseParty(partyType)) {
        const db::Recordset w = c.query(
            QStringLiteral("SELECT \"desc\", str1, str2 FROM Tabelle WHERE Cat = 'MG' AND Cod = ?"), {Value(code)});
        if (w.isEmpty()) return {};
        QStringList lines;
        // Blank address parts are left out so that no stray separator appears: name "Centrale"
        // with only str1 "Via Roma 1" gives "Centrale - Via Roma 1", and with neither part just
        // "Centrale".
        for (const char* column : {"str1", "str2"}) {
            const QString line = w.text(QString::fromLatin1(column)).trimmed();
            if (!line.isEmpty()) lines << line;
        }
        const QString name = w.text(QStringLiteral("desc")).trimmed();
        return lines.isEmpty() ? name : name + QStringLiteral(" - ") + lines.join(QLatin1Char(' '));
    }
    // A party has one row per destination, so the destination must match as well. One that does
    // not exist gives an empty line, not the main address.
    const db::Recordset r = c.query(
        QStringLiteral("SELECT %1, Indirizzo, Cap, %2 FROM qry_Anagrafiche WHERE TipoControparte = ? AND Codice = ? "
                       "AND Dest = ?")
            .arg(c.dialect().identifier(QStringLiteral("ragione sociale")),
                 c.dialect().identifier(QStringLiteral("località"))),
        {Value(partyType.toUpper()), Value(code), Value(destination)});
    if (r.isEmpty()) return {};
    // The values are read by the plain column names; the dialect's quoting belongs to the SQL text
    // alone.
    return r.text(QStringLiteral("ragione sociale")) + QStringLiteral(" - ") + r.text(QStringLiteral("Indirizzo")) +
           QLatin1Char(' ') + r.text(QStringLiteral("Cap")) + QLatin1Char(' ') + r.text(QStringLiteral("località"));
}

// Takes the destination of type 'P' with the lowest code. With none it returns 0, the Dest value
// under which the document list looks for a party's own row.
long long PreferredDestination(const DocumentContext& context, const QString& clientCode) {
    const db::Recordset r = context.connection.query(
        QStringLiteral("SELECT CodDest FROM Destinazioni WHERE TipoAnag = 'C' AND CodAnag = ? AND TipoDest = 'P' "
                       "ORDER BY CodDest"),
        {Value(clientCode)});
    return r.isEmpty() ? 0 : r.value(0).toInt();
}

// Reads the same column as documentNotes in the header defaults, for a caller that needs the notes
// alone.
QString ClientDocumentNotes(const DocumentContext& context, const QString& clientCode) {
    return firstText(context.connection.query(QStringLiteral("SELECT NoteDoc FROM TbClient WHERE cmclcodcli = ?"),
                                              {Value(clientCode)}))
        .trimmed();
}

// The first rate that is not zero wins, in the order agent, zone, article: 0, 3 and 5 give 3. A
// zero means "not set", so an agent at 0 does not suppress the commission of the zone or article.
Decimal8 RowCommission(const Decimal8& agentCommission, const Decimal8& zoneCommission,
                       const Decimal8& articleCommission) {
    if (!agentCommission.isZero()) return agentCommission;
    if (!zoneCommission.isZero()) return zoneCommission;
    return articleCommission;
}

}  // namespace velmarp::documents
