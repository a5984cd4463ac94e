#pragma once
// The schedule view "Scadenziario": the instalments of clients (or
// suppliers) with their state, filters and three rows of totals, and the
// page "Gestione solleciti" of the overdue instalments to remind. Actions on
// instalments go through the "contab\scadenzeexec" keys and reload the page.

#include <QPointer>
#include <optional>
#include <vector>

#include "forms/FieldTableForm.h"
#include "records/DocumentContext.h"
#include "schedule/ScheduleRows.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace velmarp {
class DataGrid;
}

namespace velmarp::collections {

// An entry of the grid popup after the standard sort and filter entries.
struct PopupItem {
    QString key;  // "-" for a separator
    QString caption;
    bool enabled = true;
    QString image;
};

class frmScadView : public forms::FieldTableForm {
    Q_OBJECT
public:
    explicit frmScadView(const documents::DocumentContext& context, QWidget* parent = nullptr);

    // Opens the page of the party type ('C' clients, 'F' suppliers) on the code.
    void Init(const QString& tipoAnag, const QString& codice);
    void Init() override { Init(QString(), QString()); }
    void ShowData() override { LoadSchedule(); }
    bool SaveData() override { return false; }
    bool DataOK() override { return true; }
    // The client codes "Codice" and "Cliente" are written in the company's
    // client-code mask before they are checked ("12" in "0000": "0012").
    bool Validate(int mode, QWidget* control, int row = -1, int col = -1) override;
    // A code or date filter accepted reloads the page.
    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;
    void Exec(const QString& name, const Value& argument = Value(), int col = -1) override;
    // Page keys: "cli", "for", "solleciti". A page whose command key
    // (ScheduleViewPageKey) the profile may not view is refused, read when
    // it is asked for, and the page shown stays.
    void ShowPage(const QString& key);
    const QString& pageKey() const { return pageKey_; }
    void LoadSchedule();

    DataGrid& scheduleGrid() { return *grd_; }
    DataGrid& remindersGrid() { return *grds_; }
    // "Importo", "Pagato", "Residuo" of row 0 (at the date), 1 (filtered), 2 (selected).
    QString totalText(int row, int column) const;
    // The popup of the grid of the page shown, and what a chosen key does.
    std::vector<PopupItem> PopupItems();
    void RunPopupKey(const QString& key, const QString& columnKey = {}, const QString& typed = {});
    QString filterText() const { return filterText_; }
    // The instalments of the rows a print or a reminder run takes: the visible
    // rows of the schedule, the ticked visible rows of the reminders (those of
    // pages not read included).
    std::vector<long long> VisibleSelection();
    bool SaveSelection(const QString& table);
    // Prints "PRT001" (detail) or "PRT002" (totals) of the schedule page, or
    // the letters "SOLLECITO1" / "SOLLECITO2" of the reminders page:
    // the output dialog, then the visible rows into the selection table and
    // the report. The report call's answer; -1 when nothing was printed.
    long Print(const QString& key);
    // " Invia solleciti via mail...": one letter of the kind per client of
    // the ticked visible reminders; true when every client was gone through.
    bool SendReminders(const QString& kind);
    // Writes the grid of the page shown to a spreadsheet.
    int ExportGrid(const QString& path);
    void ClearFilters();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    // The task list lists only the pages the profile may view now.
    void showAllowedPages();
    DataGrid* makeGrid(bool reminders);
    void bindRows(DataGrid& grid, const QString& select, const QStringList& keys, const QueryRowsOptions& options);
    void bindSchedule(const QString& select);
    void bindReminders();
    std::vector<long long> tickedReminders();
    void ComputeTotals();
    void ComputeSelectionTotals();
    DataGrid& shownGrid();
    std::vector<long long> popupList();
    void showPopup(DataGrid& grid);
    void ShowPrintMenu();
    void ShowActionsMenu();

    documents::DocumentContext context_;
    QString pageKey_;
    QString filterText_;
    QListWidget* tasks_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    DataGrid* grd_ = nullptr;
    DataGrid* grds_ = nullptr;
    QCheckBox* includeSettled_ = nullptr;
    QPushButton* sendMails_ = nullptr;
    std::vector<QLabel*> totals_;
    QString scheduleSelect_;  // the statement the schedule grid reads, empty before it reads one
    std::optional<ScheduleTotals> dateTotals_;  // "Totali alla data" of that statement, once summed
    ReminderFilter reminderFilter_;  // the reminders page's, as it was last read
    bool sending_ = false;  // reminder letters on their way: closing is refused
};

// Opens the one schedule view (or brings it forward) on the page and code.
void OpenScheduleView(const documents::DocumentContext& context, const QString& tipoAnag, const QString& codice);

// The menu catalogue's key a page of the schedule view stands for:
// "contab\scadview\f" for the suppliers' page ("for"), "contab\scadview\c"
// for the clients' and the reminders' pages.
QString ScheduleViewPageKey(const QString& page);
// The window while it is open.
frmScadView* OpenScheduleViewWindow();

}  // namespace velmarp::collections
