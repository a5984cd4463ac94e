/*
 * Opens a SQLite file through OpenConnection, first in two ways that must be refused and then for
 * real, and checks case-blind text and the settings of the new connection.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "db/Connection.h"
#include "db/DbError.h"

using namespace velmarp;
using namespace velmarp::db;

TEST(SqliteConnectionTest, OpensCreatesAndRefusesMissingFiles) {
    QTemporaryDir dir;
    ConnectionSettings s;
    s.path = dir.filePath("a.db");
    try {
        // createIfMissing is not set yet, so the missing file must not be made.
        OpenConnection(s);
        FAIL() << "a missing file was opened";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), ErrPathNotValid);
    }
    s.path = dir.filePath("nofolder/a.db");
    // This permits a new file, not a new folder.
    s.createIfMissing = true;
    try {
        OpenConnection(s);
        FAIL() << "a missing folder was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), ErrPathNotFound);
    }
    s.path = dir.filePath("a.db");
    auto c = OpenConnection(s);
    c->execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE) STRICT");
    EXPECT_EQ(c->execute("INSERT INTO t (id, name) VALUES (?, ?), (?, ?)", {1, "Rossi", 2, "bianchi"}), 2);
    Recordset rs = c->query("SELECT id, name FROM t WHERE name = ? ORDER BY id", {"ROSSI"});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.integer("ID"), 1);
    EXPECT_EQ(rs.text("Name"), "Rossi");
    EXPECT_EQ(c->query("PRAGMA journal_mode").value(0).toText(), "wal");
    // SQLite itself leaves foreign keys off by default; opening the connection has to switch them
    // on.
    EXPECT_EQ(c->query("PRAGMA foreign_keys").value(0).toInt(), 1);
}
