/*
 * Registers the catalogue's commands; each handler fetches its single window, or none while no
 * company is open, and calls Init on it. Handlers hold their own copy of showChild because they
 * run long after registration has returned.
 */
#include "CatalogueCommands.h"

#include "SingleWindow.h"
#include "windows/frmAnagSer.h"
#include "windows/frmGrMer.h"
#include "windows/frmListiniUpd.h"
#include "windows/frmUtilCPA.h"
#include "windows/frmUtilIva.h"

namespace velmarp::registries {

namespace {

template <typename Form>
CommandRun opens(const ShowChild& showChild) {
    return [showChild](const QStringList&) {
        // Each Form gets its own static pointer, which turns null when its window is destroyed, so
        // the next command builds a new one.
        static QPointer<Form> window;
        if (Form* w = singleWindow(window, showChild)) w->Init();
        return true;
    };
}

}  // namespace

void registerCatalogueCommands(const AddCommand& add, const ShowChild& showChild) {
    add(QStringLiteral("zaru"), QStringLiteral("anagservizi"), [showChild](const QStringList& arguments) {
        static QPointer<frmAnagSer> window;
        if (frmAnagSer* w = singleWindow(window, showChild)) {
            w->codanag = arguments.value(0).toUpper();
            w->Init();
        }
        return true;
    });
    add(QStringLiteral("magazzino"), QStringLiteral("grmer"), opens<frmGrMer>(showChild));
    add(QStringLiteral("zaru"), QStringLiteral("updlistini"), opens<frmListiniUpd>(showChild));
    add(QStringLiteral("zaru"), QStringLiteral("updiva"), opens<frmUtilIva>(showChild));
    add(QStringLiteral("zaru"), QStringLiteral("updcpa"), opens<frmUtilCPA>(showChild));
}

}  // namespace velmarp::registries
