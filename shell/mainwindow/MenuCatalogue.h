#pragma once
// The menu catalogue (`Features`) as a profile sees it, with the profile's
// level of each entry from `Rights`. Both tables are read from the company
// database when it holds both of them, else from the base database.

#include <QString>
#include <vector>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

struct MenuEntry {
    int ID = 0;
    QString mnuName;    // not empty: a heading, naming the band of its entries
    QString mnuParent;  // "mnumain" for the menu bar's headings, else a heading's mnuName
    QString Chiave;     // command key; empty on headings
    QString Descrizione;
    bool BeginGroup = false;
    bool OnToolbar = false;
    QString ImageID;
    QString Abilitazione;  // the profile's level; empty when none is set or the row is a heading

    bool isHeading() const { return !mnuName.isEmpty(); }
};

// The connection whose `Features` and `Rights` a session uses.
db::Connection& MenuRightsConnection(db::Connection& base, db::Connection* company);

// The rows of the menu a profile sees, in ID order: rows with a parent band
// that either carry a right of the profile whose level lets it open (an empty
// level counts as allowed; "none" and a value that is no level do not), or
// are headings for whose key no profile holds a right. `fromCompany` (when given) tells which database answered.
std::vector<MenuEntry> ReadProfileMenu(db::Connection& base, db::Connection* company, const QString& profile,
                                       bool* fromCompany = nullptr);

}  // namespace velmarp
