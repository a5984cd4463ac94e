/*
 * Ties three keys to three window classes through one template, which searches the main window's
 * area for a window of the class and creates one when it finds none. No pointer to a window is
 * kept between commands: the area's list is looked through afresh each time.
 */
#include "ServicesImportCommands.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "dispatch/Dispatcher.h"
#include "imports/frmImpEntratel.h"
#include "imports/frmServiziAuto.h"
#include "imports/frmServiziOpt.h"
#include "mainwindow/frmMain.h"

namespace velmarp {

namespace {

// Each window exists once: asked again, it comes forward restored. Either
// way it takes the level the key was carried out at.
template <class Form>
void openOnce(frmMain& window, const Command& command) {
    QMdiArea& area = *window.mdiArea();
    for (QMdiSubWindow* sub : area.subWindowList()) {
        // The cast gives null for a subwindow of another class or with no widget, so the loop
        // passes over both.
        if (auto* form = qobject_cast<Form*>(sub->widget())) {
            form->setRightsLevel(command.rights.value(0));
            sub->showNormal();
            area.setActiveSubWindow(sub);
            return;
        }
    }
    auto* form = new Form;
    // value(0) gives an empty string when the command carries no rights, where front() needs at
    // least one entry.
    form->setRightsLevel(command.rights.value(0));
    QMdiSubWindow* frame = window.openChild(form);
    frame->move(0, 0);
    // The frame fills the visible area without being maximised.
    frame->resize(area.viewport()->size());
}

}  // namespace

void RegisterServicesImportCommands(Dispatcher& dispatcher, frmMain& window) {
    dispatcher.registerCommand(QStringLiteral("zaru"), QStringLiteral("serviziauto"), [&window](const Command& c) {
        openOnce<services::frmServiziAuto>(window, c);
        return true;
    });
    dispatcher.registerCommand(QStringLiteral("zaru"), QStringLiteral("importentratel"), [&window](const Command& c) {
        openOnce<services::frmImpEntratel>(window, c);
        return true;
    });
    dispatcher.registerCommand(QStringLiteral("zaru"), QStringLiteral("utilita"), [&window](const Command& c) {
        openOnce<services::frmServiziOpt>(window, c);
        return true;
    });
}

}  // namespace velmarp
