#pragma once
// The company's fiscal years (TbEsercizi): the list, the proposal and the
// opening of a new year with its VAT position, VAT protocol registers and
// counters, and the choice of the current year.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

class cApplication;

inline constexpr int kYearClosed = 2;

struct FiscalYearRow {
    int number = 0;
    int calendarYear = 0;
    QDate first;
    QDate last;
    int flag = 0;  // 0 provisional, 1 definitive, 2 closed
    QString currency;
};

// Every year, or the years not closed, in number order.
std::vector<FiscalYearRow> FiscalYears(db::Connection& company, bool openOnly);

struct NewYearProposal {
    bool proposed = false;  // false when no year is open: nothing to start from
    int number = 0;         // the greatest number in use + 1
    int calendarYear = 0;
    QDate first;
    QDate last;
    QString currency;
    int fromYear = 0;       // the last open year the proposal comes from
    QDate earliestFirst;    // the day after that year's last day
};
NewYearProposal ProposeNewYear(db::Connection& company);

enum class NewYearField { None, Number, First, Last, Currency };

struct NewYearRequest {
    int number = 0;
    QDate first;  // invalid when the typed text is not a date
    QDate last;
    QString currency;
    bool provisional = true;
};

struct NewYearOutcome {
    bool opened = false;
    QString message;  // the refusal, empty when opened
    NewYearField focus = NewYearField::None;
};

// Checks the request against the proposal and, in one transaction, writes
// the year's VAT position (from the proposal's year), copies the VAT
// protocol registers and the counters of the current year with their numbers
// from 0, adds the year and makes it the company's current one. A refusal or
// a failure writes nothing.
NewYearOutcome OpenNewYear(db::Connection& company, const QString& companyCode, const NewYearRequest& request,
                           const NewYearProposal& proposal, int currentYear);

// The copies of one year's registers and counters under another year.
void DuplicaAnnoProtocolli(db::Connection& company, int fromYear, int toYear);
void DuplicaContatori(db::Connection& company, int fromYear, int toYear);

// The change of year confirmed in its window: refused (false, after its
// message) when no year is chosen or the year does not exist.
bool ConfirmYearChange(cApplication& app, std::optional<int> chosenYear);

}  // namespace velmarp
