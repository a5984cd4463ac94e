#pragma once
// The main warehouse site: "000" stands for it without a row of its own in
// Tabelle 'MG', and a document with no site is booked on it.

#include <QString>

namespace velmarp::documents {

inline const QString kMainSite = QStringLiteral("000");

// True for "000" and for an empty code: both name the main site.
inline bool IsMainSite(const QString& code) { return code.trimmed().isEmpty() || code.trimmed() == kMainSite; }

}  // namespace velmarp::documents
