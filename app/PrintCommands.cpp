/*
 * Turns command keys into print windows and supplies the print code with what it needs from the
 * session. InstallPrintContext hands over a provider that builds the context from the session
 * whenever it is called. RegisterPrintCommands binds keys to handlers that open a form through the
 * main window's openChild, with the form's Init run from the callback given to it. The document
 * and service catalogue prints reuse a window that is already open, while the statistics,
 * commissions and registry prints get a new one each time. Handlers that open windows answer false
 * while no company connection is open.
 */
#include "PrintCommands.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "app/cApplication.h"
#include "browse/BrowseSql.h"
#include "call/cReport.h"
#include "core/Clock.h"
#include "dispatch/Dispatcher.h"
#include "files/IniAccess.h"
#include "mainwindow/frmMain.h"
#include "print/DocPrint.h"
#include "prints/OpenInstalmentsPrint.h"
#include "prints/PrintContext.h"
#include "prints/frmPrtAnag.h"
#include "prints/frmPrtArt.h"
#include "prints/frmPrtDoc.h"
#include "prints/frmStat.h"
#include "session/Session.h"

namespace velmarp {

namespace {

// Without a company connection the context goes back as PrintContext builds it by default.
// Otherwise the plain values are those of the moment of the call, but the callbacks reach app and
// session by reference, so both must outlive every copy of the context. The connection is a
// borrowed pointer still held by cnn.
reports::PrintContext PrintContextOf(Session& session) {
    reports::PrintContext p;
    cApplication& app = session.app();
    if (!app.cnn) return p;
    const AppSession& s = session.session();
    const ConfigContabile& year = app.context();
    p.connection = app.cnn.get();
    p.report = host::Host().ReportObject();
    // A longer IDPC is cut to its first 50 characters; a shorter one passes unchanged.
    p.idpc = s.IDPC.left(50);
    p.userName = s.UserName;
    p.discountedCostPrefix = IniRead(QStringLiteral("GENERALE"), QStringLiteral("CostoScontato"), s.IniFile).trimmed();
    p.companyCode = s.IDAzienda;
    p.reportsPath = s.ReportsPath;
    p.customCode = s.CodCustom;
    p.esercizio = year.Esercizio;
    p.yearStart = year.DataInizio;
    p.yearEnd = year.DataFine;
    // Without a positive AnnoEsercizio the year of the start date serves: 0 with a DataInizio of 1
    // July 2023 gives 2023.
    p.calendarYear = year.AnnoEsercizio > 0 ? year.AnnoEsercizio : year.DataInizio.year();
    p.loadedOn = Today();
    // An empty FormatoValuta leaves PrintContext's own default in place instead of blanking it.
    if (!year.FormatoValuta.isEmpty()) p.currencyFormat = year.FormatoValuta;
    p.clientMask = year.MaskCli;
    p.supplierMask = year.MaskFor;
    p.serviceMask = year.MaskArt;
    p.featureStatus = [&app](const QString& feature) { return app.GetFeatureStatus(feature); };
    p.statusText = [&app](const QString& text) { app.AppMsg(text); };
    // Writes to the session, not to this context, so the choice outlives the print that made it.
    p.keepPrinter = [&session](const QString& printer, short copies) {
        session.session().PrinterDeviceName = printer;
        session.session().PrinterCopies = copies;
    };
    p.showView = [&app](const QString& sql, const QString& title) { app.ShowView(sql, title); };
    p.checkRight = [](const QString& key, const QString& title, bool deleting) {
        return deleting ? host::CheckMayDelete(key, title) : host::CheckMayWrite(key, title);
    };
    // CodCustom is copied when the context is built, but cnn is dereferenced when the callback
    // runs, so a company must still be open then.
    p.registryList = [&app, custom = s.CodCustom](const QString& key) {
        return registries::BrowseList(*app.cnn, key, {}, custom);
    };
    // The spool text is local and dropped; the caller gets only DocPrint's return value.
    p.docPrint = [](int esercizio, long long numero, const QString& report, short destination, short copies) {
        QString spool;
        return documents::DocPrint(esercizio, numero, report, destination, copies, spool);
    };
    return p;
}

// The one document print window, brought forward when open.
bool OpenDocPrint(frmMain& window, const QString& type, long long from, long long to,
                  const std::function<void(reports::frmPrtDoc&)>& prepare = {}) {
    // Tested before looking for an open window, so without a company even an existing one is
    // neither refilled nor raised.
    if (!host::Host().CompanyConnection()) return false;
    if (reports::frmPrtDoc* open = reports::frmPrtDoc::instance()) {
        // A form whose parent is not an MDI frame is not raised, yet it is still refilled below.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(open->parentWidget())) {
            frame->showNormal();
            window.mdiArea()->setActiveSubWindow(frame);
        }
        // The range is set before Init and prepare runs after it, as for a new window, so
        // prepare's entries go on top of whatever Init sets.
        open->TipoDoc = type;
        open->NumDocDa = from;
        open->NumDocA = to;
        open->Init();
        if (prepare) prepare(*open);
        return true;
    }
    auto* form = new reports::frmPrtDoc;
    form->TipoDoc = type;
    form->NumDocDa = from;
    form->NumDocA = to;
    // prepare is captured by copy, so the callback stays valid even if it runs after this function
    // has returned.
    window.openChild(form, [form, prepare] {
        form->Init();
        if (prepare) prepare(*form);
    });
    return true;
}

}  // namespace

// The provider keeps a reference to session, which must outlive it. Each call builds a new
// context, so a company opened later shows in the next one.
void InstallPrintContext(Session& session) {
    reports::SetPrintContextProvider([&session] { return PrintContextOf(session); });
}

bool PresetDocumentPrint(frmMain& window, const QString& type, const QString& series, long long from, long long to) {
    // The values are captured by copy for the same reason as in OpenDocPrint. A range from 12 to
    // 15 puts "12" into txt(9) and "15" into txt(11).
    return OpenDocPrint(window, type, from, to, [type, series, from, to](reports::frmPrtDoc& form) {
        form.selectPrintType(0);
        form.setDocumentType(type);
        form.setText(QStringLiteral("txt(10)"), series);
        form.setText(QStringLiteral("txt(9)"), QString::number(from));
        form.setText(QStringLiteral("txt(11)"), QString::number(to));
    });
}

void RegisterPrintCommands(Dispatcher& dispatcher, frmMain& window) {
    // "vendite\docprt[\type\from\to]".
    dispatcher.registerCommand(QStringLiteral("vendite"), QStringLiteral("docprt"), [&window](const Command& c) {
        // A part that is not a number becomes 0 through toLongLong: vendite\docprt\ft\10\20 passes
        // FT, 10 and 20.
        return OpenDocPrint(window, c.key.part(2).toUpper(), c.key.part(3).toLongLong(), c.key.part(4).toLongLong());
    });
    // A new statistics or commissions window for each command.
    for (const int mode : {0, 1})
        dispatcher.registerCommand(QStringLiteral("vendite"),
                                   mode == 0 ? QStringLiteral("statistiche") : QStringLiteral("provvigioni"),
                                   [&window, mode](const Command&) {
                                       if (!host::Host().CompanyConnection()) return false;
                                       auto* form = new reports::frmStat;
                                       // Set before openChild so that Init finds it: 0 for
                                       // statistiche, 1 for provvigioni.
                                       form->Mode = mode;
                                       window.openChild(form, [form] { form->Init(); });
                                       return true;
                                   });
    // The service catalogue print, one window brought forward when open.
    dispatcher.registerCommand(QStringLiteral("magazzino"), QStringLiteral("prtarticoli"), [&window](const Command&) {
        if (!host::Host().CompanyConnection()) return false;
        if (reports::frmPrtArt* open = reports::frmPrtArt::instance()) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(open->parentWidget())) {
                frame->showNormal();
                window.mdiArea()->setActiveSubWindow(frame);
            }
            // Unlike the document print, an open window is not initialised again, so what was
            // entered in it stays.
            return true;
        }
        auto* form = new reports::frmPrtArt;
        window.openChild(form, [form] { form->Init(); });
        return true;
    });
    // The clients' open instalments: "...\rptincassiriepilogo" the totals, "...2" the detail.
    dispatcher.registerCommand(QStringLiteral("zaru"), QStringLiteral("gestioneincassi"), [](const Command& c) {
        const QString what = c.key.part(2);
        if (what != QLatin1String("rptincassiriepilogo") && what != QLatin1String("rptincassiriepilogo2")) return false;
        // The last character decides: rptincassiriepilogo2 passes 1, the plain key 0.
        reports::StampaScadenziario(reports::CurrentPrintContext(), what.endsWith(QLatin1Char('2')) ? 1 : 0);
        return true;
    });
    // The registry prints, a new window for each command.
    const std::pair<const char*, const char*> registries[] = {
        {"stampaclienti", "C"}, {"stampafornitori", "F"}, {"stampaagenti", "A"}};
    // The init capture gives each handler its own QString; before C++20 a lambda could not capture
    // the structured binding itself.
    for (const auto& [view, mode] : registries)
        dispatcher.registerCommand(QStringLiteral("archivi"), QString::fromLatin1(view),
                                   [&window, mode = QString::fromLatin1(mode)](const Command&) {
                                       if (!host::Host().CompanyConnection()) return false;
                                       auto* form = new reports::frmPrtAnag;
                                       form->Mode = mode;
                                       window.openChild(form, [form] { form->Init(); });
                                       return true;
                                   });
    // The pro-forma notes still to be collected: the first pro-forma type by code.
    dispatcher.registerCommand(QStringLiteral("zaru"), QStringLiteral("docprtprof"), [&window](const Command&) {
        return OpenDocPrint(window, QString(), 0, 0, [](reports::frmPrtDoc& form) {
            form.selectPrintType(4);
            // Used without a null test because OpenDocPrint has already refused when no company is
            // open.
            db::Connection* company = host::Host().CompanyConnection();
            const db::Recordset type = company->query(
                QStringLiteral("SELECT Codice FROM TipiDoc WHERE Categoria = 'PF' ORDER BY Codice"));
            // Without any PF row the document type stays as it was and the remaining choices are
            // still made.
            if (!type.isEmpty()) form.setDocumentType(type.value(0).toText());
            form.selectStateEntry(2);
            form.selectRowStateEntry(2);
            form.setText(QStringLiteral("txt(12)"), QStringLiteral("Elenco proforma da incassare"));
        });
    });
}

}  // namespace velmarp
