/*
 * Moves the user's printer, copy count and font between the session and the saved settings, opens
 * the PDF manual and builds the chart-of-accounts query. The session is the shared state: the
 * printer is read into it from the per-user store, changed there after the set-up dialog and then
 * written back, while the font is saved through the application object. Loading and set-up use the
 * same two printer keys, so both must change together.
 */
#include "companies/SessionServices.h"

#include <QDir>
#include <algorithm>

#include "app/cApplication.h"
#include "core/Prompt.h"
#include "db/Dialect.h"
#include "db/SchemaModel.h"
#include "files/FileSystem.h"
#include "files/Shell.h"
#include "session/AppSession.h"
#include "session/SettingsStore.h"
#include "windows/frmPrint.h"

namespace velmarp {

void LoadSessionPrinter(AppSession& session) {
    auto store = OpenUserSettingsStore(session.AppName);
    session.PrinterDeviceName = store->value(QStringLiteral("Settings/PrinterDeviceName")).toString();
    // toInt gives 0 for a missing or non-numeric entry, and the lower bound turns that into one
    // copy: "abc" and "-3" both give 1, while "4" stays 4.
    session.PrinterCopies = std::max(1, store->value(QStringLiteral("Settings/PrinterCopies")).toString().toInt());
}

bool SetupPrinter(cApplication& app) {
    AppSession& s = app.session();
    app.AppMsg(QStringLiteral("Impostazione stampante..."));
    bool confirmed = false;
    {
        // The output dialog with the printer tile alone, open at once.
        reports::frmPrint dialog(nullptr);
        dialog.Mode = reports::OutputPrinterSetup;
        dialog.DefaultPrinter = s.PrinterDeviceName;
        // The clamp comes before the cast so that the number fits a short: 40000 copies become 999
        // instead of wrapping to a negative value.
        dialog.DefaultCopies = short(std::clamp(s.PrinterCopies, 1, 999));
        dialog.showModal();
        confirmed = !dialog.CancelSelected;
        if (confirmed) {
            s.PrinterDeviceName = dialog.DefaultPrinter;
            s.PrinterCopies = std::max<int>(1, dialog.DefaultCopies);
        }
    }
    if (confirmed) {
        if (s.DebugMode) ShowMessage(QStringLiteral("Salvataggio impostazioni su registry"));
        auto store = OpenUserSettingsStore(s.AppName);
        store->setValue(QStringLiteral("Settings/PrinterDeviceName"), s.PrinterDeviceName);
        store->setValue(QStringLiteral("Settings/PrinterCopies"), QString::number(s.PrinterCopies));
    }
    app.AppMsg(QString());
    app.PrtMsg();
    return confirmed;
}

void SetupFont(cApplication& app, const FontChooser& choose, QString* name, double* size) {
    AppSession& s = app.session();
    QFont current(name && !name->isEmpty() ? *name : s.FontName);
    // A caller's size counts only when it is positive; a null pointer or 0 falls back to the
    // session's size.
    current.setPointSizeF(size && *size > 0 ? *size : s.FontSize);
    const std::optional<QFont> chosen = choose(current);
    if (!chosen) return;
    if (name) *name = chosen->family();
    else s.FontName = chosen->family();
    // A caller that passes size gets the result here and the function ends, so nothing reaches the
    // settings.
    if (size) {
        *size = chosen->pointSizeF();
        return;
    }
    s.FontSize = chosen->pointSizeF();
    app.SaveSetting(QStringLiteral("Settings"), QStringLiteral("FontName"), s.FontName);
    app.SaveSetting(QStringLiteral("Settings"), QStringLiteral("FontSize"), QString::number(s.FontSize));
}

void ShowManual(const QString& programFolder) {
    const QString path = QDir(programFolder).filePath(kManualFile);
    if (FileExists(path))
        ShellOpen(path);
    else
        ShowMessage(QStringLiteral("Guida in linea non disponibile (%1)").arg(path));
}

QString InitAccountBrowseSql(const db::Dialect& d, const QString& contoClienti, const QString& contoFornitori) {
    const QString code = d.concat({QStringLiteral("cmpcmastro"), QStringLiteral("'.'"), QStringLiteral("cmpcconto"),
                                   QStringLiteral("'.'"), QStringLiteral("cmpcsottoconto")});
    // Rows whose cmpcsottoconto is '000' are left out unless their code equals one of the two
    // given accounts. The three-argument arg fills all places in one pass, so a percent sign
    // inside an account literal is not taken for another place.
    return QStringLiteral("SELECT %1 AS Codice, cmpcdescrizione AS Descrizione, cmpccodice AS Unione FROM TbPiacon "
                          "WHERE cmpcsottoconto <> '000' OR cmpccodice = %2 OR cmpccodice = %3 ORDER BY cmpccodice")
        .arg(code, d.literal(Value(contoClienti), db::adVarWChar), d.literal(Value(contoFornitori), db::adVarWChar));
}

}  // namespace velmarp
