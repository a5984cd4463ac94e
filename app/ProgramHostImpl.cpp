#include "ProgramHostImpl.h"

#include "CompanyObjects.h"
#include "app/ShellHost.h"
#include "app/cApplication.h"
#include "call/cReport.h"
#include "cFTEL.h"
#include "context/ConfigContabile.h"
#include "duedates/InstalmentStates.h"
#include "records/DocumentContext.h"
#include "session/Session.h"

namespace velmarp {

ProgramHostImpl::ProgramHostImpl(velmarp::Session& session, ShellHost& shell, CompanyObjects& objects)
    : session_(session), shell_(shell), objects_(objects) {}

QStringList ProgramHostImpl::KeyRights(const QString& key) { return session_.app().GetKeyRights(key); }

bool ProgramHostImpl::RunCommand(const QString& key) { return shell_.dispatcher().RunCommand(key); }

AppSession& ProgramHostImpl::Session() { return session_.session(); }

ConfigContabile& ProgramHostImpl::Context() { return session_.app().context(); }

db::Connection* ProgramHostImpl::CompanyConnection() { return session_.app().cnn.get(); }

int ProgramHostImpl::EsercizioDaAnno(int calendarYear) {
    db::Connection* company = CompanyConnection();
    return company ? velmarp::EsercizioDaAnno(*company, calendarYear) : 0;
}

int ProgramHostImpl::GetAnnoEsercizio(int esercizio) {
    return CompanyConnection() ? session_.app().GetAnnoEsercizio(esercizio) : 0;
}

void ProgramHostImpl::StatusText(const QString& text) { session_.app().AppMsg(text); }

void ProgramHostImpl::Hint(const QString& text) { session_.app().Hint(text); }

reports::cReport* ProgramHostImpl::ReportObject() { return objects_.report.get(); }

QString ProgramHostImpl::EinvoiceWorkFolder() { return objects_.ftel ? objects_.ftel->FTELFolderTMP : QString(); }

int ProgramHostImpl::VerificaScadenzeDoc(int esercizio, long long numero) {
    db::Connection* company = CompanyConnection();
    if (!company) return 0;
    const documents::DocumentContext context{*company, Session().UserName, Session().IDPC,
                                             Context().CodValuta.isEmpty() ? QStringLiteral("EUR") : Context().CodValuta,
                                             Context().Esercizio};
    QString text;
    return collections::VerificaScadenzeDoc(context, esercizio, 0, numero, text);
}

int ProgramHostImpl::RaiseHook(const QVariantList& event, QVariant* reply) {
    return shell_.extensions().RunExtensionHook(QVariant(event), reply);
}

}  // namespace velmarp
