#pragma once
// A company code names the company's database file, so it is kept to a form
// every file system and server accepts: letters, digits, "_" and "-", at
// most 10 characters.

#include <QString>

namespace velmarp {

inline constexpr int kCompanyCodeMaxLength = 10;

bool IsValidCompanyCode(const QString& code);
// The message shown for a code that is not valid.
QString InvalidCompanyCodeMessage();

}  // namespace velmarp
