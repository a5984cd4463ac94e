/*
 * Builds the pieces of SQL that differ between SQLite and PostgreSQL, or that need quoting, as
 * plain strings; nothing here runs a statement. Callers take the shared object of their engine and
 * join its names, literals and expressions into a statement. Values pass through the literal
 * builders, which bring them to the stored form, and names pass through the quoting rules.
 * Expressions handed in are SQL already and are inserted as they stand, so they must themselves
 * come from these builders or from fixed text. The objects hold nothing but their engine.
 */
#include "db/Dialect.h"

#include <algorithm>
#include <string_view>

#include "db/DbError.h"
#include "db/SchemaModel.h"
#include "db/StoredForms.h"
#include "db/TypedValue.h"

namespace velmarp::db {

namespace {

// Words either engine reserves (or treats specially), quoted wherever they
// name a column or table. Kept in order, lower case.
constexpr std::string_view kReservedWords[] = {
    "abort", "action", "add", "after", "all", "alter", "analyse", "analyze", "and", "any",
    "array", "as", "asc", "asymmetric", "attach", "authorization", "autoincrement",
    "before", "begin", "between", "binary", "both", "by", "cascade", "case", "cast",
    "check", "collate", "collation", "column", "commit", "concurrently", "conflict",
    "constraint", "create", "cross", "current_catalog", "current_date", "current_role",
    "current_schema", "current_time", "current_timestamp", "current_user", "database",
    "default", "deferrable", "deferred", "delete", "desc", "detach", "distinct", "do",
    "drop", "each", "else", "end", "escape", "except", "exclusive", "exists", "explain",
    "false", "fetch", "for", "foreign", "freeze", "from", "full", "glob", "grant", "group",
    "having", "if", "ignore", "ilike", "immediate", "in", "index", "indexed", "initially",
    "inner", "insert", "instead", "intersect", "into", "is", "isnull", "join", "key",
    "lateral", "leading", "left", "level", "like", "limit", "localtime", "localtimestamp",
    "match", "mode", "natural", "no", "not", "nothing", "notnull", "null", "of", "offset",
    "on", "only", "or", "order", "outer", "overlaps", "placing", "plan", "position",
    "pragma", "primary", "query", "raise", "recursive", "references", "regexp", "reindex",
    "release", "rename", "replace", "restrict", "returning", "right", "rollback", "row",
    "rows", "savepoint", "select", "session_user", "set", "similar", "some", "symmetric",
    "table", "tablesample", "temp", "temporary", "then", "time", "timestamp", "to",
    "trailing", "transaction", "trigger", "true", "union", "unique", "update", "user",
    "using", "vacuum", "values", "variadic", "verbose", "view", "virtual", "when", "where",
    "window", "with"};

// ASCII letters, digits and underscore, with no digit in front: the names both engines accept
// unquoted. An empty name is not plain, so identifier quotes it.
bool isPlainName(const QString& name) {
    if (name.isEmpty()) return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

}  // namespace

// One object per engine, created at first use and kept until the program ends, so callers may hold
// the reference.
const Dialect& Dialect::of(Engine engine) {
    static const Dialect sqlite(Engine::SQLite);
    static const Dialect postgres(Engine::PostgreSQL);
    return engine == Engine::SQLite ? sqlite : postgres;
}

// The type code, not the kind of the value passed in, decides the form: the value is first
// converted to the column's storage, and the switch looks at the converted value. A value that is
// null after conversion falls to the default branch.
QString Dialect::literal(const Value& value, int typeCode) const {
    const auto storage = StorageOf(typeCode);
    if (!storage)
        throw DbError(ErrWrongValueType, QStringLiteral("Tipo di dato non riconosciuto: %1").arg(typeCode));
    const Value v = ConvertForStorage(value, *storage, typeCode);
    switch (v.kind()) {
    case Value::Kind::Bool: return boolLiteral(v.toBool());
    case Value::Kind::Int: return integerLiteral(v.toInt());
    case Value::Kind::Money: return moneyLiteral(v.toMoney());
    case Value::Kind::Decimal: return decimalLiteral(v.toDecimal());
    case Value::Kind::DateTime: return dateTimeLiteral(v.toDateTime());
    case Value::Kind::Text: return textLiteral(v.toText());
    case Value::Kind::Bytes: return bytesLiteral(v.toBytes());
    default: return QStringLiteral("NULL");
    }
}

QString Dialect::integerLiteral(int64_t n) const { return QString::number(n); }
// The bare count of units, as the column stores it: 12.50 in money is written 125000, and 1.5 as
// an 8-decimal number is written 150000000.
QString Dialect::moneyLiteral(Money m) const { return QString::number(m.units()); }
QString Dialect::decimalLiteral(Decimal8 d) const { return QString::number(d.units()); }

QString Dialect::dateTimeLiteral(const QDateTime& dt) const {
    if (!dt.isValid()) return QStringLiteral("NULL");
    const QString text = QLatin1Char('\'') + QString::fromLatin1(StoredDateTimeBytes(dt)) + QLatin1Char('\'');
    // The prefix gives PostgreSQL a typed timestamp; SQLite compares the stored text itself, whose
    // order is the order of time.
    return engine_ == Engine::PostgreSQL ? QStringLiteral("TIMESTAMP ") + text : text;
}

QString Dialect::dateLiteral(const QDate& d) const {
    // Midnight is built in UTC because in local time it may not exist on a day when the clocks
    // change.
    return dateTimeLiteral(d.isValid() ? QDateTime(d, QTime(0, 0), Qt::UTC) : QDateTime());
}

QString Dialect::boolLiteral(bool b) const {
    if (engine_ == Engine::PostgreSQL) return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Only the quote is doubled: O'Neil becomes 'O''Neil'. Backslashes stay as they are, which on
// PostgreSQL relies on standard_conforming_strings being on, its default; the pattern of like and
// the '\x' form of bytesLiteral rely on it too.
QString Dialect::textLiteral(const QString& text) const {
    if (text.contains(QChar(0)))
        throw DbError(ErrWrongValueType, QStringLiteral("Il testo contiene un carattere nullo non ammesso."));
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        out += c;
        if (c == QLatin1Char('\'')) out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString Dialect::bytesLiteral(const QByteArray& bytes) const {
    const QString hex = QString::fromLatin1(bytes.toHex());
    if (engine_ == Engine::PostgreSQL) return QStringLiteral("CAST('\\x") + hex + QStringLiteral("' AS bytea)");
    return QStringLiteral("X'") + hex + QLatin1Char('\'');
}

bool Dialect::isReservedWord(const QString& name) const {
    char lower[24];
    // A name longer than the buffer cannot be in the list, whose words are all shorter. A longer
    // word added to the list needs a larger buffer.
    if (name.size() > qsizetype(sizeof lower)) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c > 0x7f) return false;  // every reserved word is plain ASCII
        lower[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    // Binary search works only while kReservedWords stays sorted; a word out of place may be
    // missed and then go unquoted into the SQL.
    return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords),
                              std::string_view(lower, size_t(name.size())));
}

QString Dialect::identifier(const QString& name) const {
    // A qualified name is quoted part by part, so main.order becomes main."order"; quoted whole,
    // it would name a single object with a dot in it.
    if (name.contains(QLatin1Char('.'))) {
        QStringList parts = name.split(QLatin1Char('.'));
        for (QString& p : parts) p = identifier(p);
        return parts.join(QLatin1Char('.'));
    }
    if (isPlainName(name) && !isReservedWord(name)) return name;
    // PostgreSQL folds unquoted names to lower case but keeps quoted ones as written, so Order
    // must become "order" to mean the same column as its unquoted spelling would.
    QString inner = engine_ == Engine::PostgreSQL ? name.toLower() : name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString Dialect::identifiers(const QStringList& names) const {
    QStringList out;
    out.reserve(names.size());
    for (const QString& n : names) out << identifier(n);
    return out.join(QStringLiteral(", "));
}

QString Dialect::limit(const QString& select, int rows) const {
    return select + QStringLiteral(" LIMIT ") + QString::number(rows < 0 ? 0 : rows);
}

// In both engines a NULL operand makes the whole || result NULL, hence the COALESCE around every
// part. The cast lets numbers be joined as text.
QString Dialect::concat(const QStringList& expressions) const {
    QStringList parts;
    for (const QString& e : expressions)
        parts << QStringLiteral("COALESCE(CAST(%1 AS TEXT), '')").arg(e);
    return QLatin1Char('(') + parts.join(QStringLiteral(" || ")) + QLatin1Char(')');
}

QString Dialect::coalesce(const QString& expression, const QString& fallback) const {
    return QStringLiteral("COALESCE(%1, %2)").arg(expression, fallback);
}

// Both arguments must be integer expressions in units of 10^-8. Example: 1.5 × 0.0333 splits into
// 150 and 0, 3 and 330000; ah·bh is 450, cross is 49500000, which adds 49, and its remainder
// 500000 with the rounding term adds 1. The result is 500, that is 0.0500 for an exact 0.04995.
// Each argument appears seven times in the SQL, so a "?" in it would need as many values.
QString Dialect::moneyProduct(const QString& first, const QString& second) const {
    // |a| × |b| in units of 10^-16 is (ah·10^6 + al)(bh·10^6 + bl): in units
    // of 10^-4, ah·bh + cross / 10^6 + (cross mod 10^6 · 10^6 + al·bl) / 10^12,
    // cross = ah·bl + al·bh, the last part rounded half up.
    const QString a = QStringLiteral("ABS(%1)").arg(coalesce(first, QStringLiteral("0")));
    const QString b = QStringLiteral("ABS(%1)").arg(coalesce(second, QStringLiteral("0")));
    const auto high = [](const QString& x) { return QStringLiteral("(%1 / 1000000)").arg(x); };
    const auto low = [](const QString& x) { return QStringLiteral("(%1 % 1000000)").arg(x); };
    const QString cross = QStringLiteral("(%1 * %2 + %3 * %4)").arg(high(a), low(b), low(a), high(b));
    const QString magnitude =
        QStringLiteral("(%1 * %2 + %3 / 1000000 + (%3 % 1000000 * 1000000 + %4 * %5 + 500000000000) / 1000000000000)")
            .arg(high(a), high(b), cross, low(a), low(b));
    // The sign is put back last: division works on magnitudes, so halves round away from zero on
    // both sides, and -1.5 × 0.0333 gives -500.
    return QStringLiteral("(CASE WHEN (%1 < 0) = (%2 < 0) THEN 1 ELSE -1 END * %3)")
        .arg(coalesce(first, QStringLiteral("0")), coalesce(second, QStringLiteral("0")), magnitude);
}

QString Dialect::caseWhen(const QString& condition, const QString& then, const QString& otherwise) const {
    return QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(condition, then, otherwise);
}

QString Dialect::datePart(DatePart part, const QString& expression) const {
    if (engine_ == Engine::SQLite) {
        const char* f = "%Y";
        switch (part) {
        case DatePart::Year: f = "%Y"; break;
        case DatePart::Month: f = "%m"; break;
        case DatePart::Day: f = "%d"; break;
        case DatePart::Hour: f = "%H"; break;
        case DatePart::Minute: f = "%M"; break;
        case DatePart::Second: f = "%S"; break;
        case DatePart::DayOfWeek: f = "%w"; break;
        }
        // strftime returns text with leading zeros; the cast turns '07' into 7. Both arguments are
        // filled in one pass, so the percent sign of the format is not read as a placeholder.
        return QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)").arg(QLatin1String(f), expression);
    }
    const char* f = "YEAR";
    switch (part) {
    case DatePart::Year: f = "YEAR"; break;
    case DatePart::Month: f = "MONTH"; break;
    case DatePart::Day: f = "DAY"; break;
    case DatePart::Hour: f = "HOUR"; break;
    case DatePart::Minute: f = "MINUTE"; break;
    case DatePart::Second: f = "SECOND"; break;
    case DatePart::DayOfWeek: f = "DOW"; break;
    }
    return QStringLiteral("CAST(EXTRACT(%1 FROM %2) AS INTEGER)").arg(QLatin1String(f), expression);
}

QString Dialect::addDays(const QString& dateExpression, const QString& daysExpression) const {
    // The format writes the stored form again, so the result still compares as text with other
    // dates. The parentheses matter because || binds tighter than +: without them 2 + 1 would join
    // only the 1 to ' days'.
    if (engine_ == Engine::SQLite)
        return QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', %1, (%2) || ' days')").arg(dateExpression, daysExpression);
    return QStringLiteral("(%1 + (%2) * INTERVAL '1 day')").arg(dateExpression, daysExpression);
}

QString Dialect::dateOnly(const QString& dateExpression) const {
    if (engine_ == Engine::SQLite) return QStringLiteral("(substr(%1, 1, 10) || ' 00:00:00')").arg(dateExpression);
    return QStringLiteral("date_trunc('day', %1)").arg(dateExpression);
}

QString Dialect::dayRange(const QString& expression, const QDate& day) const {
    return daysBetween(expression, day, day);
}

// The expression stands bare on the left of both comparisons, so an index on the column can serve.
// A NULL date matches no range, nor does a first day later than the last.
QString Dialect::daysBetween(const QString& expression, const QDate& first, const QDate& last) const {
    return QStringLiteral("(%1 >= %2 AND %1 <= %3)")
        .arg(expression, dateLiteral(first), dateTimeLiteral(LastMomentOfDay(last)));
}

QString Dialect::daysTo(const QString& expression, const QDate& day) const {
    // Cutting the expression to its date leaves two midnights, whose difference is a whole number;
    // with the time left in, the cast would drop part of a day.
    if (engine_ == Engine::SQLite)
        return QStringLiteral("CAST(julianday(%1) - julianday(substr(%2, 1, 10)) AS INTEGER)")
            .arg(dateLiteral(day), expression);
    return QStringLiteral("(CAST(%1 AS DATE) - CAST(%2 AS DATE))").arg(dateLiteral(day), expression);
}

QString Dialect::escapeLikePattern(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString Dialect::like(const QString& expression, const QString& text, LikeMatch match) const {
    // Escaping comes before the wildcards are added, or they would be escaped too: 50% with
    // StartsWith gives 50\%%. An empty text with Contains matches every value that is not NULL.
    QString pattern = escapeLikePattern(text);
    if (match == LikeMatch::Contains || match == LikeMatch::EndsWith) pattern.prepend(QLatin1Char('%'));
    if (match == LikeMatch::Contains || match == LikeMatch::StartsWith) pattern.append(QLatin1Char('%'));
    // SQLite's LIKE ignores ASCII case by default, PostgreSQL's needs ILIKE for it. ESCAPE is
    // spelled out because SQLite has no escape character of its own.
    const QString op = engine_ == Engine::PostgreSQL ? QStringLiteral("ILIKE") : QStringLiteral("LIKE");
    return QStringLiteral("%1 %2 %3 ESCAPE '\\'").arg(expression, op, textLiteral(pattern));
}

QString Dialect::orderTerm(const QString& expression, bool descending, bool nullsLast) const {
    return expression + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) +
           (nullsLast ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST"));
}

QString Dialect::textLength(const QString& expression) const {
    return QStringLiteral("LENGTH(%1)").arg(expression);
}

// The parameters are bound in the order of `columns`. Both engines demand a unique index or
// primary key on exactly `keyColumns`. With columns id and name, key id and update name, the end
// reads ON CONFLICT (id) DO UPDATE SET name = excluded.name, where excluded is the row that could
// not be inserted.
QString Dialect::upsert(const QString& table, const QStringList& columns, const QStringList& keyColumns,
                        const QStringList& updateColumns) const {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) ")
                      .arg(identifier(table), identifiers(columns), marks.join(QStringLiteral(", ")),
                           identifiers(keyColumns));
    // On a conflict the existing row then stays untouched, and a RETURNING clause added to the
    // statement yields no row.
    if (updateColumns.isEmpty()) return sql + QStringLiteral("DO NOTHING");
    QStringList sets;
    for (const QString& c : updateColumns)
        sets << identifier(c) + QStringLiteral(" = excluded.") + identifier(c);
    return sql + QStringLiteral("DO UPDATE SET ") + sets.join(QStringLiteral(", "));
}

QString Dialect::returning(const QStringList& columns) const {
    return QStringLiteral(" RETURNING ") + identifiers(columns);
}

QString Dialect::forUpdate() const {
    return engine_ == Engine::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
}

// A count of 0 gives an empty string; PostgreSQL rejects the empty IN () this would make, so an
// empty list has to be handled before.
QString ParameterMarks(size_t count) {
    QString marks;
    marks.reserve(qsizetype(count) * 3);
    for (size_t i = 0; i < count; ++i) marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return marks;
}

}  // namespace velmarp::db
