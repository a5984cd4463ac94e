#include "DocumentCommands.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "dispatch/Dispatcher.h"
#include "editor/frmDoc.h"
#include "send/DocSendState.h"
#include "mainwindow/frmMain.h"

namespace velmarp {

namespace {

// The editor already open for a type.
QMdiSubWindow* openEditor(QMdiArea& area, const QString& type) {
    for (QMdiSubWindow* sub : area.subWindowList()) {
        auto* doc = qobject_cast<documents::frmDoc*>(sub->widget());
        if (doc && doc->TipoDoc.compare(type, Qt::CaseInsensitive) == 0) return sub;
    }
    return nullptr;
}

}  // namespace

void RegisterDocumentCommands(Dispatcher& dispatcher, frmMain& window) {
    dispatcher.registerCommand(QStringLiteral("documenti"), QStringLiteral("*"), [&window](const Command& c) {
        QMdiArea& area = *window.mdiArea();
        const QString type = c.key.view().toUpper();
        // A key naming a document always opens a new editor on it, so several
        // documents can be open side by side; the bare key brings the type's
        // editor forward.
        const bool namesDocument = c.key.hasPart(4);
        if (QMdiSubWindow* open = namesDocument ? nullptr : openEditor(area, type)) {
            open->showNormal();
            area.setActiveSubWindow(open);
            return true;
        }
        auto* doc = new documents::frmDoc;
        doc->setRights(c.rights);
        doc->TipoDoc = type;
        if (c.key.hasPart(2)) doc->setAnnoDoc(c.key.part(2).toInt());
        if (c.key.hasPart(3)) doc->SerieDoc = c.key.part(3).toUpper();
        if (c.key.hasPart(4)) doc->NumDoc = c.key.part(4).toLongLong();
        // At the top left of the window area, filling it.
        QMdiSubWindow* frame = window.openChild(doc);
        frame->move(0, 0);
        frame->resize(area.viewport()->size());
        doc->Init();
        return true;
    });
    // "vendite\docinviato\<fiscal year>\<registration number>": a send recorded by hand.
    dispatcher.registerCommand(QStringLiteral("vendite"), QStringLiteral("docinviato"), [](const Command& c) {
        bool yearOk = false, numberOk = false;
        const int esercizio = c.key.part(2).toInt(&yearOk);
        const long long numero = c.key.part(3).toLongLong(&numberOk);
        if (!yearOk || !numberOk) return false;
        documents::DocInviato(esercizio, numero);
        return true;
    });
}

}  // namespace velmarp
