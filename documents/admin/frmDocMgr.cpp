/*
 * Pairs a tree of document types with a grid of one type's documents and locks or unlocks the
 * ticked ones. Init fills the tree and ends in chooseNode, which also handles each later choice of
 * a node: it sets type_, lays out the columns and loads the rows. While the root is shown type_ is
 * empty, and the lock actions, setTicked and openDocument do nothing. The year is read once in
 * Init, so the list, its count and the ticked documents refer to the same year. Exec collects the
 * ticks kept by the grid's query, passes them on in one call and reloads the list when something
 * changed.
 */
#include "admin/frmDocMgr.h"

#include <QAction>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor/EditorKey.h"
#include "ProgramHost.h"
#include "admin/AdminContext.h"
#include "admin/DocAdminList.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "forms/FormControls.h"
#include "forms/WindowButtons.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "grid/QueryRows.h"

namespace velmarp::documents {

namespace {

const QString kTitle = QStringLiteral("Amministrazione documenti");
// The root node holds this in Qt::UserRole, where a type node holds its code; chooseNode compares
// against it to tell the two apart.
const QString kRoot = QStringLiteral("DOCS");

// The key becomes the action's object name and the argument of Exec, and a key of "-" makes a
// separator. Captions are read as UTF-8, keys as Latin-1.
struct MenuEntry {
    const char* key;
    const char* caption;
};
const MenuEntry kActions[] = {
    {"sblocca", "Sblocca i documenti selezionati (solo testata)..."},
    {"sbloccadettaglio", "Sblocca i documenti selezionati (testata e dettaglio)..."},
    {"-", ""},
    {"blocca", "Blocca i documenti selezionati (solo testata)..."},
    {"bloccadettaglio", "Blocca i documenti selezionati (testata e dettaglio)..."},
    {"-", ""},
    {"exit", "Esci"},
};

// Gives nullopt for a key that is neither a lock nor an unlock; Exec then does nothing.
std::optional<AdminAction> actionOf(const QString& key) {
    if (key == QLatin1String("sblocca")) return AdminAction::Unlock;
    if (key == QLatin1String("sbloccadettaglio")) return AdminAction::UnlockWithRows;
    if (key == QLatin1String("blocca")) return AdminAction::Lock;
    if (key == QLatin1String("bloccadettaglio")) return AdminAction::LockWithRows;
    return std::nullopt;
}

}  // namespace

frmDocMgr::frmDocMgr(QWidget* parent) : QWidget(parent) {
    // Qt deletes the window once a close is accepted, so a pointer kept by the caller goes stale
    // after "exit" or a click on the title bar's close button.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmDocMgr"));
    setWindowTitle(kTitle);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("Documenti"));
    outer->setMenuBar(menuBar);
    auto* middle = new QHBoxLayout;
    tree_ = new QTreeWidget(this);
    forms::SetControlName(tree_, QStringLiteral("tvw"));
    tree_->setHeaderHidden(true);
    tree_->setMaximumWidth(240);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_ = new DataGrid(this);
    forms::SetControlName(grid_, QStringLiteral("grd"));
    InitSGrid(*grid_);
    middle->addWidget(tree_);
    middle->addWidget(grid_, 1);
    outer->addLayout(middle, 1);
    auto* statusBar = new QStatusBar(this);
    status_ = new QLabel(statusBar);
    statusBar->addWidget(status_, 3);
    statusBar->addWidget(new QLabel(statusBar), 1);
    outer->addWidget(statusBar);
    // The menu bar must already be a child of the window here, because buildMenu looks it up with
    // findChild.
    buildMenu();
    // A node reached by a click or by the arrow keys lists what it stands for.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The item is null when the tree is left without a current node; the list shown then stays
        // as it is.
        if (item) chooseNode(item->data(0, Qt::UserRole).toString());
    });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) { openDocument(at.row()); });
}

void frmDocMgr::buildMenu() {
    auto* menuBar = findChild<QMenuBar*>();
    QMenu* menu = menuBar->addMenu(QStringLiteral("&Azioni"));
    for (const MenuEntry& e : kActions) {
        if (QLatin1String(e.key) == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromUtf8(e.caption));
        const QString key = QString::fromLatin1(e.key);
        // action() searches by this name, which lets chooseNode enable or disable an entry by its
        // key.
        a->setObjectName(key);
        connect(a, &QAction::triggered, this, [this, key] { Exec(key); });
    }
}

// Wide and tall enough for the tree beside a type's list of documents.
QSize frmDocMgr::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(900, 500)); }

// Searches the window's descendants by object name; nullptr when no action carries the key.
QAction* frmDocMgr::action(const QString& key) const { return findChild<QAction*>(key); }

QString frmDocMgr::statusText() const { return status_->text(); }

void frmDocMgr::Init() {
    // On a window already loaded the rest is skipped, so the tree is not filled a second time and
    // esercizio_ keeps its year.
    if (BringForwardIfLoaded(*this, IsLoaded)) return;
    esercizio_ = host::Host().Context().Esercizio;
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("Documenti")});
    root->setData(0, Qt::UserRole, kRoot);
    // A failure to read the types is reported and the window still opens, with the root node in
    // place.
    try {
        for (const DocTypeItem& t : DocumentTypesByDescription(OpenCompanyContext().connection)) {
            auto* item = new QTreeWidgetItem(root, {t.descrizione});
            item->setData(0, Qt::UserRole, t.codice);
        }
    } catch (const std::exception& e) {
        MngError(e, kTitle);
    }
    root->setExpanded(true);
    IsLoaded = true;
    show();
    // Runs after the types are added, because layOutRootColumn copies their names from the root's
    // children.
    chooseNode(kRoot);
}

void frmDocMgr::layOutTypeColumns() {
    grid_->clearColumns();
    // Must stay the first column, since setTicked writes to column 0. The name matters too:
    // loadDocuments keeps the ticks under "Selected" and Exec reads them back by it.
    AddGridColumn(*grid_, QStringLiteral("Selected"), QString(), 300, AlignCentre, {}, false, true, false, EditCheckBox,
                  GridType::Boolean);
    AddGridColumn(*grid_, QStringLiteral("TipoDoc"), QStringLiteral("Tipo"), 800, AlignLeft, {}, true);
    AddGridColumn(*grid_, QStringLiteral("Esercizio"), QStringLiteral("Esercizio"), 800, AlignLeft, {}, true);
    AddGridColumn(*grid_, QStringLiteral("SerieDoc"), QStringLiteral("Serie"), 500, AlignLeft, {}, true);
    AddGridColumn(*grid_, QStringLiteral("NumDoc"), QStringLiteral("Numero"), 900, AlignRight, {}, true);
    AddGridColumn(*grid_, QStringLiteral("DataDoc"), QStringLiteral("Data"), 1200, AlignCentre,
                  QStringLiteral("general date"), true);
    AddGridColumn(*grid_, QStringLiteral("Stato"), QStringLiteral("Stato"), 600, AlignCentre, {}, true);
    AddGridColumn(*grid_, QStringLiteral("Ragione sociale"), QStringLiteral("Controparte"), 2000, AlignLeft, {}, true);
    AddGridColumn(*grid_, QStringLiteral("Causale"), QStringLiteral("Causale"), 900, AlignLeft, {}, true);
    AddGridColumn(*grid_, QStringLiteral("Deposito"), QStringLiteral("Deposito"), 800, AlignLeft, {}, true);
    // Not to be confused with NumDoc, which is the column captioned "Numero"; this one is named
    // Numero and captioned "Numreg".
    AddGridColumn(*grid_, QStringLiteral("Numero"), QStringLiteral("Numreg"), 800, AlignRight, {}, true, false);
    grid_->applyColumnLayout();
}

void frmDocMgr::layOutRootColumn() {
    grid_->clearColumns();
    AddGridColumn(*grid_, QStringLiteral("item"), QString(), 5000, AlignLeft, {}, true);
    grid_->applyColumnLayout();
    QTreeWidgetItem* root = tree_->topLevelItem(0);
    // The column comes first in ValueGrid: this is one column with a row for each type, so three
    // types fill at(0, 0) to at(0, 2). Without a root it has no rows.
    ValueGrid names(1, root ? root->childCount() : 0);
    for (int i = 0; i < names.rows(); ++i) names.at(0, i) = Value(root->child(i)->text(0));
    grid_->setDataArray(std::move(names));
}

// Lists the documents of type_ and esercizio_, so type_ must be set before the call. The count and
// the rows are selected with the same type and year, otherwise the paging would not fit the list.
void frmDocMgr::loadDocuments() {
    try {
        db::Connection& c = OpenCompanyContext().connection;
        QueryRowsOptions options;
        options.countSelect = AdminDocumentsCountSelect(c.dialect(), type_, esercizio_);
        // A tick stays with its document through the pages, a new order and a filter.
        options.keptColumns = {QStringLiteral("Selected")};
        grid_->bindQuery(c, AdminDocumentsSelect(c.dialect(), type_, esercizio_), AdminDocumentsKeys, options);
        // The columns fit the first page of the documents; the window grows to show them.
        WidenColumnsToValues(*grid_);
    } catch (const std::exception& e) {
        MngError(e, kTitle);
    }
}

// Looks through the whole tree for the stored key. A key that no node holds leaves the tree's
// current node alone but still shows the root's list with type_ empty.
void frmDocMgr::chooseNode(const QString& key) {
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key) node = *it;
    if (node) {
        // Setting the current node would emit currentItemChanged, whose handler calls this method
        // again; blocking the tree's signals keeps the list from being loaded twice.
        const QSignalBlocker quiet(tree_);
        tree_->setCurrentItem(node);
    }
    // A key containing a backslash is not taken for a type code and gets the root's layout.
    const bool type = node && key != kRoot && !key.contains(QLatin1Char('\\'));
    if (type) {
        type_ = key;
        layOutTypeColumns();
        loadDocuments();
        status_->setText(node->text(0));
    } else {
        type_.clear();
        layOutRootColumn();
        status_->clear();
    }
    // The four actions need a chosen type. "exit" is left out of the list and so stays available
    // at the root too.
    for (const char* a : {"blocca", "bloccadettaglio", "sblocca", "sbloccadettaglio"})
        action(QString::fromLatin1(a))->setEnabled(type);
}

// Takes a row as displayed and converts it to its index in the data before writing the tick.
void frmDocMgr::setTicked(int row, bool on) {
    if (type_.isEmpty()) return;
    grid_->setArrayValue(grid_->rowDataIndex(row), 0, Value(on));
}

void frmDocMgr::Exec(const QString& name, const Value&, int) {
    if (name == QLatin1String("exit")) {
        close();
        return;
    }
    const std::optional<AdminAction> act = actionOf(name);
    if (!act || type_.isEmpty()) return;
    // The ticks the list keeps, pages never read included: the documents of
    // the year shown, by their registration number, the last of the keys.
    std::vector<TickedDocument> ticked;
    if (const QueryRows* rows = grid_->queryRows())
        for (const auto& [keys, on] : rows->keptValues(QStringLiteral("Selected")))
            if (on.toBool()) ticked.push_back({esercizio_, QueryRows::KeyTexts(keys).last().toLongLong()});
    // The documents are passed on in ascending registration number whatever order the ticks were
    // kept in: 12, 5, 9 becomes 5, 9, 12.
    std::sort(ticked.begin(), ticked.end(), [](const TickedDocument& a, const TickedDocument& b) { return a.numero < b.numero; });
    try {
        // An empty selection is passed on as well. The list is read again only for a result above
        // 0; otherwise it stays as shown.
        if (ChangeTickedDocuments(OpenCompanyContext(), *act, ticked) > 0) loadDocuments();
    } catch (const std::exception& e) {
        MngError(e, kTitle);
    }
}

void frmDocMgr::openDocument(int row) {
    if (type_.isEmpty() || grid_->dataRowCount() == 0) return;
    const int dataRow = grid_->rowDataIndex(row);
    // A displayed row without data behind it has no document to open.
    if (dataRow < 0) return;
    auto value = [&](const char* key) {
        return grid_->arrayValue(dataRow, grid_->columnPosition(QString::fromLatin1(key)));
    };
    // Through the editor's key, so the menu's rights on the type apply.
    host::Host().RunCommand(EditorKey(value("tipodoc").toText(), value("esercizio").toInt(),
                                      value("seriedoc").isNull() ? QString() : value("seriedoc").toText(),
                                      value("numdoc").toInt()));
}

}  // namespace velmarp::documents
