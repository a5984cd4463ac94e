#include "ProgramHostImpl.h"

#include "CompanyObjects.h"
#include "app/ShellHost.h"
#include "app/cApplication.h"
#include "accounting/Contab.h"
#include "call/cReport.h"
#include "duedates/SavedDocumentDueDates.h"
#include "session/Session.h"

namespace velmarp {

ProgramHostImpl::ProgramHostImpl(velmarp::Session& session, ShellHost& shell, CompanyObjects& objects)
    : session_(session), shell_(shell), objects_(objects) {}

QStringList ProgramHostImpl::KeyRights(const QString& key) { return session_.app().GetKeyRights(key); }

bool ProgramHostImpl::RunCommand(const QString& key) { return shell_.dispatcher().RunCommand(key); }

AppSession& ProgramHostImpl::Session() { return session_.session(); }

ConfigContabile& ProgramHostImpl::Context() { return session_.app().context(); }

db::Connection* ProgramHostImpl::CompanyConnection() { return session_.app().cnn.get(); }

void ProgramHostImpl::StatusText(const QString& text) { session_.app().AppMsg(text); }

void ProgramHostImpl::Hint(const QString& text) { session_.app().Hint(text); }

reports::cReport* ProgramHostImpl::ReportObject() { return objects_.report.get(); }

QString ProgramHostImpl::GetClasseIva(const QString& code) {
    db::Connection* company = CompanyConnection();
    return company ? velmarp::GetClasseIva(*company, code) : QString();
}

int ProgramHostImpl::ControlloFido(const QString& type, const QString& code, const QDate& balancesFrom,
                                   const QDate& today, QString& message) {
    db::Connection* company = CompanyConnection();
    return company ? velmarp::ControlloFido(*company, type, code, balancesFrom, today, message) : kFidoOk;
}

std::optional<QString> ProgramHostImpl::DueDatesForSavedDocument(const documents::DocumentContext& context,
                                                                 int esercizio, long long numero) {
    return collections::DueDatesForSavedDocument(context, esercizio, numero);
}

int ProgramHostImpl::RaiseHook(const QVariantList& event, QVariant* reply) {
    return shell_.extensions().RunExtensionHook(QVariant(event), reply);
}

}  // namespace velmarp
