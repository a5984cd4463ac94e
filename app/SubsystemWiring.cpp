#include "SubsystemWiring.h"

#include "CollectionsCommands.h"
#include "DocumentAdminCommands.h"
#include "DocumentCommands.h"
#include "EinvoiceCommands.h"
#include "ImportedCompanyUpgrade.h"
#include "PrintCommands.h"
#include "prints/PrintContext.h"
#include "RegistryCommands.h"
#include "ServicesCommands.h"
#include "WithholdingCommands.h"
#include "ServicesImportCommands.h"
#include "accounting/CausaleContabile.h"
#include "app/ShellHost.h"
#include "app/cApplication.h"
#include "calc/Currencies.h"
#include "calc/StoredDocumentCalc.h"
#include "core/InputBox.h"
#include "duedates/DueDateGeneration.h"
#include "mainwindow/frmMain.h"
#include "prices/PriceLists.h"
#include "records/DocumentStates.h"
#include "session/Session.h"
#include "stock/StockLedger.h"
#include "upgrade/ImportUpgradeHook.h"

namespace velmarp {

namespace {

// What the documents engines need of the session; only while a company is open.
documents::DocumentContext DocumentsOf(Session& session) {
    cApplication& app = session.app();
    return documents::DocumentContext{*app.cnn, session.session().UserName, session.session().IDPC,
                                      app.context().CodValuta.isEmpty() ? QStringLiteral("EUR") : app.context().CodValuta,
                                      app.context().Esercizio};
}

// A member that needs the open company: nothing while none is open.
cApplication::Member WithCompany(Session& session,
                                 std::function<QVariant(const documents::DocumentContext&, const QVariantList&)> member) {
    return [&session, member = std::move(member)](const QVariantList& arguments) -> QVariant {
        if (!session.app().cnn) return {};
        return member(DocumentsOf(session), arguments);
    };
}

void registerDocumentCommands(Session& session, ShellHost& shell) {
    // Lock or unlock a document with its rows: "vendite\bloccadettaglio\<year>\<number>".
    for (const bool lock : {true, false}) {
        shell.dispatcher().registerCommand(
            QStringLiteral("vendite"), lock ? QStringLiteral("bloccadettaglio") : QStringLiteral("sbloccadettaglio"),
            [&session, lock](const Command& c) {
                if (!session.app().cnn) return false;
                return documents::BloccoSbloccoDocumento(DocumentsOf(session), lock, c.key.number(2),
                                                         c.key.part(3).toLongLong(), InputBox);
            });
    }
}

void registerEngineMembers(Session& session) {
    cApplication& app = session.app();
    app.registerMember(QStringLiteral("GetAutomatismo"),
                       WithCompany(session, [](const documents::DocumentContext& ctx, const QVariantList& a) {
                           return QVariant(collections::GetCausaleContabile(ctx, a.value(0).toString()).Tipo);
                       }));
    // Out arguments come back after the answer.
    app.registerMember(QStringLiteral("GetListinoCliente"),
                       WithCompany(session, [](const documents::DocumentContext& ctx, const QVariantList& a) {
                           QString codLis;
                           const int result = documents::GetListinoCliente(ctx, a.value(0).toString(), codLis);
                           return QVariant(QVariantList{result, codLis});
                       }));
    app.registerMember(QStringLiteral("GetCurrencyByEser"),
                       WithCompany(session, [](const documents::DocumentContext& ctx, const QVariantList& a) {
                           QString codVal;
                           const int result = documents::GetCurrencyByEser(ctx, a.value(0).toInt(), codVal);
                           return QVariant(QVariantList{result, codVal});
                       }));
    app.registerMember(QStringLiteral("DocRecalc"),
                       WithCompany(session, [](const documents::DocumentContext& ctx, const QVariantList& a) {
                           return QVariant(documents::DocRecalc(ctx, a.value(0).toInt(), a.value(1).toLongLong()));
                       }));
    app.registerMember(QStringLiteral("DocAggiornaMagazzino"),
                       WithCompany(session, [](const documents::DocumentContext& ctx, const QVariantList& a) {
                           return QVariant(documents::DocAggiornaMagazzino(ctx, a.value(0).toInt(), a.value(1).toLongLong(),
                                                                           a.value(2, 1).toInt(), true));
                       }));
    app.registerMember(QStringLiteral("DocCreaScadenze"),
                       WithCompany(session, [](const documents::DocumentContext& ctx, const QVariantList& a) {
                           return QVariant(collections::DocCreaScadenze(ctx, a.value(0).toInt(), a.value(1).toLongLong(),
                                                                        a.value(2).toLongLong(), a.value(3, 1).toInt()));
                       }));
}

}  // namespace

ProgramWiring::ProgramWiring(Session& session, ShellHost& shell) : host_(session, shell, objects_) {
    RegisterCompanySteps(session, objects_);
    registerDocumentCommands(session, shell);
    RegisterDocumentCommands(shell.dispatcher(), shell.window());
    RegisterDocumentAdminCommands(shell.dispatcher(), shell.window());
    RegisterRegistryCommands(shell.dispatcher(), shell.window());
    RegisterServicesCommands(shell.dispatcher(), shell.window());
    RegisterCollectionsCommands(shell.dispatcher());
    RegisterEinvoiceCommands(shell.dispatcher());
    RegisterWithholdingCommands(shell.dispatcher(), shell.window());
    RegisterServicesImportCommands(shell.dispatcher(), shell.window());
    RegisterPrintCommands(shell.dispatcher(), shell.window());
    InstallPrintContext(session);
    registerEngineMembers(session);
    host::SetProgramHost(&host_);
    host::SetImportUpgrade([](const db::ConnectionSettings& database) {
        const updater::CompanyUpgradeResult r =
            updater::UpgradeImportedCompany(database, QStringLiteral("Importazione archivio azienda"));
        return host::CompanyUpgradeOutcome{r.succeeded(), r.error, r.log};
    });
    forms::SetFormHookHandler(&hooks_);
}

ProgramWiring::~ProgramWiring() {
    reports::SetPrintContextProvider({});
    forms::SetFormHookHandler(nullptr);
    host::SetImportUpgrade({});
    host::SetProgramHost(nullptr);
}

}  // namespace velmarp
