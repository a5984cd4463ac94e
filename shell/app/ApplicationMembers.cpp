/*
 * Connects member names to the application object, so that a caller holding only a name and a list
 * of QVariants can reach its C++ methods. RegisterOwnMembers stores handlers by name on the given
 * cApplication, and ExtensionApplicationAdapter::Call passes a name with its arguments on to
 * cApplication::Call. The handlers read arguments by position with QVariantList::value, which
 * gives an invalid QVariant past the end, so a short list yields empty texts, zeros or null dates
 * instead of an index error. Methods with out arguments answer with a list, void ones with an
 * invalid QVariant.
 */
#include "app/ApplicationMembers.h"

#include "app/cApplication.h"

namespace velmarp {

namespace {

// Folds a missing argument and a null one into the same invalid QVariant, so one isValid test is
// enough afterwards. The value is not converted, which is why AppLOGW can pass its text arguments
// through here too.
QVariant optionalNumber(const QVariant& v) { return v.isValid() && !v.isNull() ? v : QVariant(); }

}  // namespace

// Being listed registers nothing: Browse stands here but gets its handler from
// ShellHost::registerExtensionMembers. A handler added to RegisterOwnMembers does not appear here
// by itself either.
const QStringList& ApplicationMemberNames() {
    static const QStringList names = {
        "cnnbOpen", "cnnbClose", "cnnOpen", "cnnClose", "GetFormVoid", "GetMenuBar", "GetNewRegNumber",
        "GetNewDocNumber", "AppParams", "GetPrinter", "GetPrinterDevice", "GetListinoCliente", "GetListino",
        "GetPrezzoListino", "GetCambio", "GetCurrencyFormat", "GetCurrencyByEser", "RecalcDocRiga", "RecalcDocTotals",
        "MDIChildUnload", "GuestFormUnload", "GuestFormLoad", "Browse", "EraseGuestForms", "ArticoloGetSaldi",
        "ArticoloGetStato", "AppMsg", "AppLOGW", "PrtMsg", "GetRegValue", "SetRegValue", "GetSetting", "SaveSetting",
        "DoPopup", "PopupExec", "DocCheck", "DocCheckNumber", "ShowCommonDialog", "GetAnnoEsercizio",
        "GetEsercizioDaData", "ArticoliGetPrezzo", "DocAggiornaMagazzino", "DocAggiornaMagazzinoRiga", "BackupDB",
        "DocRecalc", "ShowView", "DocPrint", "StampaReport", "CheckPIVA", "CheckCodFis", "AppMenuInit", "Exec",
        "GetAutomatismo", "DocCreaScadenze", "GetFeatureStatus", "GetKeyRights", "CambiaEsercizio",
        "GetDataInizioSaldi", "usrGetUser", "usrGetRights", "usrGetProfile", "Hint", "DocCambiaNumero", "DocInviato"};
    return names;
}

// The handlers capture `app` by reference, so the object must outlive them.
void RegisterOwnMembers(cApplication& app) {
    using Args = QVariantList;
    app.registerMember("cnnbOpen", [&app](const Args&) { return QVariant(app.cnnbOpen()); });
    app.registerMember("cnnbClose", [&app](const Args&) { return QVariant(app.cnnbClose()); });
    app.registerMember("cnnOpen", [&app](const Args&) { return QVariant(app.cnnOpen()); });
    app.registerMember("cnnClose", [&app](const Args&) { return QVariant(app.cnnClose()); });
    // AppParams already answers a QVariant, so it goes back unwrapped with its own type.
    app.registerMember("AppParams", [&app](const Args& a) { return app.AppParams(a.value(0).toString()); });
    // The session is read when the member is called, not at registration, so a printer changed in
    // between is the one answered.
    app.registerMember("GetPrinterDevice", [&app](const Args&) { return QVariant(app.session().PrinterDeviceName); });
    app.registerMember("AppMsg", [&app](const Args& a) {
        app.AppMsg(a.value(0).toString());
        return QVariant();
    });
    // The first three arguments are plain texts, empty when missing; the other five are optional
    // references. A call with ("a", "b", "c", 7) sets RifN1 to 7 and leaves RifN2, RifN3, RifX1
    // and RifX2 without a value.
    app.registerMember("AppLOGW", [&app](const Args& a) {
        AppLogEntry entry{a.value(0).toString(), a.value(1).toString(), a.value(2).toString(), {}, {}, {}, {}, {}};
        // Keeps "not given" apart from 0, which toLongLong alone would answer for a missing
        // argument. A text that is no number still becomes 0.
        const auto number = [&a](int i) {
            const QVariant v = optionalNumber(a.value(i));
            return v.isValid() ? std::optional<long long>(v.toLongLong()) : std::nullopt;
        };
        const auto text = [&a](int i) {
            const QVariant v = optionalNumber(a.value(i));
            return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        entry.RifN1 = number(3);
        entry.RifN2 = number(4);
        entry.RifN3 = number(5);
        entry.RifX1 = text(6);
        entry.RifX2 = text(7);
        app.AppLOGW(entry);
        return QVariant();
    });
    app.registerMember("PrtMsg", [&app](const Args&) {
        app.PrtMsg();
        return QVariant();
    });
    app.registerMember("GetRegValue", [&app](const Args& a) {
        return QVariant(app.GetRegValue(a.value(0).toString(), a.value(1).toString()));
    });
    // A missing third argument is passed on as an empty text.
    app.registerMember("SetRegValue", [&app](const Args& a) {
        app.SetRegValue(a.value(0).toString(), a.value(1).toString(), a.value(2).toString());
        return QVariant();
    });
    app.registerMember("GetSetting", [&app](const Args& a) {
        return QVariant(app.GetSetting(a.value(0).toString(), a.value(1).toString()));
    });
    app.registerMember("SaveSetting", [&app](const Args& a) {
        app.SaveSetting(a.value(0).toString(), a.value(1).toString(), a.value(2).toString());
        return QVariant();
    });
    // A missing or non-numeric argument arrives as 0.
    app.registerMember("GetAnnoEsercizio", [&app](const Args& a) { return QVariant(app.GetAnnoEsercizio(a.value(0).toInt())); });
    // The two dates come back after the year's number, as the out arguments would.
    app.registerMember("GetEsercizioDaData", [&app](const Args& a) {
        QDate first, last;
        // The call needs its own statement before the list is built, because it fills the two
        // dates.
        const int year = app.GetEsercizioDaData(a.value(0).toDate(), first, last);
        return QVariant(QVariantList{year, first, last});
    });
    // Position 4 is not read, but a caller must still fill it so that the values at 5 and 6 land
    // in the last two parameters. A single text at position 2 becomes a list of one.
    app.registerMember("StampaReport", [&app](const Args& a) {
        return QVariant(app.StampaReport(a.value(0).toString(), a.value(1).toString(), a.value(2).toStringList(),
                                         a.value(3).toInt(), a.value(5).toInt(), a.value(6).toString()));
    });
    app.registerMember("CheckPIVA", [&app](const Args& a) {
        return QVariant(app.CheckPIVA(a.value(0).toString(), a.value(1).toString(), a.value(2).toString()));
    });
    app.registerMember("CheckCodFis", [&app](const Args& a) {
        return QVariant(app.CheckCodFis(a.value(0).toString(), a.value(1).toString(), a.value(2).toString()));
    });
    app.registerMember("Exec", [&app](const Args& a) { return QVariant(app.Exec(a.value(0).toString())); });
    app.registerMember("GetFeatureStatus", [&app](const Args& a) { return QVariant(app.GetFeatureStatus(a.value(0).toString())); });
    app.registerMember("GetKeyRights", [&app](const Args& a) {
        return QVariant(app.GetKeyRights(a.value(0).toString(), a.value(1).toString()));
    });
    app.registerMember("CambiaEsercizio", [&app](const Args& a) { return QVariant(app.CambiaEsercizio(a.value(0).toInt())); });
    // The argument may be a date or an ISO text such as "2024-01-31"; other text arrives as a null
    // date.
    app.registerMember("GetDataInizioSaldi", [&app](const Args& a) { return QVariant(app.GetDataInizioSaldi(a.value(0).toDate())); });
    app.registerMember("usrGetUser", [&app](const Args& a) {
        return QVariant(app.usrGetUser(a.value(0).toString(), a.value(1).toString()));
    });
    // The outputs come back after the answer, as the out arguments would.
    app.registerMember("usrGetRights", [&app](const Args& a) {
        // Texts the method leaves unset go back empty, so the answer keeps its four positions.
        QString rights, locked, hidden;
        const int result = app.usrGetRights(a.value(0).toString(), a.value(1).toString(), rights, locked, hidden);
        return QVariant(QVariantList{result, rights, locked, hidden});
    });
    app.registerMember("usrGetProfile", [&app](const Args& a) {
        QString profile, description;
        const int result = app.usrGetProfile(a.value(0).toString(), profile, description);
        return QVariant(QVariantList{result, profile, description});
    });
    app.registerMember("Hint", [&app](const Args& a) {
        app.Hint(a.value(0).toString());
        return QVariant();
    });
}

}  // namespace velmarp
