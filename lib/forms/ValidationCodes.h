#pragma once
// The codes a field check answers and their fixed messages, shown under the
// title "Validazione dati".

#include <QString>

namespace velmarp::forms {

inline constexpr int FieldValid = 0;
inline constexpr int FieldRequired = 1;
inline constexpr int FieldNotNumeric = 10;
inline constexpr int FieldBadDate = 15;
inline constexpr int FieldBadTime = 20;
inline constexpr int FieldNotInArchive = 50;
inline constexpr int FieldSpecialCharacters = 60;
inline constexpr int FieldBadEan = 80;
inline constexpr int FieldOwnMessage = 99;     // the window passes its own message
inline constexpr int FieldLookupFailed = 100;  // a lookup was left after an error
inline constexpr int FieldVatNumberRefused = 200;
inline constexpr int FieldFiscalCodeRefused = 201;
// 255 + n: the text is longer than n characters.
inline constexpr int FieldTooLongBase = 255;

inline int TooLongCode(int maxLength) { return FieldTooLongBase + maxLength; }

inline const QString& ValidationTitle() {
    static const QString title = QStringLiteral("Validazione dati");
    return title;
}

// The message for a code; empty for 0, 99, 200 and 201 (the window, or the
// check's own dialog, has its own words).
QString ValidationMessage(int code);

}  // namespace velmarp::forms
