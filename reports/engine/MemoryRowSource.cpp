/*
 * Answers a data request from tables held in memory. Rows are joined as combinations of row
 * indexes, one table after the other, and values are copied only for the combinations that pass
 * the equality conditions. Table and column names are compared without regard to case; an unknown
 * one makes fetch throw, while hasColumn just answers false. The filter goes back to the caller
 * unapplied and the requested order is not looked at.
 */
#include "engine/MemoryRowSource.h"

#include <unordered_map>

#include "core/LocalDateTime.h"
#include "engine/ReportError.h"
#include "engine/ValueOps.h"

namespace velmarp::reports {
namespace {

[[noreturn]] void dataError(const QString& why) { throw ReportError(kDataSource, why); }

// One text per value such that values equal for the engine give equal keys.
QString joinKey(const Value& v) {
    // Null and Empty share one key, so a join matches them with each other.
    if (v.isNull() || v.isEmpty()) return QString();
    // Going through AsDecimal keeps the kind out of the key, so an Int column can be joined to a
    // Decimal one.
    if (v.isNumber() || v.kind() == Value::Kind::Bool)
        return QString::fromStdString(AsDecimal(v).toString());
    if (v.kind() == Value::Kind::DateTime) return StoredDateTimeText(v.toDateTime());
    QString s = v.toText();
    // Only A to Z are folded: "ROMA" and "Roma" give the same key, "È" and "è" do not.
    for (QChar& c : s)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
    return s;
}

}  // namespace

int MemoryRowSource::Table::column(const QString& n) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(n, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void MemoryRowSource::addTable(const QString& name, const QStringList& columns,
                               std::vector<std::vector<Value>> rows) {
    // An earlier table of the same name is not replaced, and lookups return the first one added.
    tables_.push_back({name, columns, std::move(rows)});
}

// The reference points into tables_, so it must not be kept across a call of addTable.
const MemoryRowSource::Table& MemoryRowSource::table(const QString& name) const {
    for (const auto& t : tables_)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return t;
    dataError(QStringLiteral("Tabella sconosciuta %1").arg(name));
}

bool MemoryRowSource::hasColumn(const QString& tableName, const QString& column) {
    for (const auto& t : tables_)
        if (t.name.compare(tableName, Qt::CaseInsensitive) == 0) return t.column(column) >= 0;
    return false;
}

FetchResult MemoryRowSource::fetch(const DataRequest& request) {
    if (request.tables.empty()) dataError(QStringLiteral("Il modello non indica tabelle"));
    // Runs parallel to request.tables: index t means the same table in both, and in each
    // combination below.
    std::vector<const Table*> sources;
    for (const auto& dt : request.tables) sources.push_back(&table(dt.name));
    // Links and fields refer to a table by refName(), whereas its stored rows were looked up by
    // name.
    auto tableIndex = [&](const QString& ref) {
        for (size_t i = 0; i < request.tables.size(); ++i)
            if (request.tables[i].refName().compare(ref, Qt::CaseInsensitive) == 0) return int(i);
        dataError(QStringLiteral("Tabella sconosciuta %1").arg(ref));
    };
    auto columnOf = [&](int t, const QString& field) {
        const int c = sources[size_t(t)]->column(field);
        if (c < 0) dataError(QStringLiteral("Campo sconosciuto {%1.%2}").arg(request.tables[size_t(t)].refName(), field));
        return c;
    };

    // Each combined row: one row index per table (-1: no row, left join).
    std::vector<std::vector<int>> combos;
    for (int r = 0; r < int(sources[0]->rows.size()); ++r) combos.push_back({r});
    for (size_t j = 1; j < request.tables.size(); ++j) {
        const DataTable& dt = request.tables[j];
        std::vector<std::pair<int, int>> other;  // (table, column) on the left side
        std::vector<int> mine;
        for (const auto& on : dt.on) {
            const int t = tableIndex(on.otherTable);
            // At this step a combination holds indexes for tables 0 to j-1 only, so combo[t]
            // exists only when t is below j.
            if (t >= int(j)) dataError(QStringLiteral("Collegamento a una tabella successiva: %1").arg(dt.refName()));
            other.push_back({t, columnOf(t, on.otherField)});
            mine.push_back(columnOf(int(j), on.field));
        }
        std::unordered_multimap<std::string, int> byKey;
        for (int r = 0; r < int(sources[j]->rows.size()); ++r) {
            QString k;
            // The separator after each part keeps ("ab", "c") and ("a", "bc") apart. Without link
            // conditions every key is empty, and each row matches all combinations.
            for (int c : mine) k += joinKey(sources[j]->rows[size_t(r)][size_t(c)]) + QChar(0x1f);
            byKey.emplace(k.toStdString(), r);
        }
        std::vector<std::vector<int>> next;
        for (auto& combo : combos) {
            QString k;
            bool missing = false;
            for (const auto& [t, c] : other) {
                const int r = combo[size_t(t)];
                // An earlier left join found no row here, so there is no value to compare. The
                // combination then matches nothing: a left join carries it on with another -1,
                // other joins drop it.
                if (r < 0) { missing = true; break; }
                k += joinKey(sources[size_t(t)]->rows[size_t(r)][size_t(c)]) + QChar(0x1f);
            }
            std::vector<int> matches;
            if (!missing) {
                auto [lo, hi] = byKey.equal_range(k.toStdString());
                for (auto it = lo; it != hi; ++it) matches.push_back(it->second);
            }
            // The hash map promises no useful order among equal keys; sorting the indexes restores
            // the order in which the rows were added.
            std::sort(matches.begin(), matches.end());
            if (matches.empty() && dt.join == JoinKind::Left) matches.push_back(-1);
            for (int m : matches) {
                auto c = combo;
                c.push_back(m);
                next.push_back(std::move(c));
            }
        }
        combos = std::move(next);
    }

    std::vector<std::pair<int, int>> projection;
    for (const auto& f : request.fields) {
        const int t = tableIndex(f.table);
        projection.push_back({t, columnOf(t, f.field)});
    }
    struct Match { int table; int column; Value value; };
    std::vector<Match> equal;
    // Conditions are resolved before the rows are visited, so an unknown field is reported even
    // when the join gives no rows.
    for (const auto& [f, v] : request.equal) {
        const int t = tableIndex(f.table);
        equal.push_back({t, columnOf(t, f.field), v});
    }

    FetchResult out;
    out.rows = RowSet(request.fields);
    for (const auto& combo : combos) {
        bool keep = true;
        for (const auto& m : equal) {
            const int r = combo[size_t(m.table)];
            // A table without a row in this combination fails the condition whatever the wanted
            // value is, null included.
            if (r < 0 || !ValuesEqual(sources[size_t(m.table)]->rows[size_t(r)][size_t(m.column)], m.value)) {
                keep = false;
                break;
            }
        }
        if (!keep) continue;
        std::vector<Value> row;
        row.reserve(projection.size());
        for (const auto& [t, c] : projection) {
            const int r = combo[size_t(t)];
            row.push_back(r < 0 ? Value::null() : sources[size_t(t)]->rows[size_t(r)][size_t(c)]);
        }
        out.rows.rows().push_back(std::move(row));
    }
    out.remainingFilter = request.filter;
    return out;
}

}  // namespace velmarp::reports
