#include "RegistriesCommands.h"

#include <QPointer>

#include "ProgramHost.h"
#include "core/Prompt.h"
#include "windows/frmAnagCli.h"
#include "windows/frmDest.h"
#include "windows/frmTabelle.h"

namespace velmarp::registries {

namespace {

// The open company's database; nullptr (after telling the user) when none is open.
db::Connection* company() {
    db::Connection* c = host::Host().CompanyConnection();
    if (!c) ShowMessage(QStringLiteral("Nessuna azienda aperta."), QStringLiteral("Esecuzione procedura"));
    return c;
}

}  // namespace

void registerCommands(const AddCommand& add, const ShowChild& showChild) {
    add(QStringLiteral("tabelle"), QStringLiteral("generali"), [showChild](const QStringList&) {
        static QPointer<frmTabelle> window;
        if (!window) {
            db::Connection* c = company();
            if (!c) return true;
            window = new frmTabelle(*c);
            showChild(window);
        }
        window->Init();
        return true;
    });
    add(QStringLiteral("archivi"), QStringLiteral("clienti"), [showChild](const QStringList& arguments) {
        static QPointer<frmAnagCli> window;
        if (!window) {
            db::Connection* c = company();
            if (!c) return true;
            window = new frmAnagCli(*c);
            showChild(window);
        }
        window->codanag = arguments.value(0).toUpper();
        window->Init();
        return true;
    });
    add(QStringLiteral("archivi"), QStringLiteral("dest"), [showChild](const QStringList& arguments) {
        static QPointer<frmDest> window;
        if (!window) {
            db::Connection* c = company();
            if (!c) return true;
            window = new frmDest(*c);
            showChild(window);
        }
        window->TipoAnag = arguments.value(0).toUpper();
        window->codanag = arguments.value(1).toUpper();
        window->Init();
        return true;
    });
}

}  // namespace velmarp::registries
