/*
 * Reduces each table to one SHA-1 digest, so that two readings can be compared without keeping the
 * rows. A caller takes Contents before and after an operation and hands both maps to Changed;
 * StoredRows gives readable text instead, for when the values themselves matter.
 */
#include "TableContents.h"

#include <QCryptographicHash>

#include "db/Recordset.h"
#include "db/RowView.h"
#include "forms/ControlValue.h"

namespace velmarp::test {

QMap<QString, QByteArray> Contents(db::Connection& c) {
    QMap<QString, QByteArray> tables;
    for (const QString& table : c.tableNames()) {
        if (table.startsWith(QLatin1String("ztemp_"), Qt::CaseInsensitive)) continue;
        QStringList rows;
        c.forEachRow(QStringLiteral("SELECT * FROM ") + c.dialect().identifier(table), {}, [&](const db::RowView& r) {
            QStringList cells;
            // A null gets its own mark, so that a change from null to empty text alters the
            // digest.
            for (int i = 0; i < r.fieldCount(); ++i) cells << (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toText());
            // The separator keeps cell limits in the digest: "ab", "c" and "a", "bc" would
            // otherwise read alike. Rows are parted likewise below.
            rows << cells.join(QChar(0x1f));
            return true;
        });
        // The query has no ORDER BY, so the engine may return the same rows in another order;
        // sorting keeps that from looking like a change.
        rows.sort();
        tables.insert(table.toLower(), QCryptographicHash::hash(rows.join(QChar(0x1e)).toUtf8(), QCryptographicHash::Sha1));
    }
    return tables;
}

QStringList StoredRows(db::Connection& c, const QString& table, const QString& condition) {
    // Both arguments enter the SQL as they are, so the caller must quote names and values where
    // needed.
    db::Recordset r = c.query(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, condition));
    QStringList rows;
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        QStringList row;
        for (int i = 0; i < r.fieldCount(); ++i) {
            const QString name = r.field(i).name;
            if (name.compare(QLatin1String("User"), Qt::CaseInsensitive) == 0 ||
                name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0 ||
                name.compare(QLatin1String("Mode"), Qt::CaseInsensitive) == 0)
                continue;
            row << name + QLatin1Char('=') + forms::DisplayText(r.value(i));
        }
        rows << row.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

QStringList Changed(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after) {
    QStringList names;
    // A table missing from before yields an empty array, which never equals a 20-byte digest, so a
    // new table is listed even when it has no rows.
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        if (before.value(it.key()) != it.value()) names << it.key();
    // The first loop walks only after, so dropped tables are added here, behind the others.
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        if (!after.contains(it.key())) names << it.key();
    return names;
}

QMap<QString, QByteArray> Contents(db::Connection& base, db::Connection& company) {
    QMap<QString, QByteArray> all;
    // The prefix keeps apart tables of the same name in the two databases.
    for (auto [prefix, c] : {std::pair{"base.", &base}, std::pair{"company.", &company}}) {
        const QMap<QString, QByteArray> tables = Contents(*c);
        for (auto it = tables.constBegin(); it != tables.constEnd(); ++it)
            all.insert(QString::fromLatin1(prefix) + it.key(), it.value());
    }
    return all;
}

}  // namespace velmarp::test
