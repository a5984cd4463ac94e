#pragma once
// The main window's menu bar and toolbar, built on the command bar from the
// menu rows a profile sees: the bands "mnumain" (menu bar) and "bttmain"
// (toolbar), a popup band per heading, the documents submenu from the
// document types, the memo button, the contact-search box, the window menu
// and the menu of a maintenance session.

#include <QString>
#include <vector>

#include "mainwindow/MenuCatalogue.h"

class QWidget;

namespace velmarp::db {
class Connection;
}

namespace velmarp {

class CommandBar;
class CommandBand;
class ImageList;

inline const QString kMenuBarBand = QStringLiteral("mnumain");
inline const QString kToolbarBand = QStringLiteral("bttmain");
inline const QString kDocumentsBand = QStringLiteral("mnudoc");
inline const QString kWindowBand = QStringLiteral("mnuwindow");
inline const QString kToolsBand = QStringLiteral("mnutools");
inline const QString kDocumentsPlaceholder = QStringLiteral("documenti\\0");
inline const QString kContactTool = QStringLiteral("app\\contact");
inline const QString kMemoTool = QStringLiteral("app\\memo");
inline const QString kSearchHint = QStringLiteral(" cerca in rubrica...");

// Rebuilds the menu bar and toolbar from the rows (in ID order). Failures are
// reported under "InitMenu"; the menu stays as far as it was built.
void InitMenu(CommandBar& bar, const std::vector<MenuEntry>& rows, const ImageList& images);

// Fills the documents submenu from the company's document types, when the
// menu has that band, replacing the placeholder and any earlier entries.
// Failures are reported under "Verifica tipi documenti installati".
void LoadMnuDocs(CommandBar& bar, db::Connection& company, const ImageList& images);

// Shows the memo button when the company's notes are not empty, removes it when they are.
void InitMemoButton(CommandBar& bar, const QString& companyNotes, const ImageList& images);

// Appends the tool hosting the contact search (its icon and box) to the menu bar.
void InitContactSearchTool(CommandBar& bar, QWidget* searchTool);

// The one menu of a maintenance session; no toolbar.
void InitMaintenanceMenu(CommandBar& bar, const ImageList& images);

// A window listed in the window menu: its position in the list of loaded
// windows (the main window is 0) and its caption.
struct OpenWindow {
    int position = 0;
    QString caption;
    bool active = false;
};

// Rebuilds the window menu's entries from the visible child windows.
void RebuildWindowMenu(CommandBand& band, const std::vector<OpenWindow>& windows, const QString& mainCaption);

}  // namespace velmarp
