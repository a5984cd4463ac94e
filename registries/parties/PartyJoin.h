#pragma once
// A party's main-row columns, as the party list qry_Anagrafiche gives them at
// Dest 0, read by joins on the party tables themselves, each by its key:
// a client (C) from TbClient, a supplier (F) from TbFornitori, any other
// party from its main row in Anagrafiche (the first one where several share
// a code). Lists of documents and services read their parties' names this
// way, so that every row costs a look-up by key, whatever the size of the
// archive, rather than a search of the union of every party table.

#include <QString>

namespace velmarp::registries {

class PartyJoin {
public:
    // `type` and `code`: the statement's expressions of the party type and
    // code (e.g. "t.TipoControparte", "t.Contropartita"); `alias` prefixes
    // the aliases of the joined tables.
    PartyJoin(QString type, QString code, QString alias = QStringLiteral("p"));

    // The LEFT JOINs to append to the FROM clause, after the table that
    // holds the type and code.
    QString joins() const;
    // The expression of a column of qry_Anagrafiche by its name there
    // ("ragione sociale", Agente, CodTipo, CodiceFatt, EMail, ...); NULL when
    // the party has no main row.
    QString column(const QString& viewColumn) const;
    // True where the party has a main row (the condition of an inner join).
    QString found() const;

    // The same without the joins (for a count of the rows): the code looked
    // up in its table's codes, which the planner reads once into a hash.
    QString listed() const;

private:
    QString type_, code_, clients_, suppliers_, others_;
};

}  // namespace velmarp::registries
