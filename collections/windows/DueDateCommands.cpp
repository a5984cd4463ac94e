/*
 * Carries out the schedule and instalment command keys on the session's open company, first
 * building the context that both functions pass on and stopping when there is none.
 */
#include "windows/DueDateCommands.h"

#include <QApplication>

#include "ProgramHost.h"
#include "schedule/DueDateActions.h"
#include "windows/frmScadRata.h"
#include "windows/frmScadView.h"

namespace velmarp::collections {

namespace {

std::optional<documents::DocumentContext> sessionContext() {
    host::ProgramHost& h = host::Host();
    db::Connection* c = h.CompanyConnection();
    if (!c) return std::nullopt;
    return documents::DocumentContext{*c, h.Session().UserName, h.Session().IDPC};
}

}  // namespace

bool RunScheduleViewKey(const QString& tipoAnag, const QString& codice) {
    const std::optional<documents::DocumentContext> context = sessionContext();
    if (!context) return false;
    OpenScheduleView(*context, tipoAnag, codice);
    return true;
}

int RunDueDateActionKey(const QString& action, const QString& ids) {
    const std::optional<documents::DocumentContext> context = sessionContext();
    if (!context) return -1;
    // The callback holds the local context by reference, so it may be called only while
    // EseguiAzioneScadenza runs and must not be kept for later.
    return EseguiAzioneScadenza(*context, action, ids, [&](long long id) {
        OpenInstalmentEditor(*context, id, QApplication::activeWindow());
    });
}

}  // namespace velmarp::collections
