#pragma once
// Named sets of filters of the statistics window, kept in the coded table
// Tabelle: category "SXMG" for statistics and "SXPR" for commissions, Cod a
// whole number as text, Desc the name, Memo1 eight lines of tab-separated
// values (dates; party type and codes; services; period split; agents; "0";
// zones; the position of the kind).

#include <QString>
#include <optional>
#include <vector>

namespace velmarp::db {
class Connection;
}

namespace velmarp::reports {

struct SavedStatFields {
    QString dateFrom, dateTo;
    QString partyType, codeFrom, codeTo;
    QString serviceFrom, serviceTo;
    QString periodSplit;
    QString agentFrom, agentTo;
    QString zoneFrom, zoneTo;
    int kind = -1;          // position in the kind list; -1: not given
};

QString ComposeStatMemo(const SavedStatFields& fields);
// Reads the lines up to the first empty one; what is missing stays empty.
SavedStatFields ParseStatMemo(const QString& memo);

struct SavedStatistic {
    int code = 0;
    QString name;
};

// The category's saved statistics in the order of their numeric codes.
std::vector<SavedStatistic> LoadSavedStatistics(db::Connection& connection, const QString& category);
std::optional<QString> SavedStatMemo(db::Connection& connection, const QString& category, int code);
// The code a new saved statistic of the category would take: the highest plus 1.
int NextSavedStatisticCode(db::Connection& connection, const QString& category);
// A new saved statistic: its code (the highest of the category plus 1) is
// taken in the insert's transaction. Answers the code. Throws DbError.
int SaveNewStatistic(db::Connection& connection, const QString& category, const QString& name, const QString& memo,
                     const QString& user);
// Replaces the memo of a saved statistic; one deleted meanwhile is added
// again under its code with an empty name. Throws DbError.
void SaveStatistic(db::Connection& connection, const QString& category, int code, const QString& memo,
                   const QString& user);
void DeleteSavedStatistic(db::Connection& connection, const QString& category, int code);

}  // namespace velmarp::reports
