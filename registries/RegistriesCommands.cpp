/*
 * Registers the registries' commands with the dispatcher and hands the same two callbacks on to
 * the other parties and the catalogue. A handler fetches its window, sets the window's fields from
 * the arguments and then calls Init, on a window already open as well.
 */
#include "RegistriesCommands.h"

#include <QPointer>

#include "CatalogueCommands.h"
#include "SingleWindow.h"
#include "parties/OtherPartyCommands.h"
#include "windows/frmAnagCli.h"
#include "windows/frmDest.h"
#include "windows/frmTabelle.h"

namespace velmarp::registries {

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
        // The command counts as carried out even when no company is open, since singleWindow has
        // already told the user.
        return true;
    });
    add(QStringLiteral("archivi"), QStringLiteral("dest"), [showChild](const QStringList& arguments) {
        static QPointer<frmDest> window;
        if (frmDest* w = singleWindow(window, showChild)) {
            // Missing arguments read as empty text: archivi\dest\c\ab12 gives "C" and "AB12",
            // archivi\dest gives two empty fields.
            w->TipoAnag = arguments.value(0).toUpper();
            w->codanag = arguments.value(1).toUpper();
            w->Init();
        }
        return true;
    });
    registerOtherPartyCommands(add, showChild);
    registerCatalogueCommands(add, showChild);
}

}  // namespace velmarp::registries
