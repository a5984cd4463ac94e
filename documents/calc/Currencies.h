#pragma once
// Currencies of documents: the exchange rate, the amount format and decimals,
// the currency of a fiscal year, and the fixed Italian regional values that
// answer where a regional setting was read.

#include <QString>
#include <optional>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

// The Italian regional values: "separator" → ",", "decimaldigits" → "2",
// anything else an empty text.
QString GetIntlSetting(const QString& name);
inline constexpr int DefaultCurrencyDecimals = 2;

// The rate of a currency from TabValut: with the session's default currency
// EUR, 1 / CambioEur (1 when CambioEur is 0), otherwise Cambio. A currency
// that is not in the table leaves `cambio` as it is. 0 on success, else the
// number of the error (shown under "Velmar - Metodo GetCambio").
int GetCambio(const DocumentContext& context, const QString& codVal, Decimal8& cambio);

struct CurrencyFormat {
    QString format = QStringLiteral("currency");
    int decimals = DefaultCurrencyDecimals;
};
// The amount format of a currency and its decimals (the characters after the
// first "." of Formato); `symbol` is set only when the currency has a format.
CurrencyFormat GetCurrencyFormat(const DocumentContext& context, const QString& codVal, QString* symbol = nullptr);

// The same two readings for use inside an operation: errors are thrown.
std::optional<Decimal8> ReadExchangeRate(const DocumentContext& context, const QString& codVal);  // nullopt: not in the table
CurrencyFormat ReadCurrencyFormat(const DocumentContext& context, const QString& codVal, QString* symbol = nullptr);

// An amount kept in company currency (a document's withholding total) in the
// document's currency at rate `cambio`, rounded half up to that currency's
// decimals. Errors are thrown.
Money AmountInDocumentCurrency(const DocumentContext& context, Money companyAmount, const QString& codVal,
                               Decimal8 cambio);

// 0 and the year's currency when the fiscal year exists, -2 otherwise.
int GetCurrencyByEser(const DocumentContext& context, int esercizio, QString& codVal);

}  // namespace velmarp::documents
