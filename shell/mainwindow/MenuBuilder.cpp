/*
 * Fills a command bar with menus and toolbar buttons. InitMenu empties the bar and builds it from
 * menu rows; LoadMnuDocs, InitMemoButton and InitContactSearchTool then add to bands that already
 * exist and do nothing when theirs is missing, so they have to run after it. InitMaintenanceMenu
 * replaces everything with a fixed menu, and RebuildWindowMenu refills the band it is given. A
 * heading opens a popup through its subBand, which holds the popup band's name.
 */
#include "mainwindow/MenuBuilder.h"

#include <QFont>
#include <QWidget>

#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "menus/CommandBar.h"
#include "menus/ImageList.h"
#include "text/AccessKeys.h"

namespace velmarp {

namespace {

// An empty or unknown key leaves the tool without a picture; that is not an error.
void setPicture(CommandTool& tool, const ImageList& images, const QString& key) {
    if (!key.isEmpty() && images.contains(key)) tool.SetPicture(images.icon(key));
}

// Only rows after the heading are searched, so children have to follow their heading in the list.
bool hasChild(const std::vector<MenuEntry>& rows, size_t heading) {
    for (size_t i = heading + 1; i < rows.size(); ++i)
        if (rows[i].mnuParent.compare(rows[heading].mnuName, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Makes a single pass over the rows, creating popup bands as they are first named. Separators get
// id 0 and are not counted, so entries are numbered 1, 2, 3 in row order.
void buildRows(CommandBar& bar, const std::vector<MenuEntry>& rows, const ImageList& images) {
    CommandBand& toolbar = bar.band(kToolbarBand);
    int count = 0;
    QString previousKey;
    CommandTool* lastEntry = nullptr;
    QString lastButtonParent;
    bool anyButton = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const MenuEntry& row = rows[i];
        if (row.isHeading() && !hasChild(rows, i)) continue;
        const QString parentName = row.mnuParent.toLower();
        // A heading gets its popup only when the next row kept is its child. With heading "File"
        // followed by a row whose parent is "file", the heading's subBand becomes "file" and the
        // band is created just below.
        if (lastEntry && !previousKey.isEmpty() && parentName == previousKey.toLower()) lastEntry->subBand = parentName;
        CommandBand* parent = bar.findBand(parentName);
        if (!parent) parent = &bar.addBand(parentName, BandType::Popup);
        const QString key = row.isHeading() ? row.mnuName.toLower() : row.Chiave.toLower();
        previousKey = key;
        if (row.BeginGroup) parent->addTool(0, QStringLiteral("MySep")).controlType = ToolKind::Separator;

        CommandTool& entry = parent->addTool(++count, key);
        entry.caption = row.Descrizione;
        entry.controlType = ToolKind::MenuEntry;
        entry.style = row.isHeading() && parentName == kMenuBarBand ? ToolStyle::Text : ToolStyle::IconAndText;
        setPicture(entry, images, row.ImageID);
        lastEntry = &entry;

        if (row.OnToolbar) {
            // A separator goes before the first button and wherever the parent changes: buttons
            // from file, file, edit give separator, two buttons, separator, button.
            if (!anyButton || lastButtonParent != parentName)
                toolbar.addTool(0, QStringLiteral("Separator")).controlType = ToolKind::Separator;
            anyButton = true;
            lastButtonParent = parentName;
            // The button shares the entry's id and key, so both stand for the same command.
            CommandTool& button = toolbar.addTool(entry.id, key);
            button.caption = row.Descrizione;
            button.style = ToolStyle::IconAndText;
            button.controlType = row.isHeading() ? ToolKind::DropDownButton : ToolKind::Button;
            if (row.isHeading()) button.subBand = key;
            button.picture = entry.picture;
            button.hint = WithoutAccessKeys(row.Descrizione);
        }
    }
}

}  // namespace

void InitMenu(CommandBar& bar, const std::vector<MenuEntry>& rows, const ImageList& images) {
    bar.removeAllBands();
    bar.setFont(QFont(QStringLiteral("Tahoma"), 8));
    bar.addBand(kMenuBarBand, BandType::MenuBar).caption = QStringLiteral("V.E.L.M.A.R.");
    bar.addBand(kToolbarBand, BandType::Toolbar).caption = QStringLiteral("Standard");
    bar.setVisible(true);
    // An error while building is reported and the rows added so far are kept; the steps below
    // still tidy and lay out the bar.
    try {
        buildRows(bar, rows, images);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("InitMenu"));
    }
    CommandBand& menuBar = bar.band(kMenuBarBand);
    for (int i = 0; i < menuBar.toolCount(); ++i) {
        CommandTool& heading = menuBar.toolAt(i);
        // Hides headings that open nothing, for instance one whose only child was a heading
        // without children and so was skipped.
        if (heading.subBand.isEmpty() || !bar.findBand(heading.subBand)) {
            heading.visible = false;
            heading.enabled = false;
        }
    }
    bar.recalcLayout();
}

void LoadMnuDocs(CommandBar& bar, db::Connection& company, const ImageList& images) {
    CommandBand* band = bar.findBand(kDocumentsBand);
    if (!band) return;
    try {
        // The query runs before anything is removed, so if it fails the present entries stay.
        db::Recordset types = company.query(
            QStringLiteral("SELECT Codice, Descrizione FROM TipiDoc ORDER BY Indice, Codice"));
        // Goes backwards because removing a tool shifts those after it. The placeholder is spared
        // here and removed once the new entries are in.
        for (int i = band->toolCount() - 1; i >= 0; --i) {
            const QString name = band->toolAt(i).name;
            if (name.startsWith(QLatin1String("documenti\\"), Qt::CaseInsensitive) &&
                name.compare(kDocumentsPlaceholder, Qt::CaseInsensitive) != 0)
                band->removeTool(name);
        }
        int id = 9000;
        for (types.moveFirst(); !types.eof(); types.moveNext()) {
            // The first type gets id 9001. A type with code "FT" gets the key "documenti\FT",
            // which the dispatcher's table accepts because that group takes any view.
            CommandTool& tool =
                band->addTool(++id, QStringLiteral("documenti\\") + types.text(QStringLiteral("Codice")));
            tool.caption = types.text(QStringLiteral("Descrizione"));
            tool.controlType = ToolKind::MenuEntry;
            tool.style = ToolStyle::IconAndText;
            setPicture(tool, images, QStringLiteral("docs"));
        }
        band->removeTool(kDocumentsPlaceholder);
        band->refresh();
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Verifica tipi documenti installati"));
    }
}

// Can be called again whenever the notes change: an existing button is not added twice, and notes
// that are blank or only spaces take away the button together with its separator.
void InitMemoButton(CommandBar& bar, const QString& companyNotes, const ImageList& images) {
    CommandBand* toolbar = bar.findBand(kToolbarBand);
    if (!toolbar) return;
    if (!companyNotes.trimmed().isEmpty()) {
        if (toolbar->tool(kMemoTool)) return;
        toolbar->addTool(-9000, QStringLiteral("sepmemo")).controlType = ToolKind::Separator;
        CommandTool& memo = toolbar->addTool(-9001, kMemoTool);
        memo.caption = QStringLiteral("Memo...");
        memo.controlType = ToolKind::Button;
        memo.style = ToolStyle::IconAndText;
        setPicture(memo, images, QStringLiteral("memo"));
    } else if (toolbar->tool(kMemoTool)) {
        toolbar->removeTool(kMemoTool);
        toolbar->removeTool(QStringLiteral("sepmemo"));
    }
    toolbar->refresh();
}

// The box is lost when InitMenu runs again, since that removes all bands, so it has to be added
// after each rebuild.
void InitContactSearchTool(CommandBar& bar, QWidget* searchTool) {
    CommandBand* menuBar = bar.findBand(kMenuBarBand);
    if (!menuBar || !searchTool) return;
    CommandTool& box = menuBar->addTool(-9992, kContactTool);
    box.controlType = ToolKind::HostedWidget;
    box.caption = QStringLiteral("Cerca contatto:");
    box.hostedWidget = searchTool;
    menuBar->refresh();
}

void InitMaintenanceMenu(CommandBar& bar, const ImageList& images) {
    // The bar stays hidden until the new menu is complete, so a half-built one is not shown.
    bar.setVisible(false);
    bar.removeAllBands();
    CommandBand& menuBar = bar.addBand(kMenuBarBand, BandType::MenuBar);
    menuBar.caption = QStringLiteral("V.E.L.M.A.R.");
    CommandTool& heading = menuBar.addTool(1, kToolsBand);
    heading.caption = QStringLiteral("&Manutenzione");
    heading.style = ToolStyle::Text;
    // Heading and popup carry the same name; this line is what makes the heading open the band
    // added next.
    heading.subBand = kToolsBand;
    CommandBand& tools = bar.addBand(kToolsBand, BandType::Popup);
    struct Entry {
        int id;
        const char* key;
        const char* caption;
        bool separatorBefore;
    };
    const Entry entries[] = {
        {2, "manutenzione\\compact", "&Compattazione archivio...", false},
        {3, "manutenzione\\repair", "&Ripristino archivio...", false},
        {4, "manutenzione\\backup", "&Backup archivio...", false},
        {5, "manutenzione\\senddb", "&Invia copia dell'archivio all'assistenza...", false},
        {6, "manutenzione\\deletetmp", "&Rimozione tabelle temporanee...", true},
        {7, "app\\quit", "&Esci...", true},
    };
    for (const Entry& e : entries) {
        if (e.separatorBefore) tools.addTool(0, QStringLiteral("MySep")).controlType = ToolKind::Separator;
        CommandTool& tool = tools.addTool(e.id, QString::fromUtf8(e.key));
        tool.caption = QString::fromUtf8(e.caption);
        tool.controlType = ToolKind::MenuEntry;
        tool.style = ToolStyle::IconAndText;
    }
    // Takes the last tool, which is the quit entry as long as that stays at the end of the list
    // above.
    setPicture(tools.toolAt(tools.toolCount() - 1), images, QStringLiteral("shtdwn"));
    bar.setVisible(true);
    bar.recalcLayout();
}

void RebuildWindowMenu(CommandBand& band, const std::vector<OpenWindow>& windows, const QString& mainCaption) {
    band.removeAllTools();
    if (windows.empty()) {
        // With no window open, the single entry stands for the main window under position 0.
        CommandTool& only = band.addTool(20000, QStringLiteral("window\\0"));
        only.caption = QStringLiteral("&1 ") + mainCaption;
        only.controlType = ToolKind::MenuEntry;
        return;
    }
    int number = 0;
    for (const OpenWindow& w : windows) {
        ++number;
        // The id and caption use the running number, the key uses the window's own position: a
        // window at position 5 listed second gets id 20002, key "window\5" and a caption beginning
        // "&2".
        CommandTool& tool = band.addTool(20000 + number, QStringLiteral("window\\%1").arg(w.position));
        // The caption is inserted last, so a "%1" inside a window title is not taken for a place
        // marker.
        tool.caption = QStringLiteral("&%1 %2").arg(number).arg(w.caption);
        tool.controlType = ToolKind::MenuEntry;
        tool.checked = w.active;
    }
}

}  // namespace velmarp
