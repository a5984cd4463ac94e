/*
 * Splits a stored CREATE TABLE statement into its top-level items and joins them again. parse
 * fills items and keeps the text after the last bracket, callers may change items directly, and
 * toSql writes the result under the name given. The static tests classify an item by its leading
 * words, so they work on any item text without a parsed table.
 */
#include "db/schema/SqliteTableText.h"

#include <QRegularExpression>

#include "db/DbError.h"
#include "db/schema/Names.h"

namespace velmarp::db {

namespace {

// A quoted name ends at the next double quote, or runs to the end of the text when there is none.
// An unquoted one also stops at a bracket, so "CHECK(a > 0)" gives CHECK.
QString firstWord(const QString& item) {
    const QString t = item.trimmed();
    if (t.startsWith('"')) {
        const int end = int(t.indexOf('"', 1));
        return end > 0 ? t.mid(1, end - 1) : t.mid(1);
    }
    int i = 0;
    while (i < t.size() && !t[i].isSpace() && t[i] != '(') ++i;
    return t.left(i);
}

bool startsWithWord(const QString& item, const char* word) {
    return SameName(firstWord(item), QLatin1String(word));
}

}  // namespace

SqliteTableText SqliteTableText::parse(const QString& createSql) {
    const int open = int(createSql.indexOf('('));
    // The last bracket ends the item list, because types and constraints may hold brackets of
    // their own. What follows it, such as STRICT, goes into options_.
    const int close = int(createSql.lastIndexOf(')'));
    if (!createSql.trimmed().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive) || open < 0 ||
        close < open)
        throw DbError(ErrEngine, QStringLiteral("Definizione della tabella non riconosciuta"));
    SqliteTableText text;
    text.options_ = createSql.mid(close + 1).trimmed();
    const QString body = createSql.mid(open + 1, close - open - 1);
    // Counts only brackets inside the body, since the outer pair is already cut off. A comma in
    // NUMERIC(10,2) is met at depth 1 and stays in its item.
    int depth = 0;
    QChar quote;
    QString current;
    for (const QChar c : body) {
        // Inside quotes, commas and brackets are plain text. A doubled quote closes and at once
        // reopens the quoted stretch, so it needs no case of its own.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            quote = c == '[' ? QChar(']') : c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            text.items.push_back(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    // No comma follows the last item, so it is added here.
    if (!current.trimmed().isEmpty()) text.items.push_back(current.trimmed());
    return text;
}

// The table name goes in as given, so any quoting it needs must already be there.
QString SqliteTableText::toSql(const QString& tableName) const {
    QString sql = QStringLiteral("CREATE TABLE ") + tableName + QStringLiteral(" (\n  ");
    QStringList parts;
    for (const QString& i : items) parts << i;
    sql += parts.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)");
    if (!options_.isEmpty()) sql += ' ' + options_;
    return sql;
}

bool SqliteTableText::isConstraint(const QString& item) {
    for (const char* w : {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})
        if (startsWithWord(item, w)) return true;
    return false;
}

QString SqliteTableText::constraintName(const QString& item) {
    if (!startsWithWord(item, "CONSTRAINT")) return QString();
    return firstWord(item.trimmed().mid(int(QStringLiteral("CONSTRAINT").size())));
}

bool SqliteTableText::isForeignKey(const QString& item) {
    // Anchored at the start, so a column with its own REFERENCES clause does not match.
    static const QRegularExpression re(QStringLiteral(R"re(^\s*(CONSTRAINT\s+\S+\s+)?FOREIGN\s+KEY)re"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(item).hasMatch();
}

bool SqliteTableText::isPrimaryKey(const QString& item) {
    // "Id INTEGER PRIMARY KEY" is a column and does not match; "PRIMARY KEY (Id)" does.
    static const QRegularExpression re(QStringLiteral(R"re(^\s*(CONSTRAINT\s+\S+\s+)?PRIMARY\s+KEY)re"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(item).hasMatch();
}

QString SqliteTableText::columnName(const QString& item) {
    return isConstraint(item) ? QString() : firstWord(item);
}

// Answers an index into items, valid only until items are added or removed before it.
int SqliteTableText::columnItem(const QString& column) const {
    for (int i = 0; i < int(items.size()); ++i)
        if (!isConstraint(items[i]) && SameName(columnName(items[i]), column)) return i;
    return -1;
}

}  // namespace velmarp::db
