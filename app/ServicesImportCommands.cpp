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

// Each window exists once: asked again, it comes forward restored.
template <class Form>
void openOnce(frmMain& window) {
    QMdiArea& area = *window.mdiArea();
    for (QMdiSubWindow* sub : area.subWindowList()) {
        if (qobject_cast<Form*>(sub->widget())) {
            sub->showNormal();
            area.setActiveSubWindow(sub);
            return;
        }
    }
    auto* form = new Form;
    QMdiSubWindow* frame = window.openChild(form);
    frame->move(0, 0);
    frame->resize(area.viewport()->size());
}

}  // namespace

void RegisterServicesImportCommands(Dispatcher& dispatcher, frmMain& window) {
    dispatcher.registerCommand(QStringLiteral("zaru"), QStringLiteral("serviziauto"), [&window](const Command&) {
        openOnce<services::frmServiziAuto>(window);
        return true;
    });
    dispatcher.registerCommand(QStringLiteral("zaru"), QStringLiteral("importentratel"), [&window](const Command&) {
        openOnce<services::frmImpEntratel>(window);
        return true;
    });
    dispatcher.registerCommand(QStringLiteral("zaru"), QStringLiteral("utilita"), [&window](const Command&) {
        openOnce<services::frmServiziOpt>(window);
        return true;
    });
}

}  // namespace velmarp
