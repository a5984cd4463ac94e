// The menu bar and toolbar built from menu rows, the documents submenu from
// the document types, the window menu, the maintenance menu, and which
// database answers for menus and rights.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Catalogues.h"
#include "db/Connection.h"
#include "db/schema/DatabaseCreation.h"
#include "mainwindow/MenuBuilder.h"
#include "mainwindow/MenuCatalogue.h"
#include "mainwindow/MenuImages.h"
#include "menus/CommandBar.h"
#include "seeds/MenuCatalogueSeed.h"

using namespace velmarp;

namespace {

// Feeds hand-written menu rows to the menu builder and checks the bands, tools and pictures it
// leaves in a CommandBar, then reads menu rows back from real databases. Row fills a MenuEntry
// field by field, and Heading and Entry narrow it to the two kinds of row. The rows go through
// InitMenu into the bar, where ToolNames turns a band into a list of names that can be compared
// whole. NewDatabase supplies the catalogue tables for the tests that need stored document types,
// features or rights.
MenuEntry Row(int id, const char* name, const char* parent, const char* key, const char* caption, bool group,
              bool toolbar, const char* image) {
    MenuEntry e;
    e.ID = id;
    e.mnuName = name;
    e.mnuParent = parent;
    e.Chiave = key;
    e.Descrizione = caption;
    e.BeginGroup = group;
    e.OnToolbar = toolbar;
    e.ImageID = image;
    return e;
}

// A heading has a name and an empty key. Its name is what its entries give as parent, and it also
// becomes the name of the band they open in.
MenuEntry Heading(int id, const char* name, const char* parent, const char* caption, bool toolbar = false) {
    return Row(id, name, parent, "", caption, false, toolbar, "");
}

// An entry is the reverse of a heading: it carries a key and no name, so no other row can hang
// from it.
MenuEntry Entry(int id, const char* parent, const char* key, const char* caption, bool group = false,
                bool toolbar = false, const char* image = "") {
    return Row(id, "", parent, key, caption, group, toolbar, image);
}

// Separators are tools with names too, so comparing this list checks the order, the grouping and
// the absence of extra tools in one step.
QStringList ToolNames(const CommandBand& band) {
    QStringList names;
    for (int i = 0; i < band.toolCount(); ++i) names << band.toolAt(i).name;
    return names;
}

// The database is a file inside dir, so the caller declares dir before the connection. Locals are
// destroyed in reverse order, and the connection is then closed before the folder is removed.
std::unique_ptr<db::Connection> NewDatabase(const QTemporaryDir& dir, const QString& name,
                                            const db::SchemaCatalogue& catalogue) {
    db::ConnectionSettings s;
    s.path = dir.filePath(name);
    s.createIfMissing = true;
    auto c = db::OpenConnection(s);
    db::CreateDatabase(*c, catalogue);
    return c;
}

TEST(MenuBuilder, BuildsBandsEntriesAndToolbarFromTheRows) {
    const ImageList images = MainImageList();
    // The order of the rows is part of the test. Row 8 belongs to mnuanag although two other
    // headings stand in between, and it still joins that band because row 5 directly follows
    // heading 4 and has already opened it.
    const std::vector<MenuEntry> rows = {
        Heading(1, "mnufile", "mnumain", "&File"),
        Entry(2, "mnufile", "App\\LogOff", "&Disconnetti", false, true, "user"),
        Entry(3, "mnufile", "app\\quit", "&Esci", true, true, "shtdwn"),
        Heading(4, "mnuanag", "mnumain", "&Anagrafiche", true),
        Entry(5, "mnuanag", "archivi\\clienti", "&Clienti...", false, true, "nessuna_immagine"),
        // Its first entry does not follow it: the heading gets no submenu and is hidden.
        Heading(6, "mnulate", "mnumain", "&Tardi"),
        Heading(7, "mnuvuoto", "mnumain", "&Vuoto"),  // no entries at all: skipped
        Entry(8, "mnuanag", "archivi\\dest", "&Destinazioni..."),
        Entry(9, "mnulate", "tabelle\\generali", "&Tabelle..."),
    };
    CommandBar bar;
    InitMenu(bar, rows, images);

    CommandBand& menuBar = bar.band(kMenuBarBand);
    // The heading mnuvuoto leaves neither a tool nor a band. The heading mnulate keeps its place
    // in the list but is hidden and disabled, since row 7 comes between it and its entry, row 9.
    EXPECT_EQ(ToolNames(menuBar), (QStringList{"mnufile", "mnuanag", "mnulate"}));
    EXPECT_EQ(menuBar.toolAt(0).subBand, "mnufile");
    EXPECT_EQ(menuBar.toolAt(0).style, ToolStyle::Text);
    EXPECT_TRUE(menuBar.toolAt(1).visible);
    EXPECT_FALSE(menuBar.toolAt(2).visible);
    EXPECT_FALSE(menuBar.toolAt(2).enabled);
    EXPECT_EQ(bar.findBand("mnuvuoto"), nullptr);

    CommandBand& file = bar.band("mnufile");
    // The key of a row is stored in lower case, so App\LogOff becomes app\logoff. MySep comes from
    // the BeginGroup flag of row 3 and goes before the entry that carries the flag.
    EXPECT_EQ(ToolNames(file), (QStringList{"app\\logoff", "MySep", "app\\quit"}));
    EXPECT_EQ(file.toolAt(0).id, 2);
    EXPECT_EQ(file.toolAt(2).id, 3);
    EXPECT_EQ(file.toolAt(0).style, ToolStyle::IconAndText);
    EXPECT_FALSE(file.toolAt(0).picture.isNull());
    EXPECT_EQ(ToolNames(bar.band("mnuanag")), (QStringList{"archivi\\clienti", "archivi\\dest"}));
    EXPECT_TRUE(bar.band("mnuanag").toolAt(0).picture.isNull());  // an unknown picture is skipped

    // A separator before the first button and wherever the buttons' band changes.
    CommandBand& toolbar = bar.band(kToolbarBand);
    // Rows 2 and 3 share the parent mnufile and so one separator, and the BeginGroup of row 3 adds
    // none here. Heading 4 has the parent mnumain and row 5 has mnuanag, so each of them starts a
    // new group.
    EXPECT_EQ(ToolNames(toolbar), (QStringList{"Separator", "app\\logoff", "app\\quit", "Separator", "mnuanag",
                                               "Separator", "archivi\\clienti"}));
    // A heading flagged for the toolbar becomes a drop-down button that opens the same band as its
    // place in the menu bar.
    EXPECT_EQ(toolbar.tool("mnuanag")->controlType, ToolKind::DropDownButton);
    EXPECT_EQ(toolbar.tool("mnuanag")->subBand, "mnuanag");
    // The hint is the caption without its mnemonic mark: &Esci gives Esci.
    EXPECT_EQ(toolbar.tool("app\\quit")->hint, "Esci");
    EXPECT_EQ(toolbar.tool("app\\quit")->id, 3);
}

TEST(MenuBuilder, DocumentsSubmenuComesFromTheDocumentTypes) {
    QTemporaryDir dir;
    auto company = NewDatabase(dir, "ditta.db", schema::CompanyCatalogue());
    // Indice sets the order: PROF has 1 and comes first although it is inserted second. FATT and
    // NC tie on 2 and are expected with FATT first.
    company->execute("INSERT INTO TipiDoc (Codice, Descrizione, Categoria, Indice) VALUES "
                     "('FATT', 'Fattura', 'FA', 2), ('PROF', 'Proforma', 'PF', 1), ('NC', 'Nota di credito', 'NC', 2)");
    CommandBar bar;
    const ImageList images = MainImageList();
    // The single entry documenti\0 comes from the rows. It is no longer among the names expected
    // in the documents band once the document types are loaded.
    InitMenu(bar, {Heading(1, "mnudoc", "mnumain", "&Documenti"), Entry(2, "mnudoc", "documenti\\0", "Documenti")},
             images);
    LoadMnuDocs(bar, *company, images);
    LoadMnuDocs(bar, *company, images);  // a second run replaces the entries
    CommandBand& docs = bar.band(kDocumentsBand);
    EXPECT_EQ(ToolNames(docs), (QStringList{"documenti\\PROF", "documenti\\FATT", "documenti\\NC"}));
    // Numbering starts at 9001 and starts again on each run: after two loads of three types the
    // first entry is still 9001, not 9004.
    EXPECT_EQ(docs.toolAt(0).id, 9001);
    EXPECT_EQ(docs.toolAt(1).caption, "Fattura");
}

TEST(MenuBuilder, WindowMaintenanceAndMemoMenus) {
    CommandBar bar;
    const ImageList images = MainImageList();
    CommandBand& windows = bar.addBand(kWindowBand, BandType::Popup);
    // A window's tool name uses its own number, while the caption and the id use its position in
    // the list. The third window has number 4, so it is named window\4 but shows &3 and gets the
    // id 20003.
    RebuildWindowMenu(windows, {{1, "Clienti", false}, {3, "Servizi", true}, {4, "Fattura", false}}, "VELMARP");
    // The open windows from 1, with no separator before them.
    EXPECT_EQ(ToolNames(windows), (QStringList{"window\\1", "window\\3", "window\\4"}));
    EXPECT_EQ(windows.toolAt(0).caption, "&1 Clienti");
    EXPECT_EQ(windows.toolAt(2).caption, "&3 Fattura");
    EXPECT_EQ(windows.toolAt(2).id, 20003);
    EXPECT_TRUE(windows.toolAt(1).checked);
    // With no window open the menu is not left empty: one entry, window\0, shows the title passed
    // as the last argument.
    RebuildWindowMenu(windows, {}, "VELMARP");
    EXPECT_EQ(ToolNames(windows), (QStringList{"window\\0"}));
    EXPECT_EQ(windows.toolAt(0).caption, "&1 VELMARP");

    // No rows means no buttons from the menu, so the names found on the toolbar below belong to
    // the memo alone.
    InitMenu(bar, {}, images);
    InitMemoButton(bar, "Chiamare il commercialista", images);
    // The second call must not add a second pair of separator and button.
    InitMemoButton(bar, "Chiamare il commercialista", images);
    EXPECT_EQ(ToolNames(bar.band(kToolbarBand)), (QStringList{"sepmemo", "app\\memo"}));
    // An empty memo takes away the separator along with the button, which is why the count is 0
    // and not 1.
    InitMemoButton(bar, "", images);
    EXPECT_EQ(bar.band(kToolbarBand).toolCount(), 0);

    InitMaintenanceMenu(bar, images);
    // The maintenance menu leaves no toolbar behind. The check goes through findBand because that
    // answers null for a band that does not exist.
    EXPECT_EQ(bar.findBand(kToolbarBand), nullptr);
    EXPECT_EQ(ToolNames(bar.band(kToolsBand)),
              (QStringList{"manutenzione\\compact", "manutenzione\\repair", "manutenzione\\backup",
                           "manutenzione\\senddb", "MySep", "manutenzione\\deletetmp", "MySep", "app\\quit"}));
    EXPECT_EQ(bar.band(kToolsBand).tool("app\\quit")->id, 7);
}

TEST(MenuCatalogue, ProfilesSeeTheirEntriesFromTheDatabaseHoldingBothTables) {
    QTemporaryDir dir;
    auto base = NewDatabase(dir, "base.db", schema::BaseCatalogue());
    schema::SeedMenuCatalogue(*base, "Administrators");
    // Four levels for one profile: none hides the entry, an empty level and view show it, and the
    // unknown word strano hides it. Of the four keys, app\quit and zaru\servizi\0 remain.
    base->execute("INSERT INTO Rights (Profilo, Chiave, Abilitazione) VALUES "
                  "('Segreteria', 'archivi\\clienti', 'none'), ('Segreteria', 'app\\quit', ''), "
                  "('Segreteria', 'zaru\\servizi\\0', 'view'), ('Segreteria', 'zaru\\servizi\\1', 'strano')");
    auto keys = [](const std::vector<MenuEntry>& rows) {
        QStringList k;
        for (const MenuEntry& e : rows)
            if (!e.isHeading()) k << e.Chiave;
        return k;
    };
    // Starts as true so that the false expected below can only come from the call having written
    // it.
    bool fromCompany = true;
    EXPECT_EQ(keys(ReadProfileMenu(*base, nullptr, "Segreteria", &fromCompany)),
              (QStringList{"app\\quit", "zaru\\servizi\\0"}));
    EXPECT_FALSE(fromCompany);
    const std::vector<MenuEntry> admin = ReadProfileMenu(*base, nullptr, "Administrators");
    EXPECT_TRUE(keys(admin).contains("archivi\\clienti"));
    EXPECT_FALSE(keys(admin).contains("app\\memo"));  // rows without a parent band are never shown

    // A company database with the menu table alone: the base answers; with both tables, the company.
    auto company = NewDatabase(dir, "ditta.db", schema::CompanyCatalogue());
    company->execute("CREATE TABLE Features (ID INTEGER, mnuName TEXT, mnuParent TEXT, Chiave TEXT, Descrizione TEXT, "
                     "BeginGroup INTEGER, OnToolbar INTEGER, ImageID TEXT)");
    company->execute("INSERT INTO Features VALUES (1, 'mnux', 'mnumain', '', 'X', 0, 0, ''), "
                     "(2, '', 'mnux', 'help\\about', 'Info', 0, 0, '')");
    EXPECT_EQ(&MenuRightsConnection(*base, company.get()), base.get());
    // Adding the second table is enough to turn the answer round. Segreteria now gets the
    // company's single right, help\about, and its rows in the base no longer count.
    company->execute("CREATE TABLE Rights (Profilo TEXT, Chiave TEXT, Abilitazione TEXT, ctlLocked TEXT, ctlHidden TEXT)");
    company->execute("INSERT INTO Rights VALUES ('Segreteria', 'help\\about', 'full', '', '')");
    EXPECT_EQ(keys(ReadProfileMenu(*base, company.get(), "Segreteria", &fromCompany)), QStringList{"help\\about"});
    EXPECT_TRUE(fromCompany);
}

}  // namespace
