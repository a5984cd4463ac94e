#include "RegistriesCommands.h"

#include <QPointer>

#include "ProgramHost.h"
#include "core/Prompt.h"
#include "parties/OtherPartyCommands.h"
#include "windows/frmAnagCli.h"
#include "windows/frmDest.h"
#include "windows/frmTabelle.h"

namespace velmarp::registries {

namespace {

// The one window of its kind over the open company: made and shown at the
// first call, brought forward by the next ones; nullptr (after telling the
// user) while no company is open.
template <typename Form>
Form* singleWindow(QPointer<Form>& window, const ShowChild& showChild) {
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

}  // namespace

void registerCommands(const AddCommand& add, const ShowChild& showChild) {
    add(QStringLiteral("tabelle"), QStringLiteral("generali"), [showChild](const QStringList&) {
        static QPointer<frmTabelle> window;
        if (frmTabelle* w = singleWindow(window, showChild)) w->Init();
        return true;
    });
    add(QStringLiteral("archivi"), QStringLiteral("clienti"), [showChild](const QStringList& arguments) {
        static QPointer<frmAnagCli> window;
        if (frmAnagCli* w = singleWindow(window, showChild)) {
            w->codanag = arguments.value(0).toUpper();
            w->Init();
        }
        return true;
    });
    add(QStringLiteral("archivi"), QStringLiteral("dest"), [showChild](const QStringList& arguments) {
        static QPointer<frmDest> window;
        if (frmDest* w = singleWindow(window, showChild)) {
            w->TipoAnag = arguments.value(0).toUpper();
            w->codanag = arguments.value(1).toUpper();
            w->Init();
        }
        return true;
    });
    registerOtherPartyCommands(add, showChild);
}

}  // namespace velmarp::registries
