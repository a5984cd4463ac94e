#include "ServicesCommands.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "billrun/frmDocmng.h"
#include "dispatch/Dispatcher.h"
#include "mainwindow/frmMain.h"
#include "register/frmServizi.h"

namespace velmarp {

void RegisterServicesCommands(Dispatcher& dispatcher, frmMain& window) {
    dispatcher.registerCommand(QStringLiteral("vendite"), QStringLiteral("docauto"), [&window](const Command& c) {
        QMdiArea& area = *window.mdiArea();
        // One window only: a second key brings it forward.
        for (QMdiSubWindow* sub : area.subWindowList())
            if (qobject_cast<services::frmDocmng*>(sub->widget())) {
                sub->showNormal();
                area.setActiveSubWindow(sub);
                return true;
            }
        auto* form = new services::frmDocmng;
        form->setRights(c.rights);
        QMdiSubWindow* frame = window.openChild(form);
        frame->move(0, 0);
        frame->resize(area.viewport()->size());
        form->Init();
        return true;
    });
    // The key is lower-cased as a whole: the party code is upper-cased by the
    // register. Whatever its view is spelled as, the key is read at the level
    // of the page it opens.
    dispatcher.registerCommand(
        QStringLiteral("zaru"), QStringLiteral("servizi"),
        [](const Command& c) {
            services::OpenServicesRegister(c.key.part(2).toInt(), c.key.part(3).toUpper(), 0,
                                           c.rights.isEmpty() ? QString() : c.rights.front(), c.key.text());
            return true;
        },
        [](const CommandKey& key) { return host::RegisterPageKey(host::RegisterPageOfView(key.part(2).toInt())); });
    // A service's ID opens the services page: the key is read at that page's level too.
    dispatcher.registerCommand(
        QStringLiteral("zaru"), QStringLiteral("servizibyid"),
        [](const Command& c) {
            services::OpenServicesRegister(0, QString(), c.key.part(2).toLongLong(),
                                           c.rights.isEmpty() ? QString() : c.rights.front(), c.key.text());
            return true;
        },
        [](const CommandKey&) { return host::RegisterPageKey(host::RegisterGrid::Services); });
}

}  // namespace velmarp
