/*
 * Lists, saves and deletes the numbered destinations of a client or supplier, keyed by party type,
 * party code and number. Both SaveDestination overloads end in one operation that locks the party,
 * picks or finds the row, lets the caller fill it and then sets the key. The type is upper-cased
 * before it reaches Destinazioni, so a lower-case letter finds the same rows.
 */
#include "destinations/DestinationStore.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/OperationRunner.h"
#include "db/RecordPrimitives.h"
#include "db/Recordset.h"

namespace velmarp::registries {

namespace {

// Parameters must follow in the order type, party, number; saving and deleting share this
// condition.
const QString kKey = QStringLiteral("TipoAnag = ? AND CodAnag = ? AND CodDest = ?");

// Locks the party for the rest of the transaction; throws when it does not exist.
void lockParty(db::Connection& c, const QString& type, const QString& party) {
    // Any type other than C is looked up among the suppliers, so the type should have passed
    // IsDestinationPartyType beforehand.
    const bool client = type.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0;
    const QString sql = client ? QStringLiteral("SELECT cmclcodcli FROM TbClient WHERE cmclcodcli = ?")
                               : QStringLiteral("SELECT cmfocodfor FROM TbFornitori WHERE cmfocodfor = ?");
    if (c.query(sql + c.dialect().forUpdate(), {Value(party)}).isEmpty())
        throw db::DbError(3021, QStringLiteral("Il codice anagrafico %1 non esiste in archivio.").arg(party), {}, sql);
}

// Takes the highest number plus one: 1, 2 and 5 give 6, and a party without destinations gets 1.
// Gaps are not filled. It relies on the lock taken by lockParty, without which two saves could
// read the same maximum.
int nextNumber(db::Connection& c, const QString& type, const QString& party) {
    const db::Recordset rs = c.query(
        QStringLiteral("SELECT MAX(CodDest) AS n FROM Destinazioni WHERE TipoAnag = ? AND CodAnag = ?"),
        {Value(type), Value(party)});
    return int(rs.isEmpty() ? 0 : rs.value(0).tryInt().value_or(0)) + 1;
}

}  // namespace

bool IsDestinationPartyType(const QString& type) {
    return type.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0 ||
           type.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0;
}

std::vector<ItemValues> ListDestinations(db::Connection& company, const QString& type, const QString& party) {
    std::vector<ItemValues> rows;
    const db::Recordset rs = company.query(
        QStringLiteral("SELECT * FROM Destinazioni WHERE TipoAnag = ? AND CodAnag = ? ORDER BY CodDest"),
        {Value(type.toUpper()), Value(party)});
    db::Recordset walk = rs;
    for (walk.moveFirst(); !walk.eof(); walk.moveNext()) {
        ItemValues values;
        for (int i = 0; i < walk.fieldCount(); ++i) values.insert(walk.field(i).name, walk.value(i));
        rows.push_back(values);
    }
    return rows;
}

int SaveDestination(db::Connection& company, const QString& type, const QString& party, int number,
                    const ItemValues& values, bool isDefault, const QString& userName) {
    return SaveDestination(
        company, type, party, number,
        [&](db::Recordset& row) {
            for (auto it = values.columns().cbegin(); it != values.columns().cend(); ++it) row.setValue(it.key(), it.value());
        },
        isDefault, userName);
}

int SaveDestination(db::Connection& company, const QString& type, const QString& party, int number,
                    const ItemFill& fill, bool isDefault, const QString& userName) {
    const QString t = type.toUpper();
    int saved = 0;
    const bool ok = db::RunOperation(company, QStringLiteral("Salvataggio recapito"), [&] {
        int n = number;
        db::Recordset row;
        // A destination is written only under a party that exists, a new one or one shown before.
        lockParty(company, t, party);
        if (n <= 0) {
            n = nextNumber(company, t, party);
            // The condition matches no row, so the recordset opens empty and serves only to add
            // one.
            row = company.openForEdit(QStringLiteral("Destinazioni"), QStringLiteral("1 = 0"));
            row.addNew();
        } else {
            row = company.openForEdit(QStringLiteral("Destinazioni"), kKey, {Value(t), Value(party), Value(n)});
            // A numbered destination that no longer exists is added again under the same number
            // instead of failing.
            if (row.isEmpty()) {
                row.addNew();
            } else {
                row.moveFirst();
                row.edit();
            }
        }
        // The caller's values go in first and the key columns after them, so a fill that carries
        // another type, code or number cannot move the row to a different key.
        if (fill) fill(row);
        row.setValue(QStringLiteral("TipoAnag"), Value(t));
        row.setValue(QStringLiteral("CodAnag"), Value(party));
        row.setValue(QStringLiteral("CodDest"), Value(n));
        // The default destination is marked "P"; saving it as not default clears the mark to Null.
        row.setValue(QStringLiteral("TipoDest"), isDefault ? Value(QStringLiteral("P")) : Value::null());
        db::StampRecord(row, userName);
        row.update();
        saved = n;
    });
    // New numbers start at 1, so 0 is free to mean that the save failed.
    return ok ? saved : 0;
}

bool IsDestinationReferenced(db::Connection& company, const QString& type, const QString& party, int number) {
    // Documents keep the party's code in CodDest and the destination number in NrDest, unlike
    // Destinazioni, where CodDest is the number. One matching row settles the question, hence the
    // limit.
    return !company
                .query(company.dialect().limit(QStringLiteral("SELECT NrDest FROM MovMagTestata WHERE TipoControparte = ? "
                                                              "AND CodDest = ? AND NrDest = ? ORDER BY NrDest"),
                                               1),
                       {Value(type.toUpper()), Value(party), Value(number)})
                .isEmpty();
}

// Does not look at documents itself; a caller that must keep destinations in use has to ask
// IsDestinationReferenced first.
bool DeleteDestination(db::Connection& company, const QString& type, const QString& party, int number) {
    return db::RunOperation(company, QStringLiteral("Eliminazione"), [&] {
        company.execute(QStringLiteral("DELETE FROM Destinazioni WHERE ") + kKey,
                        {Value(type.toUpper()), Value(party), Value(number)});
    });
}

}  // namespace velmarp::registries
