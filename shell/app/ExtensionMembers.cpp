// The members of the application object that hand an extension component
// the program's windows: the lookup list, the popup menu and its standard
// grid actions, the file dialogs, the menu bar and its rebuilding from rows
// the component gives, the session's printer, and the frames that host the
// component's own windows. Objects travel as QObject pointers in the
// answers (the printer, no QObject, as a QPrinter pointer); out arguments
// come back in a list after the answer.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPrinter>

#include "app/ShellHost.h"
#include "core/FileDialogs.h"
#include "dialogs/frmVoid.h"
#include "grid/DataGrid.h"
#include "grid/GridPopupActions.h"
#include "lists/Lista.h"
#include "mainwindow/MenuBuilder.h"
#include "mainwindow/MenuCatalogue.h"
#include "mainwindow/frmMain.h"
#include "menus/PopupMenus.h"
#include "session/Session.h"

namespace velmarp {

namespace {

// The answer of a file dialog the user cancelled.
constexpr int kDialogCancelled = 32755;

QVariant objectAnswer(QObject* object) { return QVariant::fromValue(object); }

QWidget* widgetOf(const QVariant& v) { return qobject_cast<QWidget*>(v.value<QObject*>()); }

// The grid a popup action works on: the form itself, the grid that has the
// focus in it, else its first grid.
DataGrid* popupGrid(QWidget* form) {
    if (!form) form = QApplication::activeWindow();
    if (!form) return nullptr;
    if (auto* grid = qobject_cast<DataGrid*>(form)) return grid;
    if (auto* grid = qobject_cast<DataGrid*>(form->focusWidget())) return grid;
    return form->findChild<DataGrid*>();
}

// A menu row as a component gives it: a map of the `Features` columns and the profile's level.
MenuEntry menuEntryOf(const QVariant& row) {
    const QVariantMap m = row.toMap();
    const auto text = [&m](const char* key) { return m.value(QString::fromLatin1(key)).toString(); };
    MenuEntry e;
    e.ID = m.value(QStringLiteral("ID")).toInt();
    e.mnuName = text("mnuName");
    e.mnuParent = text("mnuParent");
    e.Chiave = text("Chiave");
    e.Descrizione = text("Descrizione");
    e.BeginGroup = m.value(QStringLiteral("BeginGroup")).toBool();
    e.OnToolbar = m.value(QStringLiteral("OnToolbar")).toBool();
    e.ImageID = text("ImageID");
    e.Abilitazione = text("Abilitazione");
    return e;
}

}  // namespace

QVariant ShellHost::showCommonDialog(int type, const QString& title, const QString& fileName,
                                     const QString& defaultExt, const QString& initPath) {
    if (type != 1 && type != 2) return QVariantList{0, fileName};
    const QString folder =
        !initPath.isEmpty() && QFileInfo(initPath).isDir() ? initPath : session_->app().programFolder();
    const QString start = fileName.isEmpty() ? folder : QDir(folder).filePath(fileName);
    QString filter = QStringLiteral("Tutti i file (*)");
    if (!defaultExt.isEmpty())
        filter = QStringLiteral("*.%1 (*.%1);;").arg(QString(defaultExt).remove(QLatin1Char('.'))) + filter;
    FileDialogs& dialogs = CurrentFileDialogs();
    const QString chosen = type == 1 ? dialogs.getOpenFileName(&window_, title, start, filter)
                                     : dialogs.getSaveFileName(&window_, title, start, filter);
    if (chosen.isEmpty()) return QVariantList{kDialogCancelled, fileName};
    return QVariantList{0, chosen};
}

QVariant ShellHost::sessionPrinter() {
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    const QString device = session_->session().PrinterDeviceName;
    if (!device.isEmpty()) printer_->setPrinterName(device);
    return QVariant::fromValue(printer_.get());
}

QVariant ShellHost::hostGuestForm(QWidget* guest) {
    if (!guest) return QVariant();
    auto* frame = new frmVoid;
    QWidget* oldParent = guest->parentWidget();
    frame->setWindowTitle(guest->windowTitle());
    window_.openChild(frame, [frame, guest] { frame->setChild(guest); });
    guest->setProperty("Parent", objectAnswer(frame));
    guest->setProperty("OldParenthWnd", objectAnswer(oldParent));
    guestFrames_.append(frame);
    return objectAnswer(frame);
}

QVariant ShellHost::unloadChildForm(QWidget* child) {
    if (!child) return 0;
    child->hide();
    child->setParent(nullptr);
    if (QWidget* frame = widgetOf(child->property("ParentForm"))) {
        // A frame shown as a child window closes with its child-window frame.
        QWidget* shown = frame;
        for (QWidget* p = frame; p; p = p->parentWidget())
            if (qobject_cast<QMdiSubWindow*>(p)) shown = p;
        shown->close();
    }
    child->setProperty("ParentForm", QVariant());
    return 0;
}

void ShellHost::registerExtensionMembers() {
    cApplication& app = session_->app();
    using Args = QVariantList;
    app.registerMember(QStringLiteral("Browse"), [](const Args& a) {
        return QVariant(Lista(widgetOf(a.value(0)), a.value(1).toString(), a.value(2).toString(), a.value(3).toString(),
                              a.value(4, -1).toInt(), a.value(5, -1).toInt(), a.value(6).toString(),
                              a.value(7).toString()));
    });
    app.registerMember(QStringLiteral("DoPopup"), [](const Args& a) {
        const QString key = ShowPopupMenu(a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                                          a.value(3).toString(), a.value(4).toBool(), a.value(5).toBool());
        return QVariant(QVariantList{key, PopupSelectedText()});
    });
    app.registerMember(QStringLiteral("PopupExec"), [](const Args& a) {
        QString filters = a.value(3).toString();
        QWidget* form = widgetOf(a.value(4));
        DataGrid* grid = popupGrid(form);
        const bool done =
            grid && PopupAction(a.value(0).toString(), *grid, a.value(1).toString(), a.value(2).toString(), filters, form);
        return QVariant(QVariantList{done, filters});
    });
    app.registerMember(QStringLiteral("ShowCommonDialog"), [this](const Args& a) {
        return showCommonDialog(a.value(0).toInt(), a.value(1).toString(), a.value(2).toString(), a.value(3).toString(),
                                a.value(4).toString());
    });
    // An empty list of rows reads the menu of the session's profile again.
    app.registerMember(QStringLiteral("AppMenuInit"), [this](const Args& a) {
        const QVariantList rows = a.value(0).toList();
        if (rows.isEmpty()) {
            buildMenus();
        } else {
            std::vector<MenuEntry> entries;
            for (const QVariant& row : rows) entries.push_back(menuEntryOf(row));
            InitMenu(window_.commandBar(), entries, window_.images());
        }
        session_->session().RightsFromCompany = true;
        // The task panel follows the rights the menus are now read with.
        buildTaskPanel();
        return QVariant(0);
    });
    app.registerMember(QStringLiteral("GetMenuBar"), [this](const Args&) { return objectAnswer(&window_.commandBar()); });
    app.registerMember(QStringLiteral("GetPrinter"), [this](const Args&) { return sessionPrinter(); });
    app.registerMember(QStringLiteral("GetFormVoid"), [this](const Args&) {
        // Not yet shown; the main window keeps it until the component hosts something in it.
        auto* frame = new frmVoid(&window_);
        frame->setWindowFlag(Qt::Window);
        frame->hide();
        return objectAnswer(frame);
    });
    app.registerMember(QStringLiteral("GuestFormLoad"), [this](const Args& a) { return hostGuestForm(widgetOf(a.value(0))); });
    app.registerMember(QStringLiteral("GuestFormUnload"), [this](const Args& a) {
        guestFrames_.removeAll(dynamic_cast<frmVoid*>(widgetOf(a.value(0))));
        return QVariant(0);
    });
    app.registerMember(QStringLiteral("MDIChildUnload"), [this](const Args& a) { return unloadChildForm(widgetOf(a.value(0))); });
    app.registerMember(QStringLiteral("EraseGuestForms"), [this](const Args&) {
        guestFrames_.clear();
        return QVariant(0);
    });
}

}  // namespace velmarp
