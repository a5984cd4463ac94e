#pragma once
// Small services of the session: the default printer and copies, the
// program font, the manual, and the statement behind every chart-of-accounts
// pick list.

#include <QFont>
#include <QString>
#include <functional>
#include <optional>

namespace velmarp::db {
class Dialect;
}

namespace velmarp {

class cApplication;
struct AppSession;

// The printer and copies kept in the per-user store ("Settings",
// "PrinterDeviceName" and "PrinterCopies"), read into the session.
void LoadSessionPrinter(AppSession& session);
// The output dialog in its printer set-up mode (the printer tile alone)
// proposing the session's printer and copies; a cancelled dialog changes and
// stores nothing. True when a choice was stored.
bool SetupPrinter(cApplication& app);

// The font dialog of the program: the choice, or nothing when cancelled.
using FontChooser = std::function<std::optional<QFont>(const QFont& current)>;
// Without outputs the choice becomes the session font, saved for the user in
// the company's settings ("Settings", "FontName"/"FontSize"); with both
// outputs it is only handed back.
void SetupFont(cApplication& app, const FontChooser& choose, QString* name = nullptr, double* size = nullptr);

inline const QString kManualFile = QStringLiteral("ManualeVELMARP.pdf");
// Opens the manual of the program folder, or says where it was looked for.
void ShowManual(const QString& programFolder);

// The chart-of-accounts statement: the sub-accounts and the two control
// accounts, with the columns Codice, Descrizione and Unione.
QString InitAccountBrowseSql(const db::Dialect& dialect, const QString& contoClienti, const QString& contoFornitori);

}  // namespace velmarp
