#pragma once
// Account passwords are stored as salted PBKDF2-SHA256 hashes with their
// iteration count: "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".

#include <QString>

namespace velmarp {

QString HashPassword(const QString& password);
// True when the stored text has the hash form (anything else is a legacy plain value).
bool IsPasswordHash(const QString& stored);
// Compares the typed password with a stored hash; false for a text that is no hash.
bool VerifyPasswordHash(const QString& stored, const QString& typed);

}  // namespace velmarp
