/*
 * Keeps named filter sets of the statistics window as rows of Tabelle, found by category and code.
 * ComposeStatMemo and ParseStatMemo convert between the fields and the memo text and must agree on
 * the position of each line. The other functions treat the memo as plain text, and the ones that
 * write stamp the row with user and time. Codes are stored as text but compared as numbers, which
 * is why both the next code and the list order are worked out here rather than in SQL.
 */
#include "prints/SavedStatistics.h"

#include <algorithm>

#include "core/Clock.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/Transaction.h"

namespace velmarp::reports {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QChar kTab = QLatin1Char('\t');

// The last column, Mode, is 1 for an inserted row; SaveStatistic sets it to 2 when it changes one.
void Insert(db::Connection& c, const QString& category, int code, const QString& name, const QString& memo,
            const QString& user) {
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, memo1, %2, %3, %4) VALUES (?, ?, ?, ?, ?, ?, 1)")
                  .arg(c.dialect().identifier(QStringLiteral("Desc")), c.dialect().identifier(QStringLiteral("User")),
                       c.dialect().identifier(QStringLiteral("Time")), c.dialect().identifier(QStringLiteral("Mode"))),
              {Value(category), Value(QString::number(code)), Value(name), Value(memo), Value(user),
               Value(Now())});
}

}  // namespace

// Codes that are not whole numbers are passed over. With "10", "9" and "x" stored the answer is
// 11; taking the last row of the text order would not do, as "9" sorts after "10". An empty
// category gives 1.
int NextSavedStatisticCode(db::Connection& c, const QString& category) {
    int highest = 0;
    c.forEachRow(QStringLiteral("SELECT Cod FROM Tabelle WHERE Cat = ? ORDER BY Cod"), {Value(category)},
                 [&](const db::RowView& r) {
                     bool ok = false;
                     const int code = r.value(0).toText().trimmed().toInt(&ok);
                     if (ok) highest = std::max(highest, code);
                     return true;
                 });
    return highest + 1;
}

QString ComposeStatMemo(const SavedStatFields& f) {
    // A range without bounds still leaves its tab on the line, so the line is not empty and does
    // not end the reading in ParseStatMemo.
    const QStringList lines{f.dateFrom + kTab + f.dateTo,
                            f.partyType + kTab + f.codeFrom + kTab + f.codeTo,
                            f.serviceFrom + kTab + f.serviceTo,
                            f.periodSplit,
                            f.agentFrom + kTab + f.agentTo,
                            QStringLiteral("0"),
                            f.zoneFrom + kTab + f.zoneTo,
                            QString::number(f.kind)};
    return lines.join(kLineEnd) + kLineEnd;
}

SavedStatFields ParseStatMemo(const QString& memo) {
    SavedStatFields f;
    QString text = memo;
    text.replace(kLineEnd, QStringLiteral("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size() && i < 8; ++i) {
        const QString& line = lines.at(i);
        if (line.isEmpty()) break;
        // A line with too few tabs is accepted: value() answers an empty string for a missing
        // position. Index 5, the fixed "0", is skipped by the default case.
        const QStringList v = line.split(kTab);
        switch (i) {
        case 0: f.dateFrom = v.value(0), f.dateTo = v.value(1); break;
        case 1: f.partyType = v.value(0), f.codeFrom = v.value(1), f.codeTo = v.value(2); break;
        case 2: f.serviceFrom = v.value(0), f.serviceTo = v.value(1); break;
        case 3: f.periodSplit = line; break;
        case 4: f.agentFrom = v.value(0), f.agentTo = v.value(1); break;
        case 6: f.zoneFrom = v.value(0), f.zoneTo = v.value(1); break;
        case 7: {
            bool ok = false;
            const int kind = line.trimmed().toInt(&ok);
            // A failed toInt gives 0, which would be the first kind of the list, so the failure is
            // turned into -1 explicitly.
            f.kind = ok ? kind : -1;
            break;
        }
        default: break;
        }
    }
    return f;
}

std::vector<SavedStatistic> LoadSavedStatistics(db::Connection& c, const QString& category) {
    std::vector<SavedStatistic> list;
    c.forEachRow(QStringLiteral("SELECT Cod, %1 FROM Tabelle WHERE Cat = ? ORDER BY Cod")
                     .arg(c.dialect().identifier(QStringLiteral("Desc"))),
                 {Value(category)}, [&](const db::RowView& r) {
                     list.push_back({r.value(0).toText().trimmed().toInt(), r.value(1).toText()});
                     return true;
                 });
    // The database sorts the codes as text, with "10" before "2". Codes that are not numbers
    // become 0 and come first, keeping their order among themselves because the sort is stable.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
    return list;
}

std::optional<QString> SavedStatMemo(db::Connection& c, const QString& category, int code) {
    const db::Recordset row = c.query(QStringLiteral("SELECT memo1 FROM Tabelle WHERE Cat = ? AND Cod = ?"),
                                      {Value(category), Value(QString::number(code))});
    // No value means that the row does not exist; a row with an empty memo gives an empty text
    // instead.
    if (row.isEmpty()) return std::nullopt;
    return row.value(0).toText();
}

int SaveNewStatistic(db::Connection& c, const QString& category, const QString& name, const QString& memo,
                     const QString& user) {
    // Another workstation may take the same code at the same time: its insert
    // wins, and this one takes the next code.
    for (int attempt = 0;; ++attempt) {
        // Each attempt opens its own transaction and reads the highest code again, so it sees the
        // code the other insert has taken.
        db::Transaction t = c.transaction();
        const int code = NextSavedStatisticCode(c, category);
        try {
            Insert(c, category, code, name, memo, user);
            t.commit();
            return code;
        } catch (const db::DbError& e) {
            // Only a duplicate key is tried again. The attempts count from 0, so the 21st failure
            // in a row is passed on to the caller.
            if (e.number() != db::ErrDuplicateKey || attempt >= 20) throw;
        }
    }
}

void SaveStatistic(db::Connection& c, const QString& category, int code, const QString& memo, const QString& user) {
    db::Transaction t = c.transaction();
    const int64_t changed =
        c.execute(QStringLiteral("UPDATE Tabelle SET memo1 = ?, %1 = ?, %2 = ?, %3 = 2 WHERE Cat = ? AND Cod = ?")
                      .arg(c.dialect().identifier(QStringLiteral("User")), c.dialect().identifier(QStringLiteral("Time")),
                           c.dialect().identifier(QStringLiteral("Mode"))),
                  {Value(memo), Value(user), Value(Now()), Value(category), Value(QString::number(code))});
    // No row was changed, so the set was deleted meanwhile. The insert runs in the same
    // transaction as the update.
    if (changed == 0) Insert(c, category, code, QString(), memo, user);
    t.commit();
}

void DeleteSavedStatistic(db::Connection& c, const QString& category, int code) {
    c.execute(QStringLiteral("DELETE FROM Tabelle WHERE Cat = ? AND Cod = ?"),
              {Value(category), Value(QString::number(code))});
}

}  // namespace velmarp::reports
