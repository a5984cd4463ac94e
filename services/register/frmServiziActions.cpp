// The services register's context menus, printouts and picker.

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "db/TypedValue.h"
#include "call/cReport.h"
#include "core/Prompt.h"
#include "dialogs/frmFind.h"
#include "engine/FormulaLiteral.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridPopupActions.h"
#include "lookup/ReportFileLookup.h"
#include "menus/PopupMenus.h"
#include "register/RegisterPrints.h"
#include "register/frmServizi.h"

namespace velmarp::services {

namespace {

// Builds the context menus of the register's two grids, runs the entry picked, prints the sheet of
// the tab in view, and lets another window borrow the register to pick services. A menu goes from
// showGridPopup to RunGridPopupKey, which tries the grid helpers, then the program host, then a
// plain command. A print goes from PrintData through findChoice and startPrint to a fill step, and
// runReport follows only if the fill succeeded. Menus and actions each take a fresh gridContext,
// so they work on the rows as they stand at that moment.
struct PrintChoice {
    const char* key;
    const char* caption;
    const char* file;
    const char* formula;  // the second formula; nullptr for none
};

// Keys are what the menu returns and findChoice looks up, so they must be unique within a table.
// PrintData joins keys and captions with ";", so neither may contain one.
const PrintChoice kServicesPrints[] = {
    {"print00", "&Scheda servizi...", "servizi.rpt", "TipoDesc=0"},
    {"print01", "&Scheda servizi (con annotazioni)...", "servizi.rpt", "TipoDesc=1"},
    {"print02", "Scheda servizi sin&tetica...", "servizi.cat.rpt", "TipoDesc=\"\""},
};
// Order and key prefix both matter here: PrintData puts a separator before the third row, and
// printAccountSheet picks the fill step by whether the key starts with "print".
const PrintChoice kAccountPrints[] = {
    {"print10", "&Scheda cliente...", "scheda.incassi.rpt", nullptr},
    {"print11", "&Scheda cliente (senza intestazione)...", "scheda.incassi.noint.rpt", nullptr},
    {"scaddet", "Scadenziario per Cliente (dettaglio x scadenza)", "scadenze.codice.rpt", "SubTitle=\"\""},
    {"scadtot", "Scadenziario per Cliente (totali)", "scadenze.codice.tot.rpt", "SubTitle=\"\""},
};

// dataRow is an index into the grid's data, not a display row, so callers convert with
// rowDataIndex first. The column numbers are positions in the account grid's array and must change
// together with its layout.
host::AccountGridRow accountRow(DataGrid& g, int dataRow) {
    host::AccountGridRow r;
    r.id = db::IntegerOf(g.arrayValue(dataRow, 0));
    r.tipoInfo = g.arrayValue(dataRow, 1).toText();
    r.stato = int(db::IntegerOf(g.arrayValue(dataRow, 3)));
    r.dare = db::MoneyOf(g.arrayValue(dataRow, 6));
    r.avere = db::MoneyOf(g.arrayValue(dataRow, 7));
    r.residuo = db::MoneyOf(g.arrayValue(dataRow, 8));
    r.rifEsercizio = int(db::IntegerOf(g.arrayValue(dataRow, 11)));
    r.rifNumReg = db::IntegerOf(g.arrayValue(dataRow, 12));
    r.idFattura = db::IntegerOf(g.arrayValue(dataRow, 13));
    return r;
}

}  // namespace

// Describes the grid's state for the host. Grid 0 fills only the current service; any other value
// takes the account grid with its listed, current and selected rows.
host::RegisterGridContext frmServizi::gridContext(int grid) {
    host::RegisterGridContext c;
    c.grid = grid == 0 ? host::RegisterGrid::Services : host::RegisterGrid::Account;
    c.window = this;
    c.partyType = partyType();
    c.partyCode = partyCode();
    if (grid == 0) {
        // With no current row the index is raised to 0, so the first row stands in. The data count
        // and the sign of the result are tested before any cell is read.
        const int row = grd_->rowDataIndex(std::max(0, grd_->currentRowIndex()));
        if (grd_->dataRowCount() > 0 && row >= 0) {
            c.serviceId = db::IntegerOf(grd_->arrayValue(row, 1));
            c.serviceCode = grd_->arrayValue(row, 3).toText();
        }
        return c;
    }
    DataGrid& g = *grdP_;
    // Collects rows in display order and leaves hidden ones out. The instalment prints build their
    // document list from this, so they follow what the grid shows.
    for (int row = 0; row < g.displayRowCount(); ++row) {
        const int data = g.rowDataIndex(row);
        if (data >= 0 && !g.isRowHidden(row)) c.listed.push_back(accountRow(g, data));
    }
    const int current = g.rowDataIndex(std::max(0, g.currentRowIndex()));
    if (g.dataRowCount() > 0 && current >= 0) c.current = accountRow(g, current);
    // Both ends of a range are included: a range 2 to 4 adds display rows 2, 3 and 4. Rows with no
    // data behind them are skipped.
    for (const auto& [first, last] : g.selectedRowRanges())
        for (int row = first; row <= last; ++row)
            if (g.rowDataIndex(row) >= 0) c.selected.push_back(accountRow(g, g.rowDataIndex(row)));
    // With nothing selected, the current row counts as the selection, so an action on selected
    // rows still has one to work on.
    if (c.selected.empty() && c.current) c.selected.push_back(*c.current);
    return c;
}

// Gives the keys in the order showGridPopup lays them out, so the two must be changed together.
// Keys carry no enabled state: "find" is listed here even for an empty grid, where the menu shows
// it disabled.
std::vector<QString> frmServizi::GridPopupKeys(int grid) {
    std::vector<QString> keys{QStringLiteral("pop\\copy")};
    if (grid == 0) {
        keys.insert(keys.end(), {QStringLiteral("-"), QStringLiteral("find")});
        const int row = grd_->rowDataIndex(std::max(0, grd_->currentRowIndex()));
        // The catalogue entry needs a current service and a right to the catalogue. Its key ends
        // in the service code, so code A1 gives "zaru\anagservizi\A1".
        if (grd_->dataRowCount() > 0 && row >= 0 && !host::KeyDenied(QStringLiteral("zaru\\anagservizi")))
            keys.insert(keys.end(),
                        {QStringLiteral("-"), QStringLiteral("zaru\\anagservizi\\") + grd_->arrayValue(row, 3).toText()});
    }
    const std::vector<PopupEntry> more = host::Host().RegisterGridActions(gridContext(grid));
    if (!more.empty()) keys.push_back(QStringLiteral("-"));
    for (const PopupEntry& e : more)
        keys.push_back(e.type == PopupEntryType::Separator ? QStringLiteral("-") : e.key);
    return keys;
}

void frmServizi::showGridPopup(int grid) {
    DataGrid& g = grid == 0 ? *grd_ : *grdP_;
    std::vector<PopupEntry> entries;
    const auto add = [&](const QString& key, const QString& caption, const QString& image, bool enabled) {
        entries.push_back({key, caption, image, enabled});
    };
    add(QStringLiteral("pop\\copy"), QStringLiteral("&Copia"), QStringLiteral("pop\\copy"), true);
    if (grid == 0) {
        add(QStringLiteral("-"), QStringLiteral("-"), {}, true);
        add(QStringLiteral("find"), QStringLiteral("&Trova...             (F3)"), QStringLiteral("find"),
            g.dataRowCount() > 0);
        // Takes the catalogue entry from GridPopupKeys, so the row and rights tests stay in one
        // place.
        for (const QString& key : GridPopupKeys(0))
            if (key.startsWith(QLatin1String("zaru\\anagservizi\\"))) {
                add(QStringLiteral("-"), QStringLiteral("-"), {}, true);
                add(key, QStringLiteral("Anagrafica servizio..."), QStringLiteral("anagservizi"), true);
            }
    }
    const std::vector<PopupEntry> more = host::Host().RegisterGridActions(gridContext(grid));
    if (!more.empty()) add(QStringLiteral("-"), QStringLiteral("-"), {}, true);
    entries.insert(entries.end(), more.begin(), more.end());
    const QString key = ShowPopupMenu(entries, true, false);
    if (!key.isEmpty()) RunGridPopupKey(grid, key);
}

void frmServizi::RunGridPopupKey(int grid, const QString& key) {
    DataGrid& g = grid == 0 ? *grd_ : *grdP_;
    QString filters;
    const int column = std::max(0, g.currentColumnIndex());
    // The grid's own helper gets the first chance at the key, and a true result ends the handling.
    // An empty grid layout skips it, because columnAt needs a column.
    if (g.columnCount() > 0 && PopupAction(key, g, g.columnAt(column).key, PopupSelectedText(), filters, this)) return;
    if (key == QLatin1String("find")) {
        FindInGridColumn(*grd_);
        return;
    }
    // What the entry writes is held to the key the register was reached by too.
    const host::ReachedBy reached(reachedBy_);
    // The outcome tells which list the action made stale, and only that one is read again.
    // NotHandled falls through to the plain command below.
    switch (host::Host().RunRegisterGridAction(key, gridContext(grid))) {
    case host::RegisterGridOutcome::ReloadServices: ShowData(QStringLiteral("SERVIZI")); return;
    case host::RegisterGridOutcome::ReloadAccount: ShowData(QStringLiteral("INCASSI")); return;
    case host::RegisterGridOutcome::Done: return;
    case host::RegisterGridOutcome::NotHandled: break;
    }
    // Here the key itself is the command. The reached object lives until the method returns, so it
    // covers this call as well.
    host::Host().RunCommand(key);
    // A plain command reports no outcome here, so the reload of the account is decided by the
    // key's prefix, in any letter case.
    if (key.startsWith(QLatin1String("contab\\scadenzeexec\\VIEW\\"), Qt::CaseInsensitive))
        ShowData(QStringLiteral("INCASSI"));
}

// --- printouts ---

void frmServizi::PrintData() {
    const bool services = tabs_->currentIndex() == 0;
    QStringList keys, captions;
    if (services) {
        // The comma operator keeps both appends in the one loop statement, so keys and captions
        // grow together.
        for (const PrintChoice& p : kServicesPrints) keys << QString::fromLatin1(p.key), captions << QString::fromUtf8(p.caption);
    } else {
        int n = 0;
        for (const PrintChoice& p : kAccountPrints) {
            // Rows 0 and 1 pass, and at row 2 the separator goes in first: print10, print11, "-",
            // scaddet, scadtot.
            if (n++ == 2) keys << QStringLiteral("-"), captions << QStringLiteral("-");
            keys << QString::fromLatin1(p.key);
            captions << QString::fromUtf8(p.caption);
        }
    }
    // The menu receives two parallel lists matched by position, so each key needs its caption,
    // separators included.
    const QString key = ShowPopupMenu(keys.join(QLatin1Char(';')) + QLatin1Char(';'),
                                      captions.join(QLatin1Char(';')) + QLatin1Char(';'));
    if (key.isEmpty() || key == QLatin1String("pop\\cancel")) return;
    if (services) printServicesSheet(key);
    else printAccountSheet(key);
}

namespace {

// Searches only the table of the tab in question. The pointer refers to a static table and stays
// valid; an unknown key gives nullptr, which stops the caller before the output dialog.
const PrintChoice* findChoice(const QString& key, bool services) {
    if (services) {
        for (const PrintChoice& p : kServicesPrints)
            if (key == QLatin1String(p.key)) return &p;
    } else {
        for (const PrintChoice& p : kAccountPrints)
            if (key == QLatin1String(p.key)) return &p;
    }
    return nullptr;
}

// The output dialog of a print; nullptr when there is no report object or the dialog was cancelled.
reports::cReport* startPrint(const QString& title, const QString& recipient) {
    reports::cReport* report = host::Host().ReportObject();
    if (!report) return nullptr;
    report->Init();
    report->Title = title;
    report->Mail_Recipient = recipient;
    if (!report->GetReportOutput()) return nullptr;
    // Set only once the dialog is confirmed, so a cancelled print leaves no message behind. The
    // calling print method clears it at the end.
    host::Host().StatusText(QStringLiteral("Stampa in corso..."));
    return report;
}

void runReport(reports::cReport& report, const PrintChoice& choice, const QStringList& formulas) {
    const AppSession& session = host::Host().Session();
    const QString path =
        reports::FindReportFile(session.ReportsPath, session.CodCustom, QString::fromLatin1(choice.file), false);
    if (!path.isEmpty()) {
        short destination = 0;
        report.StampaReport(path, QString(), formulas, destination);
    }
}

}  // namespace

void frmServizi::printServicesSheet(const QString& key) {
    const auto c = context();
    const PrintChoice* choice = findChoice(key, true);
    if (!c || !choice) return;
    reports::cReport* report = startPrint(QStringLiteral("Stampa servizi"), partyEmail_);
    if (!report) return;  // nothing written when cancelled
    // The sheet is filled after the dialog and printed only if the fill returns true. The report
    // receives the workstation of the same context through IDPC, plus the formula of the chosen
    // row, such as TipoDesc=1 for print01.
    if (FillServicesSheet(*c, {{partyType(), partyCode()},
                               dateOf(QStringLiteral("txt(11)")),
                               dateOf(QStringLiteral("txt(12)")),
                               exclude_->isChecked()}))
        runReport(*report, *choice,
                  {QStringLiteral("IDPC=") + reports::FormulaLiteral(Value(c->workstation)),
                   QString::fromLatin1(choice->formula)});
    host::Host().StatusText(QString());
}

void frmServizi::printAccountSheet(const QString& key) {
    const auto c = context();
    const PrintChoice* choice = findChoice(key, false);
    if (!c || !choice) return;
    reports::cReport* report = startPrint(QStringLiteral("Stampa incassi"), partyEmail_);
    if (!report) return;
    QStringList formulas{QStringLiteral("IDPC=") + reports::FormulaLiteral(Value(c->workstation))};
    bool filled = false;
    if (key.startsWith(QLatin1String("print"))) {
        filled = FillCollectionsSheet(*c, {{partyType(), partyCode()},
                                           check(QStringLiteral("chk(3)"))->isChecked(),
                                           dateOf(QStringLiteral("txt(25)")),
                                           dateOf(QStringLiteral("txt(26)"))});
    } else {
        // Only listed rows of type DOC go into the selection, so hidden documents and rows of
        // other types stay out of the instalment report.
        std::vector<long long> documents;
        for (const host::AccountGridRow& r : gridContext(1).listed)
            if (r.tipoInfo == QLatin1String("DOC")) documents.push_back(r.id);
        filled = FillInstallmentSelection(*c, documents);
        // Added only in this branch, since the "print" rows hold nullptr as their formula.
        formulas << QString::fromLatin1(choice->formula);
    }
    if (filled) {
        // The printer and copies chosen become the session's for later prints.
        AppSession& session = host::Host().Session();
        session.PrinterDeviceName = report->DefaultPrinter;
        session.PrinterCopies = report->DefaultCopies;
        runReport(*report, *choice, formulas);
    }
    host::Host().StatusText(QString());
}

// --- the picker ---

std::vector<long long> PickServicesInRegister(const QString& partyType, const QString& partyCode) {
    // An open register is closed first, so the picker starts from a new window with its own party
    // and mode.
    if (frmServizi* open = OpenServicesRegisterWindow()) open->close();
    // QPointer turns null when the window is deleted, which the polling and the code after the
    // loop rely on.
    QPointer<frmServizi> form = new frmServizi;
    form->TipoAnag = partyType;
    form->codanag = partyCode;
    form->setMode(1);
    form->setRightsLevel(host::KeyLevel(QStringLiteral("zaru\\servizi")).toUpper());
    host::Host().ShowDataWindow(form);
    form->Init();
    // The local loop holds the caller here while the window stays usable. Every 50 ms the timer
    // checks whether the window is gone, hidden or confirmed, and any of these ends the wait.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!form || !form->isVisible() || form->OK2Export) loop.quit();
    });
    poll.start(50);
    loop.exec();
    std::vector<long long> ids;
    if (form && form->OK2Export) {
        const std::vector<long long> data = form->GetData();
        // Drops the placeholder at index 0: {0, 7, 9} becomes {7, 9}, and {0} becomes an empty
        // list. The result is read before the window is closed; leaving without "&Importa" also
        // returns an empty list.
        ids.assign(data.begin() + 1, data.end());
    }
    if (form) form->close();
    return ids;
}

}  // namespace velmarp::services
