/*
 * Builds the small data set the grid tests start from, and a settings table whose text columns
 * ignore case on either engine. The rows mix upper and lower case and leave a description, an
 * amount and a date empty, which the expected results of the sort and filter tests rely on.
 */
#pragma once
// Rows of the test table Prova that the grid tests read, and the per-user
// settings table, on either engine.

#include "../db/DbTestTable.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"

namespace velmarp::test {

// Tests address cells by position, so the column order matters: Codice is column 1.
inline const QString GridSelect =
    QStringLiteral("SELECT ID, Codice, Descr, Importo, Data, Attivo FROM Prova");

// ID 1..5: codice, descr, importo, data, attivo (empty: NULL).
inline void FillGridRows(db::Connection& c) {
    CreateProvaTables(c);
    struct Row {
        int id;
        const char* codice;
        const char* descr;
        const char* importo;
        QDate data;
        bool attivo;
    };
    // A null pointer or an invalid QDate marks a field to be stored as NULL.
    const Row rows[] = {{1, "A01", "Rossi srl", "100", QDate(2024, 1, 10), true},
                        {2, "A02", "bianchi spa", "50.5", QDate(2024, 2, 1), false},
                        {3, "B01", "Verdi", nullptr, QDate(2024, 1, 20), true},
                        {4, "b02", "ROSSI e figli", "200", QDate(), false},
                        {5, "C01", nullptr, "75", QDate(2024, 3, 5), true}};
    for (const Row& r : rows)
        c.execute(QStringLiteral("INSERT INTO Prova (ID, Codice, Descr, Importo, Data, Attivo) VALUES (?, ?, ?, ?, ?, ?)"),
                  {Value(r.id), Value(r.codice), r.descr ? Value(r.descr) : Value::null(),
                   r.importo ? Value(*Money::parse(r.importo)) : Value::null(),
                   r.data.isValid() ? Value(LocalDateTime(r.data)) : Value::null(), Value(r.attivo)});
}

inline void CreateUsrSettings(db::Connection& c) {
    const db::Dialect& d = c.dialect();
    // Texts differing only in case are equal in both types, so the primary key treats them as
    // duplicates.
    const QString text = c.engine() == db::Engine::SQLite ? QStringLiteral("TEXT COLLATE NOCASE") : QStringLiteral("citext");
    c.execute(QStringLiteral("CREATE TABLE UsrSettings (UserName %1 NOT NULL, %2 %1 NOT NULL, Item %1 NOT NULL, "
                             "%3 %1, PRIMARY KEY (UserName, %2, Item))%4")
                  .arg(text, d.identifier("Key"), d.identifier("Value"),
                       c.engine() == db::Engine::SQLite ? QStringLiteral(" STRICT") : QString()));
}

}  // namespace velmarp::test
