#pragma once
// What the print windows need of the session and of the subsystems above the
// reports library: the open company, the workstation, the reports folder and
// custom code, the fiscal year with its currency format, the features and the
// document print. The program fills it (app/) through
// a provider; tests install their own.

#include <QDate>
#include <QString>
#include <functional>

#include "forms/FieldTable.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::reports {

class cReport;

struct PrintContext {
    db::Connection* connection = nullptr;    // the open company; nullptr: none
    cReport* report = nullptr;               // the company's report object
    QString idpc;                            // the workstation, at most 50 characters
    QString userName;                        // the session's user, for the audit stamps
    QString companyCode;                     // the open company's code
    QString reportsPath;                     // the company's reports folder
    QString customCode;                      // the custom print code
    int esercizio = 0;                       // the current fiscal year
    QDate yearStart, yearEnd;                // its period
    int calendarYear = 0;                    // its calendar year
    QDate loadedOn;                          // when the company and year were loaded
    QString currencyFormat = QStringLiteral("#,0.00");
    QString clientMask, supplierMask, serviceMask;   // code masks (empty: none)
    QString discountedCostPrefix;            // [GENERALE] CostoScontato
    std::function<bool(const QString&)> featureStatus;                        // "moduli\condomini" ...
    // Prints one stored document with a layout (full path) to a destination;
    // 0 when done, else the error's number (already shown).
    std::function<long(int esercizio, long long numero, const QString& report, short destination, short copies)>
        docPrint;
    std::function<void(const QString&)> statusText;
    // Keeps the printer and copies chosen in the output dialog in the session.
    std::function<void(const QString& printer, short copies)> keepPrinter;
    // The registries' lookup list of a key ("CLIENTI", "FORNITORI", "ARTICOLI"),
    // as every other window shows it; unset: the window's own list.
    std::function<forms::FieldList(const QString& key)> registryList;
    // Shows the rows of a statement in a viewer window under a title.
    std::function<void(const QString& sql, const QString& title)> showView;
    // The session's right to write (or, `deleting`, to delete) under a
    // command key, by the program's one rule; refused, the user is told under
    // `title`. Unset, nothing may be changed.
    std::function<bool(const QString& key, const QString& title, bool deleting)> checkRight;

    bool feature(const QString& key) const { return featureStatus && featureStatus(key); }
    bool mayChange(const QString& key, const QString& title, bool deleting) const {
        return checkRight && checkRight(key, title, deleting);
    }
    void status(const QString& text) const {
        if (statusText) statusText(text);
    }
};

// Clears the status text however a print ends.
struct StatusCleared {
    const PrintContext& context;
    ~StatusCleared() { context.status(QString()); }
};

// The session's print context; an empty one (no connection) when no provider
// is installed or no company is open.
PrintContext CurrentPrintContext();
void SetPrintContextProvider(std::function<PrintContext()> provider);

}  // namespace velmarp::reports
