#include "ProgramHostImpl.h"

#include "CompanyObjects.h"
#include "app/ShellHost.h"
#include "app/cApplication.h"
#include "call/cReport.h"
#include "mainwindow/frmMain.h"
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

void ProgramHostImpl::ShowDataWindow(QWidget* form) { shell_.window().openChild(form); }

reports::cReport* ProgramHostImpl::ReportObject() { return objects_.report.get(); }

int ProgramHostImpl::RaiseHook(const QVariantList& event, QVariant* reply) {
    return shell_.extensions().RunExtensionHook(QVariant(event), reply);
}

}  // namespace velmarp
