/*
 * Shows the rows of a view in a grid and offers its actions in two menus. Init reads the stored
 * definition, builds the action list and runs the statement; Refresh repeats that last step alone.
 * The action list keeps its keys unexpanded, and each opening of a menu makes copies for the
 * current row. A chosen key ends in RunAction, though the context menu first offers it to the
 * grid's own popup handling. Sizes are given in twips and placed by hand in layOut.
 */
#include "viewer/frmView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include "core/Prompt.h"
#include "db/Connection.h"
#include "dialogs/GradientBand.h"
#include "dialogs/SessionServices.h"
#include "errors/ErrorReporter.h"
#include "forms/FormHooks.h"
#include "forms/FormKeys.h"
#include "grid/DataGrid.h"
#include "grid/GridFilterText.h"
#include "grid/GridHelpers.h"
#include "grid/GridPopupActions.h"
#include "grid/GridWorkbook.h"
#include "menus/PopupMenus.h"
#include "viewer/ViewStatement.h"

namespace velmarp {

namespace {

const QString ErrorTitle = QStringLiteral("Visualizzazione dati");

int Px(int twips) { return twips / TwipsPerPixel; }

// Compares without regard to case, since a database may report its table names in another case
// than the code writes.
bool HasTable(db::Connection& connection, const QString& table) {
    for (const QString& name : connection.tableNames())
        if (name.compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The popup takes keys, captions and images as parallel lists matched by position, so empty fields
// must stay: images "msexcel", "" and "" give "msexcel;;".
QString Joined(const std::vector<ViewAction>& entries, QString ViewAction::*part) {
    QStringList items;
    for (const ViewAction& e : entries) items << e.*part;
    return items.join(QLatin1Char(';'));
}

}  // namespace

// title_ is created inside band_, so band_ must stay declared before it in the class: members are
// initialised in that order.
frmView::frmView(db::Connection& company, QWidget* parent)
    : QWidget(parent),
      company_(company),
      band_(new GradientBand(this)),
      title_(new QLabel(band_)),
      grid_(new DataGrid(this)),
      message_(new QLabel(this)),
      refresh_(new QPushButton(QStringLiteral("&Aggiorna"), this)),
      actionsButton_(new QPushButton(QStringLiteral("&Azioni..."), this)),
      exit_(new QPushButton(QStringLiteral("&Esci"), this)) {
    // Closing the window deletes it, so it has to be created with new, and a pointer kept
    // elsewhere is invalid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Visualizzatore"));
    title_->setStyleSheet(QStringLiteral("color: white; font-family: Tahoma; font-size: 12pt; font-weight: bold;"));
    message_->setAutoFillBackground(true);
    message_->setStyleSheet(QStringLiteral("background-color: rgb(114, 140, 165); color: white;"));

    InitSGrid(*grid_);
    grid_->verticalHeader()->setDefaultSectionSize(Px(255));
    grid_->horizontalHeader()->setFixedHeight(Px(255));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->enterKeyBehaviour = 0;
    grid_->tabKeyBehaviour = 1;
    GridStyle& filtered = grid_->addStyle(QStringLiteral("FilteredRow"));
    filtered.parent = QStringLiteral("Normal");
    // Mouse events in a scroll area arrive at its viewport, while key presses go to the grid
    // itself; hence the grid is watched in both places.
    grid_->viewport()->installEventFilter(this);
    // Enter works as Tab anywhere in the window.
    for (QWidget* w : {static_cast<QWidget*>(grid_), static_cast<QWidget*>(refresh_),
                       static_cast<QWidget*>(actionsButton_), static_cast<QWidget*>(exit_)})
        w->installEventFilter(this);

    connect(refresh_, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(actionsButton_, &QPushButton::clicked, this, [this] { ShowActionsMenu(); });
    connect(exit_, &QPushButton::clicked, this, &QWidget::close);
    showRowCount();
}

frmView::~frmView() = default;

void frmView::Init() {
    // A ViewName changed after the first call has no effect here, because the definition is not
    // read again.
    if (IsLoaded) {
        showNormal();
        raise();
        activateWindow();
        return;
    }
    loadDefinition();
    show();
    // Needs loadDefinition to have run, which may replace PopupActions with the stored lines.
    actions_ = BuildViewActions(PopupActions);
    QVariant extensionActions;
    // The extension's reply is used just when the hook returns 0; otherwise the list stays as
    // built.
    if (forms::RaiseHook({QStringLiteral("ViewGetActions"), QVariant::fromValue<QObject*>(this)}, &extensionActions) == 0)
        AppendExtensionActions(actions_, extensionActions);
    // Set before the query, so an Init that arrives while runView is busy takes the short branch
    // above.
    IsLoaded = true;
    runView();
}

void frmView::Refresh() { runView(); }

void frmView::loadDefinition() {
    // Without a name the title, data source and actions set by the caller stay in use.
    if (ViewName.isEmpty()) return;
    try {
        if (!HasTable(company_, QStringLiteral("Tabelle"))) return;
        const db::Dialect& d = company_.dialect();
        // Desc goes through identifier() because it is an SQL keyword. The arguments are filled in
        // with a single arg() call, so a "%1" within the view name is not replaced in turn.
        db::Recordset row = company_.query(
            QStringLiteral("SELECT %1, Memo1, Memo2 FROM Tabelle WHERE Cat = %2 AND Cod = %3")
                .arg(d.identifier(QStringLiteral("Desc")), d.textLiteral(QStringLiteral("VIEW")), d.textLiteral(ViewName)));
        if (row.isEmpty()) return;
        row.moveFirst();
        // A row that is found replaces all three fields, with empty text where a column is blank.
        auto text = [&](int i) { return row.value(i).isBlank() ? QString() : row.value(i).toText(); };
        ViewTitle = text(0);
        DataSource = text(1);
        PopupActions = text(2);
    } catch (const std::exception& e) {
        // The error is reported and Init carries on; if DataSource is still empty, runView then
        // shows the refusal message.
        MngError(e, ErrorTitle);
    }
}

void frmView::runView() {
    // Override cursors are stacked and the grid's updates stay off until turned on again. Refusal
    // and failure therefore both run on to the end of the method, where these are undone; an early
    // return would leave the window frozen.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShowStatusText(QStringLiteral("Attendere: ricerca dati in corso..."));
    grid_->setUpdatesEnabled(false);
    ClearGrid(*grid_);
    grid_->clearColumns();
    // The description belongs to a filter on the rows just removed.
    filterDescription_.clear();
    title_->setText(QLatin1Char(' ') + ViewTitle);
    setWindowTitle(QStringLiteral("Visualizzatore - ") + ViewTitle);

    QString refusal;
    const QString sql = ViewStatementOf(company_, DataSource, refusal);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal, ErrorTitle, PromptIcon::Warning);
    } else {
        // Runs again as long as the user answers an error with retry; success or another answer
        // ends the loop.
        for (;;) {
            try {
                db::Recordset rows = QueryReadOnly(company_, sql);
                BindGrid(*grid_, rows);
                rows.close();
                SetGridReadOnly(*grid_, true);
                grid_->resizeColumnsToContents();
                SetEvenOddStyle(*grid_);
                break;
            } catch (const std::exception& e) {
                // Empties what a failed binding may have left, before the error message opens.
                grid_->clearColumns();
                ClearGrid(*grid_);
                if (MngError(e, ErrorTitle) != ErrAnswerRetry) break;
            }
        }
    }
    grid_->setUpdatesEnabled(true);
    showRowCount();
    ShowStatusText(QString());
    QApplication::restoreOverrideCursor();
}

void frmView::showRowCount() { message_->setText(QStringLiteral("Righe: %1").arg(GridVisibleRowCount(*grid_))); }

std::vector<ViewAction> frmView::MenuEntries(bool context) const {
    const int row = grid_->currentRowIndex();
    std::vector<ViewAction> entries;
    // Copies the actions, so that actions_ keeps its parameters for the next row. The separators
    // in the list have no context flag and go to the actions menu alone.
    for (const ViewAction& action : actions_) {
        if (action.context != context) continue;
        const auto key = ExpandActionKey(action, [&](const QString& column) { return GridValue(*grid_, row, column); });
        if (!key) continue;
        ViewAction entry = action;
        entry.key = *key;
        entries.push_back(entry);
    }
    return entries;
}

void frmView::ShowActionsMenu() {
    const std::vector<ViewAction> entries = MenuEntries(false);
    const QString key = ShowPopupMenu(Joined(entries, &ViewAction::key), Joined(entries, &ViewAction::caption),
                                      Joined(entries, &ViewAction::imageKey));
    // An empty key or the cancel entry means nothing was chosen.
    if (!key.isEmpty() && key.compare(QLatin1String("pop\\cancel"), Qt::CaseInsensitive) != 0) RunAction(key);
}

void frmView::ShowContextMenu() {
    std::vector<ViewAction> entries{{QStringLiteral("pop\\copy"), QStringLiteral("&Copia"), QStringLiteral("pop\\copy"), {}, true}};
    const std::vector<ViewAction> own = MenuEntries(true);
    // The separator is added only if entries of the view follow it.
    if (!own.empty()) {
        entries.push_back({QStringLiteral("-"), QStringLiteral("-"), {}, {}, true});
        entries.insert(entries.end(), own.begin(), own.end());
    }
    const bool empty = grid_->dataRowCount() == 0;
    const QString key = ShowPopupMenu(Joined(entries, &ViewAction::key), Joined(entries, &ViewAction::caption),
                                      Joined(entries, &ViewAction::imageKey), empty ? QStringLiteral("9;") : QString(),
                                      true, false);
    // Without a current column the index is negative and columnAt must not be called; the key is
    // then empty.
    const int column = grid_->currentColumnIndex();
    const QString columnKey = column >= 0 ? grid_->columnAt(column).key : QString();
    // True means the key was carried out on the grid. That may have changed which rows show or
    // their order, so striping and count are redone. Other keys go to RunAction.
    if (PopupAction(key, *grid_, columnKey, PopupSelectedText(), filterDescription_, this)) {
        SetEvenOddStyle(*grid_);
        showRowCount();
        return;
    }
    RunAction(key);
}

void frmView::RunAction(const QString& key) {
    // Lower case serves the comparisons alone; hooks and commands get the key as it came, so row
    // values in it keep their case.
    const QString lower = key.toLower();
    if (lower == QLatin1String("grd2xls")) {
        ShowStatusText(QStringLiteral("Attendere: esportazione in corso..."));
        QString title = title_->text().trimmed();
        const QString filters = GridFilterSql(*grid_);
        // An active filter goes into the exported title as a second line.
        if (!filters.isEmpty()) title += QLatin1Char('\n') + filters;
        ExportGridToExcel(*grid_, title, CurrentSession().companyName, CurrentSession().userName,
                          [](const QString& progress) { ShowStatusText(progress); });
        ShowStatusText(QString());
    } else if (lower == QLatin1String("grdautosize")) {
        grid_->resizeColumnsToContents();
    } else if (lower.startsWith(QLatin1String("activex\\"))) {
        // The prefix is 8 characters long: "activex\Stampa\12" calls the hook "Stampa\12".
        forms::RaiseHook({key.mid(8), QVariant::fromValue<QObject*>(this)});
    } else if (!key.isEmpty() && CurrentSession().runCommand) {
        CurrentSession().runCommand(key);
    }
}

bool frmView::eventFilter(QObject* watched, QEvent* event) {
    // Returning true stops the key from reaching the widget as well; keys that ApplyFieldKeys does
    // not take go on as usual.
    if (event->type() == QEvent::KeyPress && watched != grid_->viewport() &&
        forms::ApplyFieldKeys(qobject_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)))
        return true;
    // Waits for the release because the press has by then gone through to the grid, whose current
    // row and column the menu uses.
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        ShowContextMenu();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void frmView::layOut() {
    // In a minimised or very small window the last positions are kept, since the sums below could
    // turn negative.
    if (isMinimized() || width() < Px(3000) || height() < Px(3000)) return;
    const int w = width(), h = height();
    const int buttonHeight = refresh_->sizeHint().height();
    // Works upwards from the bottom edge: the buttons, then the message bar above them; the grid
    // takes what is left under the title band.
    const int buttonTop = h - Px(30) - buttonHeight;
    const int buttonWidth = Px(1215);
    refresh_->setGeometry(Px(30), buttonTop, buttonWidth, buttonHeight);
    actionsButton_->setGeometry(refresh_->x() + buttonWidth + Px(30), buttonTop, buttonWidth, buttonHeight);
    exit_->setGeometry(w - Px(30) - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    band_->setGeometry(0, 0, w, Px(375));
    // Relative to band_, the label's parent, so the title fills the whole band.
    title_->setGeometry(0, 0, w, Px(375));
    message_->setGeometry(0, buttonTop - Px(30) - Px(315), w, Px(315));
    const int gridTop = band_->height() + Px(30);
    // Keeps at least 20 pixels of height when the bars leave less room than that.
    grid_->setGeometry(Px(30), gridTop, w - Px(60), std::max(message_->y() - Px(30) - gridTop, 20));
}

}  // namespace velmarp
