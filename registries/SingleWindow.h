#pragma once
// The one window of its kind over the open company: made and shown at the
// first call, brought forward by the next ones; nullptr (after telling the
// user) while no company is open.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "ProgramHost.h"
#include "core/Prompt.h"

namespace velmarp::registries {

template <typename Form>
Form* singleWindow(QPointer<Form>& window, const std::function<void(QWidget*)>& showChild) {
    if (window) return window;
    db::Connection* company = host::Host().CompanyConnection();
    if (!company) {
        ShowMessage(QStringLiteral("Nessuna azienda aperta."), QStringLiteral("Esecuzione procedura"));
        return nullptr;
    }
    window = new Form(*company);
    showChild(window);
    return window;
}

}  // namespace velmarp::registries
