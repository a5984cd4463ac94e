/*
 * Looks up exchange rates and display formats in TabValut and a year's currency in TbEsercizi, and
 * turns company amounts into a document's currency. The Read functions let database errors through
 * to the caller, while GetCambio and GetCurrencyFormat hand an AppError to MngError and then
 * answer with a code or a default format.
 */
#include "calc/Currencies.h"

#include <algorithm>

#include "core/AppError.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"

namespace velmarp::documents {

QString GetIntlSetting(const QString& name) {
    const QString key = name.toLower();
    if (key == QStringLiteral("separator")) return QStringLiteral(",");
    if (key == QStringLiteral("decimaldigits")) return QString::number(DefaultCurrencyDecimals);
    return {};
}

std::optional<Decimal8> ReadExchangeRate(const DocumentContext& context, const QString& codVal) {
    db::Recordset r = context.connection.query(
        QStringLiteral("SELECT Cambio, CambioEur FROM TabValut WHERE Codice_Valuta = ?"), {Value(codVal)});
    if (r.isEmpty()) return std::nullopt;
    if (context.defaultCurrency.compare(QStringLiteral("EUR"), Qt::CaseInsensitive) == 0) {
        const Decimal8 toEuro = r.decimal(QStringLiteral("CambioEur"));
        // For a euro company the rate is the inverse of CambioEur: 1.25 gives 0.8. A zero there
        // counts as a rate of 1, which also avoids dividing by zero.
        return toEuro.isZero() ? Decimal8::fromInt(1) : divide<8>(Decimal8::fromInt(1), toEuro, Rounding::HalfUp);
    }
    return r.decimal(QStringLiteral("Cambio"));
}

// An unknown currency also returns 0 and leaves cambio as it was, so the caller must set it
// beforehand. The query is repeated for as long as the answer to the error is retry.
int GetCambio(const DocumentContext& context, const QString& codVal, Decimal8& cambio) {
    for (;;) {
        try {
            if (const auto rate = ReadExchangeRate(context, codVal)) cambio = *rate;
            return 0;
        } catch (const AppError& e) {
            if (MngError(e, QStringLiteral("Velmar - Metodo GetCambio")) != ErrAnswerRetry) return int(e.number());
        }
    }
}

CurrencyFormat ReadCurrencyFormat(const DocumentContext& context, const QString& codVal, QString* symbol) {
    CurrencyFormat result;
    db::Recordset r = context.connection.query(
        QStringLiteral("SELECT Formato, Simbolo FROM TabValut WHERE Codice_Valuta = ?"), {Value(codVal)});
    if (!r.isEmpty() && !r.text(QStringLiteral("Formato")).isEmpty()) {
        result.format = r.text(QStringLiteral("Formato"));
        const int point = result.format.indexOf(QLatin1Char('.'));
        // Decimals are the characters after the first point: "#,##0.00" gives 2, and a format
        // without a point gives 0. With no row or an empty format, the defaults stay and symbol is
        // not written.
        result.decimals = point < 0 ? 0 : int(result.format.size() - point - 1);
        if (symbol) *symbol = r.text(QStringLiteral("Simbolo"));
    }
    return result;
}

CurrencyFormat GetCurrencyFormat(const DocumentContext& context, const QString& codVal, QString* symbol) {
    try {
        return ReadCurrencyFormat(context, codVal, symbol);
    } catch (const AppError& e) {
        MngError(e, QStringLiteral("Recupero formato valuta"));
        return {};
    }
}

// Returns -2 and leaves codVal untouched when the year has no row.
int GetCurrencyByEser(const DocumentContext& context, int esercizio, QString& codVal) {
    db::Recordset r = context.connection.query(QStringLiteral("SELECT CodVal FROM TbEsercizi WHERE escznum = ?"),
                                               {Value(esercizio)});
    if (r.isEmpty()) return -2;
    codVal = r.text(QStringLiteral("CodVal"));
    return 0;
}

Money AmountInDocumentCurrency(const DocumentContext& context, Money companyAmount, const QString& codVal,
                               Decimal8 cambio) {
    const int decimals = std::clamp(ReadCurrencyFormat(context, codVal).decimals, 0, Money::places);
    // Dividing undoes Converted: 100 at a rate of 0.8 becomes 125. The quotient is rounded to four
    // places first, then to the currency's decimals.
    return divide<4>(companyAmount, cambio, Rounding::HalfUp).rounded(decimals, Rounding::HalfUp);
}

}  // namespace velmarp::documents
