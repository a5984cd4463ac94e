/*
 * Registers the command handlers for the other parties' windows, the contact conversion and the
 * client code change. Each handler fetches the open company when it runs, not at registration, and
 * returns true even when no company is open or the command did nothing.
 */
#include "parties/OtherPartyCommands.h"

#include "ProgramHost.h"
#include "codechange/CodeChangeCommand.h"
#include "core/Prompt.h"
#include "forms/FormHooks.h"
#include "parties/ContactToClient.h"
#include "windows/frmAnag_A.h"

namespace velmarp::registries {

namespace {

db::Connection* openCompany() {
    db::Connection* company = host::Host().CompanyConnection();
    if (!company) ShowMessage(QStringLiteral("Nessuna azienda aperta."), QStringLiteral("Esecuzione procedura"));
    return company;
}

}  // namespace

void registerOtherPartyCommands(const AddCommand& add, const ShowChild& showChild) {
    for (const char* type : {"a", "x", "o"}) {
        const QString letter = QString::fromLatin1(type).toUpper();
        // The lambda copies showChild and letter because it runs after this loop has ended. Type
        // "x" gives the key anag_x and the letter X.
        add(QStringLiteral("archivi"), QStringLiteral("anag_") + QLatin1String(type),
            [showChild, letter](const QStringList& arguments) {
                db::Connection* company = openCompany();
                if (!company) return true;
                auto* window = new frmAnag_A(*company, letter);
                showChild(window);
                // The code must be set before Init; value(0) gives empty text when none was
                // passed.
                window->codanag = arguments.value(0).toUpper();
                window->Init();
                forms::RaiseFormHook(QStringLiteral("Anag_") + letter, window);
                return true;
            });
    }
    // Missing arguments arrive as empty text, and an empty type makes the conversion do nothing.
    add(QStringLiteral("archivi"), QStringLiteral("rub2anag"), [](const QStringList& arguments) {
        if (db::Connection* company = openCompany()) ContattoInCliente(*company, arguments.value(0), arguments.value(1));
        return true;
    });
    add(QStringLiteral("archivi"), QStringLiteral("cambiocodice"), [](const QStringList& arguments) {
        if (db::Connection* company = openCompany()) CambioCodice(*company, arguments.value(0), arguments.value(1));
        return true;
    });
}

}  // namespace velmarp::registries
