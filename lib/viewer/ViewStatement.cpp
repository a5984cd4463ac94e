/*
 * Decides what SQL a view's data source stands for and runs it so that the database itself refuses
 * writes. A bare name becomes a SELECT on that name; other text is cut into words, leaving out
 * quoted parts and comments, and is accepted by its first word and the absence of writing words.
 * The caller is expected to test the refusal before passing the statement to QueryReadOnly, which
 * does no check of its own.
 */
#include "viewer/ViewStatement.h"

#include <QRegularExpression>
#include <QSet>

#include "db/Connection.h"

namespace velmarp {

namespace {

const QString OnlySelect = QStringLiteral(
    "Il visualizzatore esegue solo una istruzione SELECT (o WITH) di sola lettura, oppure il nome di una query "
    "salvata.");

// The words of the statement outside texts, quoted names and comments, in
// upper case; ";" counts as a word. False when a text or comment is left open.
bool Words(const QString& sql, QStringList& words) {
    QString word;
    auto flush = [&] {
        if (!word.isEmpty()) words << word.toUpper();
        word.clear();
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            flush();
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype end = sql.indexOf(close, i + 1);
            if (end < 0) return false;
            // Stops on the closing character; the loop's own increment then steps past it.
            i = end;  // a doubled quote reads as two texts side by side: still no words
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            flush();
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            // A line comment may end with the text itself, which is no error; the index then ends
            // the loop.
            i = end < 0 ? sql.size() : end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            flush();
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) return false;
            i = end + 1;
        } else if (c == QLatin1Char('$')) {
            // PostgreSQL's dollar-quoted texts are not written by views.
            return false;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            // The underscore belongs to the word, so "created_at" or "last_update" does not match
            // CREATE or UPDATE. A dot does split: an unquoted "t.update" yields UPDATE and is
            // refused.
            word += c;
        } else {
            flush();
            if (c == QLatin1Char(';')) words << QStringLiteral(";");
        }
    }
    flush();
    return true;
}

bool IsReadOnlySelect(const QString& sql) {
    QStringList words;
    if (!Words(sql, words) || words.isEmpty()) return false;
    while (!words.isEmpty() && words.back() == QLatin1String(";")) words.removeLast();
    // Closing semicolons are gone by now, so "SELECT 1;" passes, while "SELECT 1; SELECT 2" still
    // holds one and is refused below.
    if (words.isEmpty() || (words.front() != QLatin1String("SELECT") && words.front() != QLatin1String("WITH")))
        return false;
    // The whole statement is searched, not just its start, because a WITH can lead into a DELETE
    // and a SELECT ... INTO creates a table. "FOR UPDATE" is refused through UPDATE as well.
    static const QSet<QString> writing{
        QStringLiteral(";"),       QStringLiteral("INSERT"),  QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),   QStringLiteral("UPSERT"),  QStringLiteral("DROP"),     QStringLiteral("ALTER"),
        QStringLiteral("CREATE"),  QStringLiteral("TRUNCATE"), QStringLiteral("GRANT"),   QStringLiteral("REVOKE"),
        QStringLiteral("ATTACH"),  QStringLiteral("DETACH"),  QStringLiteral("PRAGMA"),   QStringLiteral("VACUUM"),
        QStringLiteral("REINDEX"), QStringLiteral("COPY"),    QStringLiteral("CALL"),     QStringLiteral("LOCK"),
        QStringLiteral("INTO")};
    for (const QString& w : words)
        if (writing.contains(w)) return false;
    return true;
}

}  // namespace

QString ViewStatementOf(const db::Connection& connection, const QString& dataSource, QString& refusal) {
    static const QRegularExpression bareName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString source = dataSource.trimmed();
    refusal.clear();
    // The name test comes first, so any single word is taken as a name. A dotted name does not
    // match and is refused as a statement.
    if (bareName.match(source).hasMatch()) return QStringLiteral("SELECT * FROM ") + connection.dialect().identifier(source);
    if (IsReadOnlySelect(source)) return source;
    refusal = OnlySelect;
    return {};
}

db::Recordset QueryReadOnly(db::Connection& connection, const QString& sql) {
    if (connection.engine() == db::Engine::SQLite) {
        // This setting belongs to the connection and outlasts the query, so both the normal and
        // the failing path switch it off; left on, later writes on the same connection would fail.
        connection.execute(QStringLiteral("PRAGMA query_only = 1"));
        try {
            db::Recordset rows = connection.query(sql);
            connection.execute(QStringLiteral("PRAGMA query_only = 0"));
            return rows;
        } catch (...) {
            connection.execute(QStringLiteral("PRAGMA query_only = 0"));
            throw;
        }
    }
    // SET TRANSACTION would apply to the caller's whole transaction and block its later writes, so
    // it is not issued here.
    if (connection.inTransaction()) {
        // Inside the caller's transaction the statement was checked as a read already.
        return connection.query(sql);
    }
    // The transaction has to be open before SET TRANSACTION, which affects just the current one;
    // the setting ends with it.
    db::Transaction readOnly = connection.transaction();
    connection.execute(QStringLiteral("SET TRANSACTION READ ONLY"));
    return connection.query(sql);  // the transaction ends without writing anything
}

}  // namespace velmarp
